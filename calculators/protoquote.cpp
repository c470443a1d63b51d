/*
 * Builds a window with a grid over `ammortamento` whose one button recomputes the plan's shares in
 * the table itself, and apart from it works out one interest example as lines of text. The table
 * is not passed around: loading opens it in the shared session and the button looks it up there by
 * name, so the load has to come before any computation.
 */
#include "calculators/protoquote.h"

#include "core/datamodel.h"
#include "core/piano.h"
#include "core/pianotabelle.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include "ui_protoquote.h"

#include <QDate>

namespace calculators {

ProtoQuote::ProtoQuote(QWidget *parent) : forms::Window(parent, QStringLiteral("Form1"), QStringLiteral("Form1"))
{
    // The form object may be a local: the widgets it creates belong to the window and outlive it,
    // so only the pointers needed later are copied out.
    Ui::ProtoQuote ui;
    ui.setupUi(this);
    grid1 = ui.Grid1;
    command1 = ui.Command1;
    grid1->setRecordSource(core::tabelle::ammortamento);
    namespace c = core::campi;
    const QList<QPair<QString, QString>> colonne{
        {QStringLiteral("Nrata"), c::nrata},       {QStringLiteral("Capitale"), c::capitale},
        {QStringLiteral("Tasso"), c::tasso},       {QStringLiteral("Qinteres"), c::qinteres},
        {QStringLiteral("Qcapita"), c::qcapita},   {QStringLiteral("Imprata"), c::imprata},
        {QStringLiteral("Rateanno"), c::rateanno}, {QStringLiteral("Scadenza"), c::scadenza},
    };
    for (const auto &[titolo, campo] : colonne)
        grid1->addColumn(titolo, campo, 78);
    command1->onClick([this] { calcola(); });
}

void ProtoQuote::onLoad()
{
    tbl::Session &s = forms::session();
    s.closeAll();
    s.open(core::tabelle::ammortamento, core::tabelle::ammortamento, tbl::OpenMode::Exclusive);
}

void ProtoQuote::calcola()
{
    piani::calcola_quote(forms::session().cursor(core::tabelle::ammortamento));
    // The shares are written straight into the table, so the grid has to be told to show them.
    grid1->refresh();
}

QStringList appuntiInteressi()
{
    const QDate da(2013, 10, 16), a(2014, 10, 16);
    const long long giorni = da.daysTo(a);
    // From 16/10/2013 to 16/10/2014 is 365 days, a full year, so 900 at 6 % gives 54,00.
    const text::Decimal interessi = core::interessi_giorni(text::Decimal(900), text::Decimal(6), giorni).rounded(2);
    return {da.toString(QStringLiteral("dd/MM/yyyy")), a.toString(QStringLiteral("dd/MM/yyyy")), QString::number(giorni),
            text::formatPicture(interessi, QStringLiteral("9,999,999.99")).trimmed()};
}

} // namespace calculators
