// The maintenance programs on a temporary program folder laid out from the
// data model: the library routines, and the commands themselves run in it.
#include "maintenance/manutenzione.h"

#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "tests/support/testing_qt.h"
#include "platform/table/session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using maintenance::EsitoImportazione;
using text::Decimal;
using text::Value;
using tbl::OpenMode;
using tbl::Record;
using tbl::Session;

namespace {

// A fresh program folder for one test, with a session already pointed at it. Rows go in through
// the session (`aggiungi`) or straight into a file (`copia`); results are read back with
// `colonna`, `righe` and `hash`, which open the file directly and so leave no alias in `session`
// to upset the checks that every table was closed. `session` is declared after `dir`, so it is
// destroyed first and is gone before the temporary folder is removed.
struct Cartella {
    QTemporaryDir dir;
    Session session;

    Cartella()
    {
        // A failed layout is recorded and the test goes on: the fatal ASSERT macros return from
        // the function, which a constructor does not allow.
        const core::EsitoCartella r = core::creaCartella(dir.path());
        EXPECT_TRUE(r.ok) << r.messaggio.toStdString();
        session.settings().defaultFolder = dir.path();
    }

    QString path(const QString &file) const { return QDir(dir.path()).filePath(file); }

    // Appends rows to a table of the folder (values by field name).
    void aggiungi(const QString &table, const QList<QList<QPair<QString, Value>>> &rows,
                  const QList<int> &deleted = {})
    {
        // The new rows go after those already in the table. A field not named in a row keeps the
        // value `appendBlank` gave it, so a test lists just the fields it cares about.
        tbl::Cursor &c = session.open(table, QStringLiteral("scrivi"), OpenMode::Exclusive);
        for (const auto &row : rows) {
            c.appendBlank();
            for (const auto &[field, value] : row)
                c.set(field, value);
        }
        c.commit();
        // Record numbers count from 1 over the whole table, not from the first row added here, so
        // rows already present shift them.
        for (int recno : deleted) {
            c.go(recno);
            c.deleteRow();
        }
        c.commit();
        // The table must not stay open: the routines under test need it exclusively, and `righe`
        // and `colonna` ask for a shared lock on the same file.
        session.close(QStringLiteral("scrivi"));
    }

    // A copy named `name` with the fields of `schema` and these rows.
    void copia(const QString &name, const tbl::Schema &schema, const QList<Record> &rows,
               const QList<int> &deleted = {})
    {
        // Values are matched to fields by position here, unlike in `aggiungi`, so each record must
        // follow the order of `schema`. A second call with the same name replaces the earlier
        // copy, which tests use to swap one copy after `copieComplete`. The file is closed when
        // `f` goes out of scope, before the import opens it.
        auto f = tbl::DbfFile::create(path(name + QStringLiteral(".dbf")), schema);
        for (const Record &r : rows)
            f->append(r);
        for (int d : deleted)
            f->setDeleted(d, true);
    }

    // Every physical row of a table (deleted ones too), one field.
    QStringList colonna(const QString &table, const QString &field)
    {
        // Reading the file itself rather than a cursor is what lets deleted rows appear. The field
        // must exist in the table, since the index is used unchecked.
        auto f = tbl::DbfFile::open(path(table + QStringLiteral(".dbf")), {.lock = tbl::LockMode::Shared, .readOnly = true});
        const int i = f->schema().indexOf(field);
        QStringList out;
        // Record numbers run from 1 to `recordCount()` inclusive. Values are trimmed because
        // character fields are stored padded to their full width.
        for (int r = 1; r <= f->recordCount(); ++r)
            out << f->readField(r, i).toText().trimmed();
        return out;
    }
    int righe(const QString &table)
    {
        // The physical count includes rows marked deleted, so 0 means the rows are really gone
        // from the file and not just marked.
        return tbl::DbfFile::open(path(table + QStringLiteral(".dbf")), {.lock = tbl::LockMode::Shared, .readOnly = true})->recordCount();
    }
    QByteArray hash(const QString &file)
    {
        QFile f(path(file));
        // A file that cannot be opened gives an empty array, which no real SHA-256 result equals
        // (those have 32 bytes, even for an empty file). A caller can therefore use an empty
        // result as a sign that the file is missing.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
};

// Every table of the folder's data model that a customer's copy refills,
// as copies with two rows (the first marked deleted) and a third live row.
void copieComplete(Cartella &c)
{
    for (const maintenance::Importazione &imp : maintenance::importazioniCliente()) {
        // The copy takes the schema of the table it will refill, so nothing is dropped or left out
        // on import. The table must be in the data model, as the pointer is used without a check.
        const tbl::Schema s = core::findTable(imp.tabella)->schema;
        QList<Record> rows;
        for (int n = 1; n <= 3; ++n) {
            Record r = core::blankRecord(s);
            for (int i = 0; i < s.size(); ++i)
                if (s.at(i).type == 'C') {
                    // Just the first character field is filled, with the first three letters of
                    // the table's name and the row number: `clieana` gives "cli1", "cli2" and
                    // "cli3". The text tells both the table and the position of a row, so a
                    // mixed-up table or order shows in the comparison. The result is cut to the
                    // field's length.
                    r[i] = Value(QStringLiteral("%1%2").arg(imp.tabella.left(3)).arg(n).left(s.at(i).length));
                    break;
                }
            rows << r;
        }
        c.copia(imp.copia, s, rows, {1});
    }
}

// The archive tables get one row each, and tables outside the list are watched in two ways:
// `banche` and `scadenze` by row count, `modulocambiale` and `config` by the hash of the whole
// file.
TEST(SvuotaArchivio, EmptiesTheArchiveTablesAndNothingElse)
{
    Cartella c;
    const auto uno = QList<QList<QPair<QString, Value>>>{{{QStringLiteral("deb_nome"), Value("Rossi")}}};
    // `distinta` and `clieana` are left out of the common row and filled below through fields of
    // their own; `clieana` also gets a note, so that its memo file has content to be emptied.
    for (const QString &t : maintenance::tabelleArchivio())
        if (t != QLatin1String("distinta") && t != QLatin1String("clieana"))
            c.aggiungi(t, uno);
    c.aggiungi(QStringLiteral("clieana"), {{{QStringLiteral("deb_cod"), Value("R1")},
                                            {QStringLiteral("varie"), Value("note lunghe")}}});
    c.aggiungi(QStringLiteral("distinta"), {{{QStringLiteral("cmbdebitor"), Value("Rossi")}}});
    c.aggiungi(QStringLiteral("banche"), {{{QStringLiteral("ba_cod"), Value("B1")}}});
    c.aggiungi(QStringLiteral("scadenze"), {{{QStringLiteral("nr_mod"), Value(Decimal(1))}}});
    const QByteArray modulo = c.hash(QStringLiteral("modulocambiale.dbf"));
    const QByteArray config = c.hash(QStringLiteral("config.dbf"));

    maintenance::svuota_archivio(c.session);
    // No alias may be left, or the exclusive open in the second run below would meet a table still
    // in use.
    EXPECT_TRUE(c.session.aliases().isEmpty());
    for (const QString &t : maintenance::tabelleArchivio())
        EXPECT_EQ(c.righe(t), 0) << t.toStdString();
    EXPECT_EQ(c.righe(QStringLiteral("banche")), 1);
    EXPECT_EQ(c.righe(QStringLiteral("scadenze")), 1);
    EXPECT_EQ(c.hash(QStringLiteral("modulocambiale.dbf")), modulo);
    EXPECT_EQ(c.hash(QStringLiteral("config.dbf")), config);

    // Twice in a row: the same empty tables, byte for byte, and no failure.
    QHash<QString, QByteArray> after;
    for (const QString &t : maintenance::tabelleArchivio())
        after[t] = c.hash(t + QStringLiteral(".dbf"));
    maintenance::svuota_archivio(c.session);
    for (const QString &t : maintenance::tabelleArchivio())
        EXPECT_EQ(c.hash(t + QStringLiteral(".dbf")), after[t]) << t.toStdString();
    // An empty hash would mean the memo file is gone; emptying the table must keep its `.fpt` file
    // in place.
    EXPECT_EQ(c.hash(QStringLiteral("clieana.fpt")).isEmpty(), false);
}

// Two ways to fail before the first write. `archbendeb` holds the row that would disappear if the
// tables were emptied as they are opened.
TEST(SvuotaArchivio, AMissingOrBusyTableEmptiesNothing)
{
    Cartella c;
    c.aggiungi(QStringLiteral("archbendeb"), {{{QStringLiteral("deb_nome"), Value("Rossi")}}});
    {
        // Another user holds the last table of the list.
        Session other;
        // A second session stands in for the other user. Its shared hold is enough to make the
        // exclusive open fail.
        other.settings().defaultFolder = c.dir.path();
        other.open(QStringLiteral("pianoammort01"), {}, OpenMode::Shared);
        EXPECT_THROW(maintenance::svuota_archivio(c.session), tbl::TableError);
        EXPECT_EQ(c.righe(QStringLiteral("archbendeb")), 1);
        // The tables opened before the failure must be closed again too, not just those of a
        // successful run.
        EXPECT_TRUE(c.session.aliases().isEmpty());
    }
    // The other session ended with its block, so the missing file is the sole reason for this
    // second failure.
    QFile::remove(c.path(QStringLiteral("pianoammort.dbf")));
    EXPECT_THROW(maintenance::svuota_archivio(c.session), tbl::TableError);
    EXPECT_EQ(c.righe(QStringLiteral("archbendeb")), 1);
}

// The old row "vecchio" serves two checks: it must be gone from the refilled table and still be
// present in the safety folder.
TEST(ImportadatiCliente, EachTableHoldsExactlyTheCopysRowsInItsOrder)
{
    Cartella c;
    c.aggiungi(QStringLiteral("archbendeb"), {{{QStringLiteral("firma1nc"), Value("vecchio")}}});
    copieComplete(c);

    const EsitoImportazione e = maintenance::importadati_cliente(c.session);
    EXPECT_TRUE(c.session.aliases().isEmpty());
    ASSERT_EQ(e.righe.size(), 8);
    for (const maintenance::Importazione &imp : maintenance::importazioniCliente()) {
        const tbl::Schema s = core::findTable(imp.tabella)->schema;
        int firstText = 0;
        // The same search as in `copieComplete`, so the column read back is the one the copies
        // filled. It relies on each of the eight tables having a character field.
        while (s.at(firstText).type != 'C')
            ++firstText;
        const QString p = imp.tabella.left(3);
        const QStringList expected{p + "1", p + "2", p + "3"};
        QStringList got = c.colonna(imp.tabella, s.at(firstText).name);
        for (QString &g : got)
            g = g.left(expected.first().size());
        EXPECT_EQ(got, expected) << imp.tabella.toStdString();
        // The row marked deleted in the copy arrives as an ordinary row.
        Session reader;
        reader.settings().defaultFolder = c.dir.path();
        // `colonna` also returns rows marked deleted, so it cannot tell whether the mark was
        // carried over. The count taken through a cursor settles that: 3 rows, although row 1 of
        // the copy was marked.
        EXPECT_EQ(reader.open(imp.tabella, {}, OpenMode::Shared).count(), 3) << imp.tabella.toStdString();
    }
    // The tables as they were, in the safety folder.
    ASSERT_FALSE(e.cartellaSicurezza.isEmpty());
    EXPECT_TRUE(QFileInfo(e.cartellaSicurezza).isDir());
    // The notes of `clieana` live in the `.fpt` file; without it the saved `.dbf` alone could not
    // restore them.
    EXPECT_TRUE(QFileInfo::exists(QDir(e.cartellaSicurezza).filePath(QStringLiteral("clieana.fpt"))));
    auto saved = tbl::DbfFile::open(QDir(e.cartellaSicurezza).filePath(QStringLiteral("archbendeb.dbf")),
                                    {.lock = tbl::LockMode::Shared, .readOnly = true});
    ASSERT_EQ(saved->recordCount(), 1);
    EXPECT_EQ(saved->readField(1, 0).toText().trimmed(), QStringLiteral("vecchio"));
}

// Two of the complete copies are replaced by ones whose fields differ from the table's. All eight
// must still exist, since one missing copy would stop the whole import.
TEST(ImportadatiCliente, CopiesByNameTrimsTheNotesAndKeepsConfigInTheCopysOrder)
{
    Cartella c;
    copieComplete(c);
    // The debtors' copy: fewer fields, one of them unknown to the table, in
    // another order; notes with blanks around them.
    c.copia(QStringLiteral("clieana_cliente"),
            tbl::Schema{tbl::FieldDef::memo(QStringLiteral("varie")), tbl::FieldDef::text(QStringLiteral("nome"), 80),
                        tbl::FieldDef::text(QStringLiteral("deb_cod"), 10),
                        tbl::FieldDef::text(QStringLiteral("ignoto"), 5)},
            {{Value("   da richiamare a marzo  "), Value("Bianchi Srl"), Value("B7"), Value("x")},
             {Value(" "), Value("Verdi"), Value("V1"), Value("y")}});
    // The settings' copy with its records in another order and `stato` as text.
    c.copia(QStringLiteral("config_cliente"),
            tbl::Schema{tbl::FieldDef::text(QStringLiteral("descriz"), 20), tbl::FieldDef::number(QStringLiteral("stato"), 3, 0)},
            {{Value("Archivia Cambiali"), Value(Decimal(0))}, {Value("Stampa codice"), Value(Decimal(1))}});

    maintenance::importadati_cliente(c.session);
    Session reader;
    reader.settings().defaultFolder = c.dir.path();
    tbl::Cursor &cl = reader.open(QStringLiteral("clieana"), {}, OpenMode::Shared);
    ASSERT_EQ(cl.recordCount(), 2);
    cl.go(1);
    // Compared without trimming, so the blanks around the note must have been removed by the
    // import itself. The character fields below are trimmed here, because their padding is no
    // fault.
    EXPECT_EQ(cl.get(QStringLiteral("varie")).toText(), QStringLiteral("da richiamare a marzo"));
    EXPECT_EQ(cl.get(QStringLiteral("nome")).toText().trimmed(), QStringLiteral("Bianchi Srl"));
    EXPECT_EQ(cl.get(QStringLiteral("deb_cod")).toText().trimmed(), QStringLiteral("B7"));
    // `citta` is not in the copy, so it must arrive blank. The copy's extra field `ignoto` has
    // nowhere to go and must not make the import fail.
    EXPECT_EQ(cl.get(QStringLiteral("citta")).toText().trimmed(), QString());
    cl.go(2);
    // A note made of blanks alone becomes an empty one.
    EXPECT_EQ(cl.get(QStringLiteral("varie")).toText(), QString());
    tbl::Cursor &cfg = reader.open(QStringLiteral("config"), {}, OpenMode::Shared);
    ASSERT_EQ(cfg.recordCount(), 2);
    cfg.go(1);
    EXPECT_EQ(cfg.get(QStringLiteral("descriz")).toText().trimmed(), QStringLiteral("Archivia Cambiali"));
    EXPECT_EQ(cfg.get(QStringLiteral("stato")).toDecimal(), Decimal(0));
    cfg.go(2);
    EXPECT_EQ(cfg.get(QStringLiteral("descriz")).toText().trimmed(), QStringLiteral("Stampa codice"));
}

// A copy that is missing, damaged or holds a value its table cannot take:
// the program fails and not one of the eight tables has changed.
TEST(ImportadatiCliente, ACopyThatCannotBeImportedChangesNothing)
{
    // One way to make the import fail: `guasta` changes the complete folder before its state is
    // recorded, and `nome` labels the case in the failure output.
    struct Caso {
        const char *nome;
        std::function<void(Cartella &)> guasta;
    };
    const QList<Caso> casi{
        {"copia mancante", [](Cartella &c) { QFile::remove(c.path(QStringLiteral("stascadenze_cliente.dbf"))); }},
        {"copia danneggiata",
         [](Cartella &c) {
             QFile f(c.path(QStringLiteral("distinta_cliente.dbf")));
             // This ASSERT returns from the lambda alone, not from the test, so the case would
             // still run on an undamaged copy and fail at the expected exception.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("non una tabella");
         }},
        {"memo della copia mancante",
         [](Cartella &c) { QFile::remove(c.path(QStringLiteral("clieana_cliente.fpt"))); }},
        {"valore troppo grande",
         [](Cartella &c) {
             // 123456789012 units with two decimals is 1234567890.12, 13 characters, which fits
             // the copy's own field of 14. The copy is thus readable and the refusal has to come
             // from the check against the field of `starchivio`.
             c.copia(QStringLiteral("starchivio_cliente"),
                     tbl::Schema{tbl::FieldDef::number(QStringLiteral("imp_cifre"), 14, 2)},
                     {{Value(Decimal::fromUnits(123456789012LL, 2))}});
         }},
        {"tabella occupata", [](Cartella &) {}},
    };
    // Each case starts from a new folder, so the damage done by one cannot cause the failure of
    // the next.
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        Cartella c;
        c.aggiungi(QStringLiteral("archbendeb"), {{{QStringLiteral("deb_nome"), Value("Rossi")}}});
        c.aggiungi(QStringLiteral("clieana"), {{{QStringLiteral("deb_cod"), Value("R1")}, {QStringLiteral("varie"), Value("nota")}}});
        copieComplete(c);
        caso.guasta(c);
        QHash<QString, QByteArray> before;
        // Listed after the damage, so the baseline is the folder as the import finds it, the
        // copies included.
        const QStringList files = QDir(c.dir.path()).entryList(QDir::Files);
        for (const QString &f : files)
            before[f] = c.hash(f);
        Session other;
        other.settings().defaultFolder = c.dir.path();
        // This case has nothing to spoil in the files: the obstacle is a lock, which has to be
        // held by a live session while the import runs.
        if (QByteArray(caso.nome) == "tabella occupata")
            other.open(QStringLiteral("stascadenze"), {}, OpenMode::Shared);

        // The cases fail at different points and with different exception types, so any exception
        // is accepted.
        EXPECT_ANY_THROW(maintenance::importadati_cliente(c.session));
        // The other session lets go of its table before the files are read for the comparison.
        other.closeAll();
        EXPECT_TRUE(c.session.aliases().isEmpty());
        EXPECT_EQ(QDir(c.dir.path()).entryList(QDir::Files), files);
        for (const QString &f : files)
            EXPECT_EQ(c.hash(f), before[f]) << f.toStdString();
        // The list of files above leaves folders out, so a safety folder needs a check of its own.
        // There must be none, because the failure comes before the tables are saved.
        EXPECT_TRUE(QDir(c.dir.path()).entryList({QStringLiteral("importazione_*")}, QDir::Dirs).isEmpty());
    }
}

// The first call runs without the source table and must leave the old row alone; the second finds
// it and replaces that row with three.
TEST(Importadati, RefillsTheDueDateListFromItsSourceDeletedRowsIncluded)
{
    Cartella c;
    c.aggiungi(QStringLiteral("stascadenze"), {{{QStringLiteral("deb_nome"), Value("vecchio")}}});
    // The source table is not part of the program folder as laid out: a
    // developer puts it there.
    EXPECT_THROW(maintenance::importadati(c.session), tbl::TableError);
    EXPECT_EQ(c.colonna(QStringLiteral("stascadenze"), QStringLiteral("deb_nome")), QStringList{"vecchio"});

    c.copia(QStringLiteral("stascadenzefon"),
            tbl::Schema{tbl::FieldDef::text(QStringLiteral("deb_nome"), 70), tbl::FieldDef::date(QStringLiteral("scadenza")),
                        tbl::FieldDef::number(QStringLiteral("imp_cifre"), 10, 2)},
            {{Value("Uno"), Value(QDate(2024, 1, 31)), Value(Decimal::fromUnits(10050, 2))},
             {Value("Due"), Value(QDate(2024, 2, 29)), Value(Decimal(7))},
             {Value("Tre"), Value(QDate()), Value(Decimal(0))}},
            {2});
    maintenance::importadati(c.session);
    EXPECT_EQ(c.colonna(QStringLiteral("stascadenze"), QStringLiteral("deb_nome")), (QStringList{"Uno", "Due", "Tre"}));
    Session reader;
    reader.settings().defaultFolder = c.dir.path();
    tbl::Cursor &s = reader.open(QStringLiteral("stascadenze"), {}, OpenMode::Shared);
    // Row 2 was marked deleted in the source, so a count of 3 means it arrived without its mark.
    EXPECT_EQ(s.count(), 3);
    s.go(2);
    EXPECT_EQ(s.get(QStringLiteral("scadenza")).toDate(), QDate(2024, 2, 29));
    s.go(1);
    // 10050 units with two decimals is 100.50: the amount must come through with its decimals
    // intact.
    EXPECT_EQ(s.get(QStringLiteral("imp_cifre")).toDecimal(), Decimal::fromUnits(10050, 2));
}

// --- the commands, run in a program folder

QString programma(const char *name)
{
    // The folder of the programs is fixed when the tests are built and not taken from the current
    // folder, because `esegui` starts them inside the temporary one.
    return QDir(QStringLiteral(CAMBIALI_BINARY_DIR "/app")).filePath(QString::fromLatin1(name));
}

// `code` stays -1 when the program did not start, did not end in time or crashed, which keeps
// those cases apart from the exit code 1 of a reported failure.
struct Uscita {
    int code = -1;
    QString err;
};

Uscita esegui(const char *name, const QString &folder)
{
    QProcess p;
    // The commands take the current folder as their program folder, so this line is what sends
    // them to the test's tables. They get no arguments.
    p.setWorkingDirectory(folder);
    p.start(programma(name), {});
    Uscita u;
    // False after 60 seconds or when the program could not be started; the caller then sees -1 and
    // no text.
    if (!p.waitForFinished(60000))
        return u;
    u.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    u.err = QString::fromLocal8Bit(p.readAllStandardError());
    return u;
}

// Runs the real executables, and skips the test when they have not been built.
TEST(Comandi, RunInTheCurrentFolderAndReportFailuresOnStandardError)
{
    for (const char *p : {"svuota_archivio", "importadati_cliente"})
        if (!QFileInfo(programma(p)).isExecutable())
            GTEST_SKIP() << "programma " << p << " non compilato";
    Cartella c;
    c.aggiungi(QStringLiteral("archcambiali"), {{{QStringLiteral("deb_nome"), Value("Rossi")}}});

    Uscita u = esegui("svuota_archivio", c.dir.path());
    EXPECT_EQ(u.code, 0) << u.err.toStdString();
    EXPECT_TRUE(u.err.isEmpty());
    EXPECT_EQ(c.righe(QStringLiteral("archcambiali")), 0);
    u = esegui("svuota_archivio", c.dir.path());
    EXPECT_EQ(u.code, 0) << u.err.toStdString();

    // No copies in the folder: a non-zero exit, the reason on standard
    // error, every table as it was.
    c.aggiungi(QStringLiteral("clieana"), {{{QStringLiteral("deb_cod"), Value("R1")}}});
    const QByteArray before = c.hash(QStringLiteral("clieana.dbf"));
    u = esegui("importadati_cliente", c.dir.path());
    EXPECT_EQ(u.code, 1);
    // The message has to name the table that could not be opened, so that whoever runs the command
    // knows which copy to supply.
    EXPECT_TRUE(u.err.contains(QStringLiteral("archbendeb_cliente"))) << u.err.toStdString();
    EXPECT_EQ(c.hash(QStringLiteral("clieana.dbf")), before);

    copieComplete(c);
    u = esegui("importadati_cliente", c.dir.path());
    EXPECT_EQ(u.code, 0) << u.err.toStdString();
    // Three rows: the copy's, its deleted one included, and no longer the row "R1" added above.
    EXPECT_EQ(c.righe(QStringLiteral("clieana")), 3);
}

// Each command is given what it needs to succeed, except `runrpt`, so that in the first round the
// lock alone can account for the refusal.
TEST(Comandi, EveryCommandThatWritesRefusesAFolderTheProgramHolds)
{
    const char *const comandi[] = {"svuota_archivio", "importadati", "importadati_cliente", "runrpt"};
    for (const char *p : comandi)
        if (!QFileInfo(programma(p)).isExecutable())
            GTEST_SKIP() << "programma " << p << " non compilato";
    Cartella c;
    c.aggiungi(QStringLiteral("archcambiali"), {{{QStringLiteral("deb_nome"), Value("Rossi")}}});
    c.aggiungi(QStringLiteral("stascadenze"), {{{QStringLiteral("deb_nome"), Value("vecchio")}}});
    c.copia(QStringLiteral("stascadenzefon"), tbl::Schema{tbl::FieldDef::text(QStringLiteral("deb_nome"), 70)},
            {{Value("nuovo")}});
    copieComplete(c);
    QStringList files = QDir(c.dir.path()).entryList(QDir::Files);
    // The lock file is written by the very locking under test, so it is left out of the
    // comparison.
    files.removeAll(core::kLockFile);
    // Reads the files anew at each call, so comparing the result with `before` shows any change of
    // content.
    const auto hashes = [&] {
        QMap<QString, QByteArray> out;
        for (const QString &f : files)
            out[f] = c.hash(f);
        return out;
    };
    const auto before = hashes();
    {
        // The program running on the folder (this process holds its lock).
        QString message;
        // The lock lasts as long as `running`, that is to the end of this block; the second round
        // below depends on its being released there.
        const auto running = core::ProgramLock::acquire(c.dir.path(), &message);
        ASSERT_TRUE(running) << message.toStdString();
        for (const char *p : comandi) {
            const Uscita u = esegui(p, c.dir.path());
            EXPECT_EQ(u.code, 1) << p;
            EXPECT_TRUE(u.err.contains(QStringLiteral("già in uso"))) << p << ": " << u.err.toStdString();
        }
        EXPECT_EQ(hashes(), before);
    }
    // Free again: each command gets past the lock (runrpt then stops at its
    // missing layout, which a folder laid out without layouts lacks) and
    // gives the lock back when it ends.
    for (const char *p : comandi) {
        const Uscita u = esegui(p, c.dir.path());
        EXPECT_FALSE(u.err.contains(QStringLiteral("già in uso"))) << p << ": " << u.err.toStdString();
        if (QByteArray(p) != "runrpt")
            EXPECT_EQ(u.code, 0) << p << ": " << u.err.toStdString();
        QString message;
        // The lock obtained here is a temporary that dies within the statement, so it does not
        // block the command of the next round.
        EXPECT_TRUE(core::ProgramLock::acquire(c.dir.path(), &message)) << p << ": " << message.toStdString();
    }
    EXPECT_EQ(c.righe(QStringLiteral("archcambiali")), 3);   // refilled from the customer's copy
}

} // namespace
