#pragma once
// The plan print dialog ("Stampa piano di ammortamento"): ten optional
// heading lines, kept in the one record of a heading table, then a layout
// over a plan print table previewed ("Anteprima") or printed after the
// printer dialog ("Salva e stampa"), as often as wanted, until "Indietro".
// One window in three configurations:
//
//   stapianoammort    lines of `pianoammortscr`, layout `pianoammort02` over `pianoammort`
//   stapianoammort01  lines of `pianoammortscr`, layout `pianoammort05` over `pianoammort01`
//   stasconto         lines of `scontoscr`,      layout `stasconto`     over `pianoammort`
//
// The two plan configurations share their heading lines; the discount keeps
// its own.
//
// Opened, without parameters, by a writer that has filled `pianoammort` and
// closed it. On loading it makes the program-wide settings of the plan
// dialogs, which hold for the rest of the run: dates dd/mm/yyyy, deleted
// rows hidden, texts compared only as far as the right-hand text reaches
// (exact comparison off), tables opened shared unless a mode is named.
#include "platform/forms/window.h"

#include <array>

namespace forms { class Button; class Label; class TextBox; }

namespace calculators {

class StaPianoAmmort : public forms::Window {
    Q_OBJECT
public:
    enum class Configurazione { stapianoammort, stapianoammort01, stasconto };

    explicit StaPianoAmmort(QWidget *parent = nullptr,
                            Configurazione configurazione = Configurazione::stapianoammort);

    Configurazione configurazione() const { return m_configurazione; }
    // The heading table, the layout and the table it prints, by configuration.
    static QString tabellaRighe(Configurazione c);
    static QString nomeLayout(Configurazione c);
    static QString tabellaStampa(Configurazione c);

    // The layout file printed (in the program folder).
    QString percorsoLayout() const;

    void salvaEStampa();
    void anteprima();
    void indietro();

protected:
    void onLoad() override;

private:
    Configurazione m_configurazione;
    // The controls, from stapianoammort.ui.
    // The heading lines: txtRigo1..txtRigo5, Text6..Text10 (rigo1..rigo10).
    std::array<forms::TextBox *, 10> righe{};
    forms::Label *label1 = nullptr;       // "Compilare i dati (facoltativi):"
    forms::Button *command3 = nullptr;    // "Salva e stampa"
    forms::Button *command1 = nullptr;    // "Anteprima"
    forms::Button *command4 = nullptr;    // "Indietro"

    template <typename Run>
    void conPiano(Run run);
};

} // namespace calculators
