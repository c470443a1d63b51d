#pragma once
// Helpers shared by the table file tests.
#include <QByteArray>
#include <QFile>
#include <QProcess>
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

// Runs a program to its end; its standard output, or empty with `error`
// set when it fails.
inline QByteArray runProgram(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace dbftest
