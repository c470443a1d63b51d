#pragma once
// The variable-instalment plan calculator `ammortratavaria` ("Calcolo Piano
// Ammortamento Fisso o Rata Variabile", form Ammort, every control in the
// container C1). From the loan (capital, rate, duration in years or months,
// period, dates, fees) it derives the loan's stamp duty, the fee totals, the
// interest up to the first due date and the amount to amortize ("Capitale &
// Spese:"). The plan in `ammortamento` (instalment rows only) is built in
// batches: each "Calcola Rate" appends "Nr. Rate:" instalments of "Importo
// Rate:", breaks every instalment down over the running residual and copies
// the whole plan, with the amounts in words, into the series `scadenze`.
// "Distribuisci in Rate" offers the level payment of what remains over the
// remaining count, "Applica" runs it as a batch. "Stampa" prints the plan
// with yearly summaries through the plan print dialog.
//
// "Chiudi" (also Escape and the window manager's close) sets crc3 = 23 and
// abilitafrm = 1: the bill window takes the series over at its next focus.
//
// Every opening starts from the defaults with an empty plan. The window opens
// `scadenze` and `ammortamento` for exclusive use unless they are open and
// leaves them open.
#include "platform/forms/window.h"
#include "platform/text/rational.h"
#include "platform/text/decimal.h"

namespace forms { class Button; class CheckBox; class Grid; class OptionGroup; class TextBox; class Timer; }

namespace calculators {

class Ammortratavaria : public forms::Window {
    Q_OBJECT
public:
    explicit Ammortratavaria(QWidget *parent = nullptr);

signals:
    // After "Stampa" filled the plan print tables, before the dialog opens.
    void tabelleStampaPronte();

protected:
    void onLoad() override;

private:
    using Decimal = text::Decimal;
    using Rational = text::Rational;

    void calcolaInteressi();        // Command5: the derived values
    void spuntaBolli();             // Check1
    void spuntaInteressi();         // Check2
    void sceltaDurata();            // meseanno
    void calcolaRate();             // Command8
    bool primoCalcolo();            // Command10 (with Command3 and Command14)
    bool calcoloSuccessivo();       // Command7 (with Command6 and Command14)
    void pianoPrimo();              // Command3: the first breakdown
    void pianoSuccessivo();         // Command6: the later breakdown
    void totali();                  // Command14
    void caricaScadenze();          // Command12
    void distribuisci();            // Command13
    void applica();                 // Command1
    void nuovoPiano();              // Command2
    void stampa();                  // Command4
    void chiudi();                  // Command9

    // Appends one committed plan row per due date, numbered from `primo`
    // (core::scrivi_rate), with the window's instalment, rate and period.
    void scriviRate(const QList<QDate> &scadenze, int primo);
    int rateAnno() const;
    int contoRate() const;   // the count of the duration, without notice
    void mostraValori();     // every derived value into its box
    void azzeraValori();     // every derived value 0 (nothing is left of a refused computation)

    forms::TextBox *txtcapitale = nullptr, *txtInteresse = nullptr, *text2 = nullptr, *text17 = nullptr;
    forms::OptionGroup *meseanno = nullptr, *scadenzaOption = nullptr, *scadenzaTipo = nullptr;
    forms::TextBox *text3 = nullptr, *scadenza1 = nullptr, *text7 = nullptr, *text9 = nullptr, *text11 = nullptr;
    forms::TextBox *txtRate = nullptr, *text15 = nullptr;
    forms::TextBox *text8 = nullptr, *text10 = nullptr, *text12 = nullptr, *text6 = nullptr, *text5 = nullptr;
    forms::TextBox *text13 = nullptr, *text20 = nullptr, *text16 = nullptr, *text21 = nullptr, *text4 = nullptr;
    forms::TextBox *text1 = nullptr, *text14 = nullptr, *txtUltRate = nullptr, *txtImpRata = nullptr;
    forms::CheckBox *check1 = nullptr, *check2 = nullptr, *check7 = nullptr;
    forms::Button *command2 = nullptr, *command8 = nullptr, *command13 = nullptr, *command1 = nullptr;
    forms::Button *command4 = nullptr, *command9 = nullptr;
    forms::Grid *grid1 = nullptr;
    forms::Timer *timer1 = nullptr;

    // The values as computed, exact (the boxes show them rounded to the cent).
    Decimal m_bollo, m_incasso, m_presentazione, m_avviso;   // Text6, Text8, Text10, Text12
    Decimal m_spese;            // Text5
    Rational m_interessiPrima;  // Text13
    Rational m_daAmmortizzare;  // Text20
    Rational m_residuo;         // Text16
    int m_rimanenti = 0;        // Text21
    int m_ultRate = 0;          // TxtUltRate
    Rational m_impRata;         // TxtImpRata: the exact level payment
    Decimal m_totaleRate;       // Text1
    Decimal m_totaleInteressi;  // Text14
};

} // namespace calculators
