/*
 * Copies the values a registry left in the globals into the bill cursor's current row, then zeroes
 * that registry's ready flag. The three public functions share one helper, which walks a list of
 * field and global pairs. None of them tests its ready flag or commits, so the caller decides when
 * a hand-over is due and when the row is saved.
 */
#include "core/consegne.h"

#include "core/datamodel.h"

#include <initializer_list>

namespace core {

namespace {

// A field of the bill record and the global the registry leaves its value in.
struct Copia {
    // A reference, so the name must outlive the list: the list itself lasts only for the call to
    // copia().
    const QString &campo;
    QString Globals::*valore;
};

void copia(tbl::Cursor &bill, const Globals &g, std::initializer_list<Copia> copie)
{
    for (const Copia &c : copie)
        bill.set(c.campo, g.*c.valore);
}

} // namespace

void consegna_debitore(tbl::Cursor &bill, Globals &g, ConsegnaDebitore quanto)
{
    const bool completa = quanto == ConsegnaDebitore::Completa;
    if (completa)
        copia(bill, g, {{campi::cod_debi, &Globals::deb1cod}});
    copia(bill, g,
          {{campi::deb_nome, &Globals::debnome}, {campi::deb_cf, &Globals::debcf}, {campi::deb_ind, &Globals::debind},
           {campi::deb_citta, &Globals::debcitta}, {campi::deb_cap, &Globals::debcap},
           {campi::deb_prov, &Globals::debprov}});
    if (completa) {
        copia(bill, g, {{campi::pariva, &Globals::par_iva}});
        // The registry's first guarantor fills the first guarantor or the
        // first signatory, its second the second ones, as it was asked.
        if (g.compav1)
            copia(bill, g, {{campi::avallo1nc, &Globals::av1}, {campi::avallo1cf, &Globals::avcf1}});
        if (g.compav2)
            copia(bill, g, {{campi::avallo2nc, &Globals::av2}, {campi::avallo2cf, &Globals::avcf2}});
        // Same source as the first guarantor: with compav1 and compfi1 both set, av1 lands in
        // avallo1nc and in firma1nc.
        if (g.compfi1)
            copia(bill, g, {{campi::firma1nc, &Globals::av1}, {campi::firma1cf, &Globals::avcf1}});
        if (g.compfi2)
            copia(bill, g, {{campi::firma2nc, &Globals::av2}, {campi::firma2cf, &Globals::avcf2}});
        // Left set, a flag would make the next full hand-over write that guarantor or signatory
        // again, unasked.
        g.compav1 = g.compav2 = g.compfi1 = g.compfi2 = false;
    }
    g.daticlieana = 0;
}

void consegna_domicilio(tbl::Cursor &bill, Globals &g)
{
    copia(bill, g,
          {{campi::cod_domi, &Globals::dom1cod}, {campi::dom_nome, &Globals::dom1banca}, {campi::abi, &Globals::dom1abi},
           {campi::cab, &Globals::dom1cab}, {campi::dom_citta, &Globals::dom1citta},
           {campi::dom_cap, &Globals::dom1cap}, {campi::dom_prov, &Globals::dom1prov},
           {campi::ris002, &Globals::dom1paese}});
    g.datidomicilio = 0;
}

void consegna_beneficiario(tbl::Cursor &bill, Globals &g)
{
    copia(bill, g, {{campi::cod_bene, &Globals::ben1cod}, {campi::beneficiar, &Globals::bennome}});
    g.datibenef = 0;
}

} // namespace core
