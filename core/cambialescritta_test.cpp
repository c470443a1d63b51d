// A change of the bill record made on leaving the amount: whole or none, and
// after a failure the record as the user typed it, ready to be saved again.
#include "core/cambialescritta.h"
#include "core/datamodel.h"
#include "platform/table/dbf.h"
#include "platform/table/session.h"

#include "tests/support/faultyfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using testing_support::FaultyFiles;
using text::Decimal;
using text::Value;

namespace {

namespace t = core::tabelle;
namespace f = core::campi;

// A bill record of 100 with no words, buffered as the windows keep it.
struct Cambiale {
    QTemporaryDir dir;
    tbl::Session s;
    tbl::Cursor *bill = nullptr;

    Cambiale()
    {
        s.settings().defaultFolder = dir.path();
        auto file = tbl::DbfFile::create(QDir(dir.path()).filePath(t::modulocambiale + QStringLiteral(".dbf")),
                                         tbl::Schema{tbl::FieldDef::number(f::imp_cifre, 10, 2),
                                                     tbl::FieldDef::text(f::imp_lett, 70)});
        file->append({Value(Decimal(100)), Value(QString())});
        file.reset();
        bill = &s.open(t::modulocambiale, {}, tbl::OpenMode::Shared);
        bill->setBuffering(tbl::Buffering::Table);
        bill->go(1);
    }
    Decimal importo() const { return bill->get(f::imp_cifre).toDecimal(); }
    QString lettere() const { return bill->get(f::imp_lett).toText().trimmed(); }
    // The amount and its words as the file holds them.
    std::pair<Decimal, QString> nelFile() const
    {
        auto file = tbl::DbfFile::open(QDir(dir.path()).filePath(t::modulocambiale + QStringLiteral(".dbf")),
                                       {.lock = tbl::LockMode::Shared, .readOnly = true});
        return {file->readField(1, 0).toDecimal(), file->readField(1, 1).toText().trimmed()};
    }
    // The amount's step: the record committed, its words written, committed again.
    void passo()
    {
        bill->commit();
        bill->set(f::imp_lett, Value(QStringLiteral("duecentocinquanta/00")));
        bill->commit();
    }
};

TEST(CambialeScritta, AFailedChangeLeavesTheFileAsBeforeAndTheRecordAsTyped)
{
    struct Caso {
        const char *nome;
        long scritturaCheFallisce;   // 0: the step itself fails after its first commit
    };
    const Caso casi[] = {{"il disco al primo scritto", 1}, {"il disco al terzo scritto", 3}, {"il passo", 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Cambiale b;
        b.bill->set(f::imp_cifre, Value(Decimal(250)));
        FaultyFiles fs(b.dir.path());
        if (c.scritturaCheFallisce)
            fs.failAt(c.scritturaCheFallisce);
        {
            tbl::io::UseFileSystem use(fs);
            EXPECT_ANY_THROW(core::registraCambialeScritta(b.s, [&] {
                if (c.scritturaCheFallisce) {
                    b.passo();
                    return;
                }
                b.bill->commit();
                throw std::runtime_error("fallito");
            }));
        }
        if (c.scritturaCheFallisce)
            EXPECT_TRUE(fs.triggered());
        EXPECT_FALSE(b.s.inTransaction());
        EXPECT_EQ(b.nelFile(), std::make_pair(Decimal(100), QString()));
        // As typed, words and all (none yet), waiting for the next commit.
        EXPECT_EQ(b.importo(), Decimal(250));
        EXPECT_EQ(b.lettere(), QString());
        EXPECT_TRUE(b.bill->hasPending());
        // Saved again, it goes through.
        core::registraCambialeScritta(b.s, [&] { b.passo(); });
        EXPECT_EQ(b.nelFile(), std::make_pair(Decimal(250), QStringLiteral("duecentocinquanta/00")));
    }
}

// Inside a larger change (the amount set by a plan) the whole change goes
// back: the record is as the larger change found it, nothing is put back.
TEST(CambialeScritta, InsideALargerChangeNothingIsPutBack)
{
    Cambiale b;
    EXPECT_ANY_THROW({
        tbl::Transaction piano(b.s);
        b.bill->set(f::imp_cifre, Value(Decimal(250)));
        core::registraCambialeScritta(b.s, [&] {
            b.passo();
            throw std::runtime_error("fallito");
        });
        piano.commit();
    });
    EXPECT_FALSE(b.s.inTransaction());
    EXPECT_EQ(b.nelFile(), std::make_pair(Decimal(100), QString()));
    EXPECT_FALSE(b.bill->hasPending());
    EXPECT_EQ(b.importo(), Decimal(100));
}

} // namespace
