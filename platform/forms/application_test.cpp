// Qt's own dialogs and buttons in Italian: the program's application object
// installs Qt's Italian catalogue, and a missing catalogue is no reason not
// to start.
#include "platform/forms/application.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString cancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

TEST(QtInItaliano, TheApplicationSpeaksItalianInQtsOwnDialogs)
{
    ASSERT_TRUE(QFile::exists(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath("qtbase_it.qm")))
        << "Qt's Italian catalogue is missing: scripts/deps.sh installs qt6-translations-l10n";
    // The application object of this test executable is the program's own.
    ASSERT_NE(dynamic_cast<forms::Application *>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(cancelText().toStdString(), "Annulla");
    // The printer dialog, page setup and preview.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print").toStdString(), "Stampa");
    EXPECT_EQ(QCoreApplication::translate("QPageSetupWidget", "Margins").toStdString(), "Margini");
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Page setup").toStdString(), "Impostazione pagina");
}

TEST(QtInItaliano, AMissingCatalogueLeavesQtAsItWas)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString before = cancelText();
    EXPECT_FALSE(forms::installQtTranslation(empty.path()));
    EXPECT_FALSE(forms::installQtTranslation(QDir(empty.path()).filePath("non-esiste")));
    EXPECT_EQ(cancelText().toStdString(), before.toStdString());

    // A damaged catalogue is no catalogue either.
    QFile bad(QDir(empty.path()).filePath("qtbase_it.qm"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("non un catalogo");
    bad.close();
    EXPECT_FALSE(forms::installQtTranslation(empty.path()));
    EXPECT_EQ(cancelText().toStdString(), before.toStdString());
}
