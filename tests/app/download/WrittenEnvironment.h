#pragma once

// The environment a stand-in program wrote (`env -0 > FILE`), to compare with
// the one it should have been started in.

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <string>

// Its entries, sorted, without the folder the shell sets for itself.
inline QStringList writtenEnvironment(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<nothing written>")};
    QStringList entries;
    for (const QByteArray& entry : f.readAll().split('\0')) {
        if (!entry.isEmpty() && !entry.startsWith("PWD="))
            entries << QString::fromLocal8Bit(entry);
    }
    entries.sort();
    return entries;
}

// An environment as a stand-in writes it.
inline QStringList asWritten(const QProcessEnvironment& environment)
{
    QStringList entries = environment.toStringList().filter(QRegularExpression(QStringLiteral("^(?!PWD=)")));
    entries.sort();
    return entries;
}

// What one has that the other has not ("+" got, "-" expected), for a failure message.
inline std::string environmentDifference(const QStringList& got, const QStringList& expected)
{
    QStringList lines;
    for (const QString& e : got) {
        if (!expected.contains(e))
            lines << QStringLiteral("+ ") + e;
    }
    for (const QString& e : expected) {
        if (!got.contains(e))
            lines << QStringLiteral("- ") + e;
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}
