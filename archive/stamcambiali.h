#pragma once
// The archive printouts window `stamcambiali` ("Stampe"): the bills of the
// selected series (layout `starchivio`), the bills of the whole archive due
// in a month (`stascadenze`), and every bill of the selected series' debtor
// (`starchiviotot`, `starchiviototsc`), each after the printer dialog.
//
// It works on the archive tables as it finds them (opened by the archive
// window, with their filter, order, current rows and buffering), opening
// exclusively with table buffering only those that are not open; it closes
// only the tables it opened itself. `forminuso` and `formuso` tell, as
// globals, whether it opened `stascadenze` and `starchivio`.
#include "core/usotabelle.h"
#include "platform/forms/window.h"

namespace forms { class Button; class Grid; class SearchBox; class Spinner; }
namespace report { struct Output; }

namespace archive {

class StamCambiali : public forms::Window {
    Q_OBJECT
public:
    explicit StamCambiali(QWidget *parent = nullptr);
    ~StamCambiali() override;

    // The handlers, as the controls run them.
    void selezionaSerie();           // a click on a series: select it and refill `starchivio`
    void stampaSerie();              // "Stampa serie selezionata"
    void stampaPerScadenza();        // "Stampa per Scadenza"
    void stampaTotale(int layout);   // "Stampa Totale Effetti": 1 first button, 2 second
    void cerca(const QString &testo);
    void chiudi();

    // Where the printouts go: the printer dialog unless a test says otherwise.
    void setOutput(const report::Output &output);

protected:
    void onLoad() override;
    void onGotFocus() override;

private:
    void stampa(const QString &layout, const QString &tabella);
    bool serieCorrente();   // false (after saying so) when no series is current

    forms::Grid *grid1 = nullptr;        // bills list
    forms::Grid *grid2 = nullptr;        // series list
    forms::SearchBox *text5 = nullptr;   // "Cerca Debitore:"
    forms::Spinner *spinner1 = nullptr;  // "Mese"
    forms::Spinner *spinner2 = nullptr;  // "Anno"
    forms::Button *command1 = nullptr, *command2 = nullptr, *command3 = nullptr, *command4 = nullptr,
                  *command5 = nullptr;
    std::vector<tbl::Lease> m_aperte;    // the tables this window opened
    std::unique_ptr<report::Output> m_output;
};

} // namespace archive
