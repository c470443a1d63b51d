#pragma once
// The bordereau window `frmdistinta` ("Gestione Distinta"): which archived
// bills go to the bank, their presentation, and the bordereau table
// `distinta` with its three printouts.
//
// It is opened by the archive window's "Prepara Distinta", is not modal,
// and works on the archive tables that window holds open (their filter,
// order, current rows and buffering, the series-key globals `dstbenef`/
// `dstdebit`/`dstcodcamb`); it opens only `distinta` (exclusively) and, when
// no window has it open yet, `config` (shared), and "Chiudi" closes only
// those. The marks, the preparation, the undo of a presentation and the
// emptying are core/distinta.h's; the window asks, calls them and shows.
//
// One bordereau window at a time: it belongs to the archive window that
// opened it and is closed ("Chiudi") before that window packs and closes the
// tables under it (collegaDistinta).
#include "core/usotabelle.h"
#include "platform/forms/window.h"

#include <QDate>
#include <QPointer>
#include <memory>

namespace forms { class Button; class CheckBox; class ComboBox; class Grid; class Label; class SearchBox; class TextBox; }
namespace report { struct Output; }
namespace tbl { class Session; }

namespace archive {

class ArchCambiali;

class FrmDistinta : public forms::Window {
    Q_OBJECT
public:
    explicit FrmDistinta(QWidget *parent = nullptr);
    ~FrmDistinta() override;

    // The handlers, as the controls run them.
    void selezionaSerie();                 // a click on a row of the series list
    void ordinaSerie(int colonna);         // a click on a caption of the series list
    void segna();                          // a click on "Distinta - Aggiungi / Rimuovi"
    void prepara();                        // "Prepara la distinta"
    void mostraDistinta();                 // "Visualizza Distinta Esistente" / "Nascondi Distinta"
    void elimina();                        // "Elimina i dati dalla distinta"
    void stampa(bool anteprima);           // the printer button, the preview button
    void cerca(const QString &testo);      // every change of "Cerca Debitore:"
    void chiudi();                         // "Chiudi" (Escape and the window manager's close too)

    // Where the printer button prints: after the printer dialog unless a
    // test says otherwise. The preview button always previews.
    void setOutput(const report::Output &output);

protected:
    void onLoad() override;
    void onGotFocus() override;

private:
    void ridisegna();
    void bancaLasciata();

    forms::Grid *grid1 = nullptr;         // series list
    forms::Grid *grid2 = nullptr;         // bills list
    forms::Grid *grid3 = nullptr;         // bordereau lines
    forms::CheckBox *check1 = nullptr;    // "Distinta - Aggiungi / Rimuovi"
    forms::TextBox *text15 = nullptr;     // "Distinta per la banca:"
    forms::TextBox *text16 = nullptr;     // "Data di presentazione:"
    forms::SearchBox *text3 = nullptr;    // "Cerca Debitore:"
    forms::ComboBox *combo1 = nullptr;    // "Modello 1/2/3"
    forms::Button *command1 = nullptr, *command2 = nullptr, *command3 = nullptr, *command4 = nullptr,
                  *command5 = nullptr, *command6 = nullptr;
    std::vector<tbl::Lease> m_aperte;     // the tables this window opened
    std::unique_ptr<report::Output> m_output;
};

// Ties the bordereau to an archive window: its "Prepara Distinta" opens the
// one bordereau window (or brings it to the front when it is open already),
// owned by the archive window, and its "Chiudi" closes the bordereau first.
void collegaDistinta(ArchCambiali &archivio);

} // namespace archive
