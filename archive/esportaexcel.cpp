/*
 * Asks for a target file, passes the caller's rows to the sheet writer and then offers to open the
 * result. A cancelled dialog ends the export without a message, a SheetError ends it with a
 * warning, and the opener runs only after a Yes. The opener is kept for the whole process, so a
 * replacement stays in force for later exports until it is set again.
 */
#include "archive/esportaexcel.h"

#include "platform/forms/messagebox.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace archive {

namespace {

bool aperturaDesktop(const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }

// The static is built on first use, and returning a reference lets the setter and the export work
// on the same object.
Apertura &apertura()
{
    static Apertura a = aperturaDesktop;
    return a;
}

// Filter and extension share a row because the index of the chosen filter also picks the suffix.
const struct { const char *filtro; const char *estensione; } kTipi[] = {
    {"XLS (*.xls)", "xls"}, {"XLSX (*.xlsx)", "xlsx"}, {"XLSM (*.xlsm)", "xlsm"}, {"XLSB (*.xlsb)", "xlsb"}};

} // namespace

// Calling an empty std::function throws, so an empty argument is turned into the desktop opener
// here and the export can call the stored one unchecked.
void impostaApertura(Apertura a) { apertura() = a ? std::move(a) : Apertura(aperturaDesktop); }

void esportaExcel(QWidget *parent, const QString &cartellaLavoro, const std::vector<sheet::Column> &colonne,
                  const sheet::Rows &righe, qint64 conteggio, const QDateTime &adesso)
{
    QFileDialog dialogo(parent, QStringLiteral("Esporta in Excel:"));
    dialogo.setObjectName(QStringLiteral("esportaExcel"));
    // Our own dialog, the same on every desktop and reachable by tests.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // The program overwrites files without asking.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filtri;
    for (const auto &t : kTipi)
        filtri << QString::fromLatin1(t.filtro);
    dialogo.setNameFilters(filtri);
    dialogo.setDefaultSuffix(QStringLiteral("xls"));
    QObject::connect(&dialogo, &QFileDialog::filterSelected, &dialogo, [&dialogo, filtri](const QString &f) {
        // A filter that is not in the list gives -1, which the max turns into row 0, xls. Choosing
        // "XLSM (*.xlsm)" gives 2, so a name typed without an extension gets xlsm.
        dialogo.setDefaultSuffix(QString::fromLatin1(kTipi[std::max<qsizetype>(0, filtri.indexOf(f))].estensione));
    });
    const QString proposto = sheet::proposedName(cartellaLavoro, adesso);
    dialogo.setDirectory(QFileInfo(proposto).absolutePath());
    dialogo.selectFile(proposto);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString file = dialogo.selectedFiles().constFirst();

    sheet::Written scritto;
    try {
        // The format follows the final file name, not the chosen filter, so an extension typed by
        // hand counts.
        scritto = sheet::write(file, sheet::formatOf(file), QStringLiteral("Sheet1"), colonne, righe, conteggio);
    } catch (const sheet::SheetError &e) {
        forms::MessageBox::notice(parent, e.message(), QStringLiteral("Attenzione"), forms::MessageIcon::Warning);
        return;
    }
    if (!scritto.note.isEmpty())
        forms::MessageBox::notice(parent, scritto.note, QStringLiteral("Attenzione"), forms::MessageIcon::Information);
    if (!forms::MessageBox::ask(parent, QStringLiteral("Esportazione completata"),
                                QStringLiteral("Il file ") + QFileInfo(file).fileName() +
                                    QStringLiteral("\rè stato creato.\rVuoi aprirlo adesso?"),
                                forms::Answer::Yes, forms::MessageIcon::Question))
        return;
    if (!apertura()(file))
        forms::MessageBox::notice(parent, QStringLiteral("Problemi con l'apertura del file"), QStringLiteral("Errore"),
                                  forms::MessageIcon::Information);
}

} // namespace archive
