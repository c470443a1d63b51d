#pragma once
// The bill window MODULOCAMBIALE2: the program's main window, where the one
// bill (record 1 of `modulocambiale`) and its series of due dates
// (`scadenze`) are composed.
//
// What the window holds, as members (objectName in brackets; a name may
// repeat in different containers, so look controls up inside their own
// container: c1->findChild<QWidget *>("Check1")):
//
//   cm         [Cm]          the menu bar strip across the top: "Gestione
//                            Archivi" (gestioneArchivi [Label1]) and the
//                            check box "Compila da Archivi" (compilaDaArchivi
//                            [Check1]).
//   helpButton [Command5]    the form's help button, tooltip "Guida" (a direct
//                            child of the window).
//   c1         [C1]          the bill panel: entry fields, options, buttons,
//                            the plan panel and the series grid grid1 [Grid1].
//   c2         [C2]          the sixteen "Non stampare" check boxes
//                            nonStampare[0..15] [Check1..Check16], hidden until
//                            "Visualizza Opzioni di Stampa".
//   c3         [C3]          guarantors and signatories, hidden until
//                            "Visualizza Opzioni Av./Firma".
//   container1 [Container1]  the empty backdrop shown behind c4.
//   c4         [C4]          the print panel, empty and hidden here: its
//                            contents are built in printpanel.* (see below).
//
// Not here yet: the re-enable timer Timer1 and the disabling around
// "Ricerche" (they come with the menu bar, menubar.*, which can reach every
// container and button above).
//
// The window does the load, the getting of the focus (stored options, the
// "Compila da Archivi" mode, the three registry hand-overs, the take-over of
// a variable plan when crc3 is 23), activation and resize placement, the
// entry fields with their commits, the print options kept in `config`,
// "Calcola Rate", manual editing of the series, "Reset Campi e Opzioni", the
// panel toggles and "Esci" with the exit path. "Esci" is the only way out:
// Escape does nothing here, and the window manager's close (which Linux
// desktops do not always let a window take away) runs "Esci". The exit
// first finishes the field being edited as leaving it would ("ImpCifre" for
// the amount).
//
// Extending the window without editing it
// ----------------------------------------
// Buttons whose work is done elsewhere run a hook, a public std::function
// member; while it is empty the click does nothing. Set the hooks after
// constructing the window, before exec():
//
//   onStampa              C1.Command1 "Stampa" (print panel, printpanel.*)
//   onStampaFaxsimile     C1.Command13 "Stampa Faxsimile"
//   onStampaRetro         C1.Command6 "Stampa Cambiale Retro"
//   onArchivioCambiali    C1.Command5 "Archivio Cambiali" (the archive window)
//   onRicerche            C1.Command3 "Ricerche"
//   onGestionePiani       C1.Command16 "Gestione Piani Ammort." (calculators popup)
//   onCalcolaPiano        C1.CmdInteressi "Calcola Piano" (planpanel.*)
//   onStampaPiano         C1.Command4 "Stampa Piano " (planpanel.*)
//   onPianoAmmortamento   hidden button "Piano Ammortamento" (calcola_quote)
//   onGuida               the help button
//   onGestioneArchivi     Cm.Label1 "Gestione Archivi" (menubar.*)
//   onCompilaDaArchivi    Cm.Check1 "Compila da Archivi" clicked (menubar.*);
//                         applicaModoArchivi() does the mode switch itself
//   onRegistroBeneficiari right click on BENEFICIAR1
//   onRegistroDebitori    right click on DEB_NOME1
//   onRegistroBanche      right click on DOM_NOME1
//   onAfterLoad           after the window's own load (tables open)
//   onAfterGotFocus       after the window's own got-focus sequence
//
// A print panel fills c4 (and may resize it; the window centres c4 and
// container1 at every activation and resize, see placeContainers()), sets
// onStampa and reads the option controls below (optiongroup3,
// optiongroup4, checkNumerazione, check3, check5, text5, nonStampare).
// A plan panel sets onCalcolaPiano / onStampaPiano and uses impCifre() (the
// amount field's leaving step), calcolaRate() (the click of "Calcola
// Rate") and the result fields text1, text2, text4, txtBollo.
// Windows opened from here are modal forms::Window objects: when they close
// this window gets the focus back and re-runs its got-focus sequence.
//
// Tables (aliases in the shared session): `modulocambiale` (the bill
// record, always on record 1), `scadenze`, `stacambiale` exclusive and
// `config` shared, all with table buffering; billCursor() and
// seriesCursor() give the first two.
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/window.h"

#include <array>
#include <functional>

namespace tbl { class Cursor; }

namespace bill {

class BillWindow : public forms::Window {
    Q_OBJECT
public:
    explicit BillWindow(QWidget *parent = nullptr);
    ~BillWindow() override;

    // The widest bill code: the code, a blank and "n/N" of the longest
    // series must fit the bill record's `dom_ind` C(50).
    static int maxBillCodeLength();

    // --- containers
    forms::Container *cm = nullptr;          // Cm
    forms::Container *c1 = nullptr;          // C1
    forms::Container *c2 = nullptr;          // C2
    forms::Container *c3 = nullptr;          // C3
    forms::Container *c4 = nullptr;          // C4 (print panel, filled elsewhere)
    forms::Container *container1 = nullptr;  // Container1 (backdrop of C4)

    // --- menu bar (Cm) and the form's help button
    forms::Label *gestioneArchivi = nullptr;     // Cm.Label1 "Gestione Archivi"
    forms::CheckBox *compilaDaArchivi = nullptr; // Cm.Check1 "Compila da Archivi"
    forms::Button *helpButton = nullptr;         // Command5 of the form, "Guida"

    // --- amount and series (C1)
    forms::TextBox *impCifre1 = nullptr;   // IMP_CIFRE1 "Importo:"      imp_cifre
    forms::EditBox *impLett1 = nullptr;    // IMP_LETT1 "Importo lettere:" imp_lett
    forms::TextBox *scadenza1 = nullptr;   // SCADENZA1 "Prima Scadenza:" scadenza
    forms::TextBox *text2 = nullptr;       // Text2 "N. Rate:"
    forms::TextBox *text4 = nullptr;       // Text4 "Ul. Scadenza:"
    forms::TextBox *text1 = nullptr;       // Text1 "Tolate:"
    forms::TextBox *txtBollo = nullptr;    // TxtBollo "Bollo:"
    forms::TextBox *text3 = nullptr;       // Text3 "x mille"

    // --- beneficiary, issue, bill code (C1)
    forms::EditBox *beneficiar1 = nullptr; // BENEFICIAR1 beneficiar
    forms::TextBox *text6 = nullptr;       // Text6 cod_bene
    forms::EditBox *luogodata1 = nullptr;  // LUOGODATA1 luogodata
    forms::EditBox *domInd1 = nullptr;     // DOM_IND1 dom_ind (the bill code)

    // --- debtor (C1)
    forms::EditBox *debNome1 = nullptr;    // DEB_NOME1
    forms::TextBox *debCf1 = nullptr;      // DEB_CF1
    forms::TextBox *txtPariva = nullptr;   // txtPariva
    forms::EditBox *debInd1 = nullptr;     // DEB_IND1
    forms::TextBox *debCap1 = nullptr;     // DEB_CAP1
    forms::EditBox *debCitta1 = nullptr;   // DEB_CITTA1
    forms::TextBox *debProv1 = nullptr;    // DEB_PROV1
    forms::TextBox *text8 = nullptr;       // Text8 cod_debi

    // --- domicile bank (C1)
    forms::EditBox *domNome1 = nullptr;    // DOM_NOME1
    forms::TextBox *txtAbi = nullptr;      // txtAbi
    forms::TextBox *txtCab = nullptr;      // txtCab
    forms::EditBox *domCitta1 = nullptr;   // DOM_CITTA1 (the bank's street)
    forms::TextBox *domCap1 = nullptr;     // DOM_CAP1
    forms::TextBox *txtRis002 = nullptr;   // txtRis002 (the bank's town)
    forms::TextBox *domProv1 = nullptr;    // DOM_PROV1
    forms::TextBox *text7 = nullptr;       // Text7 cod_domi

    // --- guarantors and signatories (C3)
    forms::TextBox *txtAvallo1nc = nullptr, *txtAvallo1cf = nullptr;
    forms::TextBox *txtAvallo2nc = nullptr, *txtAvallo2cf = nullptr;
    forms::TextBox *txtFirma1nc = nullptr, *txtFirma1cf = nullptr;
    forms::TextBox *txtFirma2nc = nullptr, *txtFirma2cf = nullptr;

    // --- options (C1)
    forms::OptionGroup *scadenzaOption = nullptr;  // ScadenzaOption: period 1..3
    forms::OptionGroup *scadenzaTipo = nullptr;    // ScadenzaTipo: rule 1..3
    forms::OptionGroup *optiongroup3 = nullptr;    // Optiongroup3: promise ending 1..5
    forms::OptionGroup *optiongroup4 = nullptr;    // Optiongroup4: code position (config 4)
    forms::CheckBox *checkNumerazione = nullptr;   // C1.Check1: numbering X/Y (config 1)
    forms::CheckBox *check2 = nullptr;             // Check2: manual edit of the series
    forms::CheckBox *check3 = nullptr;             // Check3: archive when printing (config 2)
    forms::CheckBox *check5 = nullptr;             // Check5: symbol before the amount (config 12)
    forms::TextBox *text5 = nullptr;               // Text5: the symbol (config 12 descriz)

    // --- "Non stampare" (C2): nonStampare[i] is C2.Check<i+1>
    std::array<forms::CheckBox *, 16> nonStampare{};

    // --- buttons of C1
    forms::Button *command7 = nullptr;    // "Calcola Rate"
    forms::Button *command9 = nullptr;    // "Esci"
    forms::Button *command11 = nullptr;   // "Visualizza/Nascondi Opzioni di Stampa"
    forms::Button *command12 = nullptr;   // "Visualizza/Nascondi Opzioni Av./Firma"
    forms::Button *command2 = nullptr;    // "Reset Campi e Opzioni"
    forms::Button *command5 = nullptr;    // "Archivio Cambiali"
    forms::Button *command1 = nullptr;    // "Stampa"
    forms::Button *command13 = nullptr;   // "Stampa Faxsimile"
    forms::Button *command6 = nullptr;    // "Stampa Cambiale Retro"
    forms::Button *command3 = nullptr;    // "Ricerche"
    forms::Button *command16 = nullptr;   // "Gestione Piani Ammort."
    forms::Button *impCifreButton = nullptr;           // hidden "ImpCifre"
    forms::Button *pianoAmmortamentoButton = nullptr;  // hidden "Piano Ammortamento"

    // --- plan panel "Calcolo piano di ammortamento" (C1)
    QFrame *planBox = nullptr;
    forms::TextBox *txtCapitale = nullptr;   // TxtCapitale "Capitale"
    forms::TextBox *txtInteresse = nullptr;  // TxtInteresse "Int. Annuo"
    forms::TextBox *txtRate = nullptr;       // TxtRate "Nr. Rate"
    forms::Button *cmdInteressi = nullptr;   // CmdInteressi "Calcola Piano"
    forms::Button *command4 = nullptr;       // C1.Command4 "Stampa Piano "

    // --- the series grid (C1)
    forms::Grid *grid1 = nullptr;            // Grid1 over `scadenze`

    // --- hooks (see the top of this file)
    std::function<void()> onStampa, onStampaFaxsimile, onStampaRetro, onArchivioCambiali,
        onRicerche, onGestionePiani, onCalcolaPiano, onStampaPiano, onPianoAmmortamento, onGuida,
        onGestioneArchivi, onCompilaDaArchivi, onRegistroBeneficiari, onRegistroDebitori,
        onRegistroBanche, onAfterLoad, onAfterGotFocus;
    // How the program ends after the exit path (run mode 1). Default: leave
    // the application's event loop.
    std::function<void()> onEndProgram;

    // --- actions other parts of the program run
    tbl::Cursor &billCursor() const;     // `modulocambiale`, on record 1
    tbl::Cursor &seriesCursor() const;   // `scadenze`
    void commitBill();                   // commits the bill record
    // The amount field's leaving step (also the hidden "ImpCifre"): commit,
    // the amount in words into "Importo lettere:", commit again.
    void impCifre();
    // "Tolate:" and "Bollo:" show an amount (pictures "9,999,999,999.99" and
    // "9,999,999.99"); read them back with text::readNumber(text1->text()).
    void setTolate(const text::Decimal &total);
    void setBollo(const text::Decimal &bollo);
    // The click of "Calcola Rate".
    void calcolaRate();
    // The "Compila da Archivi" mode as the got-focus sequence applies it:
    // on, the fifteen registry-filled fields read-only; off, editable, the
    // three codes blanked (globals and bill record) and the record committed.
    void applicaModoArchivi(bool on);
    // The fifteen fields the mode makes read-only.
    QList<QWidget *> registryFields() const;
    // Centres C1, C4 and Container1, stretches Cm, places C2, C3 and the help button.
    void placeContainers();
    // The got-focus sequence (the window runs it itself when it gets the focus).
    void gotFocusSequence();
    // The total of the series rows and the words of every row from its own
    // amount (an amount edited in the grid).
    void ricalcolaSerie();
    // "Esci": the exit path, then the end of the program.
    void esci();

protected:
    void onLoad() override;
    void onGotFocus() override;
    void onActivate() override;
    void onResize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenuBar();
    void buildC1();
    void buildC2();
    void buildC3();
    void connectHandlers();
    void applicaOpzioniSalvate();
    void consegnaDebitore();
    void consegnaDomicilio();
    void consegnaBeneficiario();
    void prendiPianoVariabile();
    void resetCampi();
    void togglePanel(forms::Container *panel, forms::Button *button, const QString &show,
                     const QString &hide);
    void setManualEdit(bool on);
    void writeConfigDescriz(int recno, const QString &descriz);
    bool refuseAmountKey(QKeyEvent *event);

    QFrame *m_options = nullptr;     // the frame of the series options, where C3 comes
};

} // namespace bill
