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
//   auto *plan = new bill::PlanPanel(window);
//   QObject::connect(plan, &bill::PlanPanel::apriStampaPiano, &window,
//                    [&window] { calculators::StaPianoAmmort d(&window); d.exec(); });
//
// The panel connects the window's signals calcolaPianoRichiesto,
// stampaPianoRichiesta and pianoAmmortamentoRichiesto (the hidden "Piano
// Ammortamento": calcola_quote).
#include <QObject>

namespace bill {

class BillWindow;

class PlanPanel : public QObject {
    Q_OBJECT
public:
    explicit PlanPanel(BillWindow &window);

    // The click of "Calcola Piano".
    void calcolaPiano();
    // The breakdown of the plan in `ammortamento` (opened for the action
    // when it is not open, and closed again).
    void calcola_quote();
    // The click of "Stampa Piano ".
    void stampaPiano();

signals:
    // Open the plan print dialog `stapianoammort` (modal) over the filled
    // `pianoammort`, now: the program connects it; while nothing is
    // connected the print stops once the tables are filled.
    void apriStampaPiano();

private:
    BillWindow &m_finestra;
};

} // namespace bill
