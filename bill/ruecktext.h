#pragma once
// The back-of-bill text window `ruecktext01` ("Stampa sul retro della
// cambiale"), opened by "Stampa Cambiale Retro" (C1.Command6): the 24 lines
// of `ruecktext` (rt_rg01..rt_rg24, 52 characters each) in 24 boxes
// (txtRiga01..txtRiga24), the number of copies "Nr. Copie:" (txtCopie, 1 at
// opening), "Stampa" (Command1) and "Esci" (Command2).
//
// When it loads it turns exact comparison of texts off and makes tables
// open shared when no mode is named, for the rest of the run; it opens
// `ruecktext` exclusively with row buffering, and "Esci" closes it (the
// edited lines are written then). "Stampa" opens the printer dialog: a
// cancel shows "Stampa Annullata" for one second and prints nothing; a
// chosen printer becomes the current printer for the rest of the run and
// the layout `ruecktextcx` is printed on it once per copy (one job each),
// with the lines as they stand in the window; "print to file" chosen in the
// dialog writes the file instead and leaves the current printer as it is.
#include "platform/forms/window.h"

#include <array>

namespace forms {
class Button;
class TextBox;
} // namespace forms

namespace bill {

class BillWindow;

class RueckTextWindow : public forms::Window {
public:
    explicit RueckTextWindow(QWidget *parent = nullptr);

    void stampa();
    void esci();
    // Print jobs sent by the last "Stampa" (0 after a cancel or a count below 1).
    int ultimiLavori() const { return m_lavori; }

protected:
    void onLoad() override;

private:
    // The controls, from ruecktext.ui.
    std::array<forms::TextBox *, 24> righe{};   // txtRiga01..txtRiga24
    forms::TextBox *txtCopie = nullptr;          // "Nr. Copie:"
    forms::Button *command1 = nullptr;           // "Stampa"
    forms::Button *command2 = nullptr;           // "Esci"
    int m_lavori = 0;
};

// Connects window.stampaRetroRichiesta: opens the window, modal.
void installaRetro(BillWindow &window);

} // namespace bill
