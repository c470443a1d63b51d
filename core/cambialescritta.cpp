/*
 * Runs a step on the bill record in a transaction and, if it fails, writes the values snapshotted
 * beforehand back into the record's buffer.
 */
#include "core/cambialescritta.h"

#include "core/datamodel.h"

namespace core {

void registraCambialeScritta(tbl::Session &s, const std::function<void()> &passo)
{
    const QString &alias = tabelle::modulocambiale;
    tbl::Cursor *bill = s.find(alias);
    // Read before the transaction below opens: afterwards inTransaction() would be true and no
    // snapshot would be taken.
    const bool propria = !s.inTransaction();
    const tbl::Record scritta = bill && !bill->eof() && propria ? bill->snapshot() : tbl::Record();
    try {
        tbl::Transaction tx(s);
        passo();
        tx.commit();
    } catch (...) {
        try {
            if (s.isOpen(alias) && !scritta.empty()) {
                tbl::Cursor &b = s.cursor(alias);
                if (!b.hasPending() && !b.eof())
                    for (int i = 0; i < int(scritta.size()); ++i)
                        if (!(b.get(i) == scritta[size_t(i)]))
                            b.set(i, scritta[size_t(i)]);
            }
        } catch (...) {
        }
        throw;
    }
}

} // namespace core
