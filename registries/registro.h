#pragma once
// What the three registries (debtors, banks, beneficiaries) have in common:
// a list of codes and names over a registry table, the detail fields of the
// current row bound to the table with row buffering, a code box with its
// add button, "Compila Cambiale" and "Fine".
//
// The table is opened shared when the window loads, in code order, and
// closed (storing the pending change of the row) by "Compila Cambiale" and
// by "Fine"; every way of closing the window (Escape, the window manager)
// runs "Fine", so that a ready flag is never left at 1 without a hand-over.
// Opening a registry turns exact comparison of texts off and makes tables
// open shared when no mode is named, for the rest of the run; a confirmed
// add turns exact comparison on again, and it stays on.
//
// The detail fields are named after the fields they show (the form's
// objectNames are the table's field names) and are bound by those names.
//
// The row being edited is stored in one transaction, the record and its
// notes memo together, at every point where it is left: before the list
// moves (a click or a key in it), before a caption orders the list, before
// an add looks its code up, before a card is printed, before "Compila
// Cambiale" and "Fine" close the table, and when the bank registry's
// "CAB:" is left. A save that fails leaves the table as it was and the
// typing in the row, for the user to try again.
#include "core/globals.h"
#include "platform/forms/window.h"

namespace forms { class Button; class CheckBox; class EditBox; class Grid; class TextBox; }
namespace tbl { class Cursor; }

namespace registries {

struct DescrizioneRegistro {
    QString formName, caption;
    QString alias;                 // the registry table
    QString campoCodice, campoNome;
    QString tagCodice;
    QString tagNome;               // empty: the list's titles do not reorder it
    QString titoloConferma;        // the title of the add's question
    QString testoConferma;         // its first line
    QString testoVuoto;            // "Compila Cambiale" on an empty registry
    int core::Globals::*pronto;    // the ready flag
};

// The controls the registry pattern works with, from the window's form.
struct ControlliRegistro {
    forms::Grid *lista = nullptr;        // Grid1: "Codice", "Nome"
    forms::TextBox *codice = nullptr;    // txtCodice, the code box
    forms::Button *aggiungi = nullptr;   // cmdAggiungi
    forms::Button *compila = nullptr;    // cmdCompila "Compila Cambiale"
    forms::Button *fine = nullptr;       // cmdFine "Fine"
};

// How one detail field takes what is typed.
struct Inserimento {
    QString campo;
    QString mask;           // "99999", "!!": empty for none
    int maxLength = 0;      // 0: the field's width
    bool upper = false;
};

class Registro : public forms::Window {
    Q_OBJECT
public:
    // The click of the add button, of "Compila Cambiale" and of "Fine".
    void aggiungi();
    void compilaCambiale();
    void fine();

    tbl::Cursor &tabella() const;

    // Stores the pending change of the current row, if there is one, in one
    // transaction. Throws what the table layer throws, after the rollback;
    // the row's values are then pending again as they were typed.
    void salvaRiga();

protected:
    Registro(QWidget *parent, DescrizioneRegistro descrizione);

    // Binds the detail fields (children named after the table's fields),
    // the list and the buttons; after setupUi.
    void prepara(const ControlliRegistro &controlli, const QList<Inserimento> &inserimenti);

    // Fills the hand-over globals from the current row (values trimmed).
    virtual void consegna(const tbl::Cursor &riga) = 0;
    // The window's own steps of the opening, before the table opens.
    virtual void apertura() {}

    void onLoad() override;
    // The list's own moves (a click, a key) store the row first.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A field of the current row without leading and trailing blanks.
    static QString valore(const tbl::Cursor &riga, const QString &campo);

    const DescrizioneRegistro m_d;
    ControlliRegistro m_c;
    QWidget *m_nome = nullptr;   // the "Nome:" box of the current row

private:
    void ordina(const QString &tag);
};

} // namespace registries
