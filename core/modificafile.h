#pragma once
// A change of files that do not go through the session's transactions (a
// table restored from `copia`, layouts rewritten by the report engine's own
// routines, work tables deleted and created again), made whole or none on
// the table layer's rollback journal: before a file is first changed,
// created or removed its bytes (or that it did not exist) are kept in the
// journal of the folder; conferma() makes every file durable and removes
// the journal, which is the commit point. Leaving the scope without
// conferma() puts every file back; a kill at any moment leaves a journal
// that the next open of a table in the folder (or the start-up) plays back.
//
// Only one change at a time works on a folder: the session's transactions
// and these share the journal's one name.
#include "platform/table/journal.h"

#include <QString>

namespace core {

class ModificaFile {
public:
    explicit ModificaFile(const QString &folder);
    // Not confirmed: every file back as it was. A failing rollback leaves
    // the journal for the next start.
    ~ModificaFile();
    ModificaFile(const ModificaFile &) = delete;
    ModificaFile &operator=(const ModificaFile &) = delete;

    // Before `path` is first changed, created or removed: the whole file
    // kept (a file that does not exist is removed again by a rollback).
    // Throws tbl::TableError when the journal cannot be written.
    void conserva(const QString &path);
    // Before bytes [offset, offset + length) of `path` change (length -1:
    // to its end, as a truncation to `offset`).
    void primaDiScrivere(const QString &path, qint64 offset, qint64 length);
    // The journal, for a table file the caller opened itself
    // (tbl::DbfFile::setJournal): its writes then keep what they overwrite.
    tbl::Journal &giornale() { return m_journal; }

    // The change is done: the folder's names and every file kept synced,
    // then the journal removed. Throws tbl::TableError; the destructor then
    // puts the files back.
    void conferma();

private:
    QString m_folder;
    tbl::Journal m_journal;
    bool m_confermata = false;
};

// Copies `from` over `to` in place (`to` created when missing, cut to the
// length of `from`), keeping in `modifica` what each write overwrites.
// Throws tbl::TableError.
void copiaNellaModifica(ModificaFile &modifica, const QString &from, const QString &to);

} // namespace core
