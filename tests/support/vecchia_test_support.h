#pragma once
// Test support for the older bill window: each test works in its own program
// folder, laid out fresh, and keeps the window it opens in `w`.
#include "bill_older/oldbillwindow.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "platform/report/printers.h"
#include "platform/table/session.h"
#include "tests/support/print_test_support.h"
#include "tests/support/testing_app.h"
#include "tests/support/window_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace bill_older::testing {

struct OpzioniFinestraVecchia {
    const char *applicazione = "bill_older_tests";
    // The current printer forgotten before and after each test.
    bool azzeraStampante = false;
};

class FinestraVecchiaTest : public ::testing::Test {
protected:
    FinestraVecchiaTest() = default;
    explicit FinestraVecchiaTest(OpzioniFinestraVecchia opzioni) : m_opzioni(opzioni) {}

    void SetUp() override
    {
        forms::testing::ensureApplication(m_opzioni.applicazione);
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutFolder(m_folder);
        preparaCartella();
        m_old = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
        core::globals().tipoprg = 0;
        if (m_opzioni.azzeraStampante)
            report::Printers::clearCurrent();
    }
    void TearDown() override
    {
        w.reset();
        forms::session().closeAll();
        if (m_opzioni.azzeraStampante)
            report::Printers::clearCurrent();
        QDir::setCurrent(m_old);
    }
    // What a test adds to the program folder once it is laid out, before
    // the program enters it.
    virtual void preparaCartella() {}

    template <typename T = forms::TextBox>
    T *ctl(const char *path) { return bill::testing::find<T>(*w, QString::fromLatin1(path)); }
    // Types into a field and leaves it for the beneficiary, as the user does.
    void typeAndLeave(const char *path, const QString &typed)
    {
        auto *box = ctl<forms::TextBox>(path);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        ctl<forms::EditBox>("C1/BENEFICIAR1")->setFocus();
    }
    // "Calcola Rate" on `rate` bills of `importo` from `scadenza`, each typed
    // and left as the user does.
    void calcolaRate(const QString &importo, const QString &scadenza, const QString &rate)
    {
        typeAndLeave("C1/IMP_CIFRE1", importo);
        typeAndLeave("C1/SCADENZA1", scadenza);
        typeAndLeave("C1/Text2", rate);
        ctl<forms::Button>("C1/Command7")->click();
    }
    // "Archivia Cambiali" ticked with a click where it is not.
    void spuntaArchivia()
    {
        if (!ctl<forms::CheckBox>("C1/Check3")->isChecked())
            QTest::mouseClick(ctl<forms::CheckBox>("C1/Check3"), Qt::LeftButton, {}, QPoint(8, 8));
    }

    QTemporaryDir m_dir;
    QString m_folder, m_old;
    std::unique_ptr<bill_older::OldBillWindow> w;

private:
    OpzioniFinestraVecchia m_opzioni;
};

} // namespace bill_older::testing
