// A video cut by ffmpeg into segments, joined, and played by the player movie
// from the first segment through the last.
#include "../platform_media/flash/FlashTestSupport.h"
#include "../platform_media/flash/TestMedia.h"

#include "platform/media/PlayerMovieControl.h"
#include "platform/media/PlayerMovieView.h"
#include "support/ScriptedMessageBoxes.h"
#include "web/qorFlv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using mipo::platform::PlayerMovieControl;
using namespace mipo::web::qorFlv;

TEST(JoinedVideo, ThreeCopiedSegmentsPlayToTheEndWithTheirSummedDuration)
{
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three seconds at 10 frames a second with a key frame every second, so
    // that a copy cuts at whole seconds.
    const QString whole = TestMedia::make(dir.path(), "whole.flv",
                                          {"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=10", "-f", "lavfi", "-i",
                                           "sine=duration=3", "-c:v", "flv1", "-g", "10", "-c:a", "libmp3lame", "-ar", "44100"});
    ASSERT_FALSE(whole.isEmpty()) << "ffmpeg could not make the test video";
    // The segment muxer names its outputs from the pattern, so the answer
    // (the pattern itself) is not a file; the segments are looked for below.
    TestMedia::make(dir.path(), "v_%02d.flv",
                    {"-i", whole, "-c", "copy", "-f", "segment", "-segment_time", "1", "-reset_timestamps", "1",
                     "-segment_start_number", "1"});
    const QStringList segments = {dir.filePath("v_01.flv"), dir.filePath("v_02.flv"), dir.filePath("v_03.flv")};
    double sum = 0;
    for (const QString& s : segments) {
        ASSERT_TRUE(QFile::exists(s)) << s.toStdString();
        ASSERT_TRUE(isJoinable(s)) << s.toStdString();
        sum += GetFlvMetaValue(s, "duration").toDouble();
    }
    EXPECT_NEAR(sum, 3.0, 0.3);

    const QString joined = dir.filePath("v.flv");
    ASSERT_TRUE(JoinFlvFiles(segments, joined));
    EXPECT_EQ(GetFlvMetaValue(joined, "duration").toDouble(), QString::number(sum, 'g', 15).toDouble());

    // The player movie file and a play list of the joined video.
    const QString movie = dir.filePath("12345");
    {
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(PlayerMovieControl::MovieMagic) + "\nplayer movie\n");
    }
    FlashStage stage;
    stage.create(PlayerMovieControl::ProgId);
    auto* control = static_cast<PlayerMovieControl*>(stage.control());
    control->setFlashVars("xml=<vcastr><channel><item><source>" + joined
                          + "</source><duration></duration><title>t</title></item></channel><config></config></vcastr>");
    control->LoadMovie(0, movie);
    qint64 furthest = 0;
    qint64 duration = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        furthest = std::max(furthest, control->movieView()->position());
        duration = std::max(duration, control->movieView()->duration());
    });
    watch.start(10);
    ASSERT_TRUE(stage.waitForCommand("onVideoPlayerComplete", 20000)) << "the joined video did not play to its end";
    // Within three frames of the summed duration, and played that far.
    EXPECT_NEAR(double(duration), sum * 1000, 300);
    EXPECT_NEAR(double(furthest), sum * 1000, 300);
    EXPECT_TRUE(boxes->shown().empty());
}
