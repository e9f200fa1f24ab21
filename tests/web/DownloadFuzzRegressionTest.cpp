// Replays, through the same path as the fuzz target, every input that once
// crashed the download list reading or the queue's file steps
// (tests/web/fuzz-regressions/download_list/) and the target's seed files.
// Each must simply run through.
#include "../../fuzz/DownloadListInput.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

TEST(DownloadFuzzRegressions, InputsRunThroughTheQueue)
{
    QStringList files;
    for (const QString& root : {QStringLiteral(MIPO_SOURCE_DIR "/tests/web/fuzz-regressions/download_list"),
                                QStringLiteral(MIPO_SOURCE_DIR "/fuzz/corpus/download_list")}) {
        QDirIterator it(root, QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    ASSERT_FALSE(files.isEmpty()) << "the seed files are missing";
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        mipo::fuzz::readDownloadInput(file.readAll());
    }
}
