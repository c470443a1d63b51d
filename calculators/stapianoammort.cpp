/*
 * Runs the dialog where ten free heading lines are typed and an amortization plan or a discount is
 * previewed or printed. The configuration given at construction selects the heading table, the
 * layout and the table of rows through three lookup functions. The constructor binds the boxes to
 * the heading table by name, and `onLoad` then opens that table and refreshes them. Both print
 * buttons go through `conPiano`, which commits the heading lines and holds the row table open
 * while the report runs.
 */
#include "calculators/stapianoammort.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/table/session.h"

#include "ui_stapianoammort.h"

#include <QDir>

namespace calculators {

namespace {

// Replaces the widget's whole style sheet, so styling set directly on a box does not survive a
// focus change.
void colore(QWidget *w, bool focus)
{
    w->setStyleSheet(focus ? QStringLiteral("background-color: rgb(236, 251, 255);")
                           : QStringLiteral("background-color: rgb(255, 255, 255);"));
}

} // namespace

QString StaPianoAmmort::tabellaRighe(Configurazione c)
{
    // Both amortization configurations use one heading table, so lines typed under one reappear
    // under the other.
    return c == Configurazione::stasconto ? core::tabelle::scontoscr : core::tabelle::pianoammortscr;
}

QString StaPianoAmmort::nomeLayout(Configurazione c)
{
    switch (c) {
    case Configurazione::stapianoammort01:
        return QStringLiteral("pianoammort05");
    case Configurazione::stasconto:
        return QStringLiteral("stasconto");
    case Configurazione::stapianoammort:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("pianoammort02");
}

QString StaPianoAmmort::tabellaStampa(Configurazione c)
{
    // The discount is printed from the same table as the plain plan; only `stapianoammort01` has
    // its own.
    return c == Configurazione::stapianoammort01 ? core::tabelle::pianoammort01 : core::tabelle::pianoammort;
}

StaPianoAmmort::StaPianoAmmort(QWidget *parent, Configurazione configurazione)
    : forms::Window(parent, QStringLiteral("Form1"), QStringLiteral("Stampa piano di ammortamento")),
      m_configurazione(configurazione)
{
    const QString kRighe = tabellaRighe(configurazione);
    Ui::StaPianoAmmort ui;
    ui.setupUi(this);
    label1 = ui.Label1;
    righe = {ui.txtRigo1, ui.txtRigo2, ui.txtRigo3, ui.txtRigo4, ui.txtRigo5,
             ui.Text6, ui.Text7, ui.Text8, ui.Text9, ui.Text10};
    for (int i = 0; i < 10; ++i) {
        forms::TextBox *box = righe[i];
        box->bind(kRighe, core::campi::rigo(i + 1));
        box->setMaxLength(60);
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 62);
        colore(box, false);
        box->onGotFocus([box] { colore(box, true); });
        // `kRighe` is captured by copy because the handler outlives the constructor. The cursor is
        // looked up at each call, since `indietro` may already have closed the table when focus
        // leaves.
        box->onLostFocus([box, kRighe] {
            colore(box, false);
            // Each line is kept as soon as its box is left.
            if (tbl::Cursor *c = forms::session().find(kRighe))
                c->commit();
        });
    }
    command3 = ui.Command3;
    command3->setIcon(forms::icon(QStringLiteral("print")));
    command1 = ui.Command1;
    command1->setIcon(forms::icon(QStringLiteral("preview")));
    command4 = ui.Command4;
    command4->setIcon(forms::icon(QStringLiteral("back")));

    command3->onClick([this] { salvaEStampa(); });
    command1->onClick([this] { anteprima(); });
    command4->onClick([this] { indietro(); });
    setExitButton(command4);
}

void StaPianoAmmort::onLoad()
{
    const QString kRighe = tabellaRighe(m_configurazione);
    tbl::Session &s = forms::session();
    tbl::Settings &settings = s.settings();
    settings.deletedHidden = true;
    settings.exact = false;
    settings.defaultMode = tbl::OpenMode::Shared;

    // The heading table, unbuffered: a line typed is written at once.
    tbl::Cursor &r = s.use(kRighe, kRighe);
    r.setBuffering(tbl::Buffering::None);
    if (r.recordCount() == 0)
        r.appendBlank();   // the one record, when the table was found without it
    // All ten lines live in record 1, so the cursor must stand there before the boxes are
    // refreshed.
    r.go(1);
    refresh();
}

QString StaPianoAmmort::percorsoLayout() const
{
    // The working folder comes first, then the session's default folder, then the process's
    // current directory; the choice is made anew for each print.
    QString folder = core::globals().lavoro;
    if (folder.isEmpty())
        folder = forms::session().settings().defaultFolder;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    return report::layoutFileName(folder, nomeLayout(m_configurazione));
}

// Runs a print over the plan print table, opened for it (shared) when it is closed.
template <typename Run>
void StaPianoAmmort::conPiano(Run run)
{
    const QString kRighe = tabellaRighe(m_configurazione);
    const QString kPiano = tabellaStampa(m_configurazione);
    tbl::Session &s = forms::session();
    if (tbl::Cursor *r = s.find(kRighe))
        r->commit();
    // A named local keeps the lease alive until `run` returns; `run` must not keep the cursor
    // reference any longer.
    const tbl::Lease piano(s, kPiano, kPiano);
    report::RunOptions options;
    options.parent = this;
    run(*piano, options);
}

void StaPianoAmmort::salvaEStampa()
{
    conPiano([this](tbl::Cursor &piano, const report::RunOptions &options) {
        report::print(percorsoLayout(), piano, report::withDialog(), options);
    });
}

void StaPianoAmmort::anteprima()
{
    conPiano([this](tbl::Cursor &piano, const report::RunOptions &options) {
        report::print(percorsoLayout(), piano, report::toPreview(), options);
    });
}

void StaPianoAmmort::indietro()
{
    const QString kRighe = tabellaRighe(m_configurazione);
    tbl::Session &s = forms::session();
    // The table is closed before the window, and the check lets this pass when it is not open.
    if (s.isOpen(kRighe))
        s.close(kRighe);
    closeWindow();
}

} // namespace calculators
