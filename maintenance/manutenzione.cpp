#include "maintenance/manutenzione.h"

#include "core/datamodel.h"
#include "maintenance/comando.h"

#include "platform/table/files.h"
#include "platform/table/journal.h"
#include "platform/table/session.h"
#include "platform/text/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

using tbl::Cursor;
using tbl::DbfFile;
using tbl::FieldDef;
using tbl::OpenMode;
using tbl::Record;
using tbl::Session;
using tbl::TableError;
using text::Value;

namespace {

// Closes every table even when the caller is leaving with an error.
struct ChiudiTutto {
    Session &session;
    ~ChiudiTutto()
    {
        try {
            session.closeAll();
        } catch (...) {
        }
    }
};

QString senzaSpazi(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

QString nuovaCartellaSicurezza(const QString &programFolder)
{
    QDir dir(programFolder);
    const QString base = QStringLiteral("importazione_")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = base;
    for (int n = 2; dir.exists(name); ++n)
        name = base + QStringLiteral("_%1").arg(n);
    if (!dir.mkdir(name))
        throw ErroreManutenzione(QStringLiteral("Impossibile creare la cartella di sicurezza %1")
                                   .arg(QDir::toNativeSeparators(dir.filePath(name))));
    return dir.filePath(name);
}

void copiaFile(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) && !QFile::remove(to))
        throw ErroreManutenzione(QStringLiteral("Impossibile sostituire %1").arg(QDir::toNativeSeparators(to)));
    if (!QFile::copy(from, to))
        throw ErroreManutenzione(QStringLiteral("Impossibile copiare %1 in %2")
                                   .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
}

struct Lavoro {
    Importazione imp;
    Cursor *tabella = nullptr;
    Cursor *copia = nullptr;
    QList<Record> righe;     // the rows to write, already in the table's fields
    QStringList file;        // the table's files, saved before emptying
};

// Row `recno` of the copy in the fields of the table, with the store rules
// applied, so that writing it cannot fail on a value.
Record rigaPerTabella(const Lavoro &l, int recno)
{
    const tbl::Schema &dst = l.tabella->schema();
    const tbl::Schema &src = l.copia->schema();
    const Record from = l.copia->recordAt(recno);
    Record out;
    out.reserve(dst.size());
    for (int i = 0; i < dst.size(); ++i) {
        const FieldDef &f = dst.at(i);
        const int j = src.indexOf(f.name);
        if (j < 0 || j >= from.size()) {
            out.append(DbfFile::emptyValue(f));
            continue;
        }
        Value v = tbl::coerceValue(f, from.at(j));
        if (l.imp.noteSenzaSpazi && f.name.compare(core::campi::varie, Qt::CaseInsensitive) == 0)
            v = Value(senzaSpazi(v.toText()));
        out.append(DbfFile::storeValue(f, v));
    }
    return out;
}

} // namespace

QStringList tabelleArchivio()
{
    return {core::tabelle::archbendeb, core::tabelle::archcambiali, core::tabelle::clieana,
            core::tabelle::distinta, core::tabelle::starchivio, core::tabelle::stascadenze,
            core::tabelle::pianoammort, core::tabelle::pianoammort01};
}

void svuota_archivio(Session &session)
{
    session.closeAll();
    ChiudiTutto chiudi{session};
    QList<Cursor *> cursors;
    for (const QString &name : tabelleArchivio())
        cursors << &session.open(name, name, OpenMode::Exclusive);
    // Every table emptied in one transaction: all of them or, after a
    // failure or a kill, none.
    // They are freshly opened, unbuffered and with nothing pending: zap
    // alone empties them.
    tbl::Transaction tx(session);
    for (Cursor *c : cursors)
        c->zap();
    tx.commit();
    session.closeAll();
}

QList<Importazione> importazioniCliente()
{
    QList<Importazione> list;
    namespace t = core::tabelle;
    for (const QString &n : {t::archbendeb, t::archcambiali, t::clieana, t::config, t::distinta, t::modulocambiale,
                             t::starchivio, t::stascadenze}) {
        list.append({n, n + QStringLiteral("_cliente"), n == core::tabelle::clieana});
    }
    return list;
}

EsitoImportazione importaTabelle(Session &session, const QList<Importazione> &importazioni)
{
    session.closeAll();
    ChiudiTutto chiudi{session};
    QList<Lavoro> lavori;
    for (const Importazione &imp : importazioni)
        lavori.append({imp, nullptr, nullptr, {}, {}});

    // Every copy and every table opens, every row of every copy reads and
    // fits its table: until here nothing has been changed.
    tbl::OpenOptions soloLettura;
    soloLettura.readOnly = true;
    for (Lavoro &l : lavori)
        l.copia = &session.open(l.imp.copia, l.imp.copia, OpenMode::Shared, soloLettura);
    for (Lavoro &l : lavori)
        l.tabella = &session.open(l.imp.tabella, l.imp.tabella, OpenMode::Exclusive);
    for (Lavoro &l : lavori) {
        const int n = l.copia->recordCount();
        l.righe.reserve(n);
        for (int recno = 1; recno <= n; ++recno) {
            try {
                l.righe.append(rigaPerTabella(l, recno));
            } catch (const std::exception &e) {
                throw ErroreManutenzione(QStringLiteral("%1, record %2: %3. Nessuna tabella è stata modificata.")
                                           .arg(l.imp.copia)
                                           .arg(recno)
                                           .arg(text::errorMessage(e)));
            }
        }
        l.file = tbl::tableFileSet(l.tabella->path());
    }

    // The tables as they are now, into a safety folder: a failure below
    // puts them back from there.
    const QString folder = QFileInfo(lavori.isEmpty() ? session.settings().defaultFolder
                                                      : lavori.first().tabella->path())
                               .absolutePath();
    EsitoImportazione esito;
    esito.cartellaSicurezza = nuovaCartellaSicurezza(folder);
    for (const Lavoro &l : lavori)
        for (const QString &f : l.file)
            copiaFile(f, QDir(esito.cartellaSicurezza).filePath(QFileInfo(f).fileName()));

    // Emptied and refilled, without buffering (the tables are freshly
    // opened, unbuffered, with nothing pending), every table in one
    // transaction: after a failure or a kill all of them are as they were.
    try {
        tbl::Transaction tx(session);
        for (Lavoro &l : lavori) {
            l.tabella->zap();
            for (const Record &r : l.righe)
                l.tabella->append(r);
            esito.righe.append(int(l.righe.size()));
        }
        tx.commit();
        session.closeAll();
    } catch (const std::exception &e) {
        const QString why = text::errorMessage(e);
        // The transaction has put every table back, unless it could not:
        // then its journal is left for the next open to play back.
        const bool indietro = !QFileInfo::exists(tbl::Journal::pathIn(folder));
        try {
            session.closeAll();
        } catch (...) {
        }
        if (!indietro)
            throw ErroreManutenzione(QStringLiteral("%1. Le tabelle non sono state ripristinate: le copie sono in %2")
                                       .arg(why, QDir::toNativeSeparators(esito.cartellaSicurezza)));
        throw ErroreManutenzione(QStringLiteral("%1. Le tabelle sono state ripristinate com'erano (copie in %2)")
                                   .arg(why, QDir::toNativeSeparators(esito.cartellaSicurezza)));
    }
    esito.ok = true;
    return esito;
}

EsitoImportazione importadati_cliente(Session &session)
{
    return importaTabelle(session, importazioniCliente());
}

EsitoImportazione importadati(Session &session)
{
    return importaTabelle(session, {{core::tabelle::stascadenze, QStringLiteral("stascadenzefon"), false}});
}

} // namespace maintenance
