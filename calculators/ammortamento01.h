#pragma once
// The fixed-instalment plan calculator `ammortamento01` ("Calcolo Piano
// Ammortamento", form Ammort, every control in the container C1): from a
// capital, an annual rate, a count, a period and a due-date rule,
// "Calcola Piano" computes the level instalment, rebuilds the series of
// bills in `scadenze` and the plan in `ammortamento` (a header row, then one
// row per instalment with its due date and its breakdown), and shows the
// stamp duty and the charges of the bills, the interest up to the first due
// date and what the instalments carry. "Stampa Piano Ammort." and "Stampa
// con riepilogo anno" print the plan with the bill's data through the plan
// print dialog (the second with yearly summaries).
//
// "Chiudi" (also Escape and the window manager's close) hands the plan back
// in the globals crc0 (the count shown, 0 when nothing was computed), crc1
// (the instalment), crc2 (the first due date) and crc3 = 5, sets abilitafrm
// to 1 and closes; the bill window then rebuilds its own series from them.
//
// Every opening starts from the window's defaults. The window opens
// `scadenze` for exclusive use unless it is open (and leaves it open), and
// opens `ammortamento` only while it computes or prints.
#include "platform/forms/window.h"
#include "platform/text/rational.h"
#include "platform/text/decimal.h"

namespace forms { class Button; class Grid; class Label; class OptionGroup; class TextBox; }

namespace calculators {

class Ammortamento01 : public forms::Window {
    Q_OBJECT
public:
    explicit Ammortamento01(QWidget *parent = nullptr);

    // The click of "Calcola Piano" (runs the hidden "Calcola" and "Piano
    // Ammortamento").
    void calcolaPiano();
    // "Stampa Piano Ammort." and "Stampa con riepilogo anno".
    void stampaPiano();
    void stampaRiepilogoAnno();
    // "Chiudi": the plan hand-back, then the window closes.
    void chiudi();

    // Whether a plan was computed since the window opened.
    bool pianoCalcolato() const { return m_calcolato; }

signals:
    // After a print filled the plan print tables and before the dialog
    // opens (tests look at the tables there).
    void tabelleStampaPronte();

protected:
    void onLoad() override;

private:
    // The hidden "Calcola": the interest from the loan's start to the first
    // due date, unrounded, from the fields as they stand.
    void calcola();
    // The hidden "Piano Ammortamento": the breakdown of the plan in
    // `ammortamento` (opened for it and closed again).
    void pianoAmmortamento();
    // Both prints: the checks, the question, the print rows and
    // `pianoammort`; with `annuale` also `pianoammort01`; then the dialog.
    void stampa(bool annuale);
    // A result into its box, rounded to the cent once from its exact value.
    void mostra(forms::TextBox *box, const text::Rational &value, const QString &picture);

    forms::TextBox *txtCapitale = nullptr, *txtInteresse = nullptr, *txtRate = nullptr;
    forms::OptionGroup *scadenzaOption = nullptr, *scadenzaTipo = nullptr;
    forms::TextBox *scadenza1 = nullptr, *text3 = nullptr;
    forms::TextBox *text7 = nullptr, *text9 = nullptr, *text11 = nullptr;
    forms::TextBox *text2 = nullptr, *impCifre1 = nullptr, *text4 = nullptr, *text1 = nullptr;
    forms::TextBox *txtBollo = nullptr, *text6 = nullptr, *text8 = nullptr, *text10 = nullptr, *text12 = nullptr;
    forms::TextBox *text13 = nullptr, *text14 = nullptr, *text5 = nullptr;
    forms::Grid *grid1 = nullptr;
    forms::Button *cmdInteressi = nullptr, *command4 = nullptr, *command1 = nullptr, *command9 = nullptr;
    forms::Button *command5 = nullptr, *command3 = nullptr;

    bool m_calcolato = false;
    // The results as computed, exact, before they are shown rounded to the cent.
    text::Rational m_tolate;           // "Tolate:": the count times the exact instalment
    text::Rational m_interessiPrima;   // Text13
    text::Rational m_interessiDopo;    // Text14
};

} // namespace calculators
