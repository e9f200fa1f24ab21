/*
 * Checks how LibrarySelection flattens a LibraryModel into parallel lists of names, paths and row
 * addresses, leaving out separators. It also checks how choose, setPlaying and rebuild keep track
 * of the entry being shown. The model holds two groups in which the name tank appears at two
 * different paths. That shows a restore after a rebuild following the row's identity, not its
 * name.
 */
#include "app/library/LibrarySelection.h"

#include <gtest/gtest.h>

using namespace mipo::app;

namespace {

LibraryRow sep(const QString& text)
{
    // Separators carry picture -1 and no name or path.
    return {text, -1, true, {}, {}};
}
LibraryRow file(const QString& name, const QString& path)
{
    // The picture number comes from the path through pictureForPath.
    return {name, pictureForPath(path), false, name, path};
}

// Two groups: a load list with a .swf, a folder with a .mip and two .swf files,
// one of which has the same name as the load-list entry.
LibraryModel library()
{
    LibraryModel m;
    m.groups.append({"key0", "加载文件目录", {sep("SWF文件"), file("tank", "/load/tank.swf")}, true});
    m.groups.append(
        {"key1",
         "程序文件夹",
         {sep("MIP文件"), file("box", "/p/box.mip"), sep("SWF文件"), file("run", "/p/run.swf"), file("tank", "/p/tank.swf")},
         false});
    return m;
}

TEST(LibrarySelection, FlattensFileRowsInListOrder)
{
    LibrarySelection sel;
    EXPECT_EQ(sel.rebuild(library()), -1); // nothing chosen yet: nothing restored
    // Each name gets two trailing spaces. Addresses are group and row pairs, so separators, at
    // rows 0 and 2 here, never appear.
    EXPECT_EQ(sel.lstMipPath, (QStringList{"tank  ", "box  ", "run  ", "tank  "}));
    EXPECT_EQ(sel.lstMip, (QStringList{"/load/tank.swf", "/p/box.mip", "/p/run.swf", "/p/tank.swf"}));
    EXPECT_EQ(sel.qorLstAry, (QList<RowAddress>{{0, 1}, {1, 1}, {1, 3}, {1, 4}}));
    EXPECT_EQ(sel.find({1, 3}), 2);
    EXPECT_EQ(sel.find({1, 2}), -1); // a separator
}

TEST(LibrarySelection, ChoosingTheShownEntryDoesNothing)
{
    LibrarySelection sel;
    sel.rebuild(library());
    ASSERT_TRUE(sel.choose(2));
    sel.setPlaying(2);
    // Choosing the entry already playing returns false, and so does index 9, past the end of four
    // entries.
    EXPECT_FALSE(sel.choose(2));
    EXPECT_FALSE(sel.choose(9));
    EXPECT_EQ(sel.qorLstStr, "run  ");
    // name drops the two trailing spaces that qorLstStr keeps.
    EXPECT_EQ(sel.name(2), "run");
}

TEST(LibrarySelection, RestoreFindsTheChosenEntryAgain)
{
    struct Case {
        const char* what;
        int chosen;
        std::function<void(LibraryModel&)> change;
        int restored;
    };
    // In the third case /p/tank.swf is removed; /load/tank.swf shares the name but is a different
    // entry, so nothing is restored. Removing the first group moves /p/box.mip from index 1 to 0.
    const Case cases[] = {
        {"unchanged library: same index", 3, [](LibraryModel&) {}, 3},
        {"moved down by a new entry before it", 2, [](LibraryModel& m) { m.groups[1].rows.insert(2, file("new", "/p/new.mip")); },
         3},
        {"the same name elsewhere is not the entry", 3, [](LibraryModel& m) { m.groups[1].rows.removeLast(); }, -1},
        {"gone", 2, [](LibraryModel& m) { m.groups[1].rows.removeAt(3); }, -1},
        {"its group vanished and the rest moved up", 1, [](LibraryModel& m) { m.groups.removeFirst(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibrarySelection sel;
        sel.rebuild(library());
        ASSERT_TRUE(sel.choose(c.chosen));
        sel.setPlaying(c.chosen);
        LibraryModel next = library();
        c.change(next);
        EXPECT_EQ(sel.rebuild(next), c.restored);
        EXPECT_EQ(sel.qorLstSel, c.restored);
        // The shown entry follows the same identity, so choosing it again still does nothing.
        EXPECT_EQ(sel.PlayingIndex, c.restored);
        if (c.restored >= 0) {
            EXPECT_FALSE(sel.choose(c.restored));
        }
    }
}

TEST(LibrarySelection, AClearedPlayerLetsTheEntryBeChosenAgain)
{
    LibrarySelection sel;
    sel.rebuild(library());
    sel.choose(1);
    sel.setPlaying(1);
    // clearPlaying forgets the shown entry, so the next rebuild restores no PlayingIndex and index
    // 1 can be chosen again.
    sel.clearPlaying();
    sel.rebuild(library());
    EXPECT_EQ(sel.PlayingIndex, -1);
    EXPECT_TRUE(sel.choose(1));
}

} // namespace
