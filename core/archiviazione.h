#pragma once
// Archiving a printed series is all or nothing. While a series is being
// appended to the archive, a small journal file beside the archive tables
// names it (its `codicecamb`); its bills are written first and its header
// row in `archbendeb` last, and the journal goes once the header is on disk.
// A run cut off in between (a kill, a power cut) leaves the journal behind:
// the next start removes the bills of a series that has no header and drops
// the journal; a series whose header was written is complete and stays.
//
// The journal is no table: its extension is none of those the table test
// and the backup look at, so both pass it by.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tbl { class Cursor; class Session; }

namespace core {

// A series key (`codicecamb`) to the second: how series are told apart.
QDateTime alSecondo(const QDateTime &t);

// The journal of one series being archived. Created (and on disk) before
// the first bill is written; fine() removes it once the header is written.
// A journal that is neither finished nor given up stays for the next start.
class GiornaleArchiviazione {
public:
    // Throws tbl::TableError when the journal cannot be written (nothing is
    // archived then).
    GiornaleArchiviazione(const QString &folder, const QDateTime &codicecamb);
    GiornaleArchiviazione(const GiornaleArchiviazione &) = delete;
    GiornaleArchiviazione &operator=(const GiornaleArchiviazione &) = delete;
    // The series is complete: the journal goes.
    void fine();
    QString percorso() const { return m_percorso; }

private:
    QString m_percorso;
};

// The journals of unfinished archivings in `folder`, in name order.
QStringList giornaliArchiviazione(const QString &folder);

// Marks deleted every bill of the series `codicecamb` in the open cursor of
// `archcambiali`, and commits.
void rimuoviCambialiSerie(tbl::Cursor &archcambiali, const QDateTime &codicecamb);

// At start, before any window opens the archive: settles every journal left
// in `folder`. A series without its header loses its bills; a series with
// its header is kept. Returns one message per journal that could not be
// settled (it stays for the next start).
QStringList completaArchiviazioni(tbl::Session &session, const QString &folder);

} // namespace core
