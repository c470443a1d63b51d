/*
 * Routes file changes through one rollback journal, so that a group of them takes effect as a
 * whole or is undone. Callers announce each change before making it, and the journal keeps the old
 * bytes. The flag set at the end of conferma() tells the destructor whether to roll back;
 * copiaNellaModifica follows the same order block by block.
 */
#include "core/modificafile.h"

#include "platform/table/fileio.h"

#include <QDir>

#include <algorithm>

namespace core {

// m_folder must stay declared before m_journal, which is built from it.
ModificaFile::ModificaFile(const QString &folder)
    : m_folder(QDir(folder).absolutePath()), m_journal(m_folder)
{
}

ModificaFile::~ModificaFile()
{
    if (m_confermata)
        return;
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    try {
        m_journal.rollback();
    } catch (...) {
        // The journal stays: the next start puts the files back.
    }
}

void ModificaFile::conserva(const QString &path)
{
    m_journal.beforeWrite(path, 0, -1);
}

void ModificaFile::primaDiScrivere(const QString &path, qint64 offset, qint64 length)
{
    m_journal.beforeWrite(path, offset, length);
}

void ModificaFile::conferma()
{
    // Files created or removed by the change: their names on disk before
    // the journal goes.
    if (!m_journal.isEmpty())
        tbl::io::files().syncFolder(m_folder);
    // If this throws, the flag stays false and the destructor rolls back.
    m_journal.commit();
    m_confermata = true;
}

void copiaNellaModifica(ModificaFile &modifica, const QString &from, const QString &to)
{
    constexpr qint64 kBlocco = qint64(1) << 20;
    tbl::io::FileSystem &fs = tbl::io::files();
    const int in = fs.open(from, false);
    int out = -1;
    try {
        const qint64 size = fs.size(in, from);
        // Named in the journal (or noted as missing) before it is created.
        modifica.primaDiScrivere(to, 0, 0);
        out = fs.open(to, true, true);
        QByteArray block;
        for (qint64 at = 0; at < size; at += kBlocco) {
            const qint64 n = std::min(kBlocco, size - at);
            block.resize(qsizetype(n));
            const qsizetype got = fs.readAt(in, block.data(), block.size(), at, from);
            if (got != block.size())
                throw tbl::TableError(tbl::TableError::Kind::Io,
                                      QStringLiteral("Il file \"%1\" è cambiato durante la copia.")
                                          .arg(QDir::toNativeSeparators(from)));
            modifica.primaDiScrivere(to, at, n);
            fs.writeAt(out, block.constData(), block.size(), at, to);
        }
        // Keeps the old tail before the cut: with 5 MiB in `to` and 3 MiB in `from`, the last 2
        // MiB were not covered by the loop.
        modifica.primaDiScrivere(to, size, -1);
        fs.truncate(out, size, to);
    } catch (...) {
        fs.close(in);
        fs.close(out);
        throw;
    }
    fs.close(in);
    fs.close(out);
}

} // namespace core
