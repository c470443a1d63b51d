// "Esporta Excel" of the search window, its own part: the save dialog and what
// it proposes, the question "Esportazione completata", opening the file, and
// the notices of a writing that failed or was refused.
#include "archive/esportaexcel.h"

#include "platform/forms/testing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using sheet::Cell;

// Keeps the rows alive for the whole export, since sorgente reads them by reference.
struct Caso {
    std::vector<sheet::Column> colonne;
    std::vector<std::vector<Cell>> righe;
};

// Two rows with one cell for each column type: text, date and number. The second date is a real
// day, as 2012 is a leap year.
Caso fixture()
{
    Caso c;
    c.colonne = {{QStringLiteral("Debitore"), sheet::CellType::Text}, {QStringLiteral("Scadenza"), sheet::CellType::Date},
                 {QStringLiteral("Importo"), sheet::CellType::Number}};
    c.righe = {{Cell(QStringLiteral("Rossi Mario")), Cell(QDate(2012, 1, 31)), Cell(100.0)},
               {Cell(QStringLiteral("Bianchi Anna")), Cell(QDate(2012, 2, 29)), Cell(250.5)}};
    return c;
}

// Hands out one row per call, then false once they run out. The vector is held by reference and
// must outlive the source. The position sits in a shared_ptr so that copies of the function go on
// from the same row instead of starting again.
sheet::Rows sorgente(const std::vector<std::vector<Cell>> &righe)
{
    auto i = std::make_shared<size_t>(0);
    return [&righe, i](std::vector<Cell> &riga) {
        if (*i >= righe.size())
            return false;
        riga = righe[(*i)++];
        return true;
    };
}

// Makes n one-cell rows on demand, so a large export needs no stored data. The counter belongs to
// the caller, must start at 0 and must outlive the source. With n = 2 the calls give 1, then 2,
// then false, and chieste stays at 2.
sheet::Rows numeri(qint64 n, qint64 &chieste)
{
    return [n, &chieste](std::vector<Cell> &riga) {
        if (chieste >= n)
            return false;
        riga = {Cell(double(++chieste))};
        return true;
    };
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails in the
// test instead of stopping it here.
QByteArray leggiFile(const QString &f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves known content by which a test can tell whether the export touched the file. The ASSERT
// leaves only this helper, not the test that called it. The QFile closes on return, so the bytes
// are written by then.
void scriviVecchio(const QString &file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vecchio");
}

// Finds the dialog by the object name that esportaExcel gives it. The result is null before it is
// shown and after it closes, so the timers below can simply ask again at each tick.
QFileDialog *dialogoAperto()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible() && d->objectName() == QLatin1String("esportaExcel"))
            return d;
    return nullptr;
}

// Runs one export per row of the table. The dialog's exec() holds the test inside esportaExcel, so
// a timer that ticks in the dialog's own event loop has to play the user.
TEST(Esporta, DialogoDomandaEApertura)
{
    const Caso c = fixture();
    struct Prova {
        const char *nome;           // typed into the dialog; nullptr = cancel
        forms::Answer risposta;     // to "Esportazione completata"
        bool apre;                  // what the desktop's opener answers
        // Boxes expected in all: the question counts one, and a failed opening after a Yes adds
        // the error notice. The first row therefore gives 2, and a cancelled dialog gives 0.
        int messaggi;
    };
    const Prova prove[] = {
        {"scelto.xlsx", forms::Answer::Yes, false, 2},
        {"scelto.xlsb", forms::Answer::Yes, true, 1},
        {"scelto.xls", forms::Answer::No, true, 1},
        {nullptr, forms::Answer::Yes, true, 0},
    };
    for (const Prova &p : prove) {
        QTemporaryDir dir;
        forms::testing::MessageScript boxes;
        boxes.answer(p.risposta);
        QStringList aperti;
        // Captures locals of this loop pass by reference, so it must be taken out again before
        // they go.
        archive::impostaApertura([&](const QString &f) { aperti << f; return p.apre; });
        QString proposto, titolo;
        QStringList filtri;
        // Makes the timer act only once, and proves afterwards that the dialog really appeared.
        bool visto = false;
        QTimer guida;
        QObject::connect(&guida, &QTimer::timeout, [&] {
            QFileDialog *d = dialogoAperto();
            if (!d || visto)
                return;
            visto = true;
            titolo = d->windowTitle();
            filtri = d->nameFilters();
            auto *e = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!e)
                return;
            // QDir::filePath joins a bare name to the dialog's folder and returns an absolute path
            // unchanged, so either form in the edit works.
            proposto = QDir(d->directory()).filePath(e->text());
            if (p.nome) {
                e->setText(QString::fromLatin1(p.nome));  // as the user types it
                // QFileDialog::accept is protected, but QDialog::accept is public and virtual, so
                // the call through the base still reaches the file dialog's own version.
                static_cast<QDialog *>(d)->accept();  // QFileDialog::accept, as the Save button
            } else {
                d->reject();
            }
        });
        guida.start(20);
        archive::esportaExcel(nullptr, dir.path() + QStringLiteral("/"), c.colonne, sorgente(c.righe), qint64(c.righe.size()),
                     QDateTime(QDate(2012, 1, 31), QTime(15, 45, 2)));
        guida.stop();
        // Stands before the ASSERTs because a failing one leaves the test at once, and the opener
        // would then keep references to dead locals.
        archive::impostaApertura({});

        ASSERT_TRUE(visto);
        EXPECT_EQ(titolo, QStringLiteral("Esporta in Excel:"));
        EXPECT_EQ(filtri, (QStringList{QStringLiteral("XLS (*.xls)"), QStringLiteral("XLSX (*.xlsx)"),
                                       QStringLiteral("XLSM (*.xlsm)"), QStringLiteral("XLSB (*.xlsb)")}));
        // 31 January 2012 at 15:45:02 gives 20120131_154502.xls, in the folder passed as the
        // working folder.
        EXPECT_EQ(QFileInfo(proposto).absoluteFilePath(), QFileInfo(dir.filePath(QStringLiteral("20120131_154502.xls"))).absoluteFilePath());
        ASSERT_EQ(boxes.count(), p.messaggi) << (p.nome ? p.nome : "annulla");
        if (!p.nome) {
            // Hidden files are listed too, so a temporary file left behind by a cancelled export
            // would also be noticed.
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            EXPECT_TRUE(aperti.isEmpty());
            continue;
        }
        const QString file = dir.filePath(QString::fromLatin1(p.nome));
        // The type follows the extension: zip packages, or a compound file for XLS.
        EXPECT_EQ(leggiFile(file).left(2), QByteArray(sheet::formatOf(file) == sheet::Format::Xls ? "\xD0\xCF" : "PK")) << p.nome;
        const forms::Message &q = boxes.messages().first();
        EXPECT_EQ(q.kind, forms::Message::Kind::Question);
        EXPECT_EQ(q.title, QStringLiteral("Esportazione completata"));
        // The export separates the lines with \r, while the recorded message is expected to hold
        // \n.
        EXPECT_EQ(q.text, QStringLiteral("Il file %1\nè stato creato.\nVuoi aprirlo adesso?").arg(QLatin1String(p.nome)));
        EXPECT_EQ(q.defaultAnswer, forms::Answer::Yes);
        EXPECT_EQ(q.icon, forms::MessageIcon::Question);
        EXPECT_EQ(aperti, p.risposta == forms::Answer::Yes ? QStringList{file} : QStringList{});
        if (p.messaggi == 2) {
            EXPECT_EQ(boxes.last().title, QStringLiteral("Errore"));
            EXPECT_EQ(boxes.last().text, QStringLiteral("Problemi con l'apertura del file"));
            EXPECT_EQ(boxes.last().icon, forms::MessageIcon::Information);
        }
    }
}

// Asks for 70000 rows in an .xls, above the 65.535 that the notice must name. The export has to
// end with that single notice and leave the old content in place.
TEST(Esporta, ScritturaFallitaDettaInUnMessaggio)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vecchio.xls"));
    scriviVecchio(file);
    forms::testing::MessageScript boxes;
    QTimer guida;
    // No flag is needed here: once accepted, the dialog is no longer visible and later ticks find
    // nothing.
    QObject::connect(&guida, &QTimer::timeout, [&] {
        if (QFileDialog *d = dialogoAperto()) {
            d->selectFile(file);
            static_cast<QDialog *>(d)->accept();
        }
    });
    guida.start(20);
    const std::vector<sheet::Column> col{{QStringLiteral("Importo"), sheet::CellType::Number}};
    qint64 chieste = 0;
    archive::esportaExcel(nullptr, dir.path(), col, numeri(70000, chieste), 70000);
    guida.stop();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Attenzione"));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("65.535")));
    EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));
}


// A target that another program holds open is refused with a notice, and the
// file stays as it was.
TEST(Esporta, FileApertoAltroveRifiutatoConUnMessaggio)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("aperto.xlsx"));
    scriviVecchio(file);
    // This companion file is what makes the target count as open elsewhere; no other program holds
    // it during the test.
    scriviVecchio(dir.filePath(QStringLiteral(".~lock.aperto.xlsx#")));
    forms::testing::MessageScript boxes;
    QTimer guida;
    QObject::connect(&guida, &QTimer::timeout, [&] {
        if (QFileDialog *d = dialogoAperto()) {
            if (auto *e = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                e->setText(QStringLiteral("aperto.xlsx"));   // as the user types it
            static_cast<QDialog *>(d)->accept();
        }
    });
    guida.start(20);
    const Caso c = fixture();
    QStringList aperti;
    archive::impostaApertura([&](const QString &f) { aperti << f; return true; });
    archive::esportaExcel(nullptr, dir.path(), c.colonne, sorgente(c.righe), qint64(c.righe.size()));
    archive::impostaApertura({});
    // A refused writing must return before the question, so the opener is never reached although
    // it would answer true.
    EXPECT_TRUE(aperti.isEmpty());
    guida.stop();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Attenzione"));
    EXPECT_EQ(boxes.last().icon, forms::MessageIcon::Warning);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("aperto in un altro programma"))) << boxes.last().text.toStdString();
    EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));
}

} // namespace
