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

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace bill {

namespace {

const QString kTable = core::tabelle::ruecktext;

} // namespace

RueckTextWindow::RueckTextWindow(QWidget *parent)
    : forms::Window(parent, QStringLiteral("ruecktext01"), QStringLiteral("Stampa sul retro della cambiale"))
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(12, 12, 12, 12);
    auto *lines = new QGridLayout;
    lines->setVerticalSpacing(2);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < 24; ++i) {
        const QString nn = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        auto *number = new QLabel(nn, this);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        righe[i] = new forms::TextBox(this, QStringLiteral("txtRiga") + nn);
        righe[i]->bind(kTable, QStringLiteral("rt_rg") + nn);
        righe[i]->setMaxLength(52);
        righe[i]->setFont(fixed);
        righe[i]->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(53, QLatin1Char('M'))) + 12);
        lines->addWidget(number, i, 0);
        lines->addWidget(righe[i], i, 1);
    }
    top->addLayout(lines);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Nr. Copie:"), this));
    txtCopie = new forms::TextBox(this, QStringLiteral("txtCopie"));
    txtCopie->setKind(forms::ValueKind::Number);
    txtCopie->setMask(QStringLiteral("999"));
    txtCopie->setFixedWidth(60);
    bottom->addWidget(txtCopie);
    bottom->addStretch(1);
    command1 = new forms::Button(this, QStringLiteral("Command1"), QStringLiteral("Stampa"), forms::icon(QStringLiteral("print")));
    command2 = new forms::Button(this, QStringLiteral("Command2"), QStringLiteral("Esci"), forms::icon(QStringLiteral("exit")));
    bottom->addWidget(command1);
    bottom->addWidget(command2);
    top->addLayout(bottom);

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

    tbl::Cursor &t = s.open(kTable, kTable, tbl::OpenMode::Exclusive);
    t.setBuffering(tbl::Buffering::Row);
    t.goTop();
    txtCopie->setValue(text::Decimal(1));
    refresh();
    forms::Window::onLoad();
}

void RueckTextWindow::stampa()
{
    m_jobs = 0;
    // The printer dialog of every print that lets the user choose: a printer,
    // or a file when "print to file" is chosen there.
    report::RunOptions options;
    options.copies = int(txtCopie->value().toDecimal().wholePart());
    options.parent = this;
    tbl::Cursor &t = forms::session().cursor(kTable);
    const report::PrintResult r =
        report::print(report::layoutFileName(core::globals().cartellaProgramma(), QStringLiteral("ruecktextcx")), t, report::withDialog(), options);
    if (r.cancelled) {
        forms::Notice::show(QStringLiteral("Stampa Annullata"), this, 1000);
        return;
    }
    if (!r.printer.isEmpty())
        report::Printers::setCurrent(r.printer);
    m_jobs = r.jobs;
}

void RueckTextWindow::esci()
{
    tbl::Session &s = forms::session();
    if (s.isOpen(kTable))
        s.close(kTable);
    closeWindow();
}

void installaRetro(BillWindow &w)
{
    w.onStampaRetro = [&w] {
        RueckTextWindow win(&w);
        win.exec();
    };
}

} // namespace bill
