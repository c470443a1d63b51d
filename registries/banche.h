#pragma once
// The bank registry `banche` ("Archivio Banche", "Gestione Banche") over the
// table `banche`: the domicile banks, handed to the bill as its domicile
// (the globals dom1cod ... dom1paese, ready flag datidomicilio).
#include "registries/registro.h"

namespace registries {

class Banche : public Registro {
    Q_OBJECT
public:
    explicit Banche(QWidget *parent = nullptr);

protected:
    void consegna(const tbl::Cursor &riga) override;
};

} // namespace registries
