/*
 * Fills a `Variante` with this window's differences and hands it to the base constructor;
 * `variante600` is static because it runs before the base object exists.
 */
#include "archive/archcambiali600.h"

namespace archive {

ArchCambiali::Variante ArchCambiali600::variante600()
{
    Variante v;
    v.mobile = true;
    v.selezioneCelle = true;
    v.selezionaAlMovimento = true;
    v.datiFiscali = false;
    v.etichettaBanca = QStringLiteral("Bancainca");
    v.testoStampe = QStringLiteral("Stampe");
    v.testoDistinta = QStringLiteral("Prepara la distinta");
    v.immaginiPulsanti = false;
    v.cercaDebitore = false;
    v.chiudeTabelle = false;
    return v;
}

ArchCambiali600::ArchCambiali600(QWidget *parent) : ArchCambiali(parent, variante600())
{
    // Set after the base constructor has run, so this name is the one that stays.
    setObjectName(QStringLiteral("archcambiali600"));
}

} // namespace archive
