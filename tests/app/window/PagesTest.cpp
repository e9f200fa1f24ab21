/*
 * Exercises the main window's pages. It checks that ShowPage and the tool strip show exactly one
 * page's panels, and that the DIY page lists the program's .pmi projects and names the chosen
 * file. The settings page must tick file types only where the desktop's XDG MIME lists give them
 * to this program. Start-up colours and group-frame placement are checked too. The fixture helpers
 * read state back through named child widgets, so each check follows the object names the window
 * gives its parts.
 */
#include "WindowFixture.h"

#include "app/diy/ProjectList.h"
#include "app/settings/FileAssociations.h"
#include "app/settings/XdgAssociations.h"
#include "app/window/SkinButton.h"
#include "platform/media/WebPane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>

using namespace mipo;

namespace {

class Pages : public WindowFixture {
protected:
    // The page panels and the main pane, in the order the switch sets them.
    std::vector<QWidget*> controls() const
    {
        auto& w = *window;
        // The order here is the column order of every expected vector in
        // EachPageShowsExactlyItsOwnPanels: index 0 is the web pane and index 7 is picGY.
        return {part<mipo::platform::WebPane>(w, "WebBrowser2"),
                part(w, "picTJXYX"),
                part(w, "picTJXYX_Left"),
                part(w, "picDIYYXHJ"),
                part(w, "picXZFZGJ"),
                part(w, "picXTSZ"),
                part(w, "picZXSJ"),
                part(w, "picGY")};
    }
    // The group frames by index ("Frame0" to "Frame10"); null where none is found.
    std::vector<QGroupBox*> frames() const
    {
        std::vector<QGroupBox*> found;
        // Eleven entries, Frame0 to Frame10; findChild yields null for any name not found.
        for (int i = 0; i <= 10; ++i)
            found.push_back(window->findChild<QGroupBox*>(QStringLiteral("Frame%1").arg(i)));
        return found;
    }
    std::vector<bool> visibility() const
    {
        // isVisible is false for a widget whose ancestor is hidden, so a panel counts as shown
        // only when its page is really showing.
        std::vector<bool> v;
        for (QWidget* c : controls())
            v.push_back(c->isVisible());
        return v;
    }
    void touch(const QString& relative)
    {
        // Creates the parent folders first, then an empty file. Opening with WriteOnly creates the
        // file and truncates any existing one.
        QDir().mkpath(QFileInfo(dir.filePath(relative)).absolutePath());
        QFile f(dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(Pages, EachPageShowsExactlyItsOwnPanels)
{
    using V = std::vector<bool>;
    // One row per page title. The second page shows two panels, columns 1 and 2; every other page
    // shows one.
    const std::pair<const char*, V> pages[] = {
        {"在线小游戏", V{1, 0, 0, 0, 0, 0, 0, 0}},  {"脱机小游戏", V{0, 1, 1, 0, 0, 0, 0, 0}},
        {"DIY游戏合集", V{0, 0, 0, 1, 0, 0, 0, 0}}, {"下载辅助工具", V{0, 0, 0, 0, 1, 0, 0, 0}},
        {"系统设置", V{0, 0, 0, 0, 0, 1, 0, 0}},    {"在线升级", V{0, 0, 0, 0, 0, 0, 1, 0}},
        {"关于", V{0, 0, 0, 0, 0, 0, 0, 1}},
    };
    auto& w = start();
    // From every page to every page, so no panel is left over from the last one.
    for (const auto& [from, ignored] : pages) {
        for (const auto& [to, expected] : pages) {
            w.ShowPage(QString::fromUtf8(from));
            w.ShowPage(QString::fromUtf8(to));
            EXPECT_EQ(visibility(), expected) << from << " -> " << to;
        }
    }
}

TEST_F(Pages, AnUnknownTitleChangesNothing)
{
    auto& w = start();
    w.ShowPage(QStringLiteral("系统设置"));
    const auto before = visibility();
    // Near misses: empty, a trailing space, an extra character, lower case and an English word. A
    // title must match exactly to switch, and none of these does.
    for (const char* title : {"", "关于 ", "DIY游戏合集x", "diy游戏合集", "Online"})
        w.ShowPage(QString::fromUtf8(title));
    EXPECT_EQ(visibility(), before);
}

TEST_F(Pages, ToolStripSwitchesThePageBetweenButtonsThreeAndFour)
{
    auto& w = start();
    // Lights button 5 first, so the later click has an old button to clear.
    w.imgTools_Click(5);
    // What the tool strip looks like at the moment the download page appears.
    struct Spy : QObject {
        app::frmMain* w;
        std::vector<bool> lit;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show && lit.empty())
                for (int i = 0; i < 7; ++i)
                    lit.push_back(!part(*w, QStringLiteral("imgTools%1").arg(i).toLatin1())->isHidden());
            return false;
        }
    } spy;
    spy.w = &w;
    part(w, "picXZFZGJ")->installEventFilter(&spy);
    w.imgTools_Click(3);
    // At that moment both image 3, the new button, and image 5, the old one, are unhidden. The
    // page therefore appears after the new button is lit and before the old one is cleared.
    EXPECT_EQ(spy.lit, (std::vector<bool>{false, false, false, true, false, true, false}));
    EXPECT_EQ(highlighted(), 3);
    EXPECT_TRUE(part(w, "picXZFZGJ")->isVisible());
}

TEST_F(Pages, AButtonIndexOutsideTheStripLeavesAllButtonsNormalAndThePageAsItWas)
{
    auto& w = start();
    w.imgTools_Click(4);
    const auto before = visibility();
    // 7 and -1 sit just outside the strip's indexes 0 to 6. Each lights no button (-1 from
    // highlighted()) and leaves the page showing.
    for (int index : {7, -1}) {
        w.imgTools_Click(index);
        EXPECT_EQ(highlighted(), -1) << index;
        EXPECT_EQ(visibility(), before) << index;
    }
}

TEST_F(Pages, NormalButtonsForwardToTheToolStrip)
{
    auto& w = start();
    // The plain button for index 2 behaves like a strip click: it lights strip button 2 and shows
    // the DIY page.
    tool2(2)->click();
    EXPECT_EQ(highlighted(), 2);
    EXPECT_TRUE(part(w, "picDIYYXHJ")->isVisible());
}

TEST_F(Pages, ProjectEntriesAreNumberedWithTwoDigitsAndLowerCaseNames)
{
    // The extension is removed whatever its case and the name is lower-cased behind a two-digit
    // number and 、. With "a.pmi.pmi" both suffixes go, leaving "01、a".
    EXPECT_EQ(app::ProjectList::entries({QStringLiteral("Test.PMI")}), QStringList{QStringLiteral("01、test")});
    EXPECT_EQ(app::ProjectList::entries({QStringLiteral("a.pmi.pmi")}), QStringList{QStringLiteral("01、a")});
    QStringList eleven;
    // Eleven names, A to K, so the list crosses from 09 to 10. Numbers stay two digits with no
    // extra padding.
    for (char c = 'A'; c <= 'K'; ++c)
        eleven << QString(QLatin1Char(c)) + QStringLiteral(".pmi");
    const QStringList e = app::ProjectList::entries(eleven);
    ASSERT_EQ(e.size(), 11);
    EXPECT_EQ(e[0], QStringLiteral("01、a"));
    EXPECT_EQ(e[8], QStringLiteral("09、i"));
    EXPECT_EQ(e[9], QStringLiteral("10、j"));
    EXPECT_EQ(e[10], QStringLiteral("11、k"));
}

TEST_F(Pages, DiyPageListsTheProjectsOfTheProgramsOwnFolderOnEveryVisit)
{
    auto& w = start();
    w.ShowPage(QStringLiteral("DIY游戏合集"));
    // A first visit with no pmi folder creates it and lists nothing.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("pmi"))).isDir()) << "a missing folder is made";
    EXPECT_EQ(part<QListWidget>(w, "lstZJLB")->count(), 0);

    touch(QStringLiteral("pmi/b.pmi"));
    touch(QStringLiteral("pmi/Alpha.PMI"));
    // The hidden .pmi file and the .txt file must not be listed. Alpha.PMI is listed in lower
    // case, ahead of b.
    touch(QStringLiteral("pmi/.hidden.pmi"));
    touch(QStringLiteral("pmi/notes.txt"));
    // Showing the page again re-reads the folder, so files added since the first visit appear.
    w.ShowPage(QStringLiteral("DIY游戏合集"));
    QStringList shown;
    for (int i = 0; i < part<QListWidget>(w, "lstZJLB")->count(); ++i)
        shown << part<QListWidget>(w, "lstZJLB")->item(i)->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("01、alpha"), QStringLiteral("02、b")}));
}

TEST_F(Pages, ChoosingAListedProjectNamesItsFileInTheProgramsFolder)
{
    touch(QStringLiteral("pmi/My Game.pmi"));
    touch(QStringLiteral("pmi/a、b.pmi"));
    auto& w = start();
    w.ShowPage(QStringLiteral("DIY游戏合集"));
    // Filling the list must not select a row or set a project.
    EXPECT_TRUE(w.diy().projectName().isEmpty()) << "filling the list chooses nothing";
    ASSERT_EQ(part<QListWidget>(w, "lstZJLB")->count(), 2);
    // Row 1 is "My Game". "a、b" sorts ahead of it, so it sits at row 0.
    part<QListWidget>(w, "lstZJLB")->setCurrentRow(1);
    // The list shows the name in lower case; the file keeps its own.
    EXPECT_EQ(w.diy().projectName(), dir.filePath(QStringLiteral("pmi/My Game.pmi")));
    // A name holding the separator itself still names its own file.
    part<QListWidget>(w, "lstZJLB")->setCurrentRow(0);
    // Its shown text holds 、 twice, yet selecting it still yields the full path of a、b.pmi.
    EXPECT_EQ(w.diy().projectName(), dir.filePath(QStringLiteral("pmi/a、b.pmi")));
    // Clearing the selection leaves the last chosen project in place.
    part<QListWidget>(w, "lstZJLB")->clearSelection();
    EXPECT_EQ(w.diy().projectName(), dir.filePath(QStringLiteral("pmi/a、b.pmi")));
}

TEST_F(Pages, AProjectFolderThatCannotBeMadeListsNothing)
{
    touch(QStringLiteral("pmi")); // a file in the folder's place
    auto& w = start();
    // A stale entry proves the visit clears the list even when the folder cannot be made because a
    // file holds its name.
    part<QListWidget>(w, "lstZJLB")->addItem(QStringLiteral("stale"));
    w.ShowPage(QStringLiteral("DIY游戏合集"));
    EXPECT_EQ(part<QListWidget>(w, "lstZJLB")->count(), 0);
}

// The desktop's own lists decide, under a private home: the collection type
// opens with this program, FLV with another one, SWF with an entry starting
// a copy elsewhere; the program's own store, which names this program for
// all three, does not count.
TEST_F(Pages, SettingsPageTicksOnlyTheTypesTheDesktopOpensWithThisProgram)
{
    // The path whose exec line the test's own desktop entry uses. It stands for this program in
    // the associations check.
    const QString self = dir.filePath(QStringLiteral("mipoview"));
    // All four XDG variables point into the test folder, so only the files written here are read.
    // Old values are saved, and restored after the checks, unset when they were unset.
    const std::pair<const char*, QString> environment[] = {
        {"XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config"))},
        {"XDG_DATA_HOME", dir.filePath(QStringLiteral("data"))},
        {"XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc"))},
        {"XDG_DATA_DIRS", dir.filePath(QStringLiteral("share"))},
    };
    std::vector<std::pair<const char*, QByteArray>> old;
    for (const auto& [name, value] : environment) {
        old.emplace_back(name, qgetenv(name));
        qputenv(name, QFile::encodeName(value));
    }
    const auto writeText = [&](const QString& path, const QString& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    // The smallest desktop entry the lookup needs: a type, a name and an Exec line.
    const auto entry = [](const QString& exec) { return QStringLiteral("[Desktop Entry]\nType=Application\nName=x\nExec=%1\n").arg(exec); };
    writeText(dir.filePath(QStringLiteral("data/applications/mipoview.desktop")), entry(app::XdgAssociations::execLine(self)));
    // other.desktop starts a different executable; moved-mipoview.desktop, in the system data
    // folder, starts the program from /elsewhere.
    writeText(dir.filePath(QStringLiteral("data/applications/other.desktop")), entry(QStringLiteral("/usr/bin/other %f")));
    writeText(dir.filePath(QStringLiteral("share/applications/moved-mipoview.desktop")),
              entry(app::XdgAssociations::execLine(QStringLiteral("/elsewhere/mipoview"))));
    const QString defaults = QStringLiteral("[Default Applications]\n"
                                            "application/x-mipoview-collection=mipoview.desktop;\n"
                                            "video/x-flv=other.desktop;\n");
    // The user's list in XDG_CONFIG_HOME outranks the system list in XDG_CONFIG_DIRS. So
    // video/x-flv resolves to other.desktop, although the system list gives it to
    // mipoview.desktop.
    writeText(dir.filePath(QStringLiteral("config/mimeapps.list")), defaults);
    // The system's list gives SWF to this program's entry, which starts another executable.
    writeText(dir.filePath(QStringLiteral("etc/mimeapps.list")),
              QStringLiteral("[Default Applications]\napplication/vnd.adobe.flash.movie=moved-mipoview.desktop;\n"
                             "application/x-shockwave-flash=moved-mipoview.desktop;\nvideo/x-flv=mipoview.desktop;\n"));
    // Writes the program's own icon entry for every type it knows, so its own store claims all
    // three. The checks below show that this store is not what decides.
    for (const auto& type : app::FileAssociations::types())
        registry().RegWrite(QStringLiteral("HKEY_CLASSES_ROOT\\") + type.progId + QStringLiteral("\\DefaultIcon\\"),
                            app::FileAssociations::iconReference(type.iconIndex));

    auto& w = start();
    // Pre-ticked so the check shows the visit overwrites the box instead of keeping it.
    part<QCheckBox>(*window, "chkFlv")->setChecked(true);
    // Index 4 opens the settings page, which reads the associations on each visit.
    w.imgTools_Click(4);
    EXPECT_TRUE(part<QCheckBox>(*window, "chkMip")->isChecked());
    EXPECT_FALSE(part<QCheckBox>(*window, "chkFlv")->isChecked()) << "another program is the default";
    EXPECT_FALSE(part<QCheckBox>(*window, "chkSwf")->isChecked()) << "the default is an entry starting a copy elsewhere";

    // Read again on every visit: a default taken away unticks.
    writeText(dir.filePath(QStringLiteral("config/mimeapps.list")), QStringLiteral("[Default Applications]\nvideo/x-flv=other.desktop;\n"));
    w.imgTools_Click(4);
    EXPECT_FALSE(part<QCheckBox>(*window, "chkMip")->isChecked());

    for (const auto& [name, value] : old) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

TEST_F(Pages, StartUpPaintsPagesBoxesAndFramesInThePageColour)
{
    auto& w = start();
    // The one colour expected on every page, check box and frame: RGB 127, 223, 128.
    const QColor page(127, 223, 128);
    for (QWidget* p : {part(w, "picTJXYX"), part(w, "picTJXYX_Left"), part(w, "picDIYYXHJ"), part(w, "picXZFZGJ"),
                       part(w, "picXTSZ"), part(w, "picZXSJ"), part(w, "picGY")})
        EXPECT_EQ(p->palette().color(QPalette::Window), page) << p->objectName().toStdString();
    for (QWidget* c : {part<QCheckBox>(w, "chkAll"), part<QCheckBox>(w, "chkJoin"), part<QCheckBox>(w, "chkShowLBJ"),
                       part<QCheckBox>(w, "chkLBXF"), part<QCheckBox>(w, "chkLBLX"), part<QCheckBox>(w, "chkMip"),
                       part<QCheckBox>(w, "chkSwf"), part<QCheckBox>(w, "chkFlv"), part<QCheckBox>(w, "chkMLSave"),
                       part<QCheckBox>(w, "chkZJXZ"), part<QCheckBox>(w, "chkJS")})
        EXPECT_EQ(c->palette().color(QPalette::Window), page) << c->objectName().toStdString();
    for (int i = 0; i <= 10; ++i) {
        QWidget* f = frame(i);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->palette().color(QPalette::Window), page) << f->objectName().toStdString();
    }
    // The same seven titles, in the same order, as the pages table in
    // EachPageShowsExactlyItsOwnPanels.
    EXPECT_EQ(w.pageNames(),
              (QStringList{QStringLiteral("在线小游戏"), QStringLiteral("脱机小游戏"), QStringLiteral("DIY游戏合集"),
                           QStringLiteral("下载辅助工具"), QStringLiteral("系统设置"), QStringLiteral("在线升级"),
                           QStringLiteral("关于")}));
}

TEST_F(Pages, GroupFramesSitOnTheirPagesUnderTheirIndexes)
{
    // Other windows reach the frames by index, so each index names one place.
    auto& w = start();
    for (int i = 0; i <= 10; ++i)
        ASSERT_NE(frame(i), nullptr) << i;
    // The eleven indexes are split over four pages: 5 + 1 + 4 + 1 = 11, each index on exactly one
    // page.
    const std::pair<QWidget*, std::vector<int>> pages[] = {
        {part(w, "picXTSZ"), {0, 5, 6, 7, 9}},
        {part(w, "picXZFZGJ"), {1}},
        {part(w, "picDIYYXHJ"), {2, 3, 4, 10}},
        {part(w, "picZXSJ"), {8}},
    };
    for (const auto& [page, indexes] : pages)
        for (int i : indexes)
            EXPECT_TRUE(page->isAncestorOf(frame(i))) << "Frame(" << i << ") on " << page->objectName().toStdString();
    // Frames 0 and 9 are pinned by title as well. Frame 0 must also contain chkShowLBJ.
    EXPECT_EQ(frame(0)->title(), QStringLiteral("老板键—默认设置"));
    EXPECT_TRUE(frame(0)->isAncestorOf(part<QCheckBox>(w, "chkShowLBJ")));
    EXPECT_EQ(frame(9)->title(), QStringLiteral("文件关联—默认设置"));
}

} // namespace
