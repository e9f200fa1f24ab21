// Replays, through the same path as the FLV fuzz target, every input that
// once crashed it (tests/web/fuzz-regressions/flv/) and its seed files. Each
// must run through.
#include "../../fuzz/FlvFuzzInput.h"

#include "support/ScriptedMessageBoxes.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FlvFuzzRegressions, EveryKeptInputRunsThroughTheReadersAndTheJoin)
{
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    QStringList files;
    for (const char* root : {MIPO_SOURCE_DIR "/tests/web/fuzz-regressions/flv", MIPO_SOURCE_DIR "/fuzz/corpus/flv"}) {
        QDirIterator it(QString::fromUtf8(root), QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    ASSERT_GE(files.size(), 4) << "the seed files are missing";
    int joined = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile input(path);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        QTemporaryDir dir;
        mipo::fuzz::readAndJoinFlv(input.readAll(), dir.path());
        joined += QFile::exists(dir.filePath(QStringLiteral("joined.flv"))) ? 1 : 0;
    }
    // The seeds made from whole segments join.
    EXPECT_GE(joined, 3);
}
