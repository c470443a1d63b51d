#pragma once
// The older bill window MODULOCAMBIALE2: an earlier form of the bill window
// over the same tables, settings records and globals. One bill (record 1 of
// `modulocambiale`), its series (`scadenze`), a quick amortization plan
// (`ammortamento`), the print options kept in `config`, the stamp duty fixed
// at 12 per thousand and its own amount in words (core/lettere_vecchie.h).
// Nothing in the program opens it: app/cambiali_vecchia starts it.
//
// Declared as one Designer form per container (names repeat between them:
// Check1 is in C1, C2 and C4): oldbill_c1.ui (entry, series, options, quick
// plan, buttons), oldbill_c2.ui (the "Non stampare" boxes), oldbill_c3.ui
// (guarantors and signatories), oldbill_c4.ui (the print panel); the frame
// (C1, C2, C3, Container1, C4) and the hidden "Piano Ammortamento"
// (Command3) are made here. Tests find the controls by objectName path
// ("C1/IMP_CIFRE1", "C4/Combo1"). On a screen smaller than the form the
// containers lie on a form that scrolls (the scroll area "Scorrimento" and
// its "Foglio"); otherwise straight on the window.
//
// Windows of other folders open through signals the start program connects:
//   archivioCambialiRichiesto   C1.Command5 "Archivio Cambiali" (archcambiali600)
//   anagraficaClientiRichiesta  C1.Command2 "Anagrafica Clienti", after daticlieana = 1
//   stampaRetroRichiesta        C1.Command6 "Stampa Cambiale Retro"
//   stampaPianoRichiesta        C1.Command4 "Stampa Piano Ammort.", once the plan print table is filled
//
// "Esci" is the only way out; Escape does nothing and the window manager's
// close runs "Esci".
#include "core/campimodulo.h"
#include "core/printrun.h"
#include "core/serie.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/window.h"

#include <array>
#include <functional>
#include <span>

class QScrollArea;

namespace tbl { class Cursor; }

namespace bill_older {

class OldBillWindow : public forms::Window {
    Q_OBJECT
public:
    explicit OldBillWindow(QWidget *parent = nullptr);
    ~OldBillWindow() override;

    // How the program ends after "Esci" with tipoprg 1 (default: leave the
    // event loop).
    std::function<void()> allaFineProgramma;

    // The handlers, as the controls run them.
    void esceImporto();     // leaving "Importo:": commit, range test, words
    void calcolaRate();     // "Calcola Rate"
    void calcolaPiano();    // "Calcola Piano"
    void ricalcolaSerie();  // an amount edit of the series grid ended
    bool campoFinito();   // the field being edited finished before another window opens
    bool serieInSospeso() const;   // `scadenze` open with unsaved changes
    core::FineModificaSerie fineModifica;
    void stampa();          // "Stampa": refuse, confirm, open the print panel
    void indietro();        // C4 "Indietro"
    void salvaEStampaClic(); // C4 "Salva e stampa"
    void stampaFaxsimile();  // "Stampa Faxsimile"
    void anteprima();        // hidden "Anteprima": the preview of layout cambiale25, never archived
    void stampaPiano();      // "Stampa Piano Ammort.": the plan print tables, then stampaPianoRichiesta
    // What the last print did (for the tests).
    const core::EsitoSerie &ultimaStampa() const { return m_ultima; }
    QString ultimoLayout() const { return m_ultimoLayout; }
    void esci();            // "Esci"
    void disponiContenitori();
    // The window fitted to `area`, the screen's available area, whose frame
    // takes `cornice` around the form: where the form fits, the window keeps
    // the form's own size and nothing moves; where it does not, the window
    // takes what the area leaves and the form scrolls inside it.
    void adattaAllArea(const QRect &area, const QMargins &cornice);

    // The boxes of C1 this window has otherwise than the bill window,
    // beside the shared core::modulo::kCampiC1; C3 is core::modulo::kCampiC3.
    static std::span<const core::modulo::Campo> campiPropriC1();

    // Refusal mark of the amount field.
    int nerr = 0;

signals:
    void archivioCambialiRichiesto();
    void anagraficaClientiRichiesta();
    void stampaRetroRichiesta();
    // The plan print dialog `stapianoammort` over the filled `pianoammort`.
    void stampaPianoRichiesta();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onLoad() override;
    void onGotFocus() override;
    void onActivate() override;
    void onResize() override;

private:
    void prepara();
    void collega();
    void registraCambiale();
    void scriviOpzione(int recno, const QString &descriz, int stato);
    void mostraNascondi(forms::Container *panel, forms::Button *button, const QString &show, const QString &hide);
    void rifiuta(const QString &testo, const QString &titolo);
    void modificaManuale(bool on);
    void seguiDimensione();
    void adattaAlloSchermo();
    QWidget *superficie() const;
    core::OpzioniStampa opzioni() const;
    tbl::Cursor &cambiale() const;
    tbl::Cursor &serie() const;

    forms::Container *c1 = nullptr, *c2 = nullptr, *c3 = nullptr, *c4 = nullptr, *container1 = nullptr;
    forms::Button *command3 = nullptr;   // hidden "Piano Ammortamento"

    // C1
    forms::TextBox *impCifre1 = nullptr, *scadenza1 = nullptr, *text2 = nullptr, *text4 = nullptr,
                   *text1 = nullptr, *txtBollo = nullptr, *debCf1 = nullptr, *debCap1 = nullptr,
                   *debProv1 = nullptr, *txtPariva = nullptr, *txtAbi = nullptr, *txtCab = nullptr,
                   *domCap1 = nullptr, *domProv1 = nullptr, *txtCapitale = nullptr, *txtInteresse = nullptr,
                   *txtRate = nullptr;
    forms::EditBox *impLett1 = nullptr, *beneficiar1 = nullptr, *luogodata1 = nullptr, *debNome1 = nullptr,
                   *debInd1 = nullptr, *debCitta1 = nullptr, *domNome1 = nullptr, *domInd1 = nullptr,
                   *domCitta1 = nullptr;
    forms::OptionGroup *scadenzaOption = nullptr, *scadenzaTipo = nullptr, *optiongroup3 = nullptr,
                       *optiongroup4 = nullptr, *optiongroup5 = nullptr;
    forms::CheckBox *check1 = nullptr, *check2 = nullptr, *check3 = nullptr, *check4 = nullptr;
    forms::Button *command7 = nullptr, *command1 = nullptr, *cmdInteressi = nullptr, *command11 = nullptr,
                  *command12 = nullptr, *command5 = nullptr, *command2 = nullptr, *command4 = nullptr,
                  *command13 = nullptr, *command6 = nullptr, *command9 = nullptr, *command8 = nullptr;
    forms::Grid *grid1 = nullptr;
    // C2: nonStampare[i] is C2.Check<i+1>; C2.Check17 hidden and disabled.
    std::array<forms::CheckBox *, 16> nonStampare{};
    // C4
    forms::ComboBox *combo1 = nullptr;
    forms::CheckBox *dimensione = nullptr;   // C4.Check1 "Stampa Dimensione Cambiale"
    forms::Spinner *spin1 = nullptr, *spin2 = nullptr, *spin3 = nullptr, *spin4 = nullptr;
    forms::Button *salvaEStampa = nullptr, *pulsanteIndietro = nullptr, *resetta = nullptr;
    // Each pair of offsets with its labels and note: the first (Spin1, Spin2)
    // enabled while "Stampa Dimensione Cambiale" is unticked, the second
    // (Spin3, Spin4) while it is ticked.
    std::array<QWidget *, 5> primaCoppia{}, secondaCoppia{};
    // The form at its own size, and, only on a screen too small for it, the
    // scroll area that holds the containers (`foglio`, the form's surface).
    QSize m_naturale;
    QScrollArea *m_scorrimento = nullptr;
    QWidget *m_foglio = nullptr;
    bool m_adattataAlloSchermo = false;
    core::EsitoSerie m_ultima;
    QString m_ultimoLayout;
};

} // namespace bill_older
