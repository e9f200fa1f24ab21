// The real player hosts in the real window, headless: a video and a game
// dropped on the window play in its player area, and what they report
// reaches the window.
#include "PlayerWindowFixture.h"

#include "../../platform_media/flash/TestMedia.h"
#include "../../platform_media/flash/TinySwf.h"
#include "platform/webengine/FlashUrlScheme.h"
#include "platform/media/PlayerMovieControl.h"
#include "platform/media/PlayerMovieView.h"
#include "platform/media/RealFlashControlFactory.h"
#include "collections/AlbumInfo.h"
#include "collections/CollectionWriter.h"
#include "collections/ItemEntry.h"
#include "collections/MipReaders.h"
#include "support/WaitUntil.h"
#include "web/qorFlv.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using mipo::app::frmMain;
using mipo::platform::FlashControlBase;

namespace {

class PlayerPlayback : public PlayerWindowFixture {
protected:
    frmMain& startReal()
    {
        mipo::platform::FlashUrlScheme::registerScheme();
        frmMain& w = start(std::make_shared<mipo::platform::RealFlashControlFactory>());
        w.imgTools_Click(1);
        w.show();
        return w;
    }

    // Drops the file on the window and waits until its first picture is drawn.
    bool dropAndWait(frmMain& w, const QString& path, int ms)
    {
        w.GotADrop(path, QString(), &w);
        auto* control = qobject_cast<FlashControlBase*>(w.player().control());
        if (!control)
            return false;
        QSignalSpy shown(control, &FlashControlBase::firstFrameShown);
        return waitUntil([&] { return !shown.isEmpty(); }, ms);
    }

    // The player area as the window shows it, kept beside the build for a look.
    QImage shot(frmMain& w, const QString& name)
    {
        QTest::qWait(200);
        const QImage image = w.grab().toImage();
        image.save(QString(MIPO_BINARY_DIR) + "/" + name);
        const QRect area(part(w, "dragPic")->mapTo(&w, QPoint(0, 0)), part(w, "dragPic")->size());
        return image.copy(area);
    }
};

// A collection of the files, an item each, named after the file.
bool writeCollection(const QString& target, const QStringList& files)
{
    mipo::collections::AlbumInfo album;
    album.name = QStringLiteral("合集");
    for (const QString& file : files)
        album.items << mipo::collections::ItemEntry{QFileInfo(file).baseName(), file, {}, {}}.join();
    return mipo::collections::CollectionWriter::Write(album, target).ok;
}

// How many distinct colours a picture shows (to a few bits a channel) along
// three lines across it: the test pattern's bars give many, an empty area one.
int colourCount(const QImage& picture)
{
    QSet<QRgb> colours;
    for (int y : {picture.height() / 4, picture.height() / 2, picture.height() * 3 / 4})
        for (int x = 0; x < picture.width(); x += 5)
            colours.insert(picture.pixel(x, y) & 0xE0E0E0);
    return int(colours.size());
}

bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST_F(PlayerPlayback, AVideoPlaysInThePlayerAreaAndItsFullScreenButtonReachesTheWindow)
{
    const QString video = TestMedia::flv(dir.path(), "clip & <1>.flv", "flv1", 3.0);
    ASSERT_FALSE(video.isEmpty());
    frmMain& w = startReal();
    ASSERT_TRUE(dropAndWait(w, video, 5000));
    const QImage area = shot(w, "flv-in-window.png");
    // The test pattern's colour bars fill the area: many distinct colours along a line.
    QSet<QRgb> colours;
    for (int x = 0; x < area.width(); x += 10)
        colours.insert(area.pixel(x, area.height() / 3) & 0xE0E0E0);
    EXPECT_GE(colours.size(), 5);

    auto* player = qobject_cast<mipo::platform::PlayerMovieControl*>(w.player().control());
    ASSERT_TRUE(player);
    // Its panel showing brings the window's return button up ("closeshow").
    player->movieView()->showPanel();
    EXPECT_TRUE(waitUntil([&] { return !part<QLabel>(w, "showReturn")->isHidden(); }, 2000));
    shot(w, "flv-panel-in-window.png");
    player->fullScreenClicked();
    EXPECT_TRUE(waitUntil([&] { return w.player().FullScreenMode(); }, 2000));
    shot(w, "flv-full-screen.png");
    player->fullScreenClicked();
    EXPECT_TRUE(waitUntil([&] { return !w.player().FullScreenMode(); }, 2000));
    EXPECT_FALSE(player->fullScreen());
}

TEST_F(PlayerPlayback, AGamePlaysInThePlayerArea)
{
    TinySwf swf;
    const QString path = dir.filePath("game.swf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swf.bytes());
    }
    frmMain& w = startReal();
    ASSERT_TRUE(dropAndWait(w, path, 30000));
    QImage area;
    EXPECT_TRUE(waitUntil(
        [&] {
            area = shot(w, "swf-in-window.png");
            return near(area.pixelColor(area.width() / 2, area.height() / 2), swf.shape);
        },
        5000));
    EXPECT_TRUE(near(area.pixelColor(10, 10), swf.background));
}

// What a game reports reaches the window, also from the second game, which
// takes over the page warmed up while the first one played.
TEST_F(PlayerPlayback, GamesReportsReachTheWindow)
{
    TinySwf first, second;
    first.argument = "closeshow";
    second.background = QColor(0x10, 0xA0, 0x30);
    second.argument = "FullScreenOnShape";
    const QString firstPath = dir.filePath("first.swf"), secondPath = dir.filePath("second.swf");
    for (auto [swf, path] : {std::pair{&first, firstPath}, std::pair{&second, secondPath}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swf->bytes());
    }
    frmMain& w = startReal();
    ASSERT_TRUE(dropAndWait(w, firstPath, 30000));
    EXPECT_TRUE(waitUntil([&] { return !part<QLabel>(w, "showReturn")->isHidden(); }, 5000)) << "closeshow did not arrive";
    EXPECT_FALSE(w.player().FullScreenMode());

    QTest::qWait(1000); // the spare page warms up meanwhile
    ASSERT_TRUE(dropAndWait(w, secondPath, 30000));
    EXPECT_TRUE(waitUntil([&] { return w.player().FullScreenMode(); }, 5000)) << "FullScreenOnShape did not arrive";
    QImage area;
    EXPECT_TRUE(waitUntil(
        [&] {
            area = shot(w, "swf-second-full-screen.png");
            return near(area.pixelColor(10, 10), second.background);
        },
        5000));
}

// A file that does not play shows why in the player area. Once the user has
// been on another page, the offline page comes back without that message;
// a game that plays is still there after the same round.
TEST_F(PlayerPlayback, AMessageAboutAFileThatDoesNotPlayIsGoneAfterAnotherPage)
{
    using Showing = mipo::platform::FlashControl::Showing;
    frmMain& w = startReal();
    // The light pixels of the player area: the message's letters on black.
    const auto lightPixels = [&] {
        const QImage area = shot(w, "player-area.png");
        int light = 0;
        for (int y = 0; y < area.height(); y += 2)
            for (int x = 0; x < area.width(); x += 2)
                light += qGray(area.pixel(x, y)) > 150;
        return light;
    };
    for (const char* name : {"x.swf", "x.flv"}) {
        SCOPED_TRACE(name);
        const QString empty = dir.filePath(QLatin1String(name));
        QFile(empty).open(QIODevice::WriteOnly);
        w.GotADrop(empty, QString(), &w);
        ASSERT_TRUE(
            waitUntil([&] { return w.player().control() && w.player().control()->showing() == Showing::Message; }, 30000));
        EXPECT_GT(lightPixels(), 0) << "no message in the player area";

        w.imgTools_Click(2);
        w.imgTools_Click(1);
        EXPECT_EQ(w.player().control(), nullptr);
        EXPECT_EQ(lightPixels(), 0) << "the message is still there";
    }

    TinySwf swf;
    const QString game = dir.filePath("game.swf");
    {
        QFile f(game);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swf.bytes());
    }
    ASSERT_TRUE(dropAndWait(w, game, 30000));
    ASSERT_TRUE(waitUntil([&] { return w.player().control()->showing() == Showing::Picture; }, 5000));
    w.imgTools_Click(2);
    w.imgTools_Click(1);
    ASSERT_NE(w.player().control(), nullptr);
    EXPECT_EQ(w.player().control()->showing(), Showing::Picture);
}

// Items of sound alone play as any other item, also when their header
// announces pictures (as the joiner writes every file it joins): each plays
// to its end, counts as played, and continuous play goes on to the next item.
TEST_F(PlayerPlayback, ContinuousPlayGoesOnThroughItemsOfSoundAlone)
{
    const QString tone = TestMedia::soundFlv(dir.path(), "tone.flv", "libmp3lame", 0.5);
    const QString aac = TestMedia::soundFlv(dir.path(), "aac.flv", "aac", 0.5);
    const QString video = TestMedia::flv(dir.path(), "clip.flv", "flv1", 1.0);
    ASSERT_FALSE(tone.isEmpty() || aac.isEmpty() || video.isEmpty());
    const QString joined = dir.filePath("joined.flv");
    ASSERT_TRUE(mipo::web::qorFlv::JoinFlvFiles({tone, tone}, joined));
    const QString album = dir.filePath("sound.mip");
    ASSERT_TRUE(writeCollection(album, {tone, aac, joined, video}));

    frmMain& w = startReal();
    QStringList played; // the extracted items, as each shows its first frame (or sound)
    QObject::connect(&w.player(), &mipo::app::PlayerHost::played, &w,
                     [&](const QString& file) { played << QFileInfo(file).fileName(); });
    part<QCheckBox>(w, "chkLX")->setChecked(true);
    emit w.library().collectionChosen(album);
    w.collection().imgList_Click(1);
    EXPECT_TRUE(waitUntil([&] { return played.size() == 4; }, 30000));
    EXPECT_EQ(played.join(' ').toStdString(), "qorMipFile_1.flv qorMipFile_2.flv qorMipFile_3.flv qorMipFile_4.flv");
    EXPECT_TRUE(boxes->shown().empty());
}

// In a collection cut short, an item beyond the cut says so in a message;
// behind it the player area shows nothing of the item that played before.
TEST_F(PlayerPlayback, AnItemBeyondTheCutLeavesNoPictureOfTheItemBeforeBehindItsMessage)
{
    using Showing = mipo::platform::FlashControl::Showing;
    const QString first = TestMedia::flv(dir.path(), "first.flv", "flv1", 1.0);
    const QString second = TestMedia::flv(dir.path(), "second.flv", "flv1", 1.0);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    const QString album = dir.filePath("cut.mip");
    ASSERT_TRUE(writeCollection(album, {first, second}));
    // The second item half there, as an interrupted download leaves it.
    ASSERT_TRUE(QFile(album).resize(QFileInfo(album).size() - QFileInfo(second).size() / 2));

    frmMain& w = startReal();
    emit w.library().collectionChosen(album);
    w.collection().imgList_Click(1);
    // The first item plays to its end and keeps its last picture up.
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* player = qobject_cast<mipo::platform::PlayerMovieControl*>(w.player().control());
            return player && player->showing() == Showing::Picture && !player->isPlaying();
        },
        15000));
    EXPECT_GE(colourCount(shot(w, "collection-first-item.png")), 5) << "the first item's picture is not in the player area";

    QImage behind;
    boxes->whileOpen([&] {
        const QImage whole = w.grab().toImage();
        whole.save(QString(MIPO_BINARY_DIR) + "/collection-item-beyond-the-cut.png");
        behind = whole.copy(QRect(part(w, "dragPic")->mapTo(&w, QPoint(0, 0)), part(w, "dragPic")->size()));
    });
    w.collection().imgList_Click(2);
    ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 5000));
    EXPECT_EQ(boxes->texts(), QStringList{mipo::collections::IncompleteItemMessage});
    EXPECT_EQ(boxes->shown()[0].icon, mipo::platform::MsgIcon::Critical);
    ASSERT_FALSE(behind.isNull());
    EXPECT_LE(colourCount(behind), 2) << "a picture stays behind the message";
}
