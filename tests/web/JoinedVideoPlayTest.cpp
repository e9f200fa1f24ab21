// A video cut by ffmpeg into segments and joined: played by the player movie
// from the first segment through the last, and read by ffprobe.
#include "../platform_media/flash/FlashTestSupport.h"
#include "../platform_media/flash/TestMedia.h"

#include "platform/media/PlayerMovieControl.h"
#include "platform/media/PlayerMovieView.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/FlvTestFiles.h"
#include "web/qorFlv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

using mipo::platform::PlayerMovieControl;
using namespace mipo::web::qorFlv;

namespace {

class JoinedVideo : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Three seconds at 10 frames a second with a key frame every second,
        // so that a copy cuts at whole seconds.
        const QString whole =
            TestMedia::make(dir.path(), "whole.flv",
                            {"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=10", "-f", "lavfi", "-i",
                             "sine=duration=3", "-c:v", "flv1", "-g", "10", "-c:a", "libmp3lame", "-ar", "44100"});
        ASSERT_FALSE(whole.isEmpty()) << "ffmpeg could not make the test video";
        // The segment muxer names its outputs from the pattern, so the answer
        // (the pattern itself) is not a file; the segments are looked for below.
        TestMedia::make(dir.path(), "v_%02d.flv",
                        {"-i", whole, "-c", "copy", "-f", "segment", "-segment_time", "1", "-reset_timestamps", "1",
                         "-segment_start_number", "1"});
        segments = QStringList{dir.filePath("v_01.flv"), dir.filePath("v_02.flv"), dir.filePath("v_03.flv")};
        for (const QString& s : segments) {
            ASSERT_TRUE(QFile::exists(s)) << s.toStdString();
            ASSERT_TRUE(isJoinable(s)) << s.toStdString();
        }
    }

    QTemporaryDir dir;
    QStringList segments;
    mipo::platform::ScopedScriptedMessageBoxes boxes;
};

struct Probe {
    QStringList packets; // one line a packet
    QString warnings;    // what ffprobe said on its error channel
};

// ffprobe's packets of a file: stream type, times, size, flags and a hash of
// the data, with every warning it has about the file.
Probe probe(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "warning", "-show_entries", "packet=codec_type,pts,dts,size,flags,data_hash", "-show_data_hash", "CRC32",
             "-of", "compact", file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {{}, QStringLiteral("ffprobe did not run: ") + QString::fromLocal8Bit(p.readAllStandardError())};
    return {QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// A packet line with its times moved on by `base` milliseconds.
QString rebased(QString line, quint32 base)
{
    for (const char* field : {"|pts=", "|dts="}) {
        const qsizetype from = line.indexOf(QLatin1String(field)) + qsizetype(std::strlen(field));
        const qsizetype to = line.indexOf(u'|', from);
        line.replace(from, to - from, QString::number(line.mid(from, to - from).toLongLong() + base));
    }
    return line;
}

} // namespace

TEST_F(JoinedVideo, FfprobeReadsTheJoinWithoutAWarningAndWithTheSegmentsPackets)
{
    const QString joined = dir.filePath("v.flv");
    ASSERT_TRUE(JoinFlvFiles(segments, joined));

    // The segments' packets in order, each segment's times moved on by the
    // time of the last tag joined before it.
    QStringList expected;
    quint32 base = 0;
    for (const QString& s : segments) {
        const Probe segment = probe(s);
        ASSERT_EQ(segment.warnings, QString()) << s.toStdString();
        ASSERT_FALSE(segment.packets.isEmpty());
        for (const QString& line : segment.packets)
            expected << rebased(line, base);
        base += FlvTestFiles::lastTimestamp(FlvTestFiles::read(s));
    }
    const Probe join = probe(joined);
    EXPECT_EQ(join.warnings.toStdString(), "");
    EXPECT_EQ(join.packets.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(JoinedVideo, ThreeCopiedSegmentsPlayToTheEndWithTheirSummedDuration)
{
    double sum = 0;
    for (const QString& s : segments)
        sum += GetFlvMetaValue(s, "duration").toDouble();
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
