/*
 * Runs each popup entry as a round trip through the shared globals crc0 to crc4: they are zeroed,
 * a signal is emitted, and for the fixed plan the same globals are read back into the bill window.
 * The read-back follows the emit directly, so the connected slot must have finished its work by
 * the time it returns.
 */
#include "bill/pianipopup.h"

#include "bill/billwindow.h"
#include "core/globals.h"
#include "platform/forms/popupmenu.h"
#include "platform/table/session.h"

namespace bill {

namespace {

// Clearing beforehand keeps an earlier result from being taken again: if the slot writes nothing,
// crc0 is still 0 and ripresaPianoFisso() leaves the window alone.
void azzera()
{
    auto &g = core::globals();
    g.crc0 = 0;
    g.crc1 = text::Decimal(0);
    g.crc2 = QDate();
    g.crc3 = 0;
    g.crc4 = 0;
}

} // namespace

PianiPopup::PianiPopup(BillWindow &window) : QObject(&window), m_finestra(window)
{
    connect(&window, &BillWindow::gestionePianiRichiesta, this, &PianiPopup::mostra);
}

void PianiPopup::mostra()
{
    forms::PopupMenu menu(&m_finestra, QStringLiteral("popupPiani"));
    menu.setFontPoints(8);
    const QString segno(QChar(187));
    menu.addItem(segno + QStringLiteral("  Piano Fisso"), [this] { pianoFisso(); });
    menu.addItem(segno + QStringLiteral("  Piano Rate Variabili"), [this] { pianoRateVariabili(); });
    menu.addItem(segno + QStringLiteral("  Sconto Commerciale"), [this] { scontoCommerciale(); });
    menu.popupBelow(m_finestra.command16);
}

void PianiPopup::pianoFisso()
{
    azzera();
    emit pianoFissoRichiesto();
    ripresaPianoFisso();
}

void PianiPopup::pianoRateVariabili()
{
    azzera();
    emit pianoRateVariabiliRichiesto();
}

void PianiPopup::scontoCommerciale()
{
    emit scontoCommercialeRichiesto();
}

void PianiPopup::ripresaPianoFisso()
{
    BillWindow &w = m_finestra;
    // A reference, not a copy: the second metti() reads the globals as they stand after
    // calcolaRate().
    const auto &g = core::globals();
    if (g.crc0 <= 0)
        return;
    auto metti = [&] {
        w.impCifre1->setValue(g.crc1);
        w.text2->setValue(QString::number(g.crc0));
        w.scadenza1->setValue(g.crc2);
    };
    metti();
    if (g.crc3 != 5)
        return;
    {
        // The amount with its words and the series it gives, as one change.
        tbl::Transaction tx(forms::session());
        w.impCifre();
        w.calcolaRate();
        tx.commit();
    }
    metti();
}

} // namespace bill
