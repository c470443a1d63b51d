#include "core/esecuzionestampa.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "core/offsets.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/text/error.h"

#include <QFileInfo>

namespace core {

namespace {

using Motivo = RifiutoStampa::Motivo;

const QString kAttenzione = QStringLiteral("Attenzione!");

RifiutoStampa rifiuto(Motivo motivo, const QString &messaggio, const QString &titolo = kAttenzione)
{
    return {motivo, messaggio, titolo};
}

RifiutoStampa nessunaStampante(FinestraStampa finestra)
{
    if (finestra == FinestraStampa::Vecchia)
        return rifiuto(Motivo::NessunaStampante, QStringLiteral("Selezionare una stampante"));
    return rifiuto(Motivo::NessunaStampante,
                   QStringLiteral("Nessuna stampante scelta.\n\rScegliere la stampante dall'elenco \"Seleziona stampante\"."));
}

} // namespace

RifiutoStampa rifiutoSenzaSerie(FinestraStampa finestra)
{
    // The texts of each window's "Stampa", which refuses the same way.
    if (finestra == FinestraStampa::Vecchia)
        return rifiuto(Motivo::NessunaSerie, QStringLiteral("Attenzione!\n\rInserire almeno una rata.\n\rPremere Calcola Rate"),
                       QString());
    return rifiuto(Motivo::NessunaSerie, QStringLiteral("Attenzione!\n\rInserire almeno una rata e\n\rpremere 'Calcola Rate'"),
                   QString());
}

namespace {

bool conIva(tbl::Session &s)
{
    tbl::Cursor &bill = s.cursor(kAliasCambiale);
    return conPartitaIva(bill.get(core::campi::pariva).toText());
}

// The steps after the archive: a failure there leaves the series archived
// and unprinted, which the notice says; with nothing archived the failure
// goes on as it came.
template <typename Passi>
void dopoArchivio(EsitoStampa &out, Passi &&passi)
{
    try {
        passi();
    } catch (const text::Error &e) {
        if (!out.serie.archiviata)
            throw;
        out.stampata = false;
        out.messaggio = messaggioArchiviataNonStampata(e.message());
        out.titolo = titoloArchiviataNonStampata();
    }
}

QString nomeLavoro(const char *stem, const QDateTime &timestamp)
{
    return QLatin1String(stem) + QLatin1Char(' ') + timestamp.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

} // namespace

RifiutoStampa controllaLayout(const QStringList &layouts)
{
    const QString folder = core::globals().cartellaProgramma();
    for (const QString &layout : layouts) {
        if (!QFileInfo::exists(report::layoutFileName(folder, layout)))
            return rifiuto(Motivo::LayoutMancante,
                           QStringLiteral("Il layout di stampa \"%1\" non si trova nella cartella del programma:\n\r"
                                          "la stampa non è stata eseguita.")
                               .arg(layout));
    }
    return {};
}

RifiutoStampa controllaStampa(tbl::Session &s, const RichiestaStampa &r)
{
    if (r.stampante.isEmpty())
        return nessunaStampante(r.finestra);
    const QString installata = report::Printers::resolve(r.stampante);
    if (installata.isEmpty())
        return rifiuto(Motivo::StampanteNonInstallata,
                       QStringLiteral("La stampante \"%1\" non è installata.\n\rScegliere un'altra stampante dall'elenco.")
                           .arg(r.voce));
    if (RifiutoStampa l = controllaLayout({r.coppia.senzaIva, r.coppia.conIva}); !l.puoStampare())
        return l;
    if (s.cursor(kAliasSerie).count(true) == 0)
        return rifiutoSenzaSerie(r.finestra);
    // A queue that refuses jobs would leave an archived series never printed.
    if (!report::Printers::acceptsJobs(installata))
        return rifiuto(Motivo::CodaFerma,
                       QStringLiteral("La stampante \"%1\" non accetta stampe in questo momento:\n\r"
                                      "la stampa non è stata eseguita. Scegliere un'altra stampante dall'elenco.")
                           .arg(r.voce));
    // The layout the bill prints with, moved as the offsets will move it.
    const QString layout = r.coppia.scelto(conIva(s));
    const report::Layout letto = report::readLayout(report::layoutFileName(core::globals().cartellaProgramma(), layout));
    const QStringList fuori = report::objectsOffPage(letto, installata,
                                                     double(r.orizzontaleMm) * report::CalibrationUnitsPerMm,
                                                     double(r.verticaleMm) * report::CalibrationUnitsPerMm);
    if (!fuori.isEmpty())
        return rifiuto(Motivo::FuoriFoglio,
                       QStringLiteral("Con i margini di stampa impostati una parte della cambiale esce dal foglio "
                                      "e non verrà stampata.\n\rSi vuole stampare lo stesso?"));
    return {};
}

RifiutoStampa controllaStampaConDialogo(const QStringList &layouts, bool serveStampante)
{
    if (RifiutoStampa l = controllaLayout(layouts); !l.puoStampare())
        return l;
    if (serveStampante && report::Printers::installed().isEmpty())
        return rifiuto(Motivo::NessunaStampante,
                       QStringLiteral("Nessuna stampante installata:\n\rla stampa non è stata eseguita."));
    return {};
}

QString messaggioArchiviataNonStampata(const QString &motivo)
{
    // A second "Salva e stampa" would archive the series again: the way to
    // print it once more without a second copy is said with it.
    return QStringLiteral("La serie è stata archiviata ma non stampata:\n\r%1\n\r"
                          "Per stamparla senza archiviarla una seconda volta, togliere il segno da "
                          "\"Archivia cambiali in stampa\".")
        .arg(motivo);
}

QString titoloArchiviataNonStampata()
{
    return kAttenzione;
}

EsitoStampa eseguiStampa(tbl::Session &s, const RichiestaStampa &r, const OpzioniStampa &opzioni, QWidget *parent,
                         const std::function<void()> &offsetApplicati)
{
    EsitoStampa out;
    // Rows, archive and blanking come before the printing: the layout to
    // print with follows whether the bill carries a VAT number.
    out.serie = r.finestra == FinestraStampa::Vecchia ? prepara_serie_vecchia(s, opzioni) : prepara_serie(s, opzioni);
    out.layout = r.coppia.scelto(out.serie.iva);

    dopoArchivio(out, [&] {
        // The printer, by name, current from now on (the next print offers it).
        report::Printers::setCurrent(r.stampante);
        // Both layouts of the pair moved by the pair's offsets, which go back to 0.
        const QString folder = core::globals().cartellaProgramma();
        sposta_report(folder, r.coppia, r.orizzontaleMm, r.verticaleMm);
        if (offsetApplicati)
            offsetApplicati();

        tbl::Cursor &print = s.cursor(kAliasStampa);
        print.clearOrder();
        report::RunOptions options;
        options.parent = parent;
        options.jobName = nomeLavoro("Cambiali", out.serie.timestamp);
        report::print(report::layoutFileName(folder, out.layout), print, report::toPrinter(r.stampante), options);
        out.stampata = true;
    });
    cambialeCorrente(s);
    return out;
}

EsitoStampa stampaPreparata(tbl::Session &s, const EsitoSerie &esito, const QString &layout, const report::Output &output,
                            const QString &jobName, QWidget *parent)
{
    EsitoStampa out;
    out.serie = esito;
    out.layout = layout;
    dopoArchivio(out, [&] {
        tbl::Cursor &print = s.cursor(kAliasStampa);
        print.clearOrder();
        report::RunOptions options;
        options.parent = parent;
        options.jobName = jobName;
        const report::PrintResult printed =
            report::print(report::layoutFileName(core::globals().cartellaProgramma(), layout), print, output, options);
        out.stampata = !printed.cancelled;
    });
    cambialeCorrente(s);
    return out;
}

} // namespace core
