#pragma once
// The search window `archextra` ("Ricerche"): every bill of `archcambiali`,
// across all series, in one read-only grid of 13 columns with the details
// of the current bill and two totals over the rows the grid shows ("Somma
// Importo", "Nr. Effetti"). The grid carries the grid extras
// (platform/forms/gridextra.h: sort, search and filter per column, export,
// preview, shown columns, the column order kept per user); their sort and
// filter are the order and filter of `archcambiali` itself, so the totals,
// "Stampa Dati ", "Anteprima" and the export walk exactly what the grid
// shows. "Cerca Debitore:" replaces them with the debtor-name order.
//
// Opened by the bill window's "Ricerche" (apriRicerche), which has set
// `abilitafrm` to 0: every way out sets it back to 1, or the bill window
// would never be given back to the user.
//
// Controls (archextra.ui): Grid1; the details txtBeneficiario, txtScadenza,
// txtImporto, txtDebitore, txtIndirizzo, txtCap, txtCitta, txtProvincia,
// txtCodFisc, txtPartitaIva, txtBanca, txtDataStampa; the totals txtSomma
// and txtNumero; txtCerca ("Cerca Debitore:"); Command1 "Chiudi", Command2
// "Stampa Dati ", Command3 "Anteprima".
#include "platform/forms/gridextra.h"
#include "platform/forms/window.h"

#include <QDateTime>
#include <functional>

namespace forms { class Button; class Grid; class TextBox; }
namespace report { struct Output; }

namespace archive {

class ArchExtra : public forms::Window {
    Q_OBJECT
public:
    explicit ArchExtra(QWidget *parent = nullptr);

    // The columns of the grid, in their first display order.
    struct Colonna {
        QString titolo;
        QString campo;
        int larghezza;
    };
    static const std::vector<Colonna> &colonne();

    void totali();          // "Somma Importo" and "Nr. Effetti" over the shown rows
    void stampaDati();      // "Stampa Dati " (printer dialog)
    void anteprima();       // "Anteprima"
    void chiudi();          // "Chiudi"
    void cercaDebitore(const QString &digitato);
    // The layout file printed (in the program folder).
    QString percorsoLayout() const;

    // Where "Stampa Dati " and "Anteprima" print; tests print elsewhere.
    void setUscitaStampa(std::function<report::Output(bool anteprima)> uscita) { m_uscita = std::move(uscita); }
    // The clock of the export's proposed file name (tests fix it).
    void setOrologio(std::function<QDateTime()> orologio) { m_orologio = std::move(orologio); }

protected:
    void onLoad() override;
    void onGotFocus() override;
    void onUnload() override;

private:
    void disponiColonne();
    void stampa(bool anteprima);
    void esportaExcel(const std::vector<forms::GridExportColumn> &colonne, const std::vector<int> &righe);
    void suggerimento();

    forms::Grid *grid = nullptr;
    forms::TextBox *txtSomma = nullptr;
    forms::TextBox *txtNumero = nullptr;
    forms::TextBox *txtCerca = nullptr;
    forms::Button *command1 = nullptr;   // "Chiudi"
    forms::Button *command2 = nullptr;   // "Stampa Dati "
    forms::Button *command3 = nullptr;   // "Anteprima"
    forms::GridExtra m_extra;
    bool m_suggerimento = true;
    std::function<report::Output(bool)> m_uscita;
    std::function<QDateTime()> m_orologio;
};

// Runs the window modally over `parent` (the bill window's "Ricerche").
void apriRicerche(QWidget *parent);

} // namespace archive
