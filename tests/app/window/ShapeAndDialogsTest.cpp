/*
 * Tests the window-shaping helpers and the file-dialog wrapper. ShapeMeRuns scans an image row by
 * row for runs of the key colour, giving {row, first column, last column}. ShapeMeRegion turns
 * those runs into holes in the full rectangle. ShapeMe applies the resulting mask to exactly one
 * of a form or a picture box, and otherwise shows an error box. The qorCD tests turn the dialog
 * filter text into Qt filters and check what scripted open, save and folder answers come back as.
 * That includes the cancel mark and the joined multi-selection string.
 */
#include "app/window/ShapeMe.h"
#include "app/window/qorCD.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedFileDialogs.h"

#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo;
using app::ShapeRun;

namespace {

// A 4 x 3 picture from rows of characters: 'k' key colour (black), '.' white.
QImage picture(std::initializer_list<const char*> rows)
{
    // Width comes from the first row, so every row must be that long.
    QImage img(int(strlen(*rows.begin())), int(rows.size()), QImage::Format_RGB32);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            img.setPixel(x, y, row[x] == 'k' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        ++y;
    }
    return img;
}

TEST(ShapeMe, RunsOfTheKeyColourBecomeHoles)
{
    struct Case {
        const char* what;
        QImage image;
        // Each run is {row, first column, last column}, both columns inclusive.
        std::vector<ShapeRun> runs;
        int area; // pixels left in the region
    };
    // First case: "...k" gives {0,3,3} and "..kk" gives {1,2,3}, which is 1 + 2 = 3 holes out of
    // 12. A run reaching the last column must still be closed at the row's end.
    const Case cases[] = {
        {"key colour in the last column", picture({"...k", "..kk", "...."}), {{0, 3, 3}, {1, 2, 3}}, 12 - 3},
        {"no key colour", picture({"....", "....", "...."}), {}, 12},
        {"all key colour", picture({"kkkk", "kkkk", "kkkk"}), {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}, 0},
        {"two runs in a row", picture({"k.kk", "....", ".k.."}), {{0, 0, 0}, {0, 2, 3}, {2, 1, 1}}, 12 - 4},
    };
    for (const Case& c : cases) {
        // Key colour 0 is black, the 'k' pixels.
        const auto runs = app::ShapeMeRuns(c.image, 0, c.image.width(), c.image.height());
        EXPECT_EQ(runs, c.runs) << c.what;
        const QRegion region = app::ShapeMeRegion(runs, c.image.width(), c.image.height());
        int area = 0;
        // The rectangles of a QRegion do not overlap, so their summed areas give the pixel count.
        for (const QRect& r : region)
            area += r.width() * r.height();
        EXPECT_EQ(area, c.area) << c.what;
        // Every key pixel is a hole, every other pixel stays.
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x)
                EXPECT_EQ(region.contains(QPoint(x, y)), c.image.pixel(x, y) != qRgb(0, 0, 0)) << c.what << " " << x << "," << y;
    }
}

TEST(ShapeMe, KeyColourIsBlueGreenRed)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    img.setPixel(1, 0, qRgb(0x33, 0x22, 0x11));
    // A key of 0x332211 matches the pixel made from red 0x11, green 0x22 and blue 0x33, so red
    // sits in the low byte. Only pixel 0 becomes a hole; pixel 1, with the bytes reversed, stays.
    EXPECT_EQ(app::ShapeMeRuns(img, 0x332211, 2, 1), (std::vector<ShapeRun>{{0, 0, 0}}));
}

TEST(ShapeMe, ShapesAPictureBoxAndRefusesBothOrNeitherTarget)
{
    platform::ScopedScriptedMessageBoxes boxes;
    QLabel box;
    box.resize(6, 4);
    QPixmap pm(6, 4);
    pm.fill(Qt::white);
    {
        // The painter is scoped so that it ends before the pixmap is handed to the label.
        QPainter p(&pm);
        p.fillRect(0, 0, 2, 1, Qt::black);
    }
    box.setPixmap(pm);
    app::ShapeMe(0, true, nullptr, &box);
    EXPECT_FALSE(box.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(box.mask().contains(QPoint(1, 0)));
    EXPECT_TRUE(box.mask().contains(QPoint(2, 0)));
    EXPECT_TRUE(boxes->shown().empty());

    QWidget form;
    const QRegion before = box.mask();
    // Both targets, then neither: each call shows the same error box, the box keeps its earlier
    // mask and the form gets no mask.
    app::ShapeMe(0, true, &form, &box);
    app::ShapeMe(0, true, nullptr, nullptr);
    ASSERT_EQ(boxes->shown().size(), 2u);
    for (const auto& shown : boxes->shown()) {
        EXPECT_EQ(
            shown.text,
            QStringLiteral(
                "Must pass in the name of either a Form OR a PictureBox. TransForm received NONE or BOTH. Function failed."));
        EXPECT_EQ(shown.title, QStringLiteral("ShapeMe Subroutine"));
        EXPECT_EQ(shown.buttons, platform::MsgButtons::Ok);
    }
    EXPECT_EQ(box.mask(), before);
    EXPECT_TRUE(form.mask().isEmpty());
}

TEST(ShapeMe, APictureAllOfTheKeyColourVanishes)
{
    // Drawn over a white parent: a shaped-away box lets the parent show through.
    platform::ScopedScriptedMessageBoxes boxes;
    // The white parent fills its own background, so any pixel of the all-black box that is masked
    // away shows white in the grab.
    QWidget parent;
    parent.resize(10, 10);
    QPalette white = parent.palette();
    white.setColor(QPalette::Window, Qt::white);
    parent.setPalette(white);
    parent.setAutoFillBackground(true);
    QLabel box(&parent);
    box.setGeometry(0, 0, 6, 4);
    QPixmap pm(6, 4);
    pm.fill(Qt::black);
    box.setPixmap(pm);

    app::ShapeMe(0, true, nullptr, &box);
    const QImage shown = parent.grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 2), QPoint(5, 3)})
        EXPECT_EQ(shown.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
}

// ---- dialogs ----

TEST(Dialogs, FilterTextBecomesOneEntryPerPair)
{
    // The pieces of "description|pattern" pairs become one Qt entry each, "description
    // (patterns)", with the semicolons turned into spaces.
    EXPECT_EQ(app::qorCD::dialogFilters(QStringLiteral("所有支持文件|*.swf;*.flv|FLV视频(*.flv)|*.flv")),
              (QStringList{QStringLiteral("所有支持文件 (*.swf *.flv)"), QStringLiteral("FLV视频(*.flv) (*.flv)")}));
    // A trailing "|" adds nothing.
    EXPECT_EQ(app::qorCD::dialogFilters(QStringLiteral("所有文件(*.*)|*.*|")),
              QStringList{QStringLiteral("所有文件(*.*) (*.*)")});
}

TEST(Dialogs, OpenAnswersOnePathASelectionOrTheCancelMark)
{
    platform::ScopedScriptedFileDialogs dialogs;
    // The four scripted answers are used in order by the four ShowOpen calls below; the last one
    // cancels.
    dialogs->answerOpen({QStringLiteral("/games/a.swf")});
    dialogs->answerOpen({QStringLiteral("/games/a.swf"), QStringLiteral("/games/b c.flv")});
    dialogs->answerOpen({QStringLiteral("/a.swf"), QStringLiteral("/b.swf")});
    dialogs->answerCancel(platform::ScriptedFileDialogs::Request::Open);

    const QString filter = QStringLiteral("Flash游戏文件(*.swf)|*.swf");
    EXPECT_EQ(app::qorCD::ShowOpen(nullptr, filter, {}, {}), QStringLiteral("/games/a.swf"));
    const QString two = app::qorCD::ShowOpen(nullptr, filter, {}, {});
    // A multiple selection comes back as the folder followed by each file name, all joined with
    // "#|#". selectedPaths rebuilds the full paths from it.
    EXPECT_EQ(two, QStringLiteral("/games#|#a.swf#|#b c.flv"));
    EXPECT_EQ(app::qorCD::selectedPaths(two), (QStringList{QStringLiteral("/games/a.swf"), QStringLiteral("/games/b c.flv")}));
    // The root folder keeps its separator, and callers must not double it.
    const QString root = app::qorCD::ShowOpen(nullptr, filter, {}, {});
    EXPECT_EQ(root, QStringLiteral("/#|#a.swf#|#b.swf"));
    EXPECT_EQ(app::qorCD::selectedPaths(root), (QStringList{QStringLiteral("/a.swf"), QStringLiteral("/b.swf")}));
    // A cancelled open returns the mark "qorERROR", for which selectedPaths yields nothing.
    EXPECT_EQ(app::qorCD::ShowOpen(nullptr, filter, {}, {}), QStringLiteral("qorERROR"));
    EXPECT_TRUE(app::qorCD::selectedPaths(QStringLiteral("qorERROR")).isEmpty());

    // Every call asked for a dialog, including the cancelled one. The first request carries the
    // default open title and the converted filter.
    ASSERT_EQ(dialogs->requests().size(), 4u);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("打开文件"));
    EXPECT_EQ(dialogs->requests()[0].filters, QStringList{QStringLiteral("Flash游戏文件(*.swf) (*.swf)")});
}

TEST(Dialogs, SaveAndFolderAnswers)
{
    QTemporaryDir dir;
    platform::ScopedScriptedFileDialogs dialogs;
    dialogs->answerSave(QStringLiteral("/out/joined.flv"));
    dialogs->answerCancel(platform::ScriptedFileDialogs::Request::Save);
    dialogs->answerFolder(QStringLiteral("/data/games"));
    dialogs->answerCancel(platform::ScriptedFileDialogs::Request::Folder);

    // Arguments are filter text, default file name, starting folder and filter index. The request
    // records each of them (r[0] below).
    EXPECT_EQ(app::qorCD::ShowSave(nullptr, QStringLiteral("FLV视频(*.flv)|*.flv"), QStringLiteral("joined.flv"), dir.path(), 1),
              QStringLiteral("/out/joined.flv"));
    EXPECT_EQ(app::qorCD::ShowSave(nullptr, QStringLiteral("FLV视频(*.flv)|*.flv"), QString(), QStringLiteral("D:\\"), 1),
              QStringLiteral("qorERROR"));
    EXPECT_EQ(app::qorCD::BrowseFolder(nullptr, QStringLiteral("选择默认下载保存目录")), QStringLiteral("/data/games"));
    // A cancelled folder choice returns an empty string, not the "qorERROR" mark that open and
    // save return.
    EXPECT_EQ(app::qorCD::BrowseFolder(nullptr, QStringLiteral("选择默认下载保存目录")), QString());

    const auto& r = dialogs->requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].title, QStringLiteral("保存文件"));
    EXPECT_EQ(r[0].defaultName, QStringLiteral("joined.flv"));
    EXPECT_EQ(r[0].filterIndex, 1);
    EXPECT_EQ(r[0].folder, dir.path());
    // A Windows folder that does not exist here starts in the home folder.
    EXPECT_EQ(r[1].folder, QDir::homePath());
    EXPECT_EQ(r[2].title, QStringLiteral("选择默认下载保存目录"));
}

} // namespace
