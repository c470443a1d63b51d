/*
 * Lets the user edit one table record through a set of bound text boxes and prints that record
 * with a report layout. The constructor binds the boxes before the table is open; onLoad then
 * opens the cursor, and the refresh after it works on that cursor. Printing and leaving look the
 * cursor up by table name in the shared session, so onLoad must have run before stampa.
 */
#include "bill/ruecktext.h"

#include "bill/billwindow.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"

#include "ui_ruecktext.h"

#include <QFontDatabase>

namespace bill {

namespace {

// A reference, so no QString is copied during static initialisation, when the one it names may not
// be constructed yet.
const QString &kTabella = core::tabelle::ruecktext;

} // namespace

RueckTextWindow::RueckTextWindow(QWidget *parent)
    : forms::Window(parent, QStringLiteral("ruecktext01"), QStringLiteral("Stampa sul retro della cambiale"))
{
    // The struct may go out of scope at the end of the constructor: setupUi gives the widgets to
    // this window, and the members keep plain pointers to them.
    Ui::RueckText ui;
    ui.setupUi(this);
    righe = {ui.txtRiga01, ui.txtRiga02, ui.txtRiga03, ui.txtRiga04, ui.txtRiga05, ui.txtRiga06,
             ui.txtRiga07, ui.txtRiga08, ui.txtRiga09, ui.txtRiga10, ui.txtRiga11, ui.txtRiga12,
             ui.txtRiga13, ui.txtRiga14, ui.txtRiga15, ui.txtRiga16, ui.txtRiga17, ui.txtRiga18,
             ui.txtRiga19, ui.txtRiga20, ui.txtRiga21, ui.txtRiga22, ui.txtRiga23, ui.txtRiga24};
    // The lines in a fixed-width font, 52 characters each, all of them in view.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The array counts from 0 and the fields from 1: righe[0] is bound to rt_rg01, righe[23] to
    // rt_rg24.
    for (int i = 0; i < 24; ++i) {
        righe[i]->bind(kTabella, core::campi::rt_rg(i + 1));
        righe[i]->setMaxLength(52);
        righe[i]->setFont(fixed);
        // Room for one character more than the limit, plus 12 pixels: with 8-pixel characters, 53
        // * 8 + 12 = 436.
        righe[i]->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(53, QLatin1Char('M'))) + 12);
    }
    txtCopie = ui.txtCopie;
    txtCopie->setKind(forms::ValueKind::Number);
    txtCopie->setMask(QStringLiteral("999"));
    command1 = ui.Command1;
    command1->setIcon(forms::icon(QStringLiteral("print")));
    command2 = ui.Command2;
    command2->setIcon(forms::icon(QStringLiteral("exit")));

    command1->onClick([this] { stampa(); });
    command2->onClick([this] { esci(); });
    setExitButton(command2);
}

void RueckTextWindow::onLoad()
{
    tbl::Session &s = forms::session();
    // For the rest of the run: texts compare as prefixes, tables open shared
    // unless a mode is named.
    s.settings().deletedHidden = true;
    s.settings().exact = false;
    s.settings().defaultMode = tbl::OpenMode::Shared;

    // Names its mode, because the default set just above would open the table shared.
    tbl::Cursor &t = s.open(kTabella, kTabella, tbl::OpenMode::Exclusive);
    t.setBuffering(tbl::Buffering::Row);
    t.goTop();
    txtCopie->setValue(text::Decimal(1));
    refresh();
    forms::Window::onLoad();
}

void RueckTextWindow::stampa()
{
    // Cleared first, so that the early return after a cancel leaves 0 and not the count of an
    // earlier print.
    m_lavori = 0;
    // The printer dialog of every print that lets the user choose: a printer,
    // or a file when "print to file" is chosen there.
    report::RunOptions options;
    // A fraction is dropped, not rounded.
    options.copies = int(txtCopie->value().toDecimal().wholePart());
    options.parent = this;
    // The cursor the boxes are bound to, so edits still held in its row buffer are printed without
    // being saved first.
    tbl::Cursor &t = forms::session().cursor(kTabella);
    const report::PrintResult r =
        report::print(report::layoutFileName(core::globals().cartellaProgramma(), QStringLiteral("ruecktextcx")), t, report::withDialog(), options);
    if (r.cancelled) {
        forms::Notice::show(QStringLiteral("Stampa Annullata"), this, 1000);
        return;
    }
    // The name is empty after a print to file, and the current printer must then stay.
    if (!r.printer.isEmpty())
        report::Printers::setCurrent(r.printer);
    m_lavori = r.jobs;
}

void RueckTextWindow::esci()
{
    tbl::Session &s = forms::session();
    if (s.isOpen(kTabella))
        s.close(kTabella);
    closeWindow();
}

void installaRetro(BillWindow &w)
{
    QObject::connect(&w, &BillWindow::stampaRetroRichiesta, &w, [&w] {
        // Lives on the stack: exec returns once the window is closed, and its destructor takes it
        // off the parent's child list, so it is not deleted twice.
        RueckTextWindow win(&w);
        win.exec();
    });
}

} // namespace bill
