#pragma once
// Test support for the calculators' window tests: a fresh program folder
// with its tables and every shipped layout compiled into it, entered as the
// current folder; the tables read back from disk as another reader finds
// them; where the pictures of the prints and windows go for a look.
#include "tests/support/print_test_support.h"
#include "tests/support/window_test_support.h"
#include "platform/forms/binding.h"
#include "platform/report/layoutsource.h"
#include "platform/report/printers.h"
#include "platform/table/dbf.h"
#include "platform/table/session.h"

#include <QAbstractButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace calculators::testing {

inline text::Decimal cents(long long units) { return text::Decimal::fromUnits(units, 2); }

// Where the pictures are kept ($CAMBIALI_TEST_PICTURES, else the temporary folder).
inline QString cartellaImmagini()
{
    const QString d = qEnvironmentVariable("CAMBIALI_TEST_PICTURES");
    return d.isEmpty() ? QDir::tempPath() : d;
}

class CartellaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutTables(m_folder);
        report::compileLayoutFolder(QStringLiteral(CAMBIALI_SOURCE_DIR "/data/layouts"), m_folder);
        m_oldCurrent = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
        report::Printers::setDialogRunner({});
    }
    void TearDown() override
    {
        forms::session().closeAll();
        report::Printers::setDialogRunner({});
        QDir::setCurrent(m_oldCurrent);
    }

    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // The printer dialog of a print answered with the PDF file queue.
    static void stampanteSuFile()
    {
        report::Printers::setDialogRunner([](QDialog &d) {
            auto *pd = qobject_cast<QPrintDialog *>(&d);
            if (!pd)
                return int(QDialog::Rejected);
            pd->printer()->setPrinterName(QStringLiteral("CambialiFile"));
            return int(QDialog::Accepted);
        });
    }

    // The bill record a plan print reads: the beneficiary `token` (which
    // finds the PDF again), a debtor, a domicile bank, a bill code, a
    // guarantor and a promise ending; left closed.
    static void cambialeDiProva(const QString &token)
    {
        tbl::Session &s = forms::session();
        tbl::Cursor &b = s.open(QStringLiteral("modulocambiale"), QStringLiteral("modulocambiale"), tbl::OpenMode::Exclusive);
        b.go(1);
        b.set(QStringLiteral("beneficiar"), token);
        b.set(QStringLiteral("deb_nome"), QStringLiteral("Rossi Mario"));
        b.set(QStringLiteral("dom_nome"), QStringLiteral("Banca Uno"));
        b.set(QStringLiteral("dom_ind"), QStringLiteral("AB12"));
        b.set(QStringLiteral("avallo1nc"), QStringLiteral("Verdi Luigi"));
        b.set(QStringLiteral("pagare"), QStringLiteral("herò"));
        b.commit();
        s.close(QStringLiteral("modulocambiale"));
    }

    // A table as another reader finds it on disk; a table the session holds
    // for exclusive use is let go first.
    std::unique_ptr<tbl::DbfFile> leggi(const QString &table)
    {
        if (forms::session().isOpen(table) && forms::session().cursor(table).isExclusive())
            forms::session().close(table);
        return tbl::DbfFile::open(QDir(m_folder).filePath(table + QStringLiteral(".dbf")),
                                  {.lock = tbl::LockMode::Shared, .readOnly = true});
    }
    static text::Value campo(tbl::DbfFile &f, int recno, const char *field)
    {
        return f.readField(recno, f.schema().indexOf(QString::fromLatin1(field)));
    }

    QTemporaryDir m_dir;
    QString m_folder, m_oldCurrent;
};

} // namespace calculators::testing
