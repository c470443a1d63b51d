// What a killed export leaves beside its target, and the removal of it: only
// the exports' own temporary names, only of exports no longer running, and a
// user's file of a similar name never.
#include "platform/sheet/sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace sheet;

// The temporary names of an export, as written down beside the writer (read
// here independently of the code that matches them).
const QRegularExpression kNostro(QStringLiteral(R"(^\.cambiali-esporta-[0-9a-f]{12}(\.tmp(\.celle|\.[A-Za-z0-9]{6})?)?$)"));

QSet<QString> nostri(const QString &cartella)
{
    QSet<QString> out;
    for (const QString &n : QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (kNostro.match(n).hasMatch())
            out << n;
    return out;
}

QSet<QString> nomi(const QStringList &percorsi)
{
    QSet<QString> out;
    for (const QString &p : percorsi)
        out << QFileInfo(p).fileName();
    return out;
}

void scriviFile(const QString &path, const QByteArray &contenuto)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(contenuto);
}

QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(manca)");
}

// Files a user may well have beside an export, with names close to ours.
const char *const kDellUtente[] = {
    ".cambiali-esporta-0123456789AB",              // capitals
    ".cambiali-esporta-0123456789a",               // one digit short
    ".cambiali-esporta-0123456789abc",             // one digit more
    "cambiali-esporta-0123456789ab",               // not hidden
    ".cambiali-esporta-0123456789ab.xlsx",
    ".cambiali-esporta-0123456789ab.tmp.celle.bak",
    ".cambiali-esporta-0123456789ab.tmp.abc",      // not libzip's six characters
    ".cambiali-esporta-0123456789ab.tmp.ab-c_d",
    ".cambiali-esporta-0123456789ab.tmpx",
    ".cambiali-esporta-012345678g9a",              // not hexadecimal
    ".20120131_154502.xls.Ab12Cd",                 // any program's temporary name for a file
    "20120131_154502.xls.celle",
    "note.txt",
};

TEST(EsportazioniInterrotte, SoloINostriNomiDiEsportazioniFiniteSonoRimossi)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char *n : kDellUtente)
        scriviFile(QDir(d).filePath(QString::fromLatin1(n)), "dell'utente");
    // An export killed at each step: its lock and what it had written by then.
    const QStringList morti = {
        ".cambiali-esporta-0123456789ab", ".cambiali-esporta-0123456789ab.tmp",
        ".cambiali-esporta-0123456789ab.tmp.celle", ".cambiali-esporta-0123456789ab.tmp.k3x9a0",
        ".cambiali-esporta-00000000ffff",                               // the lock alone
        ".cambiali-esporta-abcdefabcdef.tmp.celle",                     // its lock gone already
        ".cambiali-esporta-abcdefabcdef.tmp.Q1w2E3",
    };
    for (const QString &n : morti)
        scriviFile(QDir(d).filePath(n), "residuo");
    // An export running now (in this process: a lock of its own open file).
    const QStringList vivi = {".cambiali-esporta-fedcba987654", ".cambiali-esporta-fedcba987654.tmp",
                              ".cambiali-esporta-fedcba987654.tmp.celle"};
    for (const QString &n : vivi)
        scriviFile(QDir(d).filePath(n), "in corso");
    const int blocco = ::open(QFile::encodeName(QDir(d).filePath(vivi[0])).constData(), O_RDONLY);
    ASSERT_GE(blocco, 0);
    ASSERT_EQ(::flock(blocco, LOCK_EX | LOCK_NB), 0);
    // Our names that are not files of ours: a folder and a link.
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral(".cambiali-esporta-111111111111.tmp")));
    ASSERT_TRUE(QFile::link(QDir(d).filePath(QStringLiteral("note.txt")),
                            QDir(d).filePath(QStringLiteral(".cambiali-esporta-222222222222.tmp"))));

    const QStringList rimossi = removeInterruptedExports(d);
    EXPECT_EQ(nomi(rimossi), QSet<QString>(morti.begin(), morti.end()));
    for (const QString &p : rimossi)
        EXPECT_TRUE(QFileInfo(p).isAbsolute() && QFileInfo(p).path() == QDir(d).absolutePath()) << p.toStdString();
    for (const char *n : kDellUtente)
        EXPECT_EQ(leggi(QDir(d).filePath(QString::fromLatin1(n))), QByteArray("dell'utente")) << n;
    for (const QString &n : vivi)
        EXPECT_EQ(leggi(QDir(d).filePath(n)), QByteArray("in corso")) << n.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(d).filePath(QStringLiteral(".cambiali-esporta-111111111111.tmp"))).isDir());
    EXPECT_TRUE(QFileInfo(QDir(d).filePath(QStringLiteral(".cambiali-esporta-222222222222.tmp"))).isSymLink());

    // Once it has ended, its files go too.
    ::close(blocco);
    EXPECT_EQ(nomi(removeInterruptedExports(d)), QSet<QString>(vivi.begin(), vivi.end()));
    EXPECT_TRUE(removeInterruptedExports(d).isEmpty());
    EXPECT_TRUE(removeInterruptedExports(QDir(d).filePath(QStringLiteral("manca"))).isEmpty());
}

constexpr qint64 kRighe = 60000;

enum class Momento { Righe, Chiusura };

// An export of kRighe rows into `file` in a child process, killed (SIGKILL)
// halfway through its rows (`mentreVive` runs first, while the child waits
// there), or while the writer puts the file together after its last row: as
// soon as `finestra` holds for the folder (within a few seconds; false when
// the moment was missed).
bool esportaEUccidi(const QString &file, Format formato, Momento momento, const std::function<void()> &mentreVive,
                    const std::function<bool()> &finestra = {})
{
    int tubo[2];
    if (::pipe(tubo) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        qint64 n = 0;
        const std::vector<Column> colonne{{QStringLiteral("Debitore"), CellType::Text},
                                           {QStringLiteral("Importo"), CellType::Number},
                                           {QStringLiteral("Scadenza"), CellType::Date}};
        sheet::write(file, formato, QStringLiteral("Sheet1"), colonne,
               [&](std::vector<Cell> &riga) {
                   if (n == kRighe / 2 && momento == Momento::Righe) {
                       (void)!::write(tubo[1], "r", 1);
                       for (;;)
                           ::pause();
                   }
                   if (n == kRighe) {
                       (void)!::write(tubo[1], "c", 1);
                       return false;
                   }
                   ++n;
                   riga = {Cell(QStringLiteral("Debitore numero %1 di una lunga serie").arg(n)), Cell(n * 1.25),
                           Cell(QDate(2024, 1, 1).addDays(int(n % 3000)))};
                   return true;
               },
               kRighe);
        ::_exit(0);
    }
    ::close(tubo[1]);
    pollfd p{tubo[0], POLLIN, 0};
    char c = 0;
    const bool detto = ::poll(&p, 1, 60000) == 1 && ::read(tubo[0], &c, 1) == 1;
    ::close(tubo[0]);
    bool colto = detto;
    if (detto && momento == Momento::Righe)
        mentreVive();
    if (detto && finestra) {
        colto = false;
        for (int i = 0; i < 20000 && !colto; ++i) {
            colto = finestra();
            if (!colto)
                ::usleep(250);
        }
    }
    ::kill(pid, SIGKILL);
    int stato = 0;
    ::waitpid(pid, &stato, 0);
    EXPECT_TRUE(detto) << "the child never reached the moment";
    return colto && WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

TEST(EsportazioniInterrotte, UnaUccisioneLasciaResiduiCheLaRimozioneEIlProssimoExportTolgono)
{
    // What is on disk while each writer puts its file together: the lock,
    // the file, the side file of the cells (XLS, XLSB), libzip's copy (XLSB,
    // XLSM).
    const struct { Format formato; const char *estensione; int inChiusura; } formati[] = {
        {Format::Xls, "xls", 3}, {Format::Xlsx, "xlsx", 2}, {Format::Xlsm, "xlsm", 3}, {Format::Xlsb, "xlsb", 4}};
    for (const auto &f : formati) {
        for (Momento momento : {Momento::Righe, Momento::Chiusura}) {
            SCOPED_TRACE(std::string(f.estensione) + (momento == Momento::Righe ? " halfway" : " closing"));
            QTemporaryDir dir;
            const QString d = dir.path();
            const QString file = QDir(d).filePath(QStringLiteral("export.") + QLatin1String(f.estensione));
            scriviFile(file, "vecchio");
            for (const char *n : kDellUtente)
                scriviFile(QDir(d).filePath(QString::fromLatin1(n)), "dell'utente");

            QSet<QString> mentreScriveva;
            // The closing: libzip's copy of the package on disk (XLSB, and the
            // XLSM's retouch), or the file begun (XLS, XLSX).
            const bool zip = f.formato == Format::Xlsb || f.formato == Format::Xlsm;
            const QRegularExpression copiaZip(QStringLiteral(R"(\.tmp\.[A-Za-z0-9]{6}$)"));
            auto chiusura = [&] {
                for (const QString &n : nostri(d))
                    if (zip ? copiaZip.match(n).hasMatch()
                            : n.endsWith(QLatin1String(".tmp")) && QFileInfo(QDir(d).filePath(n)).size() > 0)
                        return true;
                return false;
            };
            const bool ucciso = esportaEUccidi(
                file, f.formato, momento,
                [&] {
                    mentreScriveva = nostri(d);
                    EXPECT_TRUE(removeInterruptedExports(d).isEmpty()) << "the export still runs";
                    EXPECT_EQ(nostri(d), mentreScriveva);
                },
                momento == Momento::Chiusura ? std::function<bool()>(chiusura) : std::function<bool()>());
            const QSet<QString> residui = nostri(d);
            if (momento == Momento::Righe) {
                ASSERT_TRUE(ucciso);
                // The lock and the file begun at least; the side file of our
                // own formats, where the rows are on their way.
                EXPECT_GE(residui.size(), 2);
                EXPECT_EQ(residui, mentreScriveva);
                if (f.formato == Format::Xls || f.formato == Format::Xlsb)
                    EXPECT_EQ(residui.size(), 3);
                EXPECT_EQ(leggi(file), QByteArray("vecchio"));
                EXPECT_EQ(nomi(removeInterruptedExports(d)), residui);
            } else {
                // The next export into the folder clears what the killed one left.
                if (ucciso) {
                    EXPECT_TRUE(chiusura());
                    EXPECT_EQ(residui.size(), f.inChiusura);
                } else {
                    std::printf("%s: the closing was missed\n", f.estensione);
                }
                const QString altro = QDir(d).filePath(QStringLiteral("altro.xlsx"));
                EXPECT_NO_THROW(sheet::write(altro, Format::Xlsx, QStringLiteral("Sheet1"),
                                             {{QStringLiteral("Nome"), CellType::Text}},
                                             [n = 0](std::vector<Cell> &riga) mutable {
                                                 riga = {Cell(QStringLiteral("x"))};
                                                 return n++ < 3;
                                             },
                                             3));
                EXPECT_TRUE(QFileInfo(altro).size() > 0);
                // The target: the old file, or the new one whole (the kill
                // came after the rename).
                const QByteArray ora = leggi(file);
                if (ora != QByteArray("vecchio"))
                    EXPECT_GT(ora.size(), 100000);
            }
            EXPECT_TRUE(nostri(d).isEmpty()) << QStringList(nostri(d).values()).join(u' ').toStdString();
            for (const char *n : kDellUtente)
                EXPECT_EQ(leggi(QDir(d).filePath(QString::fromLatin1(n))), QByteArray("dell'utente")) << n;
        }
    }
}

}  // namespace
