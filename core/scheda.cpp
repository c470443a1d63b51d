#include "core/scheda.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/table/session.h"

namespace core {

namespace c = campi;

QStringList righeNote(const QString &note, int larghezza)
{
    QStringList righe;
    if (note.isEmpty())
        return righe;
    QString testo = note;
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    testo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QString riga : testo.split(QLatin1Char('\n'))) {
        if (riga.size() <= larghezza) {
            righe.append(riga);
            continue;
        }
        while (riga.size() > larghezza) {
            // The last blank that lets the line fit; none: the word is cut.
            int taglio = riga.lastIndexOf(QLatin1Char(' '), larghezza);
            if (taglio <= 0) {
                righe.append(riga.left(larghezza));
                riga = riga.mid(larghezza);
            } else {
                righe.append(riga.left(taglio));
                riga = riga.mid(taglio + 1);
            }
        }
        righe.append(riga);
    }
    return righe;
}

void preparaScheda(tbl::Session &s, const tbl::Cursor &clienti)
{
    auto &g = globals();
    for (QString &slot : g.d_lav)
        slot.clear();
    const QStringList righe = righeNote(clienti.get(c::varie).toText());
    // The card has room for as many lines as the slots; the lines past them
    // still print, straight from the notes.
    const int n = qMax(1, int(righe.size()));
    auto riga = [&](int k) {   // line k (1-based) as the card prints it
        const QString r = k <= righe.size() ? righe.at(k - 1) : QString();
        return r.size() >= 2 ? r.trimmed() : QString();
    };
    for (int k = 1; k <= qMin(n, int(Globals::kDLav)); ++k)
        g.d_lav[size_t(k - 1)] = riga(k);
    auto testo = [&](int k) { return k <= Globals::kDLav ? g.d_lav[size_t(k - 1)] : riga(k); };

    const QString scheda = tabelle::staclieana;
    if (s.isOpen(scheda))
        s.close(scheda);
    const tbl::Lease lease(s, scheda, scheda, tbl::OpenMode::Exclusive);
    tbl::Cursor &card = *lease;
    // The card's rows as one change: a card cut off leaves the one before.
    tbl::Transaction tx(s);
    card.empty();
    card.appendBlank();
    card.copyByName(clienti.snapshot(), clienti.schema());
    card.set(c::riserva03, clienti.get(c::pariva));
    card.set(c::riserva04, clienti.get(c::deb_cod));
    card.set(c::riserva05, testo(1));
    for (int k = 2; k <= n; ++k) {
        card.appendBlank();
        card.set(c::riserva05, testo(k));
    }
    tx.commit();
}

} // namespace core
