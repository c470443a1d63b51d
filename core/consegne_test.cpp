// The registry hand-overs into the bill record, over a real program folder.
#include "core/consegne.h"

#include "core/cartella.h"
#include "core/datamodel.h"
#include "tests/support/testing_qt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace campi = core::campi;

struct Consegne : ::testing::Test {
    QTemporaryDir dir;
    tbl::Session session;
    tbl::Cursor *bill = nullptr;
    core::Globals g;
    void SetUp() override
    {
        ASSERT_TRUE(core::creaCartella(dir.path()).ok);
        session.settings().defaultFolder = dir.path();
        bill = &session.open(core::tabelle::modulocambiale, core::tabelle::modulocambiale, tbl::OpenMode::Exclusive);
        if (bill->recordCount() == 0)
            bill->appendBlank();
        bill->go(1);
        // What the bill held before: every field the registries may write.
        for (const QString *f : {&campi::cod_debi, &campi::deb_nome, &campi::deb_cf, &campi::deb_ind,
                                 &campi::deb_citta, &campi::deb_cap, &campi::deb_prov, &campi::pariva,
                                 &campi::avallo1nc, &campi::avallo1cf, &campi::avallo2nc, &campi::avallo2cf,
                                 &campi::firma1nc, &campi::firma1cf, &campi::firma2nc, &campi::firma2cf,
                                 &campi::dom_nome, &campi::cod_domi, &campi::cod_bene, &campi::beneficiar})
            bill->set(*f, QStringLiteral("prima"));
        bill->commit();
        // As the bill windows keep it.
        bill->setBuffering(tbl::Buffering::Table);

        g.daticlieana = 1;
        g.deb1cod = QStringLiteral("D7");
        g.debnome = QStringLiteral("Rossi Mario");
        g.debcf = QStringLiteral("RSSMRA");
        g.debind = QStringLiteral("Via Roma 1");
        g.debcitta = QStringLiteral("Torino");
        g.debcap = QStringLiteral("10100");
        g.debprov = QStringLiteral("TO");
        g.par_iva = QStringLiteral("0123");
        g.av1 = QStringLiteral("Bianchi");
        g.avcf1 = QStringLiteral("BNC");
        g.av2 = QStringLiteral("Verdi");
        g.avcf2 = QStringLiteral("VRD");
    }
    QString campo(const QString &f) const { return bill->get(f).toText().trimmed(); }
};

} // namespace

// The bill window takes the whole hand-over: the code, the debtor, the VAT
// number and the guarantors and signatories asked for, each from the
// registry's first or second guarantor; the flags are cleared.
TEST_F(Consegne, TheBillWindowTakesTheDebtorWithTheGuarantorsAskedFor)
{
    g.compav1 = true;
    g.compfi2 = true;
    core::consegna_debitore(*bill, g);

    EXPECT_EQ(campo(campi::cod_debi), QStringLiteral("D7"));
    EXPECT_EQ(campo(campi::deb_nome), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(campo(campi::deb_cf), QStringLiteral("RSSMRA"));
    EXPECT_EQ(campo(campi::deb_ind), QStringLiteral("Via Roma 1"));
    EXPECT_EQ(campo(campi::deb_citta), QStringLiteral("Torino"));
    EXPECT_EQ(campo(campi::deb_cap), QStringLiteral("10100"));
    EXPECT_EQ(campo(campi::deb_prov), QStringLiteral("TO"));
    EXPECT_EQ(campo(campi::pariva), QStringLiteral("0123"));
    EXPECT_EQ(campo(campi::avallo1nc), QStringLiteral("Bianchi"));
    EXPECT_EQ(campo(campi::avallo1cf), QStringLiteral("BNC"));
    EXPECT_EQ(campo(campi::avallo2nc), QStringLiteral("prima"));
    EXPECT_EQ(campo(campi::firma1nc), QStringLiteral("prima"));
    EXPECT_EQ(campo(campi::firma2nc), QStringLiteral("Verdi"));
    EXPECT_EQ(campo(campi::firma2cf), QStringLiteral("VRD"));
    EXPECT_EQ(g.daticlieana, 0);
    EXPECT_FALSE(g.compav1 || g.compav2 || g.compfi1 || g.compfi2);
    // Written into the buffer: the file has it with the next commit.
    EXPECT_TRUE(bill->hasPending());
}

// The older window takes the six debtor fields only: the code, the VAT
// number, the guarantors and their flags stay as they are.
TEST_F(Consegne, TheOlderWindowTakesSixFieldsOnly)
{
    g.compav1 = true;
    core::consegna_debitore(*bill, g, core::ConsegnaDebitore::SeiCampi);

    EXPECT_EQ(campo(campi::deb_nome), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(campo(campi::deb_prov), QStringLiteral("TO"));
    EXPECT_EQ(campo(campi::deb_cap), QStringLiteral("10100"));
    for (const QString *f : {&campi::cod_debi, &campi::pariva, &campi::avallo1nc, &campi::avallo1cf})
        EXPECT_EQ(campo(*f), QStringLiteral("prima")) << f->toStdString();
    EXPECT_EQ(g.daticlieana, 0);
    EXPECT_TRUE(g.compav1);
}

// The bank and the beneficiary: their fields, their flag cleared, the
// debtor left alone.
TEST_F(Consegne, BankAndBeneficiary)
{
    g.datidomicilio = 1;
    g.dom1cod = QStringLiteral("B1");
    g.dom1banca = QStringLiteral("Banca del Borgo");
    g.dom1abi = QStringLiteral("01234");
    g.dom1cab = QStringLiteral("05678");
    g.dom1citta = QStringLiteral("Asti");
    g.dom1cap = QStringLiteral("14100");
    g.dom1prov = QStringLiteral("AT");
    g.dom1paese = QStringLiteral("Canelli");
    core::consegna_domicilio(*bill, g);
    EXPECT_EQ(campo(campi::cod_domi), QStringLiteral("B1"));
    EXPECT_EQ(campo(campi::dom_nome), QStringLiteral("Banca del Borgo"));
    EXPECT_EQ(campo(campi::abi), QStringLiteral("01234"));
    EXPECT_EQ(campo(campi::cab), QStringLiteral("05678"));
    EXPECT_EQ(campo(campi::dom_citta), QStringLiteral("Asti"));
    EXPECT_EQ(campo(campi::dom_cap), QStringLiteral("14100"));
    EXPECT_EQ(campo(campi::dom_prov), QStringLiteral("AT"));
    EXPECT_EQ(campo(campi::ris002), QStringLiteral("Canelli"));
    EXPECT_EQ(g.datidomicilio, 0);

    g.datibenef = 1;
    g.ben1cod = QStringLiteral("E2");
    g.bennome = QStringLiteral("Ditta Neri");
    core::consegna_beneficiario(*bill, g);
    EXPECT_EQ(campo(campi::cod_bene), QStringLiteral("E2"));
    EXPECT_EQ(campo(campi::beneficiar), QStringLiteral("Ditta Neri"));
    EXPECT_EQ(g.datibenef, 0);
    EXPECT_EQ(campo(campi::deb_nome), QStringLiteral("prima"));
    EXPECT_EQ(g.daticlieana, 1);
}
