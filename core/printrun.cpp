#include "core/printrun.h"

#include "core/archiviazione.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/importo_lettere.h"
#include "core/scadenze.h"
#include "platform/table/errors.h"
#include "platform/text/picture.h"

#include <QFileInfo>
#include <functional>
#include <memory>

namespace core {

using text::Decimal;
using text::Value;

namespace {

const QString kFileArchivio[2] = {core::tabelle::archbendeb, core::tabelle::archcambiali};

// The timestamps this program issued, so that two runs within one second
// differ also when neither was archived.
QSet<QDateTime> &emessi()
{
    static QSet<QDateTime> issued;
    return issued;
}

QString testoCampo(const tbl::Cursor &c, const QString &field)
{
    return c.get(field).toText().trimmed();
}

// The values of the bill record a print row takes by name, read once
// before the rows are built.
struct ValoriCambiale {
    QString debNome, debCf, debInd, debCitta, debCap, debProv;
    QString domNome, abi, cab, domCitta, domCap, domProv;
    QString beneficiar, ris002;
    QString codice;   // the bill code, trimmed (numbering)
};

ValoriCambiale leggiCambiale(const tbl::Cursor &bill)
{
    ValoriCambiale v;
    auto t = [&](const QString &f) { return bill.get(f).toText(); };
    v.debNome = t(core::campi::deb_nome);
    v.debCf = t(core::campi::deb_cf);
    v.debInd = t(core::campi::deb_ind);
    v.debCitta = t(core::campi::deb_citta);
    v.debCap = t(core::campi::deb_cap);
    v.debProv = t(core::campi::deb_prov);
    v.domNome = t(core::campi::dom_nome);
    v.abi = t(core::campi::abi);
    v.cab = t(core::campi::cab);
    v.domCitta = t(core::campi::dom_citta);
    v.domCap = t(core::campi::dom_cap);
    v.domProv = t(core::campi::dom_prov);
    v.beneficiar = t(core::campi::beneficiar);
    v.ris002 = t(core::campi::ris002).trimmed();
    v.codice = t(core::campi::dom_ind).trimmed();
    return v;
}

// The debtor, domicile and beneficiary values with the ticked boxes blanked.
ValoriCambiale svuotaNonStampati(ValoriCambiale v, const OpzioniNonStampare &no)
{
    auto blank = [&](int box, QString &value) {
        if (no[box])
            value.clear();
    };
    blank(NoDebNome, v.debNome);
    blank(NoDebCf, v.debCf);
    blank(NoDebInd, v.debInd);
    blank(NoDebCitta, v.debCitta);
    blank(NoDebCap, v.debCap);
    blank(NoDebProv, v.debProv);
    blank(NoDomNome, v.domNome);
    blank(NoAbi, v.abi);
    blank(NoCab, v.cab);
    blank(NoDomCitta, v.domCitta);
    blank(NoDomCap, v.domCap);
    blank(NoDomProv, v.domProv);
    blank(NoBeneficiario, v.beneficiar);
    return v;
}

struct RigaSerie {
    QDate scadenza;
    Decimal importo;
    QString lettere;
};

QList<RigaSerie> leggiSerie(tbl::Cursor &series)
{
    QList<RigaSerie> out;
    const int fData = series.fieldIndex(core::campi::data_scad);
    const int fImporto = series.fieldIndex(core::campi::importo);
    const int fLettere = series.fieldIndex(core::campi::implett);
    // Record order, whatever order the grid may have set.
    for (int recno = 1; recno <= series.recordCount(); ++recno) {
        if (series.isDeletedAt(recno) && series.session().settings().deletedHidden)
            continue;
        out.append({series.valueAt(recno, fData).toDate(), series.valueAt(recno, fImporto).toDecimal(),
                    series.valueAt(recno, fLettere).toText()});
    }
    return out;
}

QString numerato(const QString &codice, int n, int totale)
{
    return codice + QLatin1Char(' ') + QString::number(n) + QLatin1Char('/') + QString::number(totale);
}

// The fields of a print row set by name, common to both prints.
struct Compilazione {
    int n = 0, totale = 0;
    RigaSerie riga;
    QDateTime timestamp;
    QString lettera;
    const ValoriCambiale *valori = nullptr;
    bool numerazione = false;
    bool simbolo = false;
    QString testoSimbolo;
    bool cancelletti = false;   // the older window's amount text: #1.250,00#
};

void compilaRiga(tbl::Cursor &row, const Compilazione &c)
{
    const ValoriCambiale &v = *c.valori;
    row.set(core::campi::scadenza, c.riga.scadenza);
    row.set(core::campi::nr_record, Decimal(c.n));
    row.set(core::campi::imp_cifre, c.riga.importo);
    row.set(core::campi::imp_lett, c.riga.lettere);
    row.set(core::campi::codicecamb, c.timestamp);
    row.set(core::campi::riserva01, c.lettera);
    if (c.riga.importo > Decimal(0))
        row.set(core::campi::ris001, c.cancelletti ? testoImportoCancelletti(c.riga.importo)
                                                   : testoImportoStampa(c.riga.importo, c.simbolo, c.testoSimbolo));
    row.set(core::campi::deb_nome, v.debNome);
    row.set(core::campi::deb_cf, v.debCf);
    row.set(core::campi::deb_ind, v.debInd);
    row.set(core::campi::deb_citta, v.debCitta);
    row.set(core::campi::deb_cap, v.debCap);
    row.set(core::campi::deb_prov, v.debProv);
    row.set(core::campi::dom_nome, v.domNome);
    row.set(core::campi::abi, v.abi);
    row.set(core::campi::cab, v.cab);
    row.set(core::campi::dom_citta, v.domCitta);
    row.set(core::campi::dom_cap, v.domCap);
    row.set(core::campi::dom_prov, v.domProv);
    row.set(core::campi::beneficiar, v.beneficiar);
}

void numeraCodice(tbl::Cursor &row, const Compilazione &c)
{
    if (c.numerazione)
        row.set(core::campi::dom_ind, numerato(c.valori->codice, c.n, c.totale));
}

// Shared by both prints before the rows: the pending changes of the
// bill record committed, the promise ending and the record number written
// and committed.
void scriviPromessa(tbl::Cursor &bill, int promessa)
{
    tbl::Transaction tx(bill.session());
    bill.commit();
    bill.set(core::campi::pagare, core::pagare_da_scelta(promessa));
    bill.set(core::campi::nr_record, Decimal(1));
    bill.commit();
    tx.commit();
}

tbl::Cursor &cambialeAlRecord1(tbl::Session &s)
{
    tbl::Cursor &bill = s.cursor(kAliasCambiale);
    if (bill.recordCount() < 1)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("Il record della cambiale (modulocambiale) non esiste."));
    bill.go(1);
    return bill;
}

void svuotaStampa(tbl::Cursor &print)
{
    print.empty();
    print.clearOrder();
}

// The two archive tables open for one archiving: both opened before either
// is written, both closed afterwards (also when a write fails). A table the
// session holds open already under its own name (the older archive window
// leaves both open when it closes) is used as it is found and left open;
// an alias of that name taken by another file makes the run open the table
// under an alias of its own.
class ArchivioAperto {
public:
    explicit ArchivioAperto(tbl::Session &s) : m_s(s), m_testate(apri(s, 0)), m_cambiali(apri(s, 1)) {}
    ArchivioAperto(const ArchivioAperto &) = delete;
    ArchivioAperto &operator=(const ArchivioAperto &) = delete;

    tbl::Cursor &testate() { return *m_testate; }
    tbl::Cursor &cambiali() { return *m_cambiali; }

    // Appends a series in one transaction: its bills and its header reach
    // the archive together or not at all, also when the run is killed
    // half way (the transaction's journal puts both tables back at the next
    // open). A failure before the commit takes both back at once. Closes
    // the tables it opened.
    void archivia(const std::function<void(tbl::Cursor &)> &scriviCambiali,
                  const std::function<void(tbl::Cursor &)> &scriviTestata)
    {
        tbl::Transaction tx(m_s);
        scriviCambiali(cambiali());
        scriviTestata(testate());
        tx.commit();
        chiudi();
    }
    // Closes both now, so that a failing close is reported.
    void chiudi()
    {
        m_cambiali.close();
        m_testate.close();
    }

private:
    static QString aliasArchivio(int i) { return i == 0 ? kAliasTestate : kAliasCambiali; }
    static bool stessoFile(const QString &a, const QString &b)
    {
        return !a.isEmpty() && QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
    }
    // The archive table `i` (0 the headers, 1 the bills) under its own
    // alias, or under one of the run's when that alias holds another file.
    static tbl::Lease apri(tbl::Session &s, int i)
    {
        QString alias = aliasArchivio(i);
        if (tbl::Cursor *trovato = s.find(alias)) {
            if (stessoFile(trovato->path(), s.resolve(kFileArchivio[i]))) {
                if (trovato->buffering() != tbl::Buffering::Table)
                    trovato->setBuffering(tbl::Buffering::Table);
            } else {
                alias += QStringLiteral("_stampa");
            }
        }
        return tbl::Lease(s, kFileArchivio[i], alias, tbl::OpenMode::Default,
                          [](tbl::Cursor &c) { c.setBuffering(tbl::Buffering::Table); });
    }

    tbl::Session &m_s;
    // Members end in reverse: the bills' table is let go before the headers'.
    tbl::Lease m_testate;
    tbl::Lease m_cambiali;
};

std::unique_ptr<ArchivioAperto> apriArchivio(tbl::Session &s)
{
    return std::make_unique<ArchivioAperto>(s);
}

} // namespace

QDate dataNonStampata()
{
    return QDate(2000, 1, 1);
}

QString campoNonStampare(int box)
{
    namespace c = core::campi;
    static const QString *const fields[NonStampareCount] = {
        &c::imp_cifre, &c::imp_lett, &c::scadenza, &c::deb_nome, &c::deb_cf, &c::deb_ind, &c::deb_citta,
        &c::deb_cap, &c::deb_prov, &c::dom_nome, &c::abi, &c::cab, &c::dom_citta, &c::dom_cap, &c::dom_prov,
        &c::beneficiar,
    };
    return box >= 0 && box < NonStampareCount ? *fields[box] : QString();
}

QString testoImportoStampa(const Decimal &importo, bool simbolo, const QString &testoSimbolo)
{
    const QString figures = core::testoImporto(importo).trimmed();
    return simbolo ? testoSimbolo.trimmed() + figures : figures;
}

QString testoImportoCancelletti(const Decimal &importo)
{
    return QLatin1Char('#') + core::testoImporto(importo).trimmed() + QLatin1Char('#');
}

bool conPartitaIva(const QString &pariva)
{
    return pariva.trimmed().size() >= 10;
}

CoppiaLayout coppiaLayout(bool dimensioneCambiale)
{
    if (dimensioneCambiale)
        return {QStringLiteral("cambialecx"), QStringLiteral("cambialecxiva")};
    return {QStringLiteral("cambialecxsx"), QStringLiteral("cambialecxsxiva")};
}

QString layoutFaxsimile(bool iva)
{
    return iva ? QStringLiteral("stacambiale29a") : QStringLiteral("stacambiale28a");
}

int indiceStampantePredefinita(const QStringList &printers, const QString &predefinita)
{
    const QString wanted = predefinita.trimmed().toLower();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < printers.size(); ++i)
        if (printers.at(i).trimmed().toLower() == wanted)
            return i;
    return -1;
}

QDateTime timestampLibero(const QDateTime &adesso, const std::function<bool(const QDateTime &)> &preso)
{
    QDateTime t = core::alSecondo(adesso);
    while (preso(t))
        t = t.addSecs(1);
    return t;
}

QDateTime timestampLibero(const QDateTime &adesso, const QSet<QDateTime> &presi)
{
    return timestampLibero(adesso, [&](const QDateTime &t) { return presi.contains(t); });
}

bool timestampArchiviato(tbl::Cursor &archbendeb, const QDateTime &secondo)
{
    const int f = archbendeb.fieldIndex(core::campi::codicecamb);
    if (f < 0)
        return false;
    // Any time within that second: the series keys are compared to the second.
    return archbendeb.holdsKeyBetween(f, Value(secondo), Value(secondo.addMSecs(999)));
}

QDateTime nuovoTimestamp(tbl::Cursor *archbendeb)
{
    const QSet<QDateTime> &presi = emessi();
    const QDateTime t = timestampLibero(QDateTime::currentDateTime(), [&](const QDateTime &secondo) {
        return presi.contains(secondo) || (archbendeb && timestampArchiviato(*archbendeb, secondo));
    });
    emessi().insert(t);
    return t;
}

void applicaNonStampare(tbl::Cursor &stacambiale, const OpzioniNonStampare &no)
{
    bool any = false;
    for (bool b : no)
        any = any || b;
    if (!any)
        return;
    tbl::Transaction tx(stacambiale.session());
    // Every row is changed in the buffer and written by one commit, so the
    // journal keeps the rows' originals with one sync, not one a row.
    const tbl::Buffering buffering = stacambiale.buffering();
    if (buffering != tbl::Buffering::Table)
        stacambiale.setBuffering(tbl::Buffering::Table);
    for (int recno : stacambiale.visibleRecnos(true)) {
        for (int box = 0; box < NonStampareCount; ++box) {
            if (!no[box])
                continue;
            const int f = stacambiale.fieldIndex(campoNonStampare(box));
            Value v;
            if (box == NoImportoCifre)
                v = Value(Decimal(0));
            else if (box == NoScadenza)
                v = Value(dataNonStampata());
            else
                v = Value(QString());
            stacambiale.setAt(recno, f, v);
        }
    }
    stacambiale.commit();
    if (buffering != tbl::Buffering::Table)
        stacambiale.setBuffering(buffering);
    tx.commit();
}

namespace {

// The loop over the series of both bill windows: one print row per row of
// `scadenze`, a copy of the bill record by position completed by name.
// The older window's rows (`vecchia`) carry the amount framed by "#", no
// currency symbol, and neither the codes nor the issue date by name.
void righeStampa(tbl::Session &s, const OpzioniStampa &opzioni, const QDateTime &timestamp, bool vecchia)
{
    auto &g = core::globals();
    tbl::Cursor &bill = cambialeAlRecord1(s);
    tbl::Cursor &print = s.cursor(kAliasStampa);
    const QList<RigaSerie> serie = leggiSerie(s.cursor(kAliasSerie));
    const ValoriCambiale valori = leggiCambiale(bill);

    Compilazione c;
    c.totale = int(serie.size());
    c.timestamp = timestamp;
    c.lettera = opzioni.posizioneCodice == 2 ? QStringLiteral("A") : QStringLiteral("B");
    c.valori = &valori;
    c.numerazione = opzioni.numerazione;
    c.simbolo = !vecchia && opzioni.simbolo;
    c.testoSimbolo = opzioni.testoSimbolo;
    c.cancelletti = vecchia;

    const Decimal importoBill = bill.get(core::campi::imp_cifre).toDecimal();
    // The rows of the series and the bill record's amount text: one change.
    tbl::Transaction tx(s);
    if (c.totale > 0) {
        // The bill record's amount text, which the copy carries into every
        // row whose own amount is not above 0. Written before the rows, so
        // that a rollback of the change takes it back with them.
        bill.set(core::campi::ris001, core::testoImporto(importoBill));
        bill.commit();
    }
    for (int n = 1; n <= c.totale; ++n) {
        c.n = n;
        c.riga = serie.at(n - 1);
        print.append(bill.snapshot());
        compilaRiga(print, c);
        if (!vecchia) {
            print.set(core::campi::ris002, valori.ris002);
            print.set(core::campi::cod_domi, g.dom1cod);
            print.set(core::campi::cod_debi, g.deb1cod);
            print.set(core::campi::cod_bene, g.ben1cod);
            print.set(core::campi::dataemis, core::dataemis(print.get(core::campi::luogodata).toText()));
        }
        numeraCodice(print, c);
        print.commit();
    }
    bill.commit();
    tx.commit();
}

} // namespace

void prepara_stampa(tbl::Session &s, const OpzioniStampa &opzioni, const QDateTime &timestamp)
{
    righeStampa(s, opzioni, timestamp, false);
}

namespace {

// "Salva e stampa" of both bill windows up to the printing. The older
// window's run (`vecchia`) takes no codes, archives the bill record and the
// print rows by position and archives nothing for an empty series.
EsitoSerie preparaSerie(tbl::Session &s, const OpzioniStampa &opzioni, bool vecchia)
{
    auto &g = core::globals();
    tbl::Cursor &bill = cambialeAlRecord1(s);
    EsitoSerie esito;

    // The VAT number chooses the layout.
    esito.iva = conPartitaIva(bill.get(core::campi::pariva).toText());
    if (!vecchia) {
        // The bill's codes into the registry globals, for the archive header.
        g.dom1cod = testoCampo(bill, core::campi::cod_domi);
        g.deb1cod = testoCampo(bill, core::campi::cod_debi);
        g.ben1cod = testoCampo(bill, core::campi::cod_bene);
    }
    // The bill record committed with its promise ending, so the rows copy it.
    scriviPromessa(bill, opzioni.promessa);

    // The archive is opened before anything is written, so that an archive
    // held elsewhere stops the run before the print rows are touched; its
    // timestamps keep the new series key apart from every archived one.
    std::unique_ptr<ArchivioAperto> archivio;
    if (opzioni.archivia)
        archivio = apriArchivio(s);

    // The print work table emptied of the previous run and filled: one
    // change, so it never holds part of a series.
    tbl::Cursor &print = s.cursor(kAliasStampa);
    {
        tbl::Transaction tx(s);
        svuotaStampa(print);
        // The run's timestamp, once: every row and the archive share it.
        esito.timestamp = nuovoTimestamp(archivio ? &archivio->testate() : nullptr);
        righeStampa(s, opzioni, esito.timestamp, vecchia);
        tx.commit();
    }
    esito.righe = int(print.visibleRecnos(true).size());

    // Archiving: the series header from the bill record, one bill per
    // print row, before any blanking.
    if (archivio && (!vecchia || esito.righe > 0)) {
        archivio->archivia(
            [&](tbl::Cursor &b) {
                for (int recno : print.visibleRecnos(true)) {
                    if (vecchia) {
                        b.append(print.recordAt(recno));
                    } else {
                        b.appendBlank();
                        b.copyByName(print.recordAt(recno), print.schema());
                    }
                    b.commit();
                }
            },
            [&](tbl::Cursor &h) {
                bill.go(1);
                h.append(bill.snapshot());
                h.set(core::campi::codicecamb, esito.timestamp);
                if (!vecchia) {
                    h.set(core::campi::cod_domi, g.dom1cod);
                    h.set(core::campi::cod_debi, g.deb1cod);
                    h.set(core::campi::cod_bene, g.ben1cod);
                    h.set(core::campi::dataemis, core::dataemis(bill.get(core::campi::luogodata).toText()));
                }
                h.commit();
            });
        esito.archiviata = true;
    }
    archivio.reset();

    // The boxes the user ticked blank the print rows, not the archive.
    applicaNonStampare(print, opzioni.nonStampare);
    // The bill record current again, as the window shows it.
    cambialeCorrente(s);
    esito.ok = true;
    return esito;
}

} // namespace

EsitoSerie prepara_serie(tbl::Session &s, const OpzioniStampa &opzioni)
{
    return preparaSerie(s, opzioni, false);
}

EsitoSerie prepara_serie_vecchia(tbl::Session &s, const OpzioniStampa &opzioni)
{
    return preparaSerie(s, opzioni, true);
}

RigheFaxsimile prepara_faxsimile(tbl::Session &s, const OpzioniStampa &opzioni)
{
    tbl::Cursor &bill = cambialeAlRecord1(s);
    RigheFaxsimile out;
    out.iva = conPartitaIva(bill.get(core::campi::pariva).toText());
    scriviPromessa(bill, opzioni.promessa);

    // The archived timestamps, when the series is going to be archived.
    if (opzioni.archivia) {
        tbl::Lease h(s, kFileArchivio[0], kAliasTestate);
        out.timestamp = nuovoTimestamp(&*h);
        h.close();
    } else {
        out.timestamp = nuovoTimestamp(nullptr);
    }

    tbl::Cursor &print = s.cursor(kAliasStampa);
    // The print work table emptied and filled in one change.
    tbl::Transaction tx(s);
    svuotaStampa(print);
    const QList<RigaSerie> serie = leggiSerie(s.cursor(kAliasSerie));
    const ValoriCambiale valori = leggiCambiale(bill);
    const ValoriCambiale valoriStampa = svuotaNonStampati(valori, opzioni.nonStampare);
    const OpzioniNonStampare &no = opzioni.nonStampare;

    Compilazione c;
    c.totale = int(serie.size());
    c.timestamp = out.timestamp;
    c.lettera = opzioni.posizioneCodice == 2 ? QStringLiteral("A") : QStringLiteral("B");
    c.numerazione = opzioni.numerazione;
    c.simbolo = opzioni.simbolo;
    c.testoSimbolo = opzioni.testoSimbolo;

    bill.go(1);
    const tbl::Record billRecord = bill.snapshot();
    for (int n = 1; n <= c.totale; ++n) {
        c.n = n;
        // The row as the archive keeps it: no box applied.
        c.riga = serie.at(n - 1);
        c.valori = &valori;
        print.append(billRecord);
        compilaRiga(print, c);
        numeraCodice(print, c);
        out.perArchivio.append(print.snapshot());
        // The printed row: the same copy, with the boxes applied as it is
        // built (the amount, the words and the due date before they are
        // written, the values read once already blanked).
        print.copyByPosition(billRecord);
        RigaSerie stampata = c.riga;
        if (no[NoImportoCifre])
            stampata.importo = Decimal(0);
        if (no[NoImportoLettere])
            stampata.lettere.clear();
        if (no[NoScadenza])
            stampata.scadenza = dataNonStampata();
        c.riga = stampata;
        c.valori = &valoriStampa;
        compilaRiga(print, c);
        numeraCodice(print, c);
        print.commit();
    }
    tx.commit();
    cambialeCorrente(s);
    return out;
}

bool archivia_faxsimile(tbl::Session &s, const RigheFaxsimile &righe)
{
    if (righe.perArchivio.isEmpty())
        return false;
    std::unique_ptr<ArchivioAperto> archivio = apriArchivio(s);
    tbl::Cursor &bill = cambialeAlRecord1(s);
    archivio->archivia(
        [&](tbl::Cursor &b) {
            for (const tbl::Record &r : righe.perArchivio) {
                b.append(r);
                b.commit();
            }
        },
        [&](tbl::Cursor &h) {
            h.append(bill.snapshot());
            h.set(core::campi::codicecamb, righe.timestamp);
            h.commit();
        });
    cambialeCorrente(s);
    return true;
}

void cambialeCorrente(tbl::Session &s)
{
    tbl::Cursor &bill = s.cursor(kAliasCambiale);
    if (bill.buffering() != tbl::Buffering::Table)
        bill.setBuffering(tbl::Buffering::Table);
    if (bill.recordCount() >= 1)
        bill.go(1);
}

} // namespace core
