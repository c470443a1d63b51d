#pragma once
// A program folder for the benchmarks of windows and whole processes: laid
// out as `scripts/cartella` does, with an archive of `rows` bills in series
// of 10, every field filled, and one header per series (bench_archive.h).
// Made once under $CAMBIALI_BENCH_DIR (default: the temporary folder's
// cambiali_bench) as programma_<rows>, and kept for the next run: a million
// bills take a while to write.
#include "bench/bench_archive.h"

#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace benchdata {

inline QString benchRoot()
{
    const QByteArray env = qgetenv("CAMBIALI_BENCH_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("cambiali_bench")) : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

// The folder's path; made when missing.
inline QString programFolder(int rows)
{
    const QString path = QDir(benchRoot()).filePath(QStringLiteral("programma_%1").arg(rows));
    const QString done = QDir(path).filePath(QStringLiteral(".fatto"));
    if (QFileInfo::exists(done))
        return path;
    QDir(path).removeRecursively();
    const core::EsitoCartella r = core::creaCartella(path);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.messaggio));
        std::exit(1);
    }
    const auto at = [&](const QString &table) { return QDir(path).filePath(table + QStringLiteral(".dbf")); };
    writeFilledArchive(at(core::tabelle::archcambiali), core::findTable(core::tabelle::archcambiali)->schema, rows,
                       at(core::tabelle::archbendeb), core::findTable(core::tabelle::archbendeb)->schema);
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    return path;
}

// Makes `rows`' folder the program's current one: the tables of the session
// closed, the current folder, `lavoro` and the session's folder set.
inline QString useProgramFolder(int rows)
{
    const QString path = programFolder(rows);
    forms::session().closeAll();
    QDir::setCurrent(path);
    core::globals().lavoro = path + QLatin1Char('/');
    forms::session().settings().defaultFolder = path;
    return path;
}

} // namespace benchdata
