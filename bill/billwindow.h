#pragma once
// The bill window MODULOCAMBIALE2: the program's main window, where the one
// bill (record 1 of `modulocambiale`) and its series of due dates
// (`scadenze`) are composed.
//
// How it is declared: one Qt Designer form per container, because a name
// may repeat in different containers (Check1 in Cm, C1 and C2; Command5 is
// the form's help button and a button of C1): billwindow.ui (the frame:
// Cm, C1, C2, C3, Container1, C4 and the help button Command5),
// billwindow_cm.ui, billwindow_c1.ui, billwindow_c2.ui, billwindow_c3.ui,
// each set up into its container; the print panel fills C4 from
// printpanel.ui. The bindings, masks, font-dependent widths, icons and
// handlers are attached in C++ after setupUi; the entry boxes' bindings,
// masks and widths from the binding tables (core/campimodulo.h and
// campiPropriC1()). The widgets are private;
// tests find them by objectName path ("C1/IMP_CIFRE1", "Cm/Check1",
// "Command5" for the help button), see tests/support/window_test_support.h.
//
//   Cm          the menu bar strip across the top: "Gestione Archivi"
//               [Label1] and the check box "Compila da Archivi" [Check1].
//   Command5    the form's help button, tooltip "Guida".
//   C1          the bill panel: entry fields, options, buttons, the plan
//               panel and the series grid [Grid1].
//   C2          the sixteen "Non stampare" check boxes [Check1..Check16],
//               hidden until "Visualizza Opzioni di Stampa".
//   C3          guarantors and signatories, hidden until "Visualizza Opzioni
//               Av./Firma".
//   Container1  the empty backdrop shown behind C4.
//   C4          the print panel, empty and hidden here (printpanel.*).
//
// The menu bar's work (menubar.cpp): the "Gestione Archivi" popup, the
// switch of "Compila da Archivi" (config record 13), the help button, the
// disabling around "Ricerche" and the re-enable timer Timer1 (500 ms,
// running from the load until `abilitafrm` is 1 again).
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
// Buttons whose work is done elsewhere emit a signal; while nothing is
// connected the click does nothing. Connect them after constructing the
// window, before exec() (app/programma.cpp's cablaFinestra does it for the
// program):
//
//   stampaRichiesta              C1.Command1 "Stampa" (print panel, printpanel.*)
//   stampaFaxsimileRichiesta     C1.Command13 "Stampa Faxsimile"
//   stampaRetroRichiesta         C1.Command6 "Stampa Cambiale Retro"
//   archivioCambialiRichiesto    C1.Command5 "Archivio Cambiali" (the archive window)
//   ricercheRichiesta            C1.Command3 "Ricerche", after the window has made
//                                itself inert (abilitafrm 0, Timer1 running)
//   gestionePianiRichiesta       C1.Command16 "Gestione Piani Ammort." (calculators popup)
//   calcolaPianoRichiesto        C1.CmdInteressi "Calcola Piano" (planpanel.*)
//   stampaPianoRichiesta         C1.Command4 "Stampa Piano " (planpanel.*)
//   pianoAmmortamentoRichiesto   hidden button "Piano Ammortamento" (calcola_quote)
//   guidaRichiesta               the help button, after the viewer was started
//   gestioneArchiviRichiesta     Cm.Label1 "Gestione Archivi", before its popup
//   compilaDaArchiviCliccato     Cm.Check1 "Compila da Archivi", after the switch
//   registroBeneficiariRichiesto right click on BENEFICIAR1, "Archivio Beneficiari"
//   registroDebitoriRichiesto    right click on DEB_NOME1, "Archivio Debitori"
//   registroBancheRichiesto      right click on DOM_NOME1, "Archivio Banche"
//   caricata                     after the window's own load (tables open)
//   focusRipreso                 after the window's own got-focus sequence
//
// The signals are emitted from inside the click (or the load, the getting
// of the focus), so connected slots run then, in the order connected.
// allaFineProgramma stays a function: it replaces the default end (leaving the
// event loop) rather than adding to it.
//
// A print panel fills C4 (and may resize it; the window centres C4 and
// Container1 at every activation and resize, see disponiContenitori()),
// connects stampaRichiesta and reads the option controls (Optiongroup3,
// Optiongroup4, C1.Check1, Check3, Check5, Text5, C2's boxes); a plan panel
// connects calcolaPianoRichiesto / stampaPianoRichiesta and uses impCifre()
// (the amount field's leaving step), calcolaRate() (the click of "Calcola
// Rate") and the result fields Text1, Text2, Text4, TxtBollo. Those classes
// reach the controls as friends.
// Windows opened from here are modal forms::Window objects: when they close
// this window gets the focus back and re-runs its got-focus sequence.
//
// Tables (aliases in the shared session): `modulocambiale` (the bill
// record, always on record 1), `scadenze`, `stacambiale` exclusive and
// `config` shared, all with table buffering; cursoreCambiale() and
// cursoreSerie() give the first two. What writes several rows (the series
// of "Calcola Rate", the words of an edited series, the plan panel's plan
// and series, the emptying of the work tables at the load) does so in one
// transaction of the session.
#include "core/campimodulo.h"
#include "core/serie.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/window.h"

#include <array>
#include <functional>
#include <span>

namespace tbl { class Cursor; }

namespace core { struct OpzioniStampa; }

namespace bill {

class BillWindow : public forms::Window {
    Q_OBJECT
public:
    explicit BillWindow(QWidget *parent = nullptr);
    ~BillWindow() override;

    // The widest bill code: the code, a blank and "n/N" of the longest
    // series must fit the bill record's `dom_ind` C(50).
    static int lunghezzaMaxCodice();

    // The boxes of C1 this window has and the older one has not (or has
    // otherwise), beside the shared core::modulo::kCampiC1; C3 is
    // core::modulo::kCampiC3 alone.
    static std::span<const core::modulo::Campo> campiPropriC1();

    // How the program ends after the exit path (run mode 1). Default: leave
    // the application's event loop.
    std::function<void()> allaFineProgramma;

    // Centres C1, C4 and Container1, stretches Cm, places C2, C3 and the help button.
    void disponiContenitori();

    // --- actions other parts of the program run
    tbl::Cursor &cursoreCambiale() const;     // `modulocambiale`, on record 1
    tbl::Cursor &cursoreSerie() const;   // `scadenze`
    void registraCambiale();                   // commits the bill record
    // The amount field's leaving step (also the hidden "ImpCifre"): commit,
    // the amount in words into "Importo lettere:", commit again; one
    // transaction, so the record never holds an amount with another
    // amount's words. A failure leaves the record's values pending as typed.
    void impCifre();
    // "Tolate:" and "Bollo:" show an amount (pictures "9,999,999,999.99" and
    // "9,999,999.99"); read them back with text::readNumber(text1->text()).
    void mostraTolate(const text::Decimal &total);
    void mostraBollo(const text::Decimal &bollo);
    // The click of "Calcola Rate".
    void calcolaRate();
    // The "Compila da Archivi" mode as the got-focus sequence applies it:
    // on, the fifteen registry-filled fields read-only; off, editable, the
    // three codes blanked (globals and bill record) and the record committed.
    void applicaModoArchivi(bool on);
    // The fifteen fields the mode makes read-only.
    QList<QWidget *> campiDaArchivi() const;
    // The got-focus sequence (the window runs it itself when it gets the focus).
    void sequenzaFocus();
    // The total of the series rows and the words of every row from its own
    // amount (an amount edited in the grid).
    void ricalcolaSerie();
    bool campoFinito();   // the field being edited finished before another window opens
    bool serieInSospeso() const;   // `scadenze` open with unsaved changes
    core::FineModificaSerie fineModifica;
    // "Esci": the exit path, then the end of the program.
    void esci();

    // --- the menu bar (menubar.cpp)
    // The click of "Compila da Archivi": config record 13, menuselect and
    // the mode.
    void compilaDaArchiviClic();
    // The help button: the CHM viewer on guida.chm of the program folder,
    // as a separate program, not waited for.
    void apriGuida();
    // "Ricerche": the window inert, abilitafrm 0, Timer1 started, then
    // ricercheRichiesta.
    void ricerche();
    // One tick of Timer1.
    void tickTimer1();
    // The program that shows the help file (the desktop's CHM viewer).
    static QString &visualizzatoreGuida();

signals:
    void stampaRichiesta();
    void stampaFaxsimileRichiesta();
    void stampaRetroRichiesta();
    void archivioCambialiRichiesto();
    void ricercheRichiesta();
    void gestionePianiRichiesta();
    void calcolaPianoRichiesto();
    void stampaPianoRichiesta();
    void pianoAmmortamentoRichiesto();
    void guidaRichiesta();
    void gestioneArchiviRichiesta();
    void compilaDaArchiviCliccato();
    void registroBeneficiariRichiesto();
    void registroDebitoriRichiesto();
    void registroBancheRichiesto();
    void caricata();
    void focusRipreso();

protected:
    void onLoad() override;
    void onGotFocus() override;
    void onActivate() override;
    void onResize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The classes that give the window's buttons their work read and set
    // its controls.
    friend class PrintPanel;
    friend class PlanPanel;
    friend class PianiPopup;
    friend core::OpzioniStampa leggiOpzioni(const BillWindow &window);
    friend void stampaFaxsimile(BillWindow &window);

    // The widgets, set from the forms' Ui structs (objectNames in the
    // comments).
    // --- containers
    forms::Container *cm = nullptr;          // Cm
    forms::Container *c1 = nullptr;          // C1
    forms::Container *c2 = nullptr;          // C2
    forms::Container *c3 = nullptr;          // C3
    forms::Container *c4 = nullptr;          // C4 (print panel, filled from printpanel.ui)
    forms::Container *container1 = nullptr;  // Container1 (backdrop of C4)

    // --- menu bar (Cm) and the form's help button
    forms::Label *gestioneArchivi = nullptr;     // Cm.Label1 "Gestione Archivi"
    forms::CheckBox *compilaDaArchivi = nullptr; // Cm.Check1 "Compila da Archivi"
    forms::Button *pulsanteGuida = nullptr;         // Command5 of the form, "Guida"
    forms::Timer *timer1 = nullptr;                 // Timer1, 500 ms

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
    forms::Button *pulsanteImpCifre = nullptr;           // hidden "ImpCifre"
    forms::Button *pulsantePianoAmmortamento = nullptr;  // hidden "Piano Ammortamento"

    // --- plan panel "Calcolo piano di ammortamento" (C1)
    QFrame *pannelloPiano = nullptr;
    forms::TextBox *txtCapitale = nullptr;   // TxtCapitale "Capitale"
    forms::TextBox *txtInteresse = nullptr;  // TxtInteresse "Int. Annuo"
    forms::TextBox *txtRate = nullptr;       // TxtRate "Nr. Rate"
    forms::Button *cmdInteressi = nullptr;   // CmdInteressi "Calcola Piano"
    forms::Button *command4 = nullptr;       // C1.Command4 "Stampa Piano "

    // --- the series grid (C1)
    forms::Grid *grid1 = nullptr;            // Grid1 over `scadenze`

    QFrame *m_opzioniSerie = nullptr;     // the frame of the series options, where C3 comes

    void preparaBarraMenu();
    void collegaBarraMenu();
    void popupGestioneArchivi();
    void preparaC1();
    void preparaC2();
    void preparaC3();
    void collegaGestori();
    void applicaOpzioniSalvate();
    void consegnaDebitore();
    void consegnaDomicilio();
    void consegnaBeneficiario();
    void prendiPianoVariabile();
    void azzeraCampi();
    void mostraNascondiPannello(forms::Container *panel, forms::Button *button, const QString &show,
                     const QString &hide);
    void modificaManuale(bool on);
    void scriviDescrizConfig(int recno, const QString &descriz);
    bool rifiutaTastoImporto(QKeyEvent *event);
};

} // namespace bill
