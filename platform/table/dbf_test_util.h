#pragma once
// Helpers shared by the table file tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace dbftest {

// The public sample tables, or an empty string when ../shared is absent.
inline QString fixtureDir()
{
    const QString dir = QStringLiteral(CAMBIALI_SOURCE_DIR "/../shared/fixtures/dbf");
    return QFile::exists(dir) ? dir : QString();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

} // namespace dbftest
