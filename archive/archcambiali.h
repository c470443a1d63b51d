#pragma once
// The archive window `archcambiali` ("Archivio Cambiali"): the archived
// series (`archbendeb`) and the bills of one series (`archcambiali`), the
// status fields of the current bill, the deletion of a series, the debtor
// search, and the ways on to the printouts ("Stampe") and the bordereau
// ("Prepara Distinta").
//
// The window holds `archcambiali` and `archbendeb` open exclusively with
// table buffering, and `stascadenze` exclusively without, for its whole
// life; the windows opened from it work on them as they find them. Rows
// marked deleted are removed (the table layer's pack, on temporary files)
// when it opens and when "Chiudi" closes it; a pack is whole or none on its
// own and never runs inside a transaction. Deleting a series (its header
// and its bills) and each commit of the status fields are one transaction.
// The status fields are enabled only while a live bill is current.
//
// The bills list is filtered on a series key held in the shared globals
// (`dstbenef`/`dstdebit`/`dstcodcamb` at the focus, `benef`/`debit`/
// `codcamb` at a selection), through a C++ predicate holding the key's
// values, compared as the program-wide exact setting says; the table layer
// looks the bills up by the print run's date and time (filtraSerie).
//
// A variant (the older bill window's one) is the same class with other
// `Variante` data.
#include "core/usotabelle.h"
#include "platform/forms/window.h"

#include <QDateTime>

namespace forms { class Button; class CheckBox; class Grid; class Label; class SearchBox; class TextBox; }
namespace tbl { class Session; }

namespace archive {

class ArchCambiali : public forms::Window {
    Q_OBJECT
public:
    // What a variant of the window changes.
    struct Variante {
        bool mobile = false;                 // the window can be moved
        bool selezioneCelle = false;         // single cells selected in the lists, not whole rows
        bool selezionaAlMovimento = false;   // every change of row or column in the series list selects
        bool datiFiscali = true;             // "Cod. Fisc.:" and "Partita Iva:" of the current bill
        QString etichettaBanca = QStringLiteral("Banca Incasso");
        QString testoStampe = QStringLiteral("Stampe");
        QString testoDistinta = QStringLiteral("Prepara Distinta");
        bool immaginiPulsanti = true;        // pictures on "Stampe" and the bordereau button
        bool cercaDebitore = true;           // "Cerca Debitore:" shown
        bool chiudeTabelle = true;           // "Chiudi" packs and closes the three tables
    };

    explicit ArchCambiali(QWidget *parent = nullptr);
    ArchCambiali(QWidget *parent, const Variante &variante);
    ~ArchCambiali() override;

    const Variante &variante() const { return m_variante; }

    // The handlers, as the controls run them.
    void selezionaSerie();          // the current series row becomes the selected series
    void ordinaSerie(int colonna);  // a click on a caption of the series list
    // "Elimina la serie di cambiali selezionate": afterwards the series that
    // followed it in the list is current (none after it: none) and no bill
    // is, so the status fields are disabled.
    void eliminaSerie();
    void cerca(const QString &testo);   // every change typed into "Cerca Debitore:"
    void stampe();                  // "Stampe"
    void chiudi();                  // "Chiudi" (Escape and the window manager's close too)

    // Redraws the lists and the fields (after another window changed the
    // shared tables, the bordereau for one).
    void ridisegna();

signals:
    // "Prepara Distinta": the program opens the bordereau window.
    void preparaDistintaRichiesta();
    // At the start of "Chiudi", before the tables are packed and closed: a
    // window still working on them (the bordereau) closes now.
    void chiusuraInCorso();

protected:
    void onLoad() override;
    void onGotFocus() override;

private:
    void commitCambiali();

    Variante m_variante;
    // From archcambiali.ui.
    forms::Grid *grid1 = nullptr;        // series list
    forms::Grid *grid2 = nullptr;        // bills list
    forms::SearchBox *text3 = nullptr;   // "Cerca Debitore:"
    forms::CheckBox *check1 = nullptr;   // "Incassata:"
    forms::CheckBox *check2 = nullptr;   // "Protestata:"
    forms::TextBox *text15 = nullptr;    // "Data di Incasso Protesto:"
    forms::TextBox *text16 = nullptr;    // "Banca Incasso"
    forms::TextBox *text17 = nullptr;    // "Data Presentazione:"
    forms::Button *command1 = nullptr;   // "Elimina la serie di cambiali selezionate"
    forms::Button *command2 = nullptr;   // "Stampe"
    forms::Button *command3 = nullptr;   // "Prepara Distinta"
    forms::Button *command4 = nullptr;   // "Chiudi"
};

} // namespace archive
