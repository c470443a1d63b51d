// Pictures of the two windows over a filled archive, for a person to look
// at; CAMBIALI_SCREENS names the folder they go to (nothing is saved without it).
#include "archive/archcambiali.h"
#include "tests/support/archive_test_support.h"
#include "archive/stamcambiali.h"

#include <QTimer>

namespace {

using namespace archive::testing;

// Skipped unless the folder is named, since its main result is the pictures and not the checks.
TEST_F(ArchiveTest, ScreenshotsOfBothWindows)
{
    const QString out = qEnvironmentVariable("CAMBIALI_SCREENS");
    if (out.isEmpty())
        GTEST_SKIP() << "CAMBIALI_SCREENS non impostata";
    QList<Bill> bills;
    const QStringList names{QStringLiteral("ROSSI MARIO"), QStringLiteral("BIANCHI LUCA"), QStringLiteral("VERDI ANNA"),
                            QStringLiteral("NERI PAOLO"), QStringLiteral("GIALLI SRL")};
    // Fifteen series of four bills make 60 records, and the five names repeat, so each debtor has
    // three series. Adding months to 31 January stops at the end of shorter months, for example 29
    // February 2024.
    for (int s = 0; s < 15; ++s)
        for (int b = 0; b < 4; ++b)
            bills.append({QStringLiteral("Ditta Bianchi Srl"), names[s % 5], s, QDate(2024, 1, 31).addMonths(b + s),
                          25000 + 1000 * s, QStringLiteral("RSSMRA70A01H501U"), b == 0});
    writeArchive(m_folder, bills);
    archive::ArchCambiali w;
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(forms::testing::waitFor([&] { return w.gotFocusCount() >= 1; }));
    w.grab().save(QDir(out).filePath(QStringLiteral("archcambiali.png")));
    // The timer has to be started before the click below, because the click opens a modal window
    // and does not return until it closes. The timer fires inside that window's event loop, takes
    // the picture and presses its Command5, which lets the click return.
    QTimer::singleShot(300, [&] {
        if (auto *p = qobject_cast<QWidget *>(QApplication::activeModalWidget())) {
            p->grab().save(QDir(out).filePath(QStringLiteral("stamcambiali.png")));
            bill::testing::find<forms::Button>(*p, QStringLiteral("Command5"))->click();
        }
    });
    bill::testing::find<forms::Button>(w, QStringLiteral("Command2"))->click();
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("stamcambiali.png"))));
    w.requestExit();
}

} // namespace
