#include "FlashTestSupport.h"
#include "TestMedia.h"
#include "support/FileCases.h"
#include "support/FlvTestFiles.h"
#include "support/WaitUntil.h"

#include "platform/media/PlayerMovieControl.h"
#include "platform/media/PlayerMovieView.h"
#include "web/qorFlv.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <map>
#include <span>
#include <gtest/gtest.h>

using mipo::platform::PlayerMovieControl;

namespace {

QString xmlText(QString s)
{
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// The play list as the main window writes it, with the settings it gives.
QString flashVars(const QStringList& sources, const QString& extraConfig = {})
{
    QString out = "xml=<vcastr><channel>";
    for (const QString& s : sources)
        out += "<item><source>" + xmlText(s) + "</source><duration></duration><title>t</title></item>";
    return out + "</channel><config><controlPanelMode>float</controlPanelMode>" + extraConfig + "</config></vcastr>";
}

class PlayerMovie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        movie = dir.filePath("12345");
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(PlayerMovieControl::MovieMagic) + "\nplayer movie\n");
    }

    PlayerMovieControl* play(const QString& vars)
    {
        stage.create(PlayerMovieControl::ProgId);
        auto* c = static_cast<PlayerMovieControl*>(stage.control());
        c->setBackgroundColor(0);
        c->setFlashVars(vars);
        c->LoadMovie(0, movie);
        return c;
    }

    QImage grab()
    {
        return stage.control() ? static_cast<PlayerMovieControl*>(stage.control())->movieView()->grab().toImage() : QImage();
    }

    QTemporaryDir dir;
    QString movie;
    FlashStage stage;
};

} // namespace

TEST_F(PlayerMovie, VideosPlayToTheirEndAndReportCompletion)
{
    struct Case {
        const char* codec;
        const char* name;
    };
    for (const Case& c : {Case{"flv1", "sorenson & <co>.flv"}, Case{"libx264", "h264.flv"}}) {
        SCOPED_TRACE(c.codec);
        const QString video = TestMedia::flv(dir.path(), c.name, c.codec, 1.0);
        ASSERT_FALSE(video.isEmpty()) << "ffmpeg could not make the test video";
        PlayerMovieControl* control = play(flashVars({video}));
        QSignalSpy firstFrame(control, &mipo::platform::FlashControlBase::firstFrameShown);
        ASSERT_TRUE(waitUntil([&] { return !firstFrame.isEmpty(); }, 5000)) << "no frame was drawn";
        // The test pattern is colourful: the middle of the picture is not the black background.
        const QImage shot = grab();
        EXPECT_FALSE(near(FlashStage::at(shot, 0.3, 0.3), Qt::black, 30));
        EXPECT_TRUE(stage.waitForCommand("onVideoPlayerComplete", 10000));
        EXPECT_EQ(stage.commands().count("onVideoPlayerComplete"), 1);
        EXPECT_EQ(stage.events().back().value(0), "FSCommand");
    }
}

TEST_F(PlayerMovie, ARepeatedListOfOnePlaysAgainWithoutReportingAnEnd)
{
    const QString video = TestMedia::flv(dir.path(), "short.flv", "flv1", 0.5);
    ASSERT_FALSE(video.isEmpty());
    PlayerMovieControl* control = play(flashVars({video}, "<isRepeat>true</isRepeat>"));
    // The video starts over (its time goes back) twice, and pictures of the
    // third round are drawn: an end reported at either start would have
    // arrived before them.
    const auto* view = control->movieView();
    int startsOver = 0, framesSince = 0;
    qint64 last = 0;
    QObject::connect(view, &mipo::platform::PlayerMovieView::pictureDrawn, [&] {
        if (view->position() < last)
            ++startsOver, framesSince = 0;
        last = view->position();
        ++framesSince;
    });
    ASSERT_TRUE(waitUntil([&] { return startsOver >= 2 && framesSince >= 2; }, 20000)) << startsOver << " times started over";
    EXPECT_TRUE(control->isPlaying());
    EXPECT_FALSE(stage.commands().contains("onVideoPlayerComplete"));
}

TEST_F(PlayerMovie, SoundPlaysToItsEndWithoutASoundDevice)
{
    const QString sound = TestMedia::mp3(dir.path(), "tone.mp3", 1.0);
    ASSERT_FALSE(sound.isEmpty());
    PlayerMovieControl* control = play(flashVars({sound}));
    // Sound alone has no picture: that it plays counts as its first frame.
    QSignalSpy firstFrame(control, &mipo::platform::FlashControl::firstFrameShown);
    EXPECT_TRUE(stage.waitForCommand("onVideoPlayerComplete", 10000));
    EXPECT_EQ(firstFrame.count(), 1);
}

// Sound alone in an FLV plays to its end also when its header announces
// pictures, as some encoders write it and as the joiner writes every file it
// joins: that it plays is its first frame, and its end is reported.
TEST_F(PlayerMovie, SoundAloneInAnFlvPlaysToItsEndWhateverItsHeaderAnnounces)
{
    const QString segments[] = {TestMedia::soundFlv(dir.path(), "part_01.flv", "libmp3lame", 1.0),
                                TestMedia::soundFlv(dir.path(), "part_02.flv", "libmp3lame", 1.0)};
    const QString joined = dir.filePath("part.flv");
    ASSERT_FALSE(segments[0].isEmpty() || segments[1].isEmpty()) << "ffmpeg could not make the test sound";
    ASSERT_TRUE(mipo::web::qorFlv::JoinFlvFiles({segments[0], segments[1]}, joined));
    const struct {
        const char* what;
        QString path;
        qint64 ms;
    } cases[] = {
        {"MP3 announced as sound and pictures", TestMedia::soundFlv(dir.path(), "mp3.flv", "libmp3lame", 1.0, 0x05), 1000},
        {"AAC announced as sound and pictures", TestMedia::soundFlv(dir.path(), "aac.flv", "aac", 1.0, 0x05), 1000},
        {"MP3 announced as sound", TestMedia::soundFlv(dir.path(), "plain.flv", "libmp3lame", 1.0, 0x04), 1000},
        {"two segments of sound joined", joined, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.path.isEmpty());
        FlashStage own;
        own.create(PlayerMovieControl::ProgId);
        auto* control = static_cast<PlayerMovieControl*>(own.control());
        QSignalSpy firstFrame(control, &mipo::platform::FlashControl::firstFrameShown);
        qint64 furthest = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { furthest = std::max(furthest, control->movieView()->position()); });
        watch.start(10);
        control->setFlashVars(flashVars({c.path}));
        control->LoadMovie(0, movie);
        EXPECT_TRUE(own.waitForCommand("onVideoPlayerComplete", 10000)) << control->movieView()->caption().toStdString();
        EXPECT_EQ(control->movieView()->caption().toStdString(), "t") << "the title gave way to a message";
        EXPECT_EQ(firstFrame.count(), 1);
        EXPECT_GT(furthest, c.ms - 300) << "it did not play to its end";
    }
}

TEST_F(PlayerMovie, PicturesShowAndAListPlaysInOrder)
{
    const QString red = TestMedia::jpg(dir.path(), "red.jpg", "0xff0000");
    const QString anim = TestMedia::gif(dir.path(), "anim.gif");
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(anim.isEmpty());
    PlayerMovieControl* control = play(flashVars({red, anim}, "<scaleMode>exactFit</scaleMode>"));
    ASSERT_TRUE(waitUntil([&] { return control->movieView()->hasPicture(); }, 3000));
    EXPECT_TRUE(near(FlashStage::at(grab(), 0.5, 0.3), QColor(255, 0, 0)));

    // The next button moves along the list and reports "next".
    control->nextClicked();
    EXPECT_EQ(control->currentItem(), 1);
    ASSERT_TRUE(stage.waitForCommand("next", 1000));
    QSet<QRgb> seen;
    (void)waitUntil(
        [&] {
            const QColor c = FlashStage::at(grab(), 0.5, 0.3);
            if (near(c, QColor(0, 255, 0)) || near(c, QColor(255, 0, 255)))
                seen.insert(c.rgb() & 0xF0F0F0);
            return seen.size() >= 2;
        },
        3000);
    EXPECT_EQ(seen.size(), 2) << "the GIF did not animate";
}

TEST_F(PlayerMovie, FullScreenButtonReportsAndTheCallbackLeavesIt)
{
    const QString red = TestMedia::jpg(dir.path(), "red.jpg", "0xff0000");
    PlayerMovieControl* control = play(flashVars({red}));
    control->fullScreenClicked();
    EXPECT_TRUE(control->fullScreen());
    control->CallFunction(
        "<invoke name=\"qorVb2Flash\" returntype=\"xml\"><arguments><string>fulloff</string></arguments></invoke>");
    EXPECT_FALSE(control->fullScreen());
    control->fullScreenClicked();
    control->fullScreenClicked();
    // Other callbacks and broken requests change nothing.
    control->CallFunction("<invoke name=\"other\" returntype=\"xml\"><arguments><string>fulloff</string></arguments></invoke>");
    control->CallFunction("<invoke name=");
    control->movieView()->showPanel();
    ASSERT_TRUE(stage.waitForCommand("closeshow", 1000));
    EXPECT_EQ(stage.commands(), (QStringList{"FullScreenOnShape", "FullScreenOnShape", "FullScreenOffShape", "closeshow"}));
}

TEST_F(PlayerMovie, PanelButtonsAnswerTheMouse)
{
    const QString red = TestMedia::jpg(dir.path(), "red.jpg", "0xff0000");
    PlayerMovieControl* control = play(flashVars({red, red}));
    auto* view = control->movieView();
    QTest::mouseMove(view, view->rect().center());
    ASSERT_TRUE(view->panelShown());
    using B = mipo::platform::PlayerMovieView::Button;
    auto click = [&](B b) { QTest::mouseClick(view, Qt::LeftButton, {}, view->buttonRect(b).center()); };

    ASSERT_TRUE(control->isPlaying());
    click(B::Play);
    EXPECT_FALSE(control->isPlaying());
    click(B::Play);
    EXPECT_TRUE(control->isPlaying());
    click(B::Next);
    EXPECT_EQ(control->currentItem(), 1);
    click(B::Prev);
    EXPECT_EQ(control->currentItem(), 0);
    click(B::FullScreen);
    EXPECT_TRUE(control->fullScreen());
    ASSERT_TRUE(stage.waitForCommand("FullScreenOnShape", 1000));
    EXPECT_EQ(stage.commands(), (QStringList{"closeshow", "next", "prev", "FullScreenOnShape"}));
}

TEST_F(PlayerMovie, NothingPlaysWithoutThePlayerMovieOrAPlayList)
{
    const QString red = TestMedia::jpg(dir.path(), "red.jpg", "0xff0000");
    stage.create(PlayerMovieControl::ProgId);
    auto* c = static_cast<PlayerMovieControl*>(stage.control());
    c->setFlashVars(flashVars({red}));
    c->LoadMovie(0, red); // not our movie
    EXPECT_EQ(c->currentItem(), -1);
    c->setFlashVars("xml=<vcastr><channel><item>");
    c->LoadMovie(0, movie);
    EXPECT_EQ(c->currentItem(), -1);
}

TEST_F(PlayerMovie, ARemovedControlReportsNothingMore)
{
    const QString red = TestMedia::jpg(dir.path(), "red.jpg", "0xff0000");
    PlayerMovieControl* control = play(flashVars({red}));
    FlashStage kept;
    kept.create(PlayerMovieControl::ProgId);
    control->nextClicked(); // queued report
    static_cast<PlayerMovieControl*>(kept.control())->nextClicked();
    stage.owned().reset();
    // The kept control's report, queued after the removed one's, arrives.
    ASSERT_TRUE(kept.waitForCommand("next", 5000));
    EXPECT_TRUE(stage.commands().isEmpty());
}

// A file the player cannot use says so in the player area in the program's
// own words (nothing of the media framework's English), ends nothing (no
// completion report that would move continuous play on) and leaves the
// control ready for the next file.
TEST_F(PlayerMovie, UnplayableFilesShowAMessageAndTheControlPlaysOn)
{
    auto write = [&](const QString& name, const QByteArray& bytes) { return writeTestFile(dir.path(), name, bytes); };
    const QByteArray junk = junkBytes();
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.flv"));
    const QString missing = "无法播放：找不到这个文件。";
    const QString broken = "无法播放：文件已损坏，或者不是能播放的格式。";
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {write("junk.flv", junk), broken},
        {write("empty.flv", {}), broken},
        {dir.filePath("missing.flv"), missing},
        {dir.filePath("folder.flv"), "无法播放：这是一个文件夹，不是文件。"},
        {write("junk.mp3", junk), broken},
        {dir.filePath("missing.jpg"), "无法打开：找不到这个文件。"},
        {write("junk.gif", junk), "无法打开：图片已损坏，或者不是能显示的格式。"},
    };
    const QString red = TestMedia::jpg(dir.path(), "red.jpg", "0xff0000");
    ASSERT_FALSE(red.isEmpty());
    // Nothing tells when the media framework is done with a file it refused:
    // a short sound started on another control meanwhile plays to its end
    // and reports it, which shows the framework's reports came through.
    const QString tick = TestMedia::mp3(dir.path(), "tick.mp3", 0.2);
    ASSERT_FALSE(tick.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PlayerMovieControl* control = play(flashVars({c.path}));
        QSignalSpy firstFrame(control, &mipo::platform::FlashControl::firstFrameShown);
        const auto* view = control->movieView();
        EXPECT_TRUE(waitUntil([&] { return view->caption() == c.message; }, 10000))
            << "caption: " << view->caption().toStdString();
        FlashStage other;
        other.create(PlayerMovieControl::ProgId);
        other.control()->setFlashVars(flashVars({tick}));
        other.control()->LoadMovie(0, movie);
        EXPECT_TRUE(other.waitForCommand("onVideoPlayerComplete", 10000)) << "the sound beside it did not play to its end";
        EXPECT_EQ(view->caption(), c.message);
        EXPECT_FALSE(control->isPlaying());
        EXPECT_EQ(firstFrame.count(), 0) << "what does not play never shows a first frame";
        EXPECT_FALSE(stage.commands().contains("onVideoPlayerComplete"));

        control->setFlashVars(flashVars({red}));
        control->LoadMovie(0, movie);
        EXPECT_TRUE(waitUntil([&] { return view->hasPicture(); }, 3000));
        EXPECT_TRUE(control->isPlaying());
    }
}

// What stands at a path that is no file to play is said in the player area
// in the program's own words, for a video and a picture alike, before any
// reader opens it (a FIFO would hold the window). A damaged file is one it
// cannot play or show; a good one shows its picture.
TEST_F(PlayerMovie, APathThatIsNoFileToPlayIsSaidForWhatItIs)
{
    using P = mipo::platform::FileProblem;
    const std::map<P, QString> said = {
        {P::Missing, "找不到这个文件。"},
        {P::Folder, "这是一个文件夹，不是文件。"},
        {P::NotAFile, "这不是普通文件。"},
        {P::Unreadable, "没有权限读取这个文件。"},
    };
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray video = bytes(TestMedia::flv(dir.path(), "good.flv", "flv1", 1.0));
    const QByteArray red = bytes(TestMedia::jpg(dir.path(), "red.jpg", "0xff0000"));
    ASSERT_FALSE(video.isEmpty() || red.isEmpty());
    const struct {
        const char* type;
        QByteArray good;
        QByteArray damaged;
        QString verb;
        QString damagedText;
    } types[] = {
        {".flv", video, video.left(13), "无法播放：", "无法播放：文件已损坏，或者不是能播放的格式。"},
        {".jpg", red, junkBytes(), "无法打开：", "无法打开：图片已损坏，或者不是能显示的格式。"},
    };
    for (const auto& type : types) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(type.type));
        const FileCases files(dir.filePath(type.type), type.type, type.good, type.damaged);
        for (const FileCases::Row& row : files.rows()) {
            SCOPED_TRACE(std::string(type.type) + ": " + row.what);
            ASSERT_FALSE(row.path.isEmpty()) << "not made";
            PlayerMovieControl* control = nullptr;
            {
                FifoWriterLater writer(row.path);
                const PermissionsApply modes;
                control = play(flashVars({row.path}));
                EXPECT_FALSE(writer.stop()) << "the player waited for a writer";
            }
            const auto* view = control->movieView();
            if (row.problem == P::None && !row.damaged) {
                EXPECT_TRUE(waitUntil([&] { return view->hasPicture(); }, 10000)) << view->caption().toStdString();
                continue;
            }
            const QString text = row.damaged ? type.damagedText : type.verb + said.at(row.problem);
            EXPECT_TRUE(waitUntil([&] { return view->caption() == text; }, 10000)) << view->caption().toStdString();
            EXPECT_FALSE(view->hasPicture());
        }
    }
}

// A picture is read from the very file whose kind was looked at: it is
// opened once, so that nothing (a FIFO that would hold the window) can take
// its place between the look and the reading.
TEST_F(PlayerMovie, APictureIsOpenedOnce)
{
    const QString still = TestMedia::jpg(dir.path(), "red.jpg", "0xff0000");
    const QString moving = TestMedia::gif(dir.path(), "two.gif");
    ASSERT_FALSE(still.isEmpty() || moving.isEmpty());
    for (const QString& picture : {still, moving}) {
        SCOPED_TRACE(picture.toStdString());
        FileOpens opens(picture);
        ASSERT_TRUE(opens.watching());
        PlayerMovieControl* control = play(flashVars({picture}));
        EXPECT_TRUE(waitUntil([&] { return control->movieView()->hasPicture(); }, 10000));
        EXPECT_EQ(opens.opens(), 1);
    }
}

using FlvTestFiles::FlvTag;
using FlvTestFiles::flvTag;

// A video cut before its first whole picture cannot play and says so, as
// every file that cannot play does, and reports neither a first frame nor
// its end. A cut that leaves no whole frame at all used to leave the player
// silent for good now and then (the media framework lost its own error), so
// every cut plays many times, a batch at once; a cut inside the first
// picture of a video whose sound comes first plays that sound without a
// picture. The whole video shows its picture as ever.
TEST_F(PlayerMovie, AVideoCutBeforeItsFirstPictureSaysItCannotPlay)
{
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray sorenson = read(TestMedia::flv(dir.path(), "sorenson.flv", "flv1", 1.0));
    const QByteArray h264 = read(TestMedia::flv(dir.path(), "h264.flv", "libx264", 1.0));
    ASSERT_FALSE(sorenson.isEmpty() || h264.isEmpty()) << "ffmpeg could not make the test videos";
    const FlvTag script = flvTag(sorenson, 18), sound = flvTag(sorenson, 8), picture = flvTag(sorenson, 9);
    const FlvTag h264Picture = flvTag(h264, 9, 1); // after the tag that sets the decoder up
    ASSERT_TRUE(script.end > 0 && sound.end > 0 && picture.end > 0 && h264Picture.end > 0);
    ASSERT_LT(sound.end, picture.start) << "the cut inside the first picture is meant to hold sound";
    const QString broken = "无法播放：文件已损坏，或者不是能播放的格式。";
    const struct {
        const char* what;
        QByteArray bytes;
        bool plays;
    } cuts[] = {
        {"the header alone", sorenson.left(9), false},
        {"the header and the size before the first tag", sorenson.left(13), false},
        {"in the middle of the first tag", sorenson.left((script.start + script.end) / 2), false},
        {"after the first tag", sorenson.left(script.end + 4), false},
        {"in the middle of the first picture", sorenson.left((picture.start + picture.end) / 2), false},
        {"an H.264 video in the middle of its first picture, after its decoder set-up",
         h264.left((h264Picture.start + h264Picture.end) / 2), false},
        {"the whole video", sorenson, true},
    };
    // Each cut many times, a batch at a time (a stand of its own each).
    struct Run {
        const char* what;
        QString path;
        bool plays;
        std::unique_ptr<FlashStage> stage;
        PlayerMovieControl* control = nullptr;
        bool shown = false;
    };
    constexpr int Runs = 20, AtOnce = 30;
    std::vector<Run> runs;
    for (const auto& c : cuts) {
        const QString path = writeTestFile(dir.path(), QString("cut-%1.flv").arg(&c - cuts), c.bytes);
        for (int i = 0; i < Runs; ++i)
            runs.push_back({c.what, path, c.plays, nullptr, nullptr, false});
    }
    const auto ended = [&](const Run& r) { return r.shown || r.control->movieView()->caption() == broken; };
    for (size_t first = 0; first < runs.size(); first += AtOnce) {
        const auto batch = std::span(runs).subspan(first, std::min<size_t>(AtOnce, runs.size() - first));
        for (Run& r : batch) {
            r.stage = std::make_unique<FlashStage>();
            r.stage->create(PlayerMovieControl::ProgId);
            r.control = static_cast<PlayerMovieControl*>(r.stage->control());
            QObject::connect(r.control, &mipo::platform::FlashControl::firstFrameShown, r.control, [&r] { r.shown = true; });
            r.control->setFlashVars(flashVars({r.path}));
            r.control->LoadMovie(0, movie);
        }
        EXPECT_TRUE(waitUntil([&] { return std::ranges::all_of(batch, ended); }, 60000)) << "a player stayed silent";
        for (Run& r : batch) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(r.shown, r.plays);
            if (!r.plays) {
                EXPECT_EQ(r.control->movieView()->caption(), broken);
                EXPECT_FALSE(r.stage->commands().contains("onVideoPlayerComplete"));
            }
            r.stage.reset();
        }
    }
}

// The start file's video starts loading before the window exists; the
// control that plays it takes that media player over, loaded or not, and
// what could not be loaded still gets the program's message.
TEST_F(PlayerMovie, APreloadedVideoIsTakenOverByTheControlThatPlaysIt)
{
    const QString video = TestMedia::flv(dir.path(), "start.flv", "flv1", 1.0);
    ASSERT_FALSE(video.isEmpty());
    const QString broken = writeTestFile(dir.path(), "broken.flv", junkBytes());
    // The preloaded player, once it has loaded or refused the file.
    const auto preloadDone = [] {
        const QList<QMediaPlayer*> players = qApp->findChildren<QMediaPlayer*>();
        return players.size() == 1
            && (players[0]->mediaStatus() == QMediaPlayer::LoadedMedia || players[0]->mediaStatus() == QMediaPlayer::InvalidMedia);
    };
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded already" : "still loading");
        PlayerMovieControl::preload(video);
        ASSERT_EQ(qApp->findChildren<QMediaPlayer*>().size(), 1);
        if (loaded) {
            ASSERT_TRUE(waitUntil(preloadDone, 10000));
        }
        PlayerMovieControl* control = play(flashVars({video}));
        EXPECT_TRUE(qApp->findChildren<QMediaPlayer*>().isEmpty());
        QSignalSpy firstFrame(control, &mipo::platform::FlashControlBase::firstFrameShown);
        EXPECT_TRUE(waitUntil([&] { return !firstFrame.isEmpty(); }, 5000));
        EXPECT_TRUE(stage.waitForCommand("onVideoPlayerComplete", 10000));
        stage.owned().reset();
    }
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "refused already" : "still loading");
        PlayerMovieControl::preload(broken);
        if (loaded) {
            ASSERT_TRUE(waitUntil(preloadDone, 10000));
        }
        PlayerMovieControl* control = play(flashVars({broken}));
        EXPECT_TRUE(
            waitUntil([&] { return control->movieView()->caption() == "无法播放：文件已损坏，或者不是能播放的格式。"; }, 10000))
            << control->movieView()->caption().toStdString();
        stage.owned().reset();
    }
}
