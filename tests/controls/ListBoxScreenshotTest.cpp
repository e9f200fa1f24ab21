#include "ListBoxFixture.h"

#include "controls/Skins.h"
#include "controls/Xp_ProgressBar.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace mipo::controls;
using namespace mipo::controls::test;

namespace {

// Renders the library list as a person sees it: two groups, a selected row,
// a row with a picture, a separator, and the first group's bar pinned at the
// top after a scroll. The picture lands in the build folder for a look.
TEST(ListBoxScreenshot, TwoGroupsWithASelectionAndAPinnedHeader)
{
    auto list = makeList(160, 300);
    list->setBackColor(0xFFFFFF);
    QFont itemFont(QStringLiteral("Noto Sans CJK SC"));
    itemFont.setPointSize(9);
    QFont headerFont = itemFont;
    headerFont.setBold(true);
    list->setItemFont(makeFont(itemFont));
    list->setItemSelFont(makeFont(itemFont));
    list->setHeaderFont(makeFont(headerFont));
    list->setHeaderExpandFont(makeFont(headerFont));

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(230, 120, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 14, 14);
    }
    ASSERT_TRUE(list->AddImage(makePicture(icon)));

    list->AddHeader(QStringLiteral("games"), QStringLiteral("小游戏 (12)"));
    list->AddHeader(QStringLiteral("videos"), QStringLiteral("视频 (3)"));
    for (int i = 0; i < 12; ++i)
        list->AddItem(QStringLiteral("games"), QStringLiteral("游戏 %1.swf").arg(i + 1), i == 0 ? 0 : -1);
    list->AddItem(QStringLiteral("videos"), QStringLiteral("最近"), -1, true);
    for (int i = 0; i < 3; ++i)
        list->AddItem(QStringLiteral("videos"), QStringLiteral("视频 %1.flv").arg(i + 1), 0);
    list->setItemSelected(0, 5, true);
    list->RedrawAll();
    list->scrollBar()->setValue(60);

    ASSERT_EQ(list->PinnedSlots().front(), 0);
    EXPECT_EQ(bgrAt(*list, 130, 1), headerSkinColumn(1));  // the pinned bar on top
    EXPECT_EQ(bgrAt(*list, 130, 122 - 60 + 10), 0x8B6425); // row 5 at content 122..142

    // the list beside its scroll bar, as the window shows them
    QImage shot(list->width(), list->height(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        p.drawImage(0, 0, list->surfaceImage());
        p.drawImage(list->ItemWidth(), 0, list->scrollBar()->image());
    }
    const QString dir = QStringLiteral(MIPO_BINARY_DIR "/tests/controls");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/listbox.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_TRUE(QFileInfo::exists(path));
}

// The eight looks of the progress bar at different fills, and the moving
// mode, for a look at the pictures the bars are made of.
TEST(ListBoxScreenshot, ProgressBarLooks)
{
    QImage shot(311, 9 * 27, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(236, 233, 216));
    QPainter p(&shot);
    for (int look = 0; look < 8; ++look) {
        Xp_ProgressBar bar;
        bar.resize(307, 23);
        bar.UserControl_Resize();
        bar.setProgressLook(look);
        bar.setValue(20 + 10 * look);
        EXPECT_EQ(bar.image().pixel(8, 11), Skins::progressLook(look)[2].pixel(4, 5)) << look;
        p.drawImage(2, 2 + 27 * look, bar.image());
    }
    Xp_ProgressBar moving;
    moving.resize(285, 21);
    moving.UserControl_Resize();
    moving.setStyle(1);
    for (int v = 0; v < 10; ++v)
        moving.setValue(v);
    p.drawImage(2, 2 + 27 * 8, moving.image());
    p.end();
    const QString dir = QStringLiteral(MIPO_BINARY_DIR "/tests/controls");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/progressbars.png")));
}

} // namespace
