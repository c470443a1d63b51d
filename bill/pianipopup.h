#pragma once
// The calculators popup of "Gestione Piani Ammort." (C1.Command16): drops
// down just below the button in an 8-point font with "»  Piano Fisso",
// "»  Piano Rate Variabili" and "»  Sconto Commerciale"; a click elsewhere
// or Escape does nothing.
//
// The calculators live in another folder, so each entry emits a signal that
// the program connects to opening its window modally (the slot returns when
// the window has closed):
//   pianoFissoRichiesto           after crc0..crc4 are set to 0; when it
//                                 returns, the plan hand-back below
//   pianoRateVariabiliRichiesto   after crc0..crc4 are set to 0; the bill
//                                 window takes the series over at its next
//                                 got-focus (crc3 = 23)
//   scontoCommercialeRichiesto    the globals are not touched
//
// The fixed plan's hand-back: with crc0 above 0 the instalment crc1 becomes
// the amount, crc0 the count and crc2 the first due date; with crc3 = 5 the
// amount in words ("ImpCifre") and the bill window's own "Calcola Rate"
// follow (its own period and rule, not the calculator's), and the three
// values are set again.
#include <QObject>

namespace bill {

class BillWindow;

class PianiPopup : public QObject {
    Q_OBJECT
public:
    explicit PianiPopup(BillWindow &window);

    // The click of "Gestione Piani Ammort.".
    void mostra();
    // The three entries, as a choice in the popup runs them.
    void pianoFisso();
    void pianoRateVariabili();
    void scontoCommerciale();

signals:
    void pianoFissoRichiesto();
    void pianoRateVariabiliRichiesto();
    void scontoCommercialeRichiesto();

private:
    // The fixed plan's hand-back, from crc0..crc3.
    void ripresaPianoFisso();

    BillWindow &m_finestra;
};

} // namespace bill
