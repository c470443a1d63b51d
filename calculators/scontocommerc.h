#pragma once
// The commercial discount calculator `scontocommerc` ("Calcolo Sconto
// Commerciale", form `Ammort`, container `C1`): what a bank's discount of a
// series of equal bills yields, one row per bill in the work table `sconto`
// (shown in `Grid2`), the totals and the mean yearly rates in read-only
// boxes, and the printout through the discount print dialog.
//
// Opened modally, without parameters, from the bill window's calculators
// popup; it hands nothing back. Every opening starts from the defaults;
// nothing is computed until "Calcolo Sconto Commerciale" or leaving one of
// the boxes that recompute. "Chiudi" (also Escape and the window manager's
// close) closes `sconto`, sets `abilitafrm` to 1 and closes the window.
#include "platform/forms/window.h"
#include "platform/text/rational.h"

namespace forms { class Button; class Grid; class OptionGroup; class TextBox; }

namespace calculators {

class ScontoCommerc : public forms::Window {
    Q_OBJECT
public:
    explicit ScontoCommerc(QWidget *parent = nullptr);

signals:
    // "Stampa" has filled `pianoammort` and closed it: the discount print
    // dialog is to be opened over it (modal; the handler waits for it).
    void apriStampaSconto();

protected:
    void onLoad() override;

private:
    // "Calcolo Sconto Commerciale": the series of bills, then the discount.
    void calcola();
    // Empties `sconto` and sets the four totals to 0 (the two rates stay).
    void azzera();
    // Recomputes from the start and refreshes the window.
    void ricalcola();
    void stampa();
    void chiudi();

    forms::TextBox *scadenza1 = nullptr;   // "Prima Scadenza:"
    forms::TextBox *txtRate = nullptr;     // "Nr. Rate:"
    forms::TextBox *text15 = nullptr;      // "Importo Rate:"
    forms::TextBox *text3 = nullptr;       // "Data Finanziamento:"
    forms::TextBox *text7 = nullptr;       // "Spese di incasso:"
    forms::TextBox *text9 = nullptr;       // "Giorni di valuta:"
    forms::TextBox *text11 = nullptr;      // "Interessi TAN:"
    forms::TextBox *text1 = nullptr;       // "Totale Altre Spese:"
    forms::OptionGroup *scadenzaTipo = nullptr;     // due-date rule
    forms::OptionGroup *scadenzaOption = nullptr;   // period
    forms::TextBox *text8 = nullptr;       // "Totale Effetti:"
    forms::TextBox *text10 = nullptr;      // "Spese Incasso:"
    forms::TextBox *text12 = nullptr;      // "Totale Interessi:"
    forms::TextBox *text6 = nullptr;       // "Ricavo Netto:"
    forms::TextBox *text2 = nullptr;       // "TEG:"
    forms::TextBox *text4 = nullptr;       // "TAEG:"
    // The two means as last computed, exact: the boxes show five decimals,
    // the printout four, each rounded once from the mean.
    text::Rational m_teg, m_taeg;
    forms::Grid *grid2 = nullptr;
    forms::Button *command10 = nullptr;    // "Calcolo Sconto Commerciale"
    forms::Button *command6 = nullptr;     // "Stampa"
    forms::Button *command9 = nullptr;     // "Chiudi"
};

// Opens the discount calculator modally over `parent` as the calculators
// popup does, its "Stampa" going on into the discount print dialog
// `stasconto`; returns when the calculator has closed.
void apriScontoCommerc(QWidget *parent);

} // namespace calculators
