// aprifile: lets the user pick any file and opens it with the program the
// desktop associates with it (no command line is built from the name).
// A cancelled dialog opens nothing; a file the desktop cannot open is
// reported on standard error with exit code 1.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString path = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Apri"), QDir::currentPath(),
                                                      QStringLiteral("Tutti i file (*)"));
    if (path.isEmpty())
        return 0;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        std::fprintf(stderr, "aprifile: impossibile aprire %s\n",
                     QDir::toNativeSeparators(path).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
