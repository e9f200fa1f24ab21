// Replays, through the same path as the FLV fuzz target, every input that
// once crashed it (tests/web/fuzz-regressions/flv/) and its seed files. Each
// must run through.
#include "../../fuzz/FlvFuzzInput.h"

#include "support/FuzzReplay.h"
#include "support/ScriptedMessageBoxes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FlvFuzzRegressions, EveryKeptInputRunsThroughTheReadersAndTheJoin)
{
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    int joined = 0;
    int inputs = 0;
    replayKeptFuzzInputs(QStringLiteral("tests/web/fuzz-regressions/flv"), QStringLiteral("flv"),
                         [&](const QByteArray& bytes) {
                             QTemporaryDir dir;
                             mipo::fuzz::readAndJoinFlv(bytes, dir.path());
                             joined += QFile::exists(dir.filePath(QStringLiteral("joined.flv"))) ? 1 : 0;
                             ++inputs;
                         });
    ASSERT_GE(inputs, 4) << "the seed files are missing";
    // The seeds made from whole segments join.
    EXPECT_GE(joined, 3);
}
