#pragma once
// The print panel C4 of the bill window: the installed printers with the
// system's default selected ("Seleziona stampante", Combo1), the paper
// option "Stampa Dimensione Cambiale" (C4.Check1, kept in `config` record
// 11), the two pairs of offsets in millimetres (Spin1/Spin2 for the A4
// layouts, Spin3/Spin4 for the bill-sized ones), "Imposta pagina"
// (Command4), "Resetta margini iniziali" (Command3), "Indietro" (Command2)
// and "Salva e stampa" (Command5).
//
// Wiring: installaStampe(window) after constructing the bill window fills
// C4 from printpanel.ui and connects the three print signals:
// stampaRichiesta ("Stampa", opens this panel), stampaFaxsimileRichiesta
// (facsimile.h) and stampaRetroRichiesta (ruecktext.h).
//
// "Salva e stampa" is the print run of core/esecuzionestampa.h: its checks
// first (a printer chosen and installed, both layouts of the chosen paper
// format in the program folder, a series, the printer's queue taking jobs);
// a refusal is told and changes nothing. When the offsets would push part
// of the layout to print off its sheet, it asks whether to print all the
// same ("No" changes nothing either). Then, in order: the print rows, the
// archive, the blanking (printrun.h), the printer made current by name,
// both layouts of the pair moved by the offsets and the pair's spinners set
// to 0 (offsets.h), the layout printed on that printer without a dialog,
// the panel closed. A print refused once the series is archived is told as
// such ("La serie è stata archiviata ma non stampata: ..."); the panel stays
// open.
#include "core/esecuzionestampa.h"
#include "core/printrun.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace forms {
class Button;
class CheckBox;
class ComboBox;
class Spinner;
} // namespace forms

// The print steps of both bill windows live in core/.
namespace bill { using namespace core; }

namespace bill {

class BillWindow;

class PrintPanel : public QObject {
public:
    // Sets the panel's controls up into the window's C4 and connects its
    // stampaRichiesta.
    explicit PrintPanel(BillWindow &window);

    // --- the handlers (the buttons run them; tests may too)
    void stampa();          // C1 "Stampa": refuse without a series, confirm, open the panel
    void dimensione();      // click of "Stampa Dimensione Cambiale"
    void impostaPagina();   // "Imposta pagina": the page of the chosen paper format's two layouts
    void indietro();        // "Indietro"
    void salvaEStampa();    // "Salva e stampa"
    void resettaMargini();  // "Resetta margini iniziali"

    bool aperto() const;
    // The printer name of the chosen entry as the print uses it (trimmed; a
    // name that begins with "\" gets one more "\" in front); empty when
    // nothing is chosen.
    QString stampanteScelta() const;
    // What the last "Salva e stampa" did (for the window's tests).
    const EsitoSerie &ultimaStampa() const { return m_ultima; }
    QString ultimoLayout() const { return m_ultimoLayout; }

private:
    // The controls, from printpanel.ui set up into C4 (tests find them there
    // by objectName).
    QLabel *label1 = nullptr;              // "Seleziona stampante"
    forms::ComboBox *combo1 = nullptr;     // the installed printers
    forms::CheckBox *check1 = nullptr;     // "Stampa Dimensione Cambiale"
    QLabel *intestazione = nullptr;             // "Imposta margini di stampa"
    forms::Spinner *spin1 = nullptr;       // A4 layouts: horizontal mm, -400..400
    forms::Spinner *spin2 = nullptr;       //             vertical mm
    QLabel *label2 = nullptr;              // the note of Spin1/Spin2
    forms::Spinner *spin3 = nullptr;       // bill-sized layouts: horizontal mm, -50..50
    forms::Spinner *spin4 = nullptr;       //                     vertical mm
    QLabel *label3 = nullptr;              // the note of Spin3/Spin4
    forms::Button *command3 = nullptr;     // "Resetta margini iniziali"
    forms::Button *command4 = nullptr;     // "Imposta pagina"
    forms::Button *command5 = nullptr;     // "Salva e stampa"
    forms::Button *command2 = nullptr;     // "Indietro"

    void costruisci();
    void apri();
    // Closes the panel; the focus goes to `focusTo`, or back where it was
    // when the panel opened.
    void chiudi(QWidget *focusTo = nullptr);
    void scriviDimensione(bool on);
    void abilitaOffset();
    // The print request of "Salva e stampa": the chosen printer, the paper
    // format's pair and its offsets, as the panel shows them.
    RichiestaStampa richiesta() const;

    BillWindow &m_w;
    QList<QWidget *> m_controlliSx, m_controlliCx;   // enabled with their pair
    EsitoSerie m_ultima;
    QString m_ultimoLayout;
};

// Fills C4 and connects the bill window's print signals (stampaRichiesta,
// stampaFaxsimileRichiesta, stampaRetroRichiesta). The panel is a child of
// the window.
PrintPanel *installaStampe(BillWindow &window);

} // namespace bill
