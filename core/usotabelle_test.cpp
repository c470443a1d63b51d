// The archive windows' table leases: what they open gets its data-model
// tags and buffering and is closed again; what they find open is left alone.
#include "core/usotabelle.h"

#include "core/cartella.h"
#include "core/datamodel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace t = core::tabelle;

namespace {

struct Cartella {
    QTemporaryDir dir;
    tbl::Session s;
    Cartella()
    {
        EXPECT_TRUE(core::creaCartella(dir.path()).ok);
        s.settings().defaultFolder = dir.path();
    }
};

QStringList nomiTag(const tbl::Cursor &c)
{
    QStringList nomi;
    for (const tbl::Tag &tag : c.tags())
        nomi << tag.name.toLower();
    return nomi;
}

} // namespace

TEST(PrendiTabella, WhatItOpensHasItsTagsAndBufferingAndIsClosedAgain)
{
    Cartella c;
    {
        const tbl::Lease l = core::prendiTabella(c.s, t::archcambiali, tbl::OpenMode::Exclusive, tbl::Buffering::Table);
        EXPECT_TRUE(l.opened());
        EXPECT_TRUE(l->isExclusive());
        EXPECT_EQ(l->buffering(), tbl::Buffering::Table);
        EXPECT_TRUE(nomiTag(*l).contains(core::indici::nomedeb));
        EXPECT_TRUE(nomiTag(*l).contains(core::indici::wizard_1));
    }
    EXPECT_FALSE(c.s.isOpen(t::archcambiali));

    // Found open: taken as it is, mode and buffering, and left open.
    tbl::Cursor &aperta = c.s.open(t::config, t::config, tbl::OpenMode::Shared);
    {
        const tbl::Lease l = core::prendiTabella(c.s, t::config, tbl::OpenMode::Exclusive, tbl::Buffering::Table);
        EXPECT_FALSE(l.opened());
        EXPECT_EQ(&*l, &aperta);
        EXPECT_FALSE(l->isExclusive());
        EXPECT_EQ(l->buffering(), tbl::Buffering::None);
    }
    EXPECT_TRUE(c.s.isOpen(t::config));
}

TEST(PrendiTabella, ChiudiTabelleClosesOnlyWhatTheLeasesOpenedAndIsStillOpen)
{
    Cartella c;
    c.s.open(t::config, t::config, tbl::OpenMode::Shared);
    std::vector<tbl::Lease> aperte;
    aperte.push_back(core::prendiTabella(c.s, t::distinta, tbl::OpenMode::Exclusive, tbl::Buffering::Table));
    aperte.push_back(core::prendiTabella(c.s, t::config, tbl::OpenMode::Shared));
    aperte.push_back(core::prendiTabella(c.s, t::starchivio, tbl::OpenMode::Exclusive));
    // Closed meanwhile by someone else: nothing left to close.
    c.s.close(t::starchivio);
    // Rows pending at the close are written.
    tbl::Cursor &distinta = c.s.cursor(t::distinta);
    core::RigaDistinta riga;
    riga.numprogr = 1;
    distinta.append(riga.record());
    ASSERT_TRUE(distinta.hasPending());

    core::chiudiTabelle(c.s, aperte);
    EXPECT_TRUE(aperte.empty());
    EXPECT_FALSE(c.s.isOpen(t::distinta));
    EXPECT_TRUE(c.s.isOpen(t::config));
    EXPECT_FALSE(c.s.isOpen(t::starchivio));
    EXPECT_EQ(c.s.open(t::distinta, t::distinta, tbl::OpenMode::Shared).recordCount(), 1);
}
