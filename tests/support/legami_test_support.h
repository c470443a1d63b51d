#pragma once
// Test support for the bill windows' binding tables (core/campimodulo.h):
// each row checked against the container its window lays it onto.
#include "core/campimodulo.h"
#include "core/datamodel.h"
#include "platform/forms/controls.h"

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

} // namespace bill::testing
