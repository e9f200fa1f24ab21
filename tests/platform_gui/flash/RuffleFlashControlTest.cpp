/*
 * Loads a small generated movie into the control and checks it from end to end. The movie is
 * written to a temporary file and loaded through a FlashStage. The test waits for the FSCommand
 * the movie sends and then for its first frame. It then compares grabbed web-view pixels with the
 * shape and background colours that TinySwf gives.
 */
#include "FlashTestSupport.h"
#include "TinySwf.h"

#include "platform/gui/FlashUrlScheme.h"
#include "platform/gui/RuffleFlashControl.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

using mipo::platform::RuffleFlashControl;

TEST(RuffleFlashControl, PlaysATinyGameShowsItsColoursAndPassesFSCommandOn)
{
    mipo::platform::FlashUrlScheme::registerScheme();
    ASSERT_FALSE(mipo::platform::FlashUrlScheme::ruffleFolder().isEmpty()) << "run scripts/setup: the emulator is missing";
    QTemporaryDir dir;
    TinySwf swf;
    // The name holds a space, an ampersand and angle brackets, and the load path has to pass them
    // through unchanged.
    const QString path = dir.filePath("tiny game & <1>.swf");
    {
        // The file closes at the end of this block, so its bytes are on disk before LoadMovie
        // reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swf.bytes());
    }
    FlashStage stage;
    stage.create(RuffleFlashControl::ProgId);
    auto* control = static_cast<RuffleFlashControl*>(stage.control());
    QSignalSpy shown(control, &mipo::platform::FlashControlBase::firstFrameShown);
    QSignalSpy failed(control, &RuffleFlashControl::loadFailed);
    control->LoadMovie(0, path);

    ASSERT_TRUE(stage.waitForCommand("from-swf", 30000)) << "failed: " << failed.value(0).value(0).toString().toStdString();
    // The stage records the event name followed by its values, so this is an FSCommand whose
    // values are "ready" and "from-swf".
    EXPECT_EQ(stage.events().front(), (QStringList{"FSCommand", "ready", "from-swf"}));
    // The first frame may already have been signalled while the command was awaited, so the count
    // is checked before waiting.
    ASSERT_TRUE(shown.count() > 0 || shown.wait(10000));

    QImage shot;
    (void)QTest::qWaitFor([&] {
        shot = control->webView()->grab().toImage();
        return near(FlashStage::at(shot, 0.5, 0.5), swf.shape);
    }, 5000);
    shot.save(QString(MIPO_BINARY_DIR) + "/swf-playing.png");
    EXPECT_TRUE(near(FlashStage::at(shot, 0.5, 0.5), swf.shape)) << qPrintable(FlashStage::at(shot, 0.5, 0.5).name());
    EXPECT_TRUE(near(FlashStage::at(shot, 0.1, 0.1), swf.background)) << qPrintable(FlashStage::at(shot, 0.1, 0.1).name());
}
