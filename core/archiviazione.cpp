#include "core/archiviazione.h"

#include "core/datamodel.h"
#include "platform/table/errors.h"
#include "platform/table/session.h"
#include "platform/text/error.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace core {
namespace {

const QString kPrefisso = QStringLiteral("archiviazione-");
const QString kEstensione = QStringLiteral(".giornale");
const QString kFormato = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

bool stessaSerie(const text::Value &v, const QDateTime &codicecamb)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() && alSecondo(t) == codicecamb;
}

// Whether the open `archbendeb` holds the header of the series (deleted or not).
bool haTestata(tbl::Cursor &archbendeb, const QDateTime &codicecamb)
{
    const int f = archbendeb.fieldIndex(campi::codicecamb);
    for (int recno = 1; recno <= archbendeb.recordCount(); ++recno)
        if (stessaSerie(archbendeb.valueAt(recno, f), codicecamb))
            return true;
    return false;
}

// Settles one journal; throws when it cannot.
void completa(tbl::Session &session, const QString &journal)
{
    QFile f(journal);
    QDateTime codicecamb;
    if (f.open(QIODevice::ReadOnly))
        codicecamb = QDateTime::fromString(QString::fromLatin1(f.readAll()).trimmed(), kFormato);
    f.close();
    // An empty journal was cut off while it was being written, before any
    // bill: there is nothing to settle.
    if (codicecamb.isValid()) {
        const QString folder = QFileInfo(journal).absolutePath();
        const QString alias = QStringLiteral("_giornale");
        tbl::Cursor &h = session.open(QDir(folder).filePath(tabelle::archbendeb), alias,
                                      tbl::OpenMode::Exclusive);
        const bool completa = haTestata(h, codicecamb);
        session.close(alias);
        if (!completa) {
            tbl::Cursor &b = session.open(QDir(folder).filePath(tabelle::archcambiali), alias,
                                          tbl::OpenMode::Exclusive);
            try {
                rimuoviCambialiSerie(b, codicecamb);
            } catch (...) {
                session.close(alias);
                throw;
            }
            session.close(alias);
        }
    }
    if (!QFile::remove(journal) && QFileInfo::exists(journal))
        throw tbl::TableError(tbl::TableError::Kind::Io,
                              QStringLiteral("Impossibile eliminare %1").arg(QDir::toNativeSeparators(journal)));
}

} // namespace

QDateTime alSecondo(const QDateTime &t)
{
    QDateTime out = t;
    out.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return out;
}

GiornaleArchiviazione::GiornaleArchiviazione(const QString &folder, const QDateTime &codicecamb)
{
    const QDateTime t = alSecondo(codicecamb);
    m_percorso = QDir(folder).filePath(kPrefisso + t.toString(QStringLiteral("yyyyMMddHHmmss")) + kEstensione);
    QFile f(m_percorso);
    // On disk before any bill is: a power cut must not keep the bills and
    // lose the journal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(t.toString(kFormato).toLatin1()) < 0 ||
        !f.flush() || ::fsync(f.handle()) != 0) {
        const QString e = f.errorString();
        f.close();
        QFile::remove(m_percorso);
        throw tbl::TableError(tbl::TableError::Kind::Io,
                              QStringLiteral("Impossibile scrivere %1: %2").arg(QDir::toNativeSeparators(m_percorso), e));
    }
}

void GiornaleArchiviazione::fine()
{
    QFile::remove(m_percorso);
}

QStringList giornaliArchiviazione(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString &n : dir.entryList({kPrefisso + QLatin1Char('*') + kEstensione}, QDir::Files, QDir::Name))
        out << dir.filePath(n);
    return out;
}

void rimuoviCambialiSerie(tbl::Cursor &archcambiali, const QDateTime &codicecamb)
{
    const QDateTime t = alSecondo(codicecamb);
    const int f = archcambiali.fieldIndex(campi::codicecamb);
    for (int recno = 1; recno <= archcambiali.recordCount(); ++recno) {
        if (!archcambiali.isDeletedAt(recno) && stessaSerie(archcambiali.valueAt(recno, f), t)) {
            archcambiali.go(recno);
            archcambiali.deleteRow();
        }
    }
    archcambiali.commit();
}

QStringList completaArchiviazioni(tbl::Session &session, const QString &folder)
{
    QStringList errors;
    for (const QString &journal : giornaliArchiviazione(folder)) {
        try {
            completa(session, journal);
        } catch (const tbl::TableError &e) {
            errors << QStringLiteral("Archiviazione interrotta della serie in %1 non sistemata: %2")
                          .arg(QFileInfo(journal).fileName(), e.message());
        } catch (const std::exception &e) {
            errors << text::errorMessage(e);
        }
    }
    return errors;
}

} // namespace core
