/*
 * Builds two things on disk: a new program folder, with its tables written from the data model,
 * and the help file guida.chm. creaCartella makes the folders, calls creaTabella for each table
 * and then has copia_tabelle make the backup. compilaGuida checks and copies the help sources into
 * a temporary folder, runs chmcmd there and copies the result out. Both report through
 * EsitoCartella, whose ok turns true only at the last step, so an early return means failure,
 * explained in messaggio.
 */
#include "core/cartella.h"

#include "core/backup.h"
#include "core/datamodel.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>

namespace core {

void creaTabella(const QString &folder, const QString &name)
{
    const TableDef *def = findTable(name);
    if (!def)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("La tabella %1 non fa parte del programma").arg(name));
    auto file = tbl::DbfFile::create(QDir(folder).filePath(def->name + QStringLiteral(".dbf")), def->schema);
    for (const Record &r : def->records)
        file->append(r);
    file->flush();
}

EsitoCartella creaCartella(const QString &folder)
{
    EsitoCartella r;
    QDir dir(folder);
    // An existing folder without tables is accepted; a missing one is made below.
    if (dir.exists() && !tableFiles(folder).isEmpty()) {
        r.messaggio = QStringLiteral("La cartella %1 contiene già delle tabelle: non viene preparata di nuovo.")
                       .arg(QDir::toNativeSeparators(dir.absolutePath()));
        return r;
    }
    // The empty entry stands for the folder itself. mkpath makes missing parents and also succeeds
    // on a folder that already exists.
    for (const QString &sub : {QString(), kCopia, QStringLiteral("immagini"), QStringLiteral("immagini/icone"),
                               QStringLiteral("grid")}) {
        if (!QDir().mkpath(sub.isEmpty() ? folder : dir.filePath(sub))) {
            r.messaggio = QStringLiteral("Impossibile creare la cartella %1")
                           .arg(QDir::toNativeSeparators(sub.isEmpty() ? folder : dir.filePath(sub)));
            return r;
        }
    }
    try {
        for (const TableDef &t : tables()) {
            creaTabella(folder, t.name);
            r.tabelle << t.name + QStringLiteral(".dbf");
        }
    } catch (const tbl::TableError &e) {
        // tabelle keeps the names written before the failure; those files stay on disk.
        r.messaggio = e.message();
        return r;
    }
    // Must follow the loop: the backup is made of the tables just written.
    const EsitoCopia copia = copia_tabelle(folder);
    if (!copia.ok) {
        r.messaggio = copia.messaggio;
        return r;
    }
    r.ok = true;
    return r;
}

namespace {

// The help declares Italian (Language 0x410): CHM readers decode every page
// in that language's code page, Windows-1252, whatever the page itself
// says. A page written in another encoding would show garbled letters ("Ã¨"
// for "è"), so the pages are written in Windows-1252 and declare it.
bool paginaDellaGuida(const QString &name)
{
    // Covers the contents (.hhc) and index (.hhk) files too, in any letter case. Other files, such
    // as the .hhp project, are copied without this check.
    for (const char *ext : {".html", ".htm", ".hhc", ".hhk"})
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

// The encoding a page declares (meta charset, or the charset of its
// content type), empty when it declares none.
QString codificaDichiarata(const QByteArray &page)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to a character, so the conversion cannot fail while the encoding is
    // still unknown. The first charset found counts: "UTF-8" comes back as utf-8, since
    // codificaSbagliata compares in lower case.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(page));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// Letters beyond ASCII that form UTF-8 sequences: a page saved in UTF-8.
bool scrittaInUtf8(const QByteArray &page)
{
    // Pure ASCII has the same bytes in both encodings, so such a page passes.
    if (std::all_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    // è is C3 A8 in UTF-8 and decodes. As the single Windows-1252 byte E8 before a space it is a
    // broken sequence, hasError() is true and the page counts as not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(page); // decoding happens on taking the text
    (void)decoded;
    return !utf8.hasError();
}

// Why the page cannot go into the help as it is, empty when it can.
QString codificaSbagliata(const QString &name, const QByteArray &page)
{
    const QString dichiarata = codificaDichiarata(page);
    static const QStringList ammesse = {QStringLiteral("windows-1252"), QStringLiteral("cp1252"),
                                        QStringLiteral("iso-8859-1")};
    if (!dichiarata.isEmpty() && !ammesse.contains(dichiarata))
        return QStringLiteral("La pagina %1 della guida dichiara la codifica %2: la guida è in italiano e i "
                              "lettori la leggono in Windows-1252; va scritta e dichiarata in windows-1252")
            .arg(name, dichiarata);
    // Catches a page that declares windows-1252, or nothing, but was saved in UTF-8.
    if (scrittaInUtf8(page))
        return QStringLiteral("La pagina %1 della guida è scritta in UTF-8: la guida è in italiano e i lettori "
                              "la leggono in Windows-1252; va scritta e dichiarata in windows-1252")
            .arg(name);
    return {};
}

} // namespace

EsitoCartella compilaGuida(const QString &sorgenti, const QString &folder)
{
    EsitoCartella esito;
    const QString progetto = QStringLiteral("guida.hhp");
    const QString guida = QStringLiteral("guida.chm");
    if (!QFileInfo::exists(QDir(sorgenti).filePath(progetto))) {
        esito.messaggio = QStringLiteral("Manca il progetto della guida %1").arg(QDir(sorgenti).filePath(progetto));
        return esito;
    }
    // The compiler writes beside the project: it works on a copy.
    QTemporaryDir lavoro;
    if (!lavoro.isValid()) {
        esito.messaggio = QStringLiteral("Impossibile creare una cartella temporanea per la guida");
        return esito;
    }
    // Takes only the files directly in the folder, not those of its subfolders.
    QDirIterator it(sorgenti, QDir::Files);
    while (it.hasNext()) {
        const QString src = it.next();
        if (paginaDellaGuida(it.fileName())) {
            QFile page(src);
            if (!page.open(QIODevice::ReadOnly)) {
                esito.messaggio = QStringLiteral("Impossibile leggere la pagina %1 della guida").arg(src);
                return esito;
            }
            // The message is also the verdict: empty means the page may go in. A refusal returns
            // before the compiler starts.
            esito.messaggio = codificaSbagliata(it.fileName(), page.readAll());
            if (!esito.messaggio.isEmpty())
                return esito;
        }
        QFile::copy(src, QDir(lavoro.path()).filePath(it.fileName()));
    }
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(lavoro.path());
    chmcmd.start(QStringLiteral("chmcmd"), {QStringLiteral("--no-html-scan"), progetto});
    if (!chmcmd.waitForStarted()) {
        esito.messaggio = QStringLiteral("Impossibile avviare chmcmd (pacchetto fp-utils)");
        return esito;
    }
    chmcmd.waitForFinished(120000);
    const QString compilata = QDir(lavoro.path()).filePath(guida);
    // A zero exit code is not enough: the file must be there too.
    if (chmcmd.exitStatus() != QProcess::NormalExit || chmcmd.exitCode() != 0 || !QFileInfo::exists(compilata)) {
        esito.messaggio = QStringLiteral("La guida non è stata compilata: %1")
                              .arg(QString::fromLocal8Bit(chmcmd.readAllStandardOutput() + chmcmd.readAllStandardError()).trimmed());
        return esito;
    }
    const QString dest = QDir(folder).filePath(guida);
    // QFile::copy does not overwrite, so the old guide is removed first, but only once a new one
    // exists: a failed compilation leaves the old one in place.
    QFile::remove(dest);
    if (!QFile::copy(compilata, dest)) {
        esito.messaggio = QStringLiteral("Impossibile copiare la guida in %1").arg(dest);
        return esito;
    }
    esito.ok = true;
    return esito;
}

} // namespace core
