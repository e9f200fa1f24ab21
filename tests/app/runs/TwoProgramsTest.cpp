// Two copies of the real program at once, under one user and one temporary
// folder, each on a private X server and each with a collection of its own
// whose items have the same sizes as the other's: each plays its own items,
// also when it plays an item again after the other extracted its own.
#include "SampleCollection.h"
#include "collections/AlbumInfo.h"
#include "collections/CollectionWriter.h"
#include "collections/ItemEntry.h"
#include "support/RealProgram.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/XWindows.h"

namespace {

// The window opens in the middle of the screen (no window manager runs), so
// the places to click lie at fixed offsets from there.
constexpr int kScreenWidth = 1280, kScreenHeight = 800;
constexpr int kWindowWidth = 961, kWindowHeight = 605;
const QPoint kWindow((kScreenWidth - kWindowWidth) / 2, (kScreenHeight - kWindowHeight) / 2);
const QPoint kFirstLibraryEntry = kWindow + QPoint(64, 181); // under "MIP文件" in "mip-根目录"
const QPoint kStripElement1 = kWindow + QPoint(885, 275);    // the first item's thumbnail
const QPoint kStripElement2 = kWindow + QPoint(885, 379);
const QPoint kPlayer = kWindow + QPoint(477, 333); // the middle of the player area

const QRgb kRed = qRgb(200, 30, 30), kGreen = qRgb(30, 170, 60), kBlue = qRgb(30, 60, 200), kYellow = qRgb(220, 200, 20);

// A private X server's screen as the user sees and handles it: the pointer
// clicks through XTest, the colours are read back from the root window.
class UserScreen {
public:
    explicit UserScreen(const QString& display)
        : display_(connectX(display.toLatin1().constData()))
    {
    }

    bool connected() const { return display_ != nullptr; }

    void click(QPoint at)
    {
        // The pointer rests a moment before the press, as a hand's would.
        XTestFakeMotionEvent(display_.get(), 0, at.x(), at.y(), 0);
        XSync(display_.get(), False);
        QThread::msleep(150);
        XTestFakeButtonEvent(display_.get(), 1, True, 0);
        XTestFakeButtonEvent(display_.get(), 1, False, 50);
        XSync(display_.get(), False);
    }

    QRgb pixel(QPoint at) { return screenPixel(display_.get(), at); }

    // True once the player area shows the colour, give or take the renderer's rounding.
    bool waitForPlayer(QRgb colour)
    {
        return playerShows([colour](QRgb now) {
            return std::abs(qRed(now) - qRed(colour)) < 12 && std::abs(qGreen(now) - qGreen(colour)) < 12
                && std::abs(qBlue(now) - qBlue(colour)) < 12;
        });
    }
    // True once the album panel has taken the empty (black) player's place.
    bool waitForAlbumPanel()
    {
        return playerShows([](QRgb now) { return qRed(now) + qGreen(now) + qBlue(now) > 300; });
    }

    // Whether the player area comes to show what `shown` looks for, within
    // the time a program takes to open an item on a loaded machine.
    bool playerShows(const std::function<bool(QRgb)>& shown)
    {
        return waitUntil(
            [&] {
                last_ = pixel(kPlayer);
                return shown(last_);
            },
            20000);
    }

    // The colour the player area showed last.
    std::string last() const
    {
        return QStringLiteral("player showed #%1").arg(last_ & 0xffffff, 6, 16, QLatin1Char('0')).toStdString();
    }

private:
    XConnection display_;
    QRgb last_ = 0;
};

class TwoProgramsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString tmp = dir.filePath(QStringLiteral("tmp"));

    // A program folder with a copy of the program and one collection of two items.
    QString makeHome(const QString& name, QRgb first, QRgb second)
    {
        const QString home = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(home + QStringLiteral("/mip")));
        mipo::collections::AlbumInfo album;
        album.name = name;
        int k = 0;
        for (QRgb colour : {first, second}) {
            // Outside the program folder, whose own files the library lists too.
            const QString movie = dir.filePath(name + QStringLiteral("-item%1.swf").arg(++k));
            QFile f(movie);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(mipo::fixtures::tinySwf(colour));
            f.close();
            album.items << mipo::collections::ItemEntry{QStringLiteral("item%1").arg(k), movie, QString(), QString()}.join();
        }
        const auto written = mipo::collections::CollectionWriter::Write(album, home + QStringLiteral("/mip/") + name + ".mip");
        EXPECT_TRUE(written.ok) << written.message.toStdString();
        return home;
    }
};

} // namespace

TEST_F(TwoProgramsTest, EachPlaysItsOwnItems)
{
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString homeA = makeHome(QStringLiteral("A"), kRed, kGreen);
    const QString homeB = makeHome(QStringLiteral("B"), kBlue, kYellow);
    ASSERT_EQ(QFileInfo(homeA + "/mip/A.mip").size(), QFileInfo(homeB + "/mip/B.mip").size());

    const QString screen = QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight);
    XvfbServer serverA(screen), serverB(screen);
    ASSERT_TRUE(serverA.running() && serverB.running());
    RealProgram programA({homeA, tmp, serverA.display(), false}), programB({homeB, tmp, serverB.display(), false});
    UserScreen a(serverA.display()), b(serverB.display());
    ASSERT_TRUE(a.connected() && b.connected());
    ASSERT_TRUE(programA.waitFor(QStringLiteral("page "), 30000)) << programA.err.toStdString();
    ASSERT_TRUE(programB.waitFor(QStringLiteral("page "), 30000)) << programB.err.toStdString();

    a.click(kFirstLibraryEntry);
    b.click(kFirstLibraryEntry);
    ASSERT_TRUE(a.waitForAlbumPanel()) << a.last();
    ASSERT_TRUE(b.waitForAlbumPanel()) << b.last();

    a.click(kStripElement1);
    ASSERT_TRUE(a.waitForPlayer(kRed)) << a.last();
    b.click(kStripElement1);
    ASSERT_TRUE(b.waitForPlayer(kBlue)) << b.last();

    // The first item again, after another: the copy already extracted is
    // played, and it must still be this program's own.
    a.click(kStripElement2);
    ASSERT_TRUE(a.waitForPlayer(kGreen)) << a.last();
    a.click(kStripElement1);
    EXPECT_TRUE(a.waitForPlayer(kRed)) << a.last();
    b.click(kStripElement2);
    ASSERT_TRUE(b.waitForPlayer(kYellow)) << b.last();
    b.click(kStripElement1);
    EXPECT_TRUE(b.waitForPlayer(kBlue)) << b.last();
}
