/*
 * Reads and writes one numbered record of the config table through a session's cursor; the
 * overloads without a session forward to the current one. Reading is lenient: a closed table, a
 * record number out of range or an absent stato field comes out as 0. Writing throws in those
 * cases, so a caller learns that the setting was not stored.
 */
#include "core/legameconfig.h"

#include "core/datamodel.h"
#include "platform/table/session.h"

namespace core {

int LegameConfig::leggiStato() const { return leggiStato(tbl::Session::current()); }

int LegameConfig::leggiStato(tbl::Session &session) const
{
    const tbl::Cursor *c = session.find(tabelle::config);
    if (!c || recno < 1 || recno > c->recordCount())
        return 0;
    const int f = c->fieldIndex(campi::stato);
    if (f < 0)
        return 0;
    return int(c->valueAt(recno, f).toDecimal().wholePart());
}

void LegameConfig::scriviStato(int stato) const { scriviStato(tbl::Session::current(), stato); }

void LegameConfig::scriviStato(tbl::Session &session, int stato) const
{
    QList<std::pair<QString, text::Value>> values{{campi::stato, text::Value(text::Decimal(stato))}};
    // Any stato other than 0 picks descrizAcceso, so a 2 takes the same text as a 1.
    const std::optional<QString> &d = stato ? descrizAcceso : descrizSpento;
    // An optional holding an empty string still overwrites descriz; nullopt alone leaves it.
    if (d)
        values.append({campi::descriz, text::Value(*d)});
    tbl::Cursor *c = session.find(tabelle::config);
    if (!c)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("Tabella non aperta: %1").arg(tabelle::config));
    if (recno < 1 || recno > c->recordCount())
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("Record %1 di %2 inesistente").arg(recno).arg(tabelle::config));
    for (const auto &[field, value] : values) {
        const int f = c->fieldIndex(field);
        if (f < 0)
            throw tbl::TableError(tbl::TableError::Kind::NotFound,
                                  QStringLiteral("Campo %1 inesistente in %2").arg(field, tabelle::config));
        c->setAt(recno, f, value);
    }
    c->commit();
}

} // namespace core
