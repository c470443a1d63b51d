/*
 * Prints one layout on two printers, by writing a different printer setup into the layout file
 * before each print. `runrpt` drives the work: for each entry of `stampeRunrpt` it reads the setup
 * text, stores it with `caricaSetup`, finds the printer through `stampanteDelSetup` and
 * `stampanteInstallata`, and then calls the print function. The layout file is the state the steps
 * share, so the setup has to be stored before the print that reads it. Failures are thrown and end
 * the run, leaving whatever was already printed or stored.
 */
#include "maintenance/runrpt.h"

#include "core/datamodel.h"
#include "core/modificafile.h"
#include "maintenance/manutenzione.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/table/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace maintenance {

namespace {

QString testoDelFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreManutenzione(QStringLiteral("Impossibile leggere %1").arg(QDir::toNativeSeparators(path)));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are decoded again from the start as Latin-1, which accepts
    // any byte: a lone E0 followed by a blank becomes "à". The error state is known only after
    // decoding.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

QString cartellaDi(const tbl::Session &session)
{
    const QString f = session.settings().defaultFolder;
    return f.isEmpty() ? QDir::currentPath() : f;
}

} // namespace

QList<StampaProva> stampeRunrpt()
{
    return {{QStringLiteral("Laserprint.txt"), QStringLiteral("Stampante Laser")},
            {QStringLiteral("Aghiprint.txt"), QStringLiteral("Stampante Aghi")}};
}

void caricaSetup(const QString &layoutPath, const QString &setupText)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Exclusive;
    std::unique_ptr<tbl::DbfFile> file = report::openLayoutFile(layoutPath, options);
    const tbl::Schema &s = file->schema();
    const int objtype = s.indexOf(core::campi::objtype);
    const int objcode = s.indexOf(QStringLiteral("objcode"));
    const int expr = s.indexOf(QStringLiteral("expr"));
    const int tag = s.indexOf(QStringLiteral("tag"));
    const int tag2 = s.indexOf(QStringLiteral("tag2"));
    // A negative index means the field is absent. Checking all five first keeps a file that is not
    // a layout from being partly written.
    if (objtype < 0 || objcode < 0 || expr < 0 || tag < 0 || tag2 < 0)
        throw ErroreManutenzione(QStringLiteral("Il layout %1 non ha i campi objtype, objcode, expr, tag e tag2")
                                   .arg(QDir::toNativeSeparators(layoutPath)));
    for (int recno = 1; recno <= file->recordCount(); ++recno) {
        if (file->readField(recno, objtype).toDecimal() != text::Decimal(report::ObjType::Layout)
            || file->readField(recno, objcode).toDecimal() != text::Decimal(report::LayoutObjCode))
            continue;
        // The record and its memo blocks: one change, whole or none.
        core::ModificaFile modifica(QFileInfo(file->path()).absolutePath());
        file->setJournal(&modifica.giornale());
        try {
            file->writeField(recno, tag, text::Value(QString()));
            file->writeField(recno, tag2, text::Value(QString()));
            file->writeField(recno, expr, text::Value(setupText));
        } catch (...) {
            // `file` outlives `modifica`, so the journal is detached before the exception leaves
            // this block; otherwise the file would keep a pointer to a destroyed object. Without
            // `conferma` the change does not take effect.
            file->setJournal(nullptr);
            throw;
        }
        file->setJournal(nullptr);
        modifica.conferma();
        return;
    }
    throw ErroreManutenzione(QStringLiteral("Il layout %1 non ha il record dell'impostazione di stampa")
                               .arg(QDir::toNativeSeparators(layoutPath)));
}

QString stampanteDelSetup(const QString &setupText)
{
    // Works on a copy of the text. A CR LF pair becomes two line ends, and the empty line between
    // them is skipped below for lack of an equals sign.
    const QStringList lines = QString(setupText).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    QString device;
    for (const QString &line : lines) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // Skips lines without an equals sign (-1) and lines with nothing before it (0).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1).trimmed();
        // A filled PRINTER wins at once, even after a DEVICE line: "DEVICE=A" followed by
        // "PRINTER=B" gives "B". An empty PRINTER is passed over.
        if (key == QLatin1String("PRINTER") && !value.isEmpty())
            return value;
        // The first filled DEVICE is kept as a fallback while the search for PRINTER goes on.
        if (key == QLatin1String("DEVICE") && device.isEmpty())
            device = value;
    }
    return device;
}

QString stampanteInstallata(const QString &name, const QStringList &installed)
{
    if (name.isEmpty())
        return {};
    // The exact name comes first, so a printer really called that is preferred to its underscored
    // twin. The comparison is case-sensitive.
    if (installed.contains(name))
        return name;
    QString underscored = name;
    underscored.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (installed.contains(underscored))
        return underscored;
    return {};
}

void runrpt(tbl::Session &session, const Stampa &stampaData, const Stampanti &stampanti)
{
    const QString folder = cartellaDi(session);
    const QString layoutPath = report::layoutFileName(folder, QStringLiteral("cambiale00"));
    if (!QFile::exists(layoutPath))
        throw ErroreManutenzione(QStringLiteral("File %1 inesistente").arg(QDir::toNativeSeparators(layoutPath)));

    Stampa stampa = stampaData;
    if (!stampa) {
        // Holds the session by reference, which is sound because the function is used only within
        // this call. The layout is read again at each print, after its setup was stored.
        stampa = [&session](const QString &path, const QString &printer, int rows) {
            const report::Layout layout = report::readLayout(path);
            if (layout.table.trimmed().isEmpty())
                throw ErroreManutenzione(QStringLiteral("Il layout %1 non nomina la tabella che stampa")
                                           .arg(QDir::toNativeSeparators(path)));
            tbl::Cursor &table = session.use(layout.table.trimmed(), {}, tbl::OpenMode::Shared);
            report::RunOptions options;
            options.scope.nextRows = rows;
            report::Printers::setCurrent(printer);
            report::print(path, table, report::toPrinter(printer), options);
        };
    }

    for (const StampaProva &p : stampeRunrpt()) {
        const QString setupPath = session.resolve(p.fileSetup, QString());
        if (setupPath.isEmpty())
            throw ErroreManutenzione(QStringLiteral("File %1 inesistente").arg(p.fileSetup));
        const QString setup = testoDelFile(setupPath);
        // Done before the printer is looked up, so when the printer turns out not to be installed
        // the layout already holds this setup.
        caricaSetup(layoutPath, setup);

        QString wanted = stampanteDelSetup(setup);
        if (wanted.isEmpty())
            wanted = p.stampante;
        // The list of printers is asked for again at each print. The error below quotes the name
        // that was wanted, not its underscored form.
        const QString printer =
            stampanteInstallata(wanted, stampanti ? stampanti() : report::Printers::installed());
        if (printer.isEmpty())
            throw report::ReportError(report::ReportError::Kind::UnknownPrinter,
                                      QStringLiteral("La stampante \"%1\" non è installata.").arg(wanted));
        stampa(layoutPath, printer, kRigheRunrpt);
    }
}

} // namespace maintenance
