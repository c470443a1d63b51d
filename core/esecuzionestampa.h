#pragma once
// "Salva e stampa" of both bill windows as one run: the checks that may
// refuse it, made before anything is written (the printer, the layouts,
// the series, the print queue, the offsets), and the run itself once they
// pass (the print rows, the archive, the blanking, the printer made
// current, the layouts moved by the offsets, the print without a dialog).
// The refusals and the outcome are data: the window shows the notice, or
// asks the question, with the text and title they carry.
#include "core/printrun.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace report { struct Output; }

namespace core {

// Which bill window prints: the texts of some notices and the row builder
// differ.
enum class FinestraStampa {
    Cambiale,   // the bill window (prepara_serie)
    Vecchia,    // the older bill window (prepara_serie_vecchia)
};

// What the window read from its print panel.
struct RichiestaStampa {
    FinestraStampa finestra = FinestraStampa::Cambiale;
    QString stampante;      // the name printed on, as the printer services take it; empty: none chosen
    QString voce;           // the list's entry as shown (trimmed), for the notices
    CoppiaLayout coppia;    // the chosen paper format's two layouts
    int orizzontaleMm = 0;  // the pair's offsets, as its spinners show them
    int verticaleMm = 0;
};

// Why a print cannot run now, or the question to ask first.
struct RifiutoStampa {
    enum class Motivo {
        Nessuno,                 // the print can run
        NessunaStampante,        // no entry of the printer list chosen
        StampanteNonInstallata,  // the chosen name is no installed printer
        LayoutMancante,          // a layout file missing in the program folder
        NessunaSerie,            // `scadenze` is empty
        CodaFerma,               // the printer's queue refuses jobs now
        FuoriFoglio,             // the offsets push part of the layout off its sheet: a question
    };
    Motivo motivo = Motivo::Nessuno;
    QString messaggio;
    QString titolo;          // empty: the notice has no title of its own

    bool puoStampare() const { return motivo == Motivo::Nessuno; }
    // A question (Yes goes on) rather than a refusal.
    bool domanda() const { return motivo == Motivo::FuoriFoglio; }
};

// The checks of "Salva e stampa", in this order: a printer chosen, that
// printer installed, both layouts of the pair in the program folder, a
// series in `scadenze`, the queue taking jobs, and last whether the offsets
// push part of the layout the bill prints with (by its VAT number) off its
// sheet on that printer. Reads the session's open `scadenze` and
// `modulocambiale`, writes nothing.
RifiutoStampa controllaStampa(tbl::Session &session, const RichiestaStampa &richiesta);

// The refusal of a print without a series (NessunaSerie), in each window's
// own words; "Stampa" refuses with it too.
RifiutoStampa rifiutoSenzaSerie(FinestraStampa finestra);

// The layout files of `layouts` (base names) that the program folder
// lacks, as a refusal (LayoutMancante) for the first; Nessuno when all are
// there.
RifiutoStampa controllaLayout(const QStringList &layouts);

// The older window's facsimile and preview, which print through a dialog:
// their layouts present and, for a print, a printer installed at all.
RifiutoStampa controllaStampaConDialogo(const QStringList &layouts, bool serveStampante);

// The notice of a print refused after its series went into the archive,
// `motivo` the print system's own words.
QString messaggioArchiviataNonStampata(const QString &motivo);
QString titoloArchiviataNonStampata();

// What a run did.
struct EsitoStampa {
    EsitoSerie serie;
    QString layout;          // the layout printed (base name)
    bool stampata = false;   // the job went to the printer (or the dialog was not cancelled)
    // The job refused after the series was archived: the notice to show
    // (its series stays in the archive, once). Empty otherwise.
    QString messaggio;
    QString titolo;
};

// "Salva e stampa" after the checks (and Yes to the question): the rows,
// the archive and the blanking (prepara_serie or prepara_serie_vecchia),
// the printer made current by name, both layouts of the pair moved by the
// offsets, `offsetApplicati` (the window sets the pair's spinners to 0),
// the layout printed on that printer without a dialog, the bill record
// current again. A print refused once the series is archived comes back
// in `messaggio`; refused with nothing archived, or any other failure, it
// throws as the report engine does.
EsitoStampa eseguiStampa(tbl::Session &session, const RichiestaStampa &richiesta, const OpzioniStampa &opzioni,
                         QWidget *parent, const std::function<void()> &offsetApplicati = {});

// Prints the rows of `stacambiale` already prepared for `esito` with
// `layout` to `output`; a print refused after the series was archived
// comes back as for eseguiStampa. For the older window's facsimile.
EsitoStampa stampaPreparata(tbl::Session &session, const EsitoSerie &esito, const QString &layout,
                            const report::Output &output, const QString &jobName, QWidget *parent);

} // namespace core
