/*
 * Copies the bill window's print controls into plain values, taken once at the call.
 */
#include "bill/opzioni.h"

#include "bill/billwindow.h"
#include "platform/forms/controls.h"

namespace bill {

OpzioniStampa leggiOpzioni(const BillWindow &w)
{
    OpzioniStampa o;
    o.promessa = w.optiongroup3->value();
    // Anything but 2 becomes 1, so callers meet no third position.
    o.posizioneCodice = w.optiongroup4->value() == 2 ? 2 : 1;
    o.numerazione = w.checkNumerazione->isChecked();
    o.archivia = w.check3->isChecked();
    o.simbolo = w.check5->isChecked();
    o.testoSimbolo = w.text5->text();
    // A slot without a check box reads as false.
    for (int i = 0; i < NonStampareCount; ++i)
        o.nonStampare[i] = w.nonStampare[i] && w.nonStampare[i]->isChecked();
    return o;
}

} // namespace bill
