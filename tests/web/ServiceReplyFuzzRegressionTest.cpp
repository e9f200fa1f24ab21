// Replays, through the same path as the fuzz target, every input that once
// crashed the service reply readers (tests/web/fuzz-regressions/service_reply/)
// and the target's seed files. Each must simply run through.
#include "../../fuzz/ServiceReplyInput.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

TEST(ServiceReplyFuzzRegressions, InputsRunThroughTheReaders)
{
    QStringList files;
    for (const QString& root : {QStringLiteral(MIPO_SOURCE_DIR "/tests/web/fuzz-regressions/service_reply"),
                                QStringLiteral(MIPO_SOURCE_DIR "/fuzz/corpus/service_reply")}) {
        QDirIterator it(root, QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    ASSERT_FALSE(files.isEmpty()) << "the seed files are missing";
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        mipo::fuzz::readServiceReply(file.readAll());
    }
}
