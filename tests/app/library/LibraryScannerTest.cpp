/*
 * Checks how LibraryScanner turns a program folder, its mip and download subfolders, a load list
 * and a custom folder into a LibraryModel of keyed groups. Each group is made of separator rows,
 * each followed by its file rows. The fixture lays out files with mixed-case extensions, hidden
 * files, other types and nested or empty subfolders, so one build shows what is listed, in what
 * order and under which caption. Other cases add a load list, a start file or folder settings and
 * read the groups that result. The last case checks how AppPaths::expand resolves the folder
 * settings themselves.
 */
#include "app/library/LibraryScanner.h"
#include "platform/AppPaths.h"
#include "app/library/LoadList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::app;

namespace {

// Creates the parent folders first, then an empty file; the scanner looks only at names.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// Group caption, then its rows as "-SEPARATOR" or "name:picture".
QStringList describe(const LibraryGroup& g)
{
    // Picture numbers seen here are 1 for .mip, 2 for .flv and 3 for .swf.
    QStringList out{g.key + " " + g.caption};
    for (const LibraryRow& row : g.rows)
        out << (row.separator ? "-" + row.text : row.text + ":" + QString::number(row.picture));
    return out;
}

// A program folder with the library's folders, files of each type in mixed
// letter case, a hidden file, other types, empty and nested subfolders.
class LibraryScannerTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString prog = tmp.path() + "/prog";
    // The download setting uses the program-folder token with a backslash, which expand resolves
    // against prog; the last two settings start empty.
    LibrarySources sources{prog, "{程序所在目录}\\download", "", ""};

    void SetUp() override
    {
        touch(prog + "/Game.SWF");
        touch(prog + "/alpha.swf");
        touch(prog + "/clip.flv");
        touch(prog + "/readme.txt");
        touch(prog + "/.secret.swf");
        touch(prog + "/mip/Box.MIP");
        touch(prog + "/mip/a-empty/notes.txt");
        touch(prog + "/mip/Zoo/z.mip");
        // never.swf lies two levels below mip and is expected in no group.
        touch(prog + "/mip/Zoo/deeper/never.swf");
        touch(prog + "/mip/b/x.flv");
        touch(prog + "/download/seg_01.flv");
        touch(prog + "/download/sub/in.swf");
        touch(prog + "/download/sub/.hidden.mip");
    }
};

TEST_F(LibraryScannerTest, FoldersGiveGroupsInOrderWithConsecutiveKeys)
{
    const LibraryModel model = LibraryScanner::build(sources);
    QList<QStringList> got;
    for (const LibraryGroup& g : model.groups)
        got << describe(g);
    // Read against SetUp: FLV rows come before SWF rows, and alpha comes before Game whatever the
    // letter case. .secret.swf and readme.txt are absent. Subfolders b and Zoo follow the mip
    // root, while a-empty, which has no listed type, gives no group. Keys run from key0 to key5
    // with no gap.
    const QList<QStringList> want = {
        {"key0 程序文件夹", "-FLV文件", "clip:2", "-SWF文件", "alpha:3", "Game:3"},
        {"key1 mip-根目录", "-MIP文件", "Box:1"},
        {"key2 mip-b", "-FLV文件", "x:2"},
        {"key3 mip-Zoo", "-MIP文件", "z:1"},
        {"key4 download-根目录", "-FLV文件", "seg_01:2"},
        {"key5 download-sub", "-SWF文件", "in:3"},
    };
    EXPECT_EQ(got, want);
    EXPECT_FALSE(model.hasLoadListGroup());
    // The first build made an empty load list: still no group.
    EXPECT_TRUE(LoadList::inFolder(prog + "/download").exists());
    // A second build finds the empty load list that now exists and still adds no group.
    EXPECT_EQ(LibraryScanner::build(sources).groups.size(), want.size());
}

TEST_F(LibraryScannerTest, FileRowsKeepTheRealFileName)
{
    // The rows include separators: FLV separator, clip, SWF separator, alpha, Game. That puts Game
    // at index 4.
    const QList<LibraryRow> rows = LibraryScanner::AddFolderItems(prog + "/", "*.mip;*.flv;*.swf");
    ASSERT_EQ(rows.size(), 5);
    const LibraryRow& game = rows[4];
    EXPECT_EQ(game.text, "Game");
    // The path keeps the file's own letter case, .SWF, while the row text drops the extension.
    EXPECT_EQ(game.path, prog + "/Game.SWF");
    EXPECT_TRUE(QFileInfo::exists(game.path));
    // itemData is the name, two spaces, a caption and the full path.
    EXPECT_EQ(game.itemData(), "Game  位置：" + prog + "/Game.SWF");
    // A folder that does not exist yields no rows.
    EXPECT_TRUE(LibraryScanner::AddFolderItems(prog + "/nowhere", "*.swf").isEmpty());
}

TEST_F(LibraryScannerTest, LoadListGroupComesFirstAndStartFileJoinsIt)
{
    const LoadList list = LoadList::inFolder(prog + "/download");
    list.create();
    list.append("tank", "/elsewhere/tank.swf");
    // The start file joins the load-list group under its own MIP separator, ahead of the load
    // list's SWF entry.
    sources.startFile = prog + "/mip/Box.MIP";
    const LibraryModel model = LibraryScanner::build(sources);
    ASSERT_TRUE(model.hasLoadListGroup());
    EXPECT_EQ(describe(model.groups[0]), (QStringList{"key0 加载文件目录", "-MIP文件", "Box:1", "-SWF文件", "tank:3"}));
    // The load-list group takes key0, so the program folder group moves to key1.
    EXPECT_EQ(model.groups[1].key, "key1");
}

TEST_F(LibraryScannerTest, NoDownloadFolderMeansNoLoadList)
{
    // An empty download setting expands to an empty folder, so a load list would land at the root;
    // the check makes sure none is written there.
    ASSERT_FALSE(QFileInfo::exists("/addFileList.mil"));
    sources.downloadSetting = "";
    const LibraryModel model = LibraryScanner::build(sources);
    // Without a download folder, the last group is mip-Zoo.
    EXPECT_EQ(model.groups.last().caption, "mip-Zoo");
    EXPECT_FALSE(QFileInfo::exists("/addFileList.mil"));
}

TEST_F(LibraryScannerTest, CustomFolder)
{
    touch(tmp.path() + "/games/Run.Swf");
    struct Case {
        const char* what;
        QString setting;
        bool group;
    };
    // A trailing backslash is accepted and blanks count as no setting. A missing folder is created
    // but, being empty, gives no group.
    const Case cases[] = {
        {"trailing separator", tmp.path() + "/games\\", true},
        {"spaces only", "   ", false},
        {"missing folder is created, empty", tmp.path() + "/made", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sources.customSetting = c.setting;
        const LibraryModel model = LibraryScanner::build(sources);
        // When present, the custom group is the last one.
        const bool present = model.groups.last().caption == "自定义文件夹";
        EXPECT_EQ(present, c.group);
        if (present) {
            EXPECT_EQ(model.groups.last().rows.last().path, tmp.path() + "/games/Run.Swf");
        }
    }
    // Checked after the loop: the missing folder was created by its case.
    EXPECT_TRUE(QFileInfo(tmp.path() + "/made").isDir());
}

TEST(LibraryScannerPaths, FolderSettingsResolve)
{
    const struct {
        QString setting, want;
    } cases[] = {
        {"{程序所在目录}\\download", "/opt/p/download"},
        {"{程序所在目录}\\\\download\\", "/opt/p/download/"},
        {"/srv/media//games", "/srv/media/games"},
        {"", ""},
    };
    // Backslashes become slashes, doubled separators collapse to one, a trailing separator is
    // kept, and an empty setting stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(mipo::platform::AppPaths::expand(c.setting, "/opt/p"), c.want) << c.setting.toStdString();
}

} // namespace
