// Killed for real in the middle of a change, started again: whole or none.
//
// Each scenario lays out a program folder with the program's own tool, puts
// its data in, and has a child process (this program, see
// support/uccisioni.h) run one change through the real windows and core
// routines: archiving a printed series of 300 bills, deleting a series from
// an archive of 20,000 bills, preparing a bordereau of 50 bills, saving a
// debtor with notes. The child is killed with SIGKILL at seeded random
// moments: before a drawn call that changes a file of the folder, or a
// drawn time after the change began. Then the real start-up runs on the
// folder, and an independent reader (python3 with dbfread) reads the tables:
// they hold the whole change or none of it, the start-up restored nothing
// from `copia` and found nothing damaged, and every table file ends with its
// end-of-file mark right after its last counted row. Last, an export
// killed while it writes into the program folder: the start-up removes what
// it left, and no file of the user's.
//
// CAMBIALI_SEME=n draws other moments (the seed is in every failure).
#include "tests/support/uccisioni.h"

#include "archive/archcambiali.h"
#include "archive/frmdistinta.h"
#include "tests/support/print_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/avvio.h"
#include "core/backup.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/printrun.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "platform/sheet/sheet.h"
#include "platform/table/dbf.h"
#include "registries/anagraficaclie.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

namespace t = core::tabelle;
namespace f = core::campi;

// --- the program folder

QString sorgenti() { return QStringLiteral(CAMBIALI_SOURCE_DIR); }

// A program folder laid out by the program's own tool (scripts/cartella
// runs it), once for the whole run; every scenario starts from a copy.
const QString &cartellaBase()
{
    // A local static, so the folder and the laid-out base inside it last until the process ends
    // and are then removed. It is declared before base because the initialiser below builds its
    // path from it.
    static QTemporaryDir dir;
    // The initialiser runs once, on the first call. A failure of the tool is recorded with
    // ADD_FAILURE, which does not stop anything: the path is returned all the same, and the
    // failure shows in whichever test asked first.
    static const QString base = [] {
        const QString d = QDir(dir.path()).filePath(QStringLiteral("base"));
        QProcess p;
        p.start(QStringLiteral(CAMBIALI_BINARY_DIR "/app/cambiali-cartella"),
                {QStringLiteral("--dati"), QDir(sorgenti()).filePath(QStringLiteral("data")), d});
        p.waitForFinished(120000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ADD_FAILURE() << "cambiali-cartella: " << p.readAllStandardError().toStdString();
        return d;
    }();
    return base;
}

// Every field of a row filled with a value of its kind that fits it.
tbl::Record rigaPiena(const tbl::Schema &schema, int n)
{
    // The values depend on the schema and n alone, so the same row can be made again. Fields of a
    // kind not handled in the switch keep what blankRecord gave them.
    tbl::Record r = core::blankRecord(schema);
    for (int i = 0; i < schema.size(); ++i) {
        const tbl::FieldDef &d = schema.at(i);
        switch (d.type) {
        case 'C':
            // The name and number are repeated four times and cut to the field width. For a field
            // NOME 20 wide and n = 7, the 28 characters made of "NOME 7 " become "NOME 7 NOME 7
            // NOME 7". A field wider than the repeated text gets the whole text and no more.
            r[i] = text::Value(QStringLiteral("%1 %2 ").arg(d.name.toUpper()).arg(n).repeated(4).left(d.length));
            break;
        case 'N':
            // The remainder keeps the number between 1 and 7, a single digit that fits even the
            // narrowest numeric field: n = 8 gives 2.
            r[i] = text::Value(text::Decimal(n % 7 + 1));
            break;
        case 'I':
            r[i] = text::Value(text::Decimal(n));
            break;
        case 'D':
            r[i] = text::Value(QDate(2024, 3, 1).addDays(n % 300));
            break;
        case 'T':
            r[i] = text::Value(QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(n));
            break;
        default:
            break;   // logicals false, memos empty
        }
    }
    return r;
}

// One bill to put in the archive. Bills of the same series must stand next to each other in the
// list, because scriviArchivio writes a header whenever the series number changes.
struct CambialeArchivio {
    int serie;
    int cents;
    bool inpresent = false;
};

// Each series gets its own minute from 09:00 on 1 January 2024: series 500 is 17:20 that day,
// while series 999 falls at 01:39 on 2 January. Drivers and readers compute the code again from
// the number, so a change here moves the expected keys too.
QDateTime codiceSerie(int serie) { return QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(60 * serie); }
// Four digits padded with zeros keep every name the same length, so no debtor's name is the
// beginning of another's when it is typed into the search box: series 500 is "DEBITORE 0500".
QString debitore(int serie) { return QStringLiteral("DEBITORE %1").arg(serie, 4, 10, QLatin1Char('0')); }

// The archive as the bill window's archiving leaves it: the bills in order,
// one header per series (its first bill's values), every field filled.
void scriviArchivio(const QString &cartella, const QList<CambialeArchivio> &cambiali)
{
    // Both tables are opened for exclusive use and are held by the two locals below until
    // scriviArchivio returns, so they are released before the backup is taken.
    auto apri = [&](const QString &tabella) {
        return tbl::DbfFile::open(QDir(cartella).filePath(tabella + QStringLiteral(".dbf")),
                                  {.lock = tbl::LockMode::Exclusive});
    };
    auto archivio = apri(t::archcambiali);
    auto testate = apri(t::archbendeb);
    int ultima = -1, n = 0;
    for (const CambialeArchivio &c : cambiali) {
        // Builds the row for either table from the same bill: first every field gets a filler,
        // then the fields that matter to the tests are set over it. The header therefore carries
        // the values of the first bill of its series.
        auto riga = [&](const tbl::Schema &s) {
            tbl::Record r = rigaPiena(s, n);
            auto metti = [&](const QString &campo, const text::Value &v) {
                // A field the schema does not have is skipped, which lets the one list of values
                // serve both the bills and the headers.
                if (const int i = s.indexOf(campo); i >= 0)
                    r[i] = v;
            };
            metti(f::codicecamb, text::Value(codiceSerie(c.serie)));
            metti(f::deb_nome, text::Value(debitore(c.serie)));
            metti(f::beneficiar, text::Value(QStringLiteral("Ditta Bianchi Srl")));
            metti(f::imp_cifre, text::Value(text::Decimal::fromUnits(c.cents, 2)));
            // addMonths stops at the last day of a shorter month, so the due dates are month ends
            // or close to it: n = 1 gives 29 February 2024. After 24 bills the dates start again.
            metti(f::scadenza, text::Value(QDate(2024, 1, 31).addMonths(n % 24)));
            metti(f::incasso, text::Value(false));
            metti(f::protesto, text::Value(false));
            metti(f::presentato, text::Value(false));
            metti(f::inpresent, text::Value(c.inpresent));
            // An empty bank and a null date are the state of a bill not yet presented. The reader
            // of the bordereau scenario looks for exactly these two blanks, and the fillers of
            // rigaPiena would otherwise stand in their place.
            metti(f::bancainca, text::Value(QString()));
            metti(f::datapresen, text::Value(QDate()));
            return r;
        };
        archivio->append(riga(archivio->schema()));
        // ultima starts at -1, so series 0 gets its header as well. Bills of series 0, 0, 1 make
        // two headers; 0, 1, 0 would make three, with series 0 counted twice.
        if (c.serie != ultima)
            testate->append(riga(testate->schema()));
        ultima = c.serie;
        ++n;
    }
}

// The last exit's backup: `copia` as the data now are.
void copiaDiSicurezza(const QString &cartella)
{
    // The assertion leaves only this function when it fails. provaUccisioni looks for a fatal
    // failure after the data are prepared, and that is what stops the scenario.
    const core::EsitoCopia c = core::copia_tabelle(cartella);
    ASSERT_TRUE(c.ok) << c.messaggio.toStdString();
}

// --- the independent reader

const QString kLettore = QStringLiteral(R"PY(
import sys, os, json, struct, dbfread
cartella, cosa = sys.argv[1], sys.argv[2]
def tab(nome):
    return dbfread.DBF(os.path.join(cartella, nome + '.dbf'), encoding='cp1252', char_decode_errors='replace')
def cents(v):
    return 0 if v is None else round(float(v) * 100)
def testo(v):
    return '' if v is None else str(v).strip()
def pulito(nome):
    d = open(os.path.join(cartella, nome), 'rb').read()
    n, hl, rl = struct.unpack('<IHH', d[4:12])
    return len(d) == hl + n * rl + 1 and d[-1] == 0x1A
out = {'sporchi': sorted(f for f in os.listdir(cartella) if f.lower().endswith('.dbf') and not pulito(f))}
if cosa == 'archivio':
    serie, cambiali = {}, {}
    for r in tab('archbendeb'):
        k = testo(r['CODICECAMB'])
        serie[k] = serie.get(k, 0) + 1
    for r in tab('archcambiali'):
        c = cambiali.setdefault(testo(r['CODICECAMB']), [0, 0])
        c[0] += 1
        c[1] += cents(r['IMP_CIFRE'])
    out['serie'], out['cambiali'] = serie, cambiali
elif cosa == 'distinta':
    out['cambiali'] = [[bool(r['INPRESENT']), bool(r['PRESENTATO']), testo(r['BANCAINCA']), testo(r['DATAPRESEN']),
                        cents(r['IMP_CIFRE']), testo(r['DEB_NOME']), testo(r['SCADENZA'])] for r in tab('archcambiali')]
    out['righe'] = [[int(r['NUMPROGR'] or 0), cents(r['CMBIMPORTO']), cents(r['SOMMAVAL']), testo(r['CMBDEBITOR']),
                     testo(r['CMBSCADENZ'])] for r in tab('distinta')]
elif cosa == 'debitori':
    out['debitori'] = [[testo(r['DEB_COD']), testo(r['NOME']), testo(r['TELPRIV']), r['VARIE'] or '']
                       for r in tab('clieana')]
print(json.dumps(out))
)PY");

// Returns the reader's JSON object, or an empty one when python failed or its output is not a JSON
// object. Callers take the empty object as tables that could not be read. errore is written only
// when python itself failed.
QJsonObject leggi(const QString &cartella, const char *cosa, QString *errore)
{
    const uccisioni::Python p = uccisioni::python(kLettore, {cartella, QString::fromLatin1(cosa)});
    if (!p.ok) {
        *errore = QStringLiteral("dbfread: ") + p.errore;
        return {};
    }
    return QJsonDocument::fromJson(p.uscita).object();
}

// --- whole or none

enum class Stato { Nessuno, Intero, Misto, Illeggibile };

// Words for the failure messages: the caller puts "the tables hold" in front of them.
const char *nomeStato(Stato s)
{
    switch (s) {
    case Stato::Nessuno: return "nothing of the change";
    case Stato::Intero: return "the whole change";
    case Stato::Misto: return "a MIXTURE";
    case Stato::Illeggibile: return "UNREADABLE tables";
    }
    return "";
}

// What one folder was found to hold. The state starts as Illeggibile, so a reader that returns
// early counts as a failure and never as one of the two accepted states.
struct Lettura {
    Stato stato = Stato::Illeggibile;
    QString dettaglio;
    QStringList sporchi;   // table files with bytes past their last counted row
};

// What provaUccisioni needs to know of a change. driver must be a name given to
// uccisioni::registra, prepara must leave the folder ready with its backup taken, and leggi must
// recognise both the state before the change and the state after it. leggi is called from several
// threads at once, so it must not write to anything shared.
struct Scenario {
    const char *driver;
    unsigned seme;
    std::function<void(const QString &master)> prepara;   // the data, on a laid-out folder
    std::function<Lettura(const QString &cartella)> leggi;
};

// The variable is combined with the scenario's own seed by exclusive or, so scenarios keep seeds
// that differ from one another: with CAMBIALI_SEME=1, 3201 becomes 3200 and 3202 becomes 3203.
// Zero, or text that is not a number, leaves the scenario's own seed.
unsigned seme(unsigned proprio)
{
    const QByteArray e = qgetenv("CAMBIALI_SEME");
    return e.isEmpty() ? proprio : proprio ^ unsigned(e.toULong());
}

// Children at once: the kills are independent, the machine is shared.
int inParallelo() { return int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u)); }

// Calls fai once for each index from 0 to n - 1, on a few threads, and returns when all are done.
// The order is not fixed, so fai may write only to the element of its own index. An exception
// leaving fai would end the whole program. With n = 0 no thread is started.
template <typename F>
void perOgni(int n, F fai)
{
    // The shared counter hands out the work: a thread takes the next index as soon as it has
    // finished the last, so a slow child does not hold up the others. Each thread stops at its
    // first index of n or more, and the counter ends past n.
    std::atomic<int> prossimo{0};
    std::vector<std::thread> fili;
    for (int i = 0; i < std::min(n, inParallelo()); ++i)
        fili.emplace_back([&] {
            for (int k; (k = prossimo++) < n;)
                fai(k);
        });
    // The threads use prossimo and fai by reference, so they must all have ended before this
    // function returns.
    for (std::thread &t : fili)
        t.join();
}

// The scenario: an unkilled run (the change whole, how many calls and how
// long it takes), then 15 kills at drawn calls and 5 at drawn times, each on
// a fresh copy of the data, each followed by the start-up and the reader.
void provaUccisioni(const Scenario &s)
{
    QTemporaryDir dir;
    // CAMBIALI_UCCIDI_TIENI=1: the folders stay, for a look afterwards.
    if (qEnvironmentVariableIsSet("CAMBIALI_UCCIDI_TIENI")) {
        dir.setAutoRemove(false);
        std::printf("%s: %s\n", s.driver, qPrintable(dir.path()));
    }
    // The prepared data are written once into master, and every run works on its own copy. master
    // itself is never changed after the preparation, so all runs start from the same bytes.
    const QString master = QDir(dir.path()).filePath(QStringLiteral("master"));
    ASSERT_TRUE(uccisioni::copiaCartella(cartellaBase(), master));
    // An assertion that fails inside prepara returns only from the function it stands in, not from
    // here. The check that follows keeps the children from running on half-prepared data.
    s.prepara(master);
    if (::testing::Test::HasFatalFailure())
        return;

    const QString intera = QDir(dir.path()).filePath(QStringLiteral("intera"));
    ASSERT_TRUE(uccisioni::copiaCartella(master, intera));
    // The empty braces leave both fields of Uccisione at -1, which means no kill. This run gives
    // the number of calls and the duration from which the kills are drawn.
    const uccisioni::EsitoFiglio base = uccisioni::eseguiFiglio(QString::fromLatin1(s.driver), intera, {});
    ASSERT_TRUE(base.finito) << base.errori.toStdString();
    // CAMBIALI_UCCIDI_TRACCIA=1: every counted call of the change, on standard output.
    if (qEnvironmentVariableIsSet("CAMBIALI_UCCIDI_TRACCIA"))
        std::printf("%s\n", base.errori.toLocal8Bit().constData());
    // With fewer than two counted calls there would be no moment between two steps on disk at
    // which to kill, and the scenario would prove nothing.
    ASSERT_GT(base.chiamate, 1);
    EXPECT_EQ(uccisioni::avvio(intera), QString());
    // The reader is tried on the finished change first. If it does not call this the whole change,
    // its verdicts on the killed runs mean nothing, so the scenario stops here.
    const Lettura l = s.leggi(intera);
    ASSERT_EQ(l.stato, Stato::Intero) << l.dettaglio.toStdString();

    const unsigned semeUsato = seme(s.seme);
    const QList<uccisioni::Uccisione> uccisioni = uccisioni::scegli(semeUsato, base.chiamate, base.durata, 15, 5);
    // The loops follow the size of the list that came back, not 15 + 5: a change with fewer than
    // 15 counted calls cannot give 15 distinct ones.
    const int n = int(uccisioni.size());
    // Sized before the threads start, so each one fills its own element and the vector never moves
    // while they write.
    std::vector<uccisioni::EsitoFiglio> esiti(n);
    QStringList cartelle;
    for (int i = 0; i < n; ++i) {
        cartelle << QDir(dir.path()).filePath(QStringLiteral("u%1").arg(i));
        ASSERT_TRUE(uccisioni::copiaCartella(master, cartelle.last()));
    }
    // Children, start-ups and readers run as three separate passes over the folders. Every child
    // has ended before the first start-up begins, and every start-up before the first reading, so
    // the reader sees what the start-up left and not what the kill left.
    perOgni(n, [&](int i) { esiti[i] = uccisioni::eseguiFiglio(QString::fromLatin1(s.driver), cartelle[i], uccisioni[i]); });
    std::vector<QString> avvii(n);
    // The start-ups run one after another in this process, unlike the children and the python
    // readers, which are processes of their own.
    for (int i = 0; i < n; ++i)
        avvii[i] = uccisioni::avvio(cartelle[i]);
    std::vector<Lettura> letture(n);
    perOgni(n, [&](int i) { letture[i] = s.leggi(cartelle[i]); });

    int nessuno = 0, intero = 0;
    for (int i = 0; i < n; ++i) {
        // Names the kill in every failure of this turn of the loop, with the seed in use, the
        // calls and the duration of the unkilled run, so the same moment can be drawn again.
        SCOPED_TRACE(QStringLiteral("%1 (seed %2): %3 of %4 calls, %5 us")
                         .arg(QString::fromLatin1(s.driver))
                         .arg(semeUsato)
                         .arg(uccisioni[i].descrizione())
                         .arg(base.chiamate)
                         .arg(base.durata.count())
                         .toStdString());
        // A kill at a call is drawn below the number of calls the unkilled run made, so the child
        // must reach it and die. A kill at a time may come when the child has already ended, since
        // durations vary from run to run; finishing is then accepted too.
        if (uccisioni[i].allaChiamata >= 0) {
            EXPECT_TRUE(esiti[i].ucciso) << "not killed: " << esiti[i].errori.toStdString();
        } else {
            EXPECT_TRUE(esiti[i].ucciso || esiti[i].finito) << esiti[i].errori.toStdString();
        }
        EXPECT_EQ(avvii[i], QString()) << "the start-up after the kill";
        EXPECT_TRUE(letture[i].stato == Stato::Nessuno || letture[i].stato == Stato::Intero)
            << "the tables hold " << nomeStato(letture[i].stato) << ": " << letture[i].dettaglio.toStdString();
        EXPECT_TRUE(letture[i].sporchi.isEmpty())
            << "bytes past the last counted row in " << letture[i].sporchi.join(u' ').toStdString();
        // Call 0 is the first call of the change that touches a file, and the child dies just
        // before it. Nothing can have reached the disk, so here the whole change would be as wrong
        // as a mixture.
        if (uccisioni[i].allaChiamata == 0) {
            EXPECT_EQ(letture[i].stato, Stato::Nessuno) << "killed before its first write";
        }
        // The comparison counts as 0 or 1. The two totals are only printed at the end, to show how
        // the kills fell on either side of the change; no test depends on them.
        nessuno += letture[i].stato == Stato::Nessuno;
        intero += letture[i].stato == Stato::Intero;
    }
    std::printf("%s: %ld calls, %lld us; %d kills: %d left nothing, %d the whole change\n", s.driver, base.chiamate,
                static_cast<long long>(base.durata.count()), n, nessuno, intero);
}

// The part of the reading that all scenarios share. It hands the JSON back through o, copies the
// names of the table files with a wrong ending, and leaves the state at Illeggibile for the caller
// to decide. After a failure o is empty and dettaglio holds the reason.
Lettura lettura(const QString &cartella, const char *cosa, QJsonObject *o)
{
    Lettura l;
    *o = leggi(cartella, cosa, &l.dettaglio);
    for (const QJsonValue &v : o->value(QStringLiteral("sporchi")).toArray())
        l.sporchi << v.toString();
    return l;
}

// ===========================================================================
// (a) Archiving a printed series of 300 bills

constexpr int kSeriePrima = 10, kCambialiPrima = 5, kCambialiNuove = 300;

// Every new bill has its own amount, from 125.00 up by one cent, so a bill lost or written twice
// shows in the sum as well as in the count. The 300 bills make 3,794,850 cents.
int centsNuova(int i) { return 12500 + i; }

// The driver is registered while the program's static variables are initialised: the comma
// expression calls registra and then yields true for the constant. The child is this same program,
// so the name is there when it looks for it. The other drivers are registered in the same way.
const bool registrataArchiviazione = (uccisioni::registra("archiviazione", [](const QString &cartella) {
    tbl::Session s;
    core::azzeraGlobali();
    bill::testing::openBillTables(s, cartella);
    s.cursor(t::scadenze).zap();   // as the bill window does when it opens
    QList<text::Decimal> importi;
    for (int i = 0; i < kCambialiNuove; ++i)
        importi << text::Decimal::fromUnits(centsNuova(i), 2);
    bill::testing::composeBill(s, importi);
    core::OpzioniStampa o;
    o.archivia = true;
    // Armed only now, after the tables are open, zapped and filled with the bill: those steps also
    // write to the folder, but they are not part of the change. Call 0 is thus the first one made
    // inside prepara_serie.
    uccisioni::arma();
    core::prepara_serie(s, o);
    uccisioni::disarma();
}), true);

TEST(UccisioniReali, ArchiviareUnaSerieDi300Cambiali)
{
    Scenario s;
    s.driver = "archiviazione";
    s.seme = 3201;
    s.prepara = [](const QString &m) {
        QList<CambialeArchivio> c;
        // Fifty bills, five to a series, with amounts from 100.00 up by one cent. Bill 7 goes to
        // series 1 with 100.07.
        for (int i = 0; i < kSeriePrima * kCambialiPrima; ++i)
            c.append({i / kCambialiPrima, 10000 + i});
        scriviArchivio(m, c);
        copiaDiSicurezza(m);
    };
    s.leggi = [](const QString &cartella) {
        QJsonObject o;
        Lettura l = lettura(cartella, "archivio", &o);
        if (o.isEmpty())
            return l;
        const QJsonObject serie = o.value(QStringLiteral("serie")).toObject();
        const QJsonObject cambiali = o.value(QStringLiteral("cambiali")).toObject();
        QStringList storto;
        // The series archived before: as they were.
        for (int i = 0; i < kSeriePrima; ++i) {
            // The format must match the text python gives for a date and time without fractions,
            // because that text is the key in the JSON: series 3 is "2024-01-01 09:03:00".
            const QString k = codiceSerie(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            int somma = 0;
            for (int j = 0; j < kCambialiPrima; ++j)
                somma += 10000 + i * kCambialiPrima + j;
            // The reader gives each series as its number of bills and their sum in cents. Series 2
            // must be 5 and 50060. A key that is missing reads as 0 or as an empty array, so a
            // lost series fails the same comparison.
            if (serie.value(k).toInt() != 1 || cambiali.value(k).toArray() != QJsonArray{kCambialiPrima, somma})
                storto << QStringLiteral("series %1 changed").arg(k);
        }
        // The new one: its header and its 300 bills, or nothing of it.
        int somma = 0;
        for (int i = 0; i < kCambialiNuove; ++i)
            somma += centsNuova(i);
        // The code of the new series is not known beforehand; it is told apart by its day, since
        // the ten old ones all lie on 1 January 2024. Keys come from both tables, so a header
        // without bills is found as well as bills without a header.
        QStringList nuove;
        for (const QString &k : serie.keys() + cambiali.keys())
            if (!k.startsWith(QLatin1String("2024-01-01")) && !nuove.contains(k))
                nuove << k;
        if (nuove.isEmpty()) {
            l.stato = Stato::Nessuno;
        } else if (nuove.size() == 1 && serie.value(nuove[0]).toInt() == 1 &&
                   cambiali.value(nuove[0]).toArray() == QJsonArray{kCambialiNuove, somma}) {
            l.stato = Stato::Intero;
        } else {
            l.stato = Stato::Misto;
            for (const QString &k : nuove)
                storto << QStringLiteral("series %1: %2 header(s), bills %3")
                              .arg(k)
                              .arg(serie.value(k).toInt())
                              .arg(QString::fromUtf8(QJsonDocument(cambiali.value(k).toArray()).toJson(QJsonDocument::Compact)));
        }
        // Damage to an old series outweighs the verdict on the new one: even if the new series is
        // whole or absent, the result is a mixture.
        if (!storto.isEmpty())
            l.stato = Stato::Misto;
        l.dettaglio = storto.join(QStringLiteral("; "));
        return l;
    };
    provaUccisioni(s);
}

// ===========================================================================
// (b) "Elimina la serie di cambiali selezionate" in an archive of 20,000 bills

constexpr int kSerie = 1000, kPerSerie = 20, kSerieEliminata = 500;

// The amounts run on through the whole archive, so no two bills share one. Bill 3 of series 500 is
// 15003 cents, and the whole series makes 300190.
int centsArchivio(int serie, int j) { return 5000 + serie * kPerSerie + j; }

const bool registrataEliminazione = (uccisioni::registra("eliminazione", [](const QString &cartella) {
    bill::testing::enterProgramFolder(cartella);
    forms::session().settings().defaultFolder = cartella;
    core::installVariableResolver(forms::session());
    archive::ArchCambiali w;
    if (!w.showWindow())
        throw std::runtime_error("la finestra dell'archivio non si apre");
    // The series chosen as the user does: its debtor typed into "Cerca Debitore:".
    auto *cerca = w.findChild<forms::SearchBox *>(QStringLiteral("Text3"));
    QTest::mouseClick(cerca, Qt::LeftButton);
    QTest::keyClicks(cerca, debitore(kSerieEliminata));
    // Makes sure that the typed name brought the header table to series 500 before anything is
    // armed. Otherwise the child would delete another series, and the reader would report a
    // mixture that no kill had caused.
    if (forms::session().cursor(t::archbendeb).get(f::codicecamb).toDateTime() != codiceSerie(kSerieEliminata))
        throw std::runtime_error("la serie da eliminare non è quella corrente");
    // The answer must be in place before the click, since nobody is at the child's screen to reply
    // to the confirmation. The script stays alive until the driver returns, so it covers the whole
    // click.
    forms::testing::MessageScript risposte;
    risposte.answer(forms::Answer::Yes);
    auto *elimina = w.findChild<forms::Button *>(QStringLiteral("Command1"));
    uccisioni::arma();
    elimina->click();
    uccisioni::disarma();
}), true);

TEST(UccisioniReali, EliminareUnaSerieInUnArchivioDi20000Cambiali)
{
    Scenario s;
    s.driver = "eliminazione";
    s.seme = 3202;
    s.prepara = [](const QString &m) {
        QList<CambialeArchivio> c;
        for (int i = 0; i < kSerie; ++i)
            for (int j = 0; j < kPerSerie; ++j)
                c.append({i, centsArchivio(i, j)});
        scriviArchivio(m, c);
        copiaDiSicurezza(m);
    };
    s.leggi = [](const QString &cartella) {
        QJsonObject o;
        Lettura l = lettura(cartella, "archivio", &o);
        if (o.isEmpty())
            return l;
        const QJsonObject serie = o.value(QStringLiteral("serie")).toObject();
        const QJsonObject cambiali = o.value(QStringLiteral("cambiali")).toObject();
        QStringList storto;
        // Here the change is a removal, so the meaning turns round: series 500 still present is
        // "nothing of the change", and series 500 gone is the whole of it.
        bool presente = true;
        for (int i = 0; i < kSerie; ++i) {
            const QString k = codiceSerie(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            int somma = 0;
            for (int j = 0; j < kPerSerie; ++j)
                somma += centsArchivio(i, j);
            const int testate = serie.value(k).toInt();
            const QJsonArray c = cambiali.value(k).toArray();
            // Both tables must agree for either state. A header with 12 of its 20 bills, or bills
            // left without their header, is neither whole nor absent, so even series 500 then
            // falls through to the list of what is wrong.
            const bool intera = testate == 1 && c == QJsonArray{kPerSerie, somma};
            const bool assente = testate == 0 && c.isEmpty();
            if (i == kSerieEliminata && (intera || assente)) {
                presente = intera;
                continue;
            }
            if (!intera)
                storto << QStringLiteral("series %1: %2 header(s), bills %3")
                              .arg(k)
                              .arg(testate)
                              .arg(QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact)));
        }
        if (serie.size() > kSerie || cambiali.size() > kSerie)
            storto << QStringLiteral("series that were never archived");
        l.stato = !storto.isEmpty() ? Stato::Misto : presente ? Stato::Nessuno : Stato::Intero;
        l.dettaglio = storto.join(QStringLiteral("; "));
        return l;
    };
    provaUccisioni(s);
}

// ===========================================================================
// (c) "Prepara la distinta" of 50 bills marked in an archive of 200

constexpr int kSerieDistinta = 20, kPerSerieDistinta = 10;
// Typed into the form by the driver and looked for in the bills by the reader, so both sides must
// use this one constant.
const QString kBancaDistinta = QStringLiteral("Banca Prova");

// Of the numbers 0 to 65, sixteen leave a remainder of 3 (3, 7, up to 63), and 66 - 16 = 50.
// Unmarked bills thus lie between marked ones, and a change that touches a neighbouring row is
// noticed.
bool segnata(int n) { return n % 4 != 3 && n < 66; }   // 50 of the 200

const bool registrataDistinta = (uccisioni::registra("distinta", [](const QString &cartella) {
    bill::testing::enterProgramFolder(cartella);
    forms::session().settings().defaultFolder = cartella;
    core::installVariableResolver(forms::session());
    // `config` as the bill window holds it under the archive window.
    core::apriTabella(forms::session(), t::config, t::config, tbl::OpenMode::Shared).setBuffering(tbl::Buffering::Table);
    archive::ArchCambiali archivio;
    archive::collegaDistinta(archivio);
    if (!archivio.showWindow())
        throw std::runtime_error("la finestra dell'archivio non si apre");
    archivio.findChild<forms::Button *>(QStringLiteral("Command3"))->click();
    auto *d = archivio.findChild<archive::FrmDistinta *>();
    // The form must be visible and have received the focus before keys are sent to it. The null
    // check comes first because the wait uses the pointer.
    if (!d || !forms::testing::waitFor([&] { return d->isVisible() && d->gotFocusCount() > 0; }))
        throw std::runtime_error("la distinta non si apre");
    auto *banca = d->findChild<QLineEdit *>(QStringLiteral("Text15"));
    banca->setFocus(Qt::TabFocusReason);
    // Selecting all makes the typed name replace whatever the box already shows. The Tab then
    // leaves the box, as a user would, before the button is pressed.
    banca->selectAll();
    QTest::keyClicks(banca, kBancaDistinta);
    QTest::keyClick(banca, Qt::Key_Tab);
    forms::testing::MessageScript risposte;
    risposte.answer(forms::Answer::Yes);
    auto *prepara = d->findChild<forms::Button *>(QStringLiteral("Command1"));
    uccisioni::arma();
    prepara->click();
    uccisioni::disarma();
}), true);

TEST(UccisioniReali, PreparareUnaDistintaDi50Cambiali)
{
    Scenario s;
    s.driver = "distinta";
    s.seme = 3203;
    s.prepara = [](const QString &m) {
        QList<CambialeArchivio> c;
        // Two hundred bills, ten to a series, each 37 cents above the one before: bill 5 is 20185
        // cents. The different amounts let a line of the bordereau be matched to its bill.
        for (int n = 0; n < kSerieDistinta * kPerSerieDistinta; ++n)
            c.append({n / kPerSerieDistinta, 20000 + 37 * n, segnata(n)});
        scriviArchivio(m, c);
        copiaDiSicurezza(m);
    };
    s.leggi = [](const QString &cartella) {
        QJsonObject o;
        Lettura l = lettura(cartella, "distinta", &o);
        if (o.isEmpty())
            return l;
        const QJsonArray cambiali = o.value(QStringLiteral("cambiali")).toArray();
        const QJsonArray righe = o.value(QStringLiteral("righe")).toArray();
        const QString oggi = QDate::currentDate().toString(Qt::ISODate);
        QStringList storto;
        int prima = 0, dopo = 0, segnate = 0;
        QList<QJsonArray> attese;   // the line each presented bill must have
        long long totale = 0;
        for (int n = 0; n < cambiali.size(); ++n) {
            // The positions follow the list built by the reader script: 0 marked, 1 presented, 2
            // collecting bank, 3 date of presentation, 4 amount in cents, 5 debtor, 6 due date.
            // The two must be changed together.
            const QJsonArray b = cambiali.at(n).toArray();
            const bool inpresent = b.at(0).toBool(), presentato = b.at(1).toBool();
            if (!segnata(n)) {
                if (inpresent || presentato || !b.at(2).toString().isEmpty())
                    storto << QStringLiteral("bill %1, never marked, changed").arg(n + 1);
                continue;
            }
            ++segnate;
            // A marked bill may be in one of two states only: still marked with bank and date
            // blank, or no longer marked, presented, with the bank typed and today's date. Any
            // other combination means that its row was written in part.
            if (inpresent && !presentato && b.at(2).toString().isEmpty() && b.at(3).toString().isEmpty()) {
                ++prima;
            } else if (!inpresent && presentato && b.at(2).toString() == kBancaDistinta && b.at(3).toString() == oggi) {
                ++dopo;
                attese << QJsonArray{b.at(4), b.at(5), b.at(6)};
                // Only presented bills enter the total, so before the change it is 0 and no line
                // is expected. Lines in the bordereau table without presented bills are therefore
                // reported as a mixture.
                totale += b.at(4).toInteger();
            } else {
                storto << QStringLiteral("bill %1 half presented").arg(n + 1);
            }
        }
        // Every presented bill has its line, numbered 1 on, and every line
        // carries the total of all.
        QList<QJsonArray> trovate;
        for (int i = 0; i < righe.size(); ++i) {
            const QJsonArray r = righe.at(i).toArray();
            // Takes amount, debtor and due date from the line, in the same order as the entries of
            // attese, so that the two lists can be compared. Position 0 is the line number and 2
            // the total, which are checked on their own.
            trovate << QJsonArray{r.at(1), r.at(3), r.at(4)};
            if (r.at(0).toInt() != i + 1)
                storto << QStringLiteral("line %1 numbered %2").arg(i + 1).arg(r.at(0).toInt());
            if (r.at(2).toInteger() != totale)
                storto << QStringLiteral("line %1: total %2, the lines make %3").arg(i + 1).arg(r.at(2).toInteger()).arg(totale);
        }
        // JSON arrays have no order of their own, so their text is compared. Sorting both lists
        // makes the check independent of the order of the lines, while a bill listed twice or left
        // out still makes them differ.
        auto ordina = [](QList<QJsonArray> &v) {
            std::sort(v.begin(), v.end(), [](const QJsonArray &a, const QJsonArray &b) {
                return QJsonDocument(a).toJson() < QJsonDocument(b).toJson();
            });
        };
        ordina(attese);
        ordina(trovate);
        if (attese != trovate)
            storto << QStringLiteral("%1 bills presented, %2 lines, not one line each").arg(dopo).arg(righe.size());
        // Bills are judged by their position in the table. An archive cut short before its 66th
        // row would give fewer than 50 marked bills, and this count reveals it.
        if (segnate != 50)
            storto << QStringLiteral("%1 bills marked").arg(segnate);
        // The order of the cases matters. Anything already found wrong decides first; then no bill
        // presented means nothing was done, and none still marked means all was done. With 20
        // presented and 30 still marked, each bill is sound by itself but the change is not whole.
        l.stato = !storto.isEmpty() ? Stato::Misto
                  : dopo == 0       ? Stato::Nessuno
                  : prima == 0      ? Stato::Intero
                                    : Stato::Misto;
        if (l.stato == Stato::Misto && storto.isEmpty())
            storto << QStringLiteral("%1 bills presented, %2 still marked").arg(dopo).arg(prima);
        // At most six findings are shown, since one fault can touch all fifty bills and their
        // lines.
        l.dettaglio = storto.mid(0, 6).join(QStringLiteral("; "));
        return l;
    };
    provaUccisioni(s);
}

// ===========================================================================
// (d) Saving an edited debtor that has notes

constexpr int kDebitori = 30;
const QString kCodice = QStringLiteral("A0001");
// Name, telephone and notes, in the order in which the reader compares them. The notes are trimmed
// here because the reader strips the other two texts but takes the notes as they are.
const QStringList kVecchio = {QStringLiteral("Mario Rossi"), QStringLiteral("06111111"),
                              QStringLiteral("Cliente dal 1998, paga a 60 giorni. ").repeated(12).trimmed()};
// The new notes are much longer than the old, 2199 characters against 431, so the save has to
// write a larger memo as well as the row.
const QStringList kNuovo = {QStringLiteral("Mario Rossi & Figli Srl"), QStringLiteral("06999999"),
                            QStringLiteral("Nuovo indirizzo dal 2024; sollecitare le rate scadute. ").repeated(40).trimmed()};

const bool registrataDebitore = (uccisioni::registra("debitore", [](const QString &cartella) {
    bill::testing::enterProgramFolder(cartella);
    forms::session().settings().defaultFolder = cartella;
    auto w = std::make_unique<registries::AnagraficaClie>();
    if (!w->showWindow() || !forms::testing::waitFor([&] { return w->gotFocusCount() >= 1; }))
        throw std::runtime_error("l'anagrafica non si apre");
    // The edit goes to whatever debtor the window shows when it opens. This check ensures that it
    // is the one the reader will judge.
    if (forms::session().cursor(t::clieana).get(f::deb_cod).toText().trimmed() != kCodice)
        throw std::runtime_error("il debitore corrente non è quello da modificare");
    // What the user types: the boxes write into the row's buffer.
    w->findChild<forms::EditBox *>(f::nome)->setText(kNuovo[0]);
    w->findChild<forms::TextBox *>(f::telpriv)->setValue(text::Value(kNuovo[1]));
    w->findChild<forms::EditBox *>(f::varie)->setText(kNuovo[2]);
    auto *fine = w->findChild<forms::Button *>(QStringLiteral("cmdFine"));
    // Filling the boxes comes before this point, because it changes only the buffer. What is
    // counted is the work of the button that saves.
    uccisioni::arma();
    fine->click();
    uccisioni::disarma();
}), true);

TEST(UccisioniReali, SalvareUnDebitoreConLeNote)
{
    Scenario s;
    s.driver = "debitore";
    s.seme = 3204;
    s.prepara = [](const QString &m) {
        tbl::Session sessione;
        sessione.settings().defaultFolder = m;
        tbl::Cursor &c = sessione.open(t::clieana, t::clieana, tbl::OpenMode::Exclusive);
        for (int i = 0; i < kDebitori; ++i) {
            c.appendBlank();
            tbl::Record r = rigaPiena(c.schema(), i);
            // Memo fields are left out of the filling; the notes are set by hand below, with a
            // text that belongs to each debtor.
            for (int k = 0; k < c.schema().size(); ++k)
                if (c.schema().at(k).type != 'M')
                    c.set(c.schema().at(k).name, r[k]);
            c.set(f::deb_cod, text::Value(i == 0 ? kCodice : QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'))));
            c.set(f::nome, text::Value(i == 0 ? kVecchio[0] : QStringLiteral("Debitore %1").arg(i)));
            c.set(f::telpriv, text::Value(i == 0 ? kVecchio[1] : QStringLiteral("0%1").arg(i)));
            // The notes grow with the number of the debtor: debtor 3 has his sentence three times,
            // 57 characters. Notes that ended up with another debtor, or were cut, no longer
            // match.
            c.set(f::varie, text::Value(i == 0 ? kVecchio[2] : QStringLiteral("Note del debitore %1").arg(i).repeated(i)));
            c.commit();
        }
        // The session is closed before the backup, so copia is taken from tables that nobody holds
        // open any more.
        sessione.closeAll();
        copiaDiSicurezza(m);
    };
    s.leggi = [](const QString &cartella) {
        QJsonObject o;
        Lettura l = lettura(cartella, "debitori", &o);
        if (o.isEmpty())
            return l;
        const QJsonArray d = o.value(QStringLiteral("debitori")).toArray();
        QStringList storto;
        if (d.size() != kDebitori)
            storto << QStringLiteral("%1 debtors").arg(d.size());
        // Starts at 1 because row 0 is the debtor being edited. The others must keep their name
        // and notes: a save that wrote over another debtor's memo would show here.
        for (int i = 1; i < d.size(); ++i) {
            const QJsonArray r = d.at(i).toArray();
            if (r.at(1).toString() != QStringLiteral("Debitore %1").arg(i) ||
                r.at(3).toString() != QStringLiteral("Note del debitore %1").arg(i).repeated(i))
                storto << QStringLiteral("debtor %1 changed").arg(i);
        }
        const QJsonArray r = d.isEmpty() ? QJsonArray() : d.at(0).toArray();
        // With no rows at all, reading past the end of the array gives empty strings, and the
        // wrong number of debtors has already been noted above.
        const QStringList ora = {r.at(1).toString(), r.at(2).toString(), r.at(3).toString()};
        // The three texts are compared together, so a new name beside the old notes matches
        // neither list and is a mixture. This is how a row and its memo saved apart from each
        // other are found.
        l.stato = !storto.isEmpty() ? Stato::Misto
                  : ora == kVecchio ? Stato::Nessuno
                  : ora == kNuovo   ? Stato::Intero
                                    : Stato::Misto;
        if (l.stato == Stato::Misto && storto.isEmpty())
            storto << QStringLiteral("name %1, telephone %2, notes of %3 characters beginning \"%4\"")
                          .arg(ora[0], ora[1])
                          .arg(ora[2].size())
                          .arg(ora[2].left(20));
        l.dettaglio = storto.join(QStringLiteral("; "));
        return l;
    };
    provaUccisioni(s);
}

// ===========================================================================
// An export killed while it writes into the program folder: the next
// start-up removes what it left, and nothing else.

constexpr qint64 kRigheEsportate = 150000;

// Only 0 and 1 are valid: 0 is the xlsb file, 1 the xlsx file. The driver and the test both take
// the name from here, so the test looks for the file that the child writes.
const QString &fileEsportato(int formato)
{
    static const QString nomi[] = {QStringLiteral("20240131_154502.xlsb"), QStringLiteral("20240131_154502.xlsx")};
    return nomi[formato];
}

const bool registrataEsportazione = (uccisioni::registra("esportazione", [](const QString &cartella) {
    // A driver receives only the folder, so the format travels in the environment, which the child
    // inherits from the test. When the variable is not set the value is 0, the xlsb format.
    const int formato = qEnvironmentVariableIntValue("CAMBIALI_FORMATO");
    qint64 n = 0;
    uccisioni::arma();
    sheet::write(
        QDir(cartella).filePath(fileEsportato(formato)), formato == 0 ? sheet::Format::Xlsb : sheet::Format::Xlsx,
        QStringLiteral("Sheet1"), {{QStringLiteral("Debitore"), sheet::CellType::Text}, {QStringLiteral("Importo"), sheet::CellType::Number}},
        [&](std::vector<sheet::Cell> &riga) {
            // Gives one row per call and ends the export by returning false after the last. n is
            // raised before it is used, so the rows run from 1 with 1.25 to 150000 with 187500.
            if (n == kRigheEsportate)
                return false;
            ++n;
            riga = {sheet::Cell(QStringLiteral("Debitore numero %1").arg(n)), sheet::Cell(double(n) * 1.25)};
            return true;
        },
        kRigheEsportate);
    uccisioni::disarma();
}), true);

TEST(UccisioniReali, UnaEsportazioneUccisaNonLasciaNullaDopoLaPartenza)
{
    // The exports' temporary names, written down here on their own.
    const QRegularExpression nostro(QStringLiteral(R"(^\.cambiali-esporta-[0-9a-f]{12}(\.tmp(\.celle|\.[A-Za-z0-9]{6})?)?$)"));
    // Names that come close to the temporary ones but do not match the pattern: capital letters
    // among the twelve digits, no dot in front, an ending other than .tmp, and another beginning
    // altogether. A start-up that removed files by a looser rule would delete one of them.
    const QStringList dellUtente = {QStringLiteral(".cambiali-esporta-0123456789AB"),
                                    QStringLiteral("cambiali-esporta-0123456789ab"),
                                    QStringLiteral(".cambiali-esporta-0123456789ab.xlsx"),
                                    QStringLiteral(".20240131_154502.xlsb.Ab12Cd")};
    QTemporaryDir dir;
    for (int formato : {0, 1}) {
        SCOPED_TRACE(fileEsportato(formato).toStdString());
        const QString intera = QDir(dir.path()).filePath(QStringLiteral("intera%1").arg(formato));
        ASSERT_TRUE(uccisioni::copiaCartella(cartellaBase(), intera));
        // Must be set before any child of this turn is started, including the unkilled one that
        // gives the duration.
        qputenv("CAMBIALI_FORMATO", QByteArray::number(formato));
        const uccisioni::EsitoFiglio base = uccisioni::eseguiFiglio(QStringLiteral("esportazione"), intera, {});
        ASSERT_TRUE(base.finito) << base.errori.toStdString();
        // No kills at calls are asked for here, hence the two zeros; four moments are drawn within
        // the duration of the unkilled export. Each format has its own seed, 3205 and 3206.
        const QList<uccisioni::Uccisione> uccisioni = uccisioni::scegli(seme(3205 + formato), 0, base.durata, 0, 4);
        for (int i = 0; i < uccisioni.size(); ++i) {
            SCOPED_TRACE(uccisioni[i].descrizione().toStdString());
            const QString c = QDir(dir.path()).filePath(QStringLiteral("u%1_%2").arg(formato).arg(i));
            ASSERT_TRUE(uccisioni::copiaCartella(cartellaBase(), c));
            for (const QString &n : dellUtente) {
                // The file object ends with each turn of the loop, which closes the file and puts
                // its text on disk before the child starts.
                QFile f(QDir(c).filePath(n));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("dell'utente");
            }
            const uccisioni::EsitoFiglio e = uccisioni::eseguiFiglio(QStringLiteral("esportazione"), c, uccisioni[i]);
            EXPECT_TRUE(e.ucciso || e.finito) << e.errori.toStdString();
            EXPECT_EQ(uccisioni::avvio(c), QString());
            QStringList rimasti;
            // Hidden files must be asked for, because the temporary names begin with a dot and a
            // plain listing would leave them out; the test would then pass whatever remained.
            for (const QString &n : QDir(c).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (nostro.match(n).hasMatch())
                    rimasti << n;
            EXPECT_TRUE(rimasti.isEmpty()) << "left by the killed export: " << rimasti.join(u' ').toStdString();
            for (const QString &n : dellUtente) {
                // The text is read back as well, so a user's file that was emptied or written over
                // fails just like one that was removed.
                QFile f(QDir(c).filePath(n));
                EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "dell'utente") << n.toStdString();
            }
            // The export itself: not there, or whole.
            const QFileInfo esportato(QDir(c).filePath(fileEsportato(formato)));
            // A missing export is accepted. One that stands under its final name must be as large
            // as that of the unkilled run, which wrote the same rows, so a file cut short is
            // noticed by its size.
            if (esportato.exists()) {
                EXPECT_EQ(esportato.size(), QFileInfo(QDir(intera).filePath(fileEsportato(formato))).size());
            }
        }
    }
    // The environment belongs to the whole process, so the variable is removed lest children
    // started by later tests inherit it.
    qunsetenv("CAMBIALI_FORMATO");
}

} // namespace
