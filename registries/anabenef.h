#pragma once
// The beneficiary registry `anabenef` ("Archivio Beneficiari", "Gestione
// Beneficiari") over the table `archbenef`, handed to the bill as its
// beneficiary (ben1cod, bennome; ready flag datibenef).
#include "registries/registro.h"

namespace registries {

class AnaBenef : public Registro {
    Q_OBJECT
public:
    explicit AnaBenef(QWidget *parent = nullptr);

protected:
    void consegna(const tbl::Cursor &riga) override;
};

} // namespace registries
