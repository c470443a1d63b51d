#pragma once
// The debtor registry `anagraficaclie` (form `Anagrafica`, "Archivio
// Debitori", "Gestione Debitori") over the table `clieana`: the debtors with
// two guarantors and free notes. "Compila Cambiale" hands the debtor to the
// bill (deb1cod ... par_iva, the guarantors av1/avcf1/av2/avcf2 and the use
// flags of the four ticked boxes; ready flag daticlieana); "Stampa Scheda"
// prints the debtor card `staclieana` after the printer dialog.
#include "registries/registro.h"

#include <QStringList>

namespace forms { class CheckBox; }

namespace registries {

class AnagraficaClie : public Registro {
    Q_OBJECT
public:
    explicit AnagraficaClie(QWidget *parent = nullptr);

    // "Stampa Scheda".
    void stampaScheda();
    // Stores the row being edited, then fills `staclieana` with its card
    // (core::preparaScheda); false, after saying so, on an empty registry.
    bool preparaScheda();
    // The card's layout file in the program folder.
    static QString percorsoLayout();

protected:
    void consegna(const tbl::Cursor &riga) override;
    void apertura() override;

private:
    forms::CheckBox *check1 = nullptr;   // "Usa come avallante 1"
    forms::CheckBox *check2 = nullptr;   // "Usa come avallante 2"
    forms::CheckBox *check3 = nullptr;   // "Usa come firma 1"
    forms::CheckBox *check4 = nullptr;   // "Usa come firma 2"
};

} // namespace registries
