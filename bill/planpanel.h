#pragma once
// The plan panel of the bill window ("Calcolo piano di ammortamento"): from
// a capital, an annual rate and a number of instalments, "Calcola Piano"
// computes the level instalment, makes it the bill's amount, builds the
// series of bills and keeps the plan with its breakdown in `ammortamento`;
// "Stampa Piano " prints that plan with the bill's data through the plan
// print dialog.
//
// The panel's controls belong to the bill window (TxtCapitale,
// TxtInteresse, TxtRate, CmdInteressi, C1.Command4); a PlanPanel gives
// them their work. Wiring, after the window is constructed:
//
//   bill::PlanPanel plan(window);
//   plan.apriStampaPiano = [] { calculators::StaPianoAmmort d; d.exec(); };
//
// The panel sets the window's hooks onCalcolaPiano, onStampaPiano and
// onPianoAmmortamento (the hidden "Piano Ammortamento": calcola_quote).
#include <QObject>
#include <functional>

namespace bill {

class BillWindow;

class PlanPanel : public QObject {
public:
    explicit PlanPanel(BillWindow &window);

    // The click of "Calcola Piano".
    void calcolaPiano();
    // The breakdown of the plan in `ammortamento` (opened for the action
    // when it is not open, and closed again).
    void calcola_quote();
    // The click of "Stampa Piano ".
    void stampaPiano();

    // Opens the plan print dialog `stapianoammort` (modal) over the filled
    // `pianoammort`. Set by the program; while empty the print stops once
    // the tables are filled.
    std::function<void()> apriStampaPiano;

private:
    BillWindow &m_window;
};

} // namespace bill
