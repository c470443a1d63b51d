#pragma once
// Test support for the bill windows' binding tables (core/campimodulo.h):
// each row checked against the container its window lays it onto.
#include "core/campimodulo.h"
#include "core/datamodel.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

#include <QStringList>
#include <QWidget>
#include <span>

namespace bill::testing {

// What is wrong with the rows of `righe` laid onto `contenitore`, one line
// a fault: the control of the row's objectName missing, repeated or of
// another class than the row says; the row's field not a field of the bill
// record; the control bound otherwise than the row says (or bound when the
// row names no field); its mask or amount mode not the row's. Empty when
// every row finds its control and its field.
inline QStringList problemiLegami(const QWidget &contenitore, std::span<const core::modulo::Campo> righe)
{
    using core::modulo::Casella;
    QStringList problemi;
    const tbl::Schema &record = core::findTable(core::tabelle::modulocambiale)->schema;
    for (const core::modulo::Campo &r : righe) {
        const QString nome = QString::fromLatin1(r.controllo);
        const QList<QWidget *> trovati = contenitore.findChildren<QWidget *>(nome);
        if (trovati.size() != 1) {
            problemi << QStringLiteral("%1: %2 controlli").arg(nome).arg(trovati.size());
            continue;
        }
        auto *area = qobject_cast<forms::EditBox *>(trovati.first());
        auto *riga = qobject_cast<forms::TextBox *>(trovati.first());
        if (r.casella == Casella::Righe ? !area : !riga) {
            problemi << QStringLiteral("%1: un %2").arg(nome, QString::fromLatin1(trovati.first()->metaObject()->className()));
            continue;
        }
        if (r.campo && record.indexOf(*r.campo) < 0)
            problemi << QStringLiteral("%1: %2 non è un campo della cambiale").arg(nome, *r.campo);
        const forms::Binding &b = area ? area->binding() : riga->binding();
        const QString atteso = r.campo ? *r.campo : QString();
        if (b.field() != atteso || (r.campo && b.alias() != core::tabelle::modulocambiale))
            problemi << QStringLiteral("%1: legato a %2.%3").arg(nome, b.alias(), b.field());
        if (riga && riga->mask() != QLatin1String(r.maschera))
            problemi << QStringLiteral("%1: maschera %2").arg(nome, riga->mask());
        if (riga && riga->isAmount() != r.importo)
            problemi << QStringLiteral("%1: importo %2").arg(nome).arg(riga->isAmount());
    }
    return problemi;
}

// Every binding table of a bill window against its form: the shared rows
// and the window's own in C1, the guarantors in C3, the series grid's
// columns; and no own row repeats a shared one.
inline QStringList problemiFinestra(const QWidget &finestra, std::span<const core::modulo::Campo> propriC1)
{
    const QWidget *c1 = finestra.findChild<QWidget *>(QStringLiteral("C1"), Qt::FindDirectChildrenOnly);
    const QWidget *c3 = finestra.findChild<QWidget *>(QStringLiteral("C3"), Qt::FindDirectChildrenOnly);
    if (!c1 || !c3)
        return {QStringLiteral("C1 o C3 assente")};
    QStringList problemi = problemiLegami(*c1, core::modulo::kCampiC1) + problemiLegami(*c1, propriC1)
                           + problemiLegami(*c3, core::modulo::kCampiC3);
    for (const core::modulo::Campo &proprio : propriC1)
        for (const core::modulo::Campo &comune : core::modulo::kCampiC1)
            if (QLatin1String(proprio.controllo) == QLatin1String(comune.controllo))
                problemi << QStringLiteral("%1: due righe").arg(QLatin1String(proprio.controllo));
    const auto *grid = c1->findChild<forms::Grid *>(QStringLiteral("Grid1"));
    if (!grid)
        return problemi << QStringLiteral("Grid1 assente");
    int i = 0;
    for (const core::modulo::Colonna &c : core::modulo::kColonneSerie) {
        if (i >= grid->model()->columnCount() || grid->fieldOf(i) != *c.campo)
            problemi << QStringLiteral("Grid1: colonna %1 non su %2").arg(i).arg(*c.campo);
        ++i;
    }
    return problemi;
}

} // namespace bill::testing
