#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The inputs a fuzz target keeps for the normal tests: every file that once
// crashed it (regressions, a folder under tests/) and its seeds (fuzz/corpus/
// kind), as paths.
inline QStringList keptFuzzInputs(const QString& regressions, const QString& kind)
{
    QStringList files;
    for (const QString& root : {QStringLiteral(MIPO_SOURCE_DIR "/") + regressions,
                                QStringLiteral(MIPO_SOURCE_DIR "/fuzz/corpus/") + kind}) {
        QDirIterator it(root, QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// Hands each kept input's bytes to run, naming the file in any failure.
template <class Run>
void replayKeptFuzzInputs(const QString& regressions, const QString& kind, Run run)
{
    const QStringList files = keptFuzzInputs(regressions, kind);
    ASSERT_FALSE(files.isEmpty()) << "the seed files are missing";
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        run(file.readAll());
    }
}
