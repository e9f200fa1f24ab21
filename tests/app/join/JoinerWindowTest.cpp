/*
 * Drives the FLV joiner window through the main-window fixture and checks its results: the message
 * boxes recorded by `boxes`, the files in a `download` folder, and the entries left in its list.
 * Tests fill the list directly or let the library fill it. They press command handlers and then
 * call the timer handlers (Timer1_Timer, Timer2_Timer) by hand, so each join runs to its end
 * inside the test. Scripted file dialogs answer the save and open requests. When the joiner is
 * shown modally, `joinerWindow` receives it, queues its checks on a zero-delay timer and then
 * enters showModal, so the checks run inside the modal loop and end by closing the window.
 */
#include "app/window/WindowFixture.h"

#include "app/join/frmJoinFlv.h"
#include "app/window/ClickLabel.h"
#include "controls/Xp_ProgressBar.h"
#include "support/ScriptedFileDialogs.h"
#include "support/WaitUntil.h"
#include "support/FlvTestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mipo;
using app::frmJoinFlv;
using platform::MsgResult;
using namespace FlvTestFiles;

namespace {

// Each test gets a download folder inside the fixture's directory, plus scripted file dialogs that
// last for the whole test; the helpers below reach the joiner of `window`, so they need the main
// window to exist.
class JoinerWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, because `dir` is used on the next line; the folder is then
        // created so that segmentFile's writes have somewhere to go.
        WindowFixture::SetUp();
        download = dir.filePath(QStringLiteral("download"));
        QDir().mkpath(download);
    }

    // A main window whose library shows the download folder.
    app::frmMain& mainWithLibrary()
    {
        auto& w = start();
        w.imgTools_Click(1);
        return w;
    }

    // Writes a generated segment of `duration` seconds, with tags at `times`, into the download
    // folder and returns its path; a failed write is only an EXPECT, so the test carries on with
    // the path.
    QString segmentFile(const QString& name, double duration = 1, const std::vector<quint32>& times = {0, 40})
    {
        const QString path = download + QLatin1Char('/') + name;
        EXPECT_TRUE(write(path, segment(duration, times)));
        return path;
    }

    // The joiner with these entries listed, the grouped box as given.
    frmJoinFlv& joinerWith(const QStringList& entries, bool grouped = false)
    {
        // Loaded before any entries go in, because loading fills the list itself; the given
        // entries are then appended to whatever it loaded.
        frmJoinFlv& j = make().joiner();
        j.ensureLoaded();
        j.list()->addItems(entries);
        // Ticking the box runs its own checks against the listed entries (see the empty-list
        // test), so it comes after the entries are added; ticking an empty list shows a refusal
        // box.
        checkBox("chkGLHB")->setChecked(grouped);
        return j;
    }

    QCheckBox* checkBox(const char* name) { return part<QCheckBox>(window->joiner(), name); }
    QStringList entries() { return window->joiner().entries(); }
    // Clears first, so rows that are not listed end up unselected; an empty list leaves nothing
    // selected.
    void select(const QList<int>& rows)
    {
        window->joiner().list()->clearSelection();
        for (int r : rows)
            window->joiner().list()->item(r)->setSelected(true);
    }
    QString in(const QString& name) const { return download + QLatin1Char('/') + name; }

    QString download;
    platform::ScopedScriptedFileDialogs dialogs;
};

} // namespace

TEST_F(JoinerWindow, OpensWithTheLibrarysUnjoinedSegmentsAndEachLoadFillsAgain)
{
    // The library holds a two-part run, a name without a number, an upper-case extension and a
    // plain file.
    for (const char* name : {"a_01.flv", "a_02.flv", "b.flv", "c_01.FLV", "c.flv"})
        segmentFile(QString::fromLatin1(name));
    auto& w = mainWithLibrary();
    QStringList shown;
    bool mainVisible = true;
    bool ticked = false;
    // Every modal showing comes here; the captures are by reference, so the values read inside the
    // window survive after it closes.
    joinerWindow = [&](frmJoinFlv& j) {
        // A zero timer fires only once showModal's loop is running, so the window is read while it
        // is actually on screen, and closing it ends that loop.
        QTimer::singleShot(0, &j, [&] {
            mainVisible = w.isVisible();
            shown = j.entries();
            ticked = checkBox("chkGLHB")->isChecked();
            j.imgClose_Click();
        });
        j.showModal();
    };
    // The button lies on the offline page, no longer on the download tools page.
    auto* button = part<QAbstractButton>(w, "cmdShowJoin");
    EXPECT_TRUE(part(w, "picTJXYX_Left")->isAncestorOf(button));
    EXPECT_FALSE(part(w, "picXZFZGJ")->findChild<QWidget*>("lblShowJoin"));
    button->click();
    // The main window is hidden while the joiner is open.
    EXPECT_FALSE(mainVisible);
    // Only the a_01/a_02 pair is offered, and the grouped box comes ticked.
    EXPECT_EQ(shown, QStringList({in("a_01.flv"), in("a_02.flv")}));
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(boxes->shown().empty());
    // Closed: the list is gone with the window, and the main window comes back.
    EXPECT_FALSE(w.joiner().isLoaded());
    EXPECT_TRUE(w.joiner().entries().isEmpty());
    // The main window comes back through TimerShow, not at once, so the test waits for it below.
    EXPECT_TRUE(part<QTimer>(w, "TimerShow")->isActive());
    EXPECT_TRUE(waitUntil([&] { return w.isVisible(); }, 5000));

    // The next showing loads again and sees the library as it is now.
    segmentFile(QStringLiteral("d_01.flv"));
    w.imgTools_Click(1);
    // The handler is called directly; the hook runs again and overwrites `shown`.
    w.cmdShowJoin_Click();
    EXPECT_EQ(shown, QStringList({in("a_01.flv"), in("a_02.flv"), in("d_01.flv")}));

    // A continued download empties the list of a window not loaded yet; its
    // next showing does not fill it again.
    w.clearJoinerList();
    // The list is marked as loaded without being filled, so the showing below keeps it empty
    // instead of reading the library.
    EXPECT_TRUE(w.joiner().isLoaded());
    w.cmdShowJoin_Click();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(JoinerWindow, EveryOpeningIsCentredOverTheMainWindow)
{
    auto& w = mainWithLibrary();
    QList<QPoint> centres;
    joinerWindow = [&](frmJoinFlv& j) {
        QTimer::singleShot(0, &j, [&] {
            centres << j.frameGeometry().center();
            j.imgClose_Click();
        });
        j.showModal();
    };
    QList<QPoint> expected;
    // The same position twice checks that a second opening is centred too; the negative one puts
    // the main window partly off screen.
    for (const QPoint& at : {QPoint(20, 30), QPoint(20, 30), QPoint(-100, -20)}) {
        w.move(at);
        expected << w.frameGeometry().center();
        w.cmdShowJoin_Click();
        // Each move needs the main window visible again before the next opening, so a failure here
        // stops the loop.
        ASSERT_TRUE(waitUntil([&] { return w.isVisible(); }, 5000)); // the main window comes back
    }
    EXPECT_EQ(centres, expected);
}

TEST_F(JoinerWindow, AnEmptyLibraryOpensAnEmptyUntickedList)
{
    auto& w = mainWithLibrary();
    w.joiner().ensureLoaded();
    EXPECT_TRUE(w.joiner().entries().isEmpty());
    EXPECT_FALSE(checkBox("chkGLHB")->isChecked());
    EXPECT_TRUE(boxes->shown().empty());
    // Unloading the window brings the main window back, however it was shown.
    auto* timerShow = part<QTimer>(w, "TimerShow");
    // Stopped first, so that finding it active afterwards shows that cmdClose_Click itself started
    // it.
    timerShow->stop();
    w.joiner().cmdClose_Click();
    EXPECT_TRUE(timerShow->isActive());
}

TEST_F(JoinerWindow, GroupedJoinWritesOneFileForEachRunOfSegments)
{
    const QStringList list = {segmentFile("x_01.flv", 1, {0, 40}), segmentFile("x_02.flv", 2, {0, 33}),
                              segmentFile("y_01.flv", 3, {0, 10}), segmentFile("y_02.flv", 4, {0, 20})};
    frmJoinFlv& j = joinerWith(list, true);
    // Answers the question cmdJoin_Click asks; the join itself waits for Timer2.
    boxes->answer(MsgResult::Yes);
    j.cmdJoin_Click();
    EXPECT_EQ(boxes->texts(), QStringList({"是否要进行归类合并？（是/否）"}));
    ASSERT_TRUE(part<QTimer>(j, "Timer2")->isActive());
    // Called by hand in place of the timer's tick, so the whole grouped join runs here.
    j.Timer2_Timer();

    EXPECT_EQ(boxes->texts().last(), "所有的视频合并成功！");
    EXPECT_TRUE(j.entries().isEmpty());
    EXPECT_EQ(read(in("x.flv")).size(), 68 + 32 + 32);
    // The durations add up: x_01 has 1 second and x_02 has 2, which gives 3.
    EXPECT_EQ(read(in("x.flv")).mid(53, 8).toHex().toUpper(), "4008000000000000"); // 3 seconds
    // For y, 3 + 4 = 7.
    EXPECT_EQ(read(in("y.flv")).mid(53, 8).toHex().toUpper(), "401C000000000000"); // 7 seconds
    // Without chkFDDel the segments stay.
    for (const QString& s : list)
        EXPECT_TRUE(QFile::exists(s)) << s.toStdString();
    EXPECT_TRUE(part(j, "picJD")->isHidden());
    EXPECT_EQ(part<controls::Xp_ProgressBar>(j, "PB1")->Value(), 14);
}

TEST_F(JoinerWindow, GroupedJoinKeepsALaterRunOfTheSameTargetAndDeletesWhatJoined)
{
    const QStringList list = {segmentFile("x_01.flv"), segmentFile("x_02.flv"), segmentFile("y_01.flv"),
                              segmentFile("y_02.flv"), segmentFile("x_03.flv"), segmentFile("x_04.flv")};
    frmJoinFlv& j = joinerWith(list, true);
    checkBox("chkFDDel")->setChecked(true);
    // Timer2_Timer is called without cmdJoin_Click, so no question is asked and only the result
    // box appears.
    j.Timer2_Timer();
    EXPECT_EQ(boxes->texts(), QStringList({"部分视频没有合并成功！\n“" + in("x.flv") + "”已由列表中前面的分段合并而成。"}));
    // x.flv holds the first run, not the second.
    const QByteArray x = read(in("x.flv"));
    // The size of a two-segment join, so x_03 and x_04 were not appended to x.flv.
    EXPECT_EQ(x.size(), 68 + 32 + 32);
    EXPECT_TRUE(QFile::exists(in("y.flv")));
    // With chkFDDel ticked, the four joined segments are deleted and drop off the list; the
    // refused run stays both listed and on disk.
    EXPECT_EQ(j.entries(), QStringList({in("x_03.flv"), in("x_04.flv")}));
    for (const char* gone : {"x_01.flv", "x_02.flv", "y_01.flv", "y_02.flv"})
        EXPECT_FALSE(QFile::exists(in(QString::fromLatin1(gone)))) << gone;
    EXPECT_TRUE(QFile::exists(in("x_03.flv")));
}

TEST_F(JoinerWindow, GroupedJoinNamesWhatKeptEachFailedGroupFromJoiningInOneMessage)
{
    const QStringList list = {segmentFile("x_01.flv"), segmentFile("x_02.flv"), segmentFile("y_01.flv"), segmentFile("y_02.flv"),
                              segmentFile("z_01.flv")};
    // Overwrites y_02 with a copy missing its last two bytes.
    ASSERT_TRUE(write(list[3], segment(1, {0, 40}).chopped(2))); // cut short, as a stopped download leaves it
    frmJoinFlv& j = joinerWith(list, true);
    j.Timer2_Timer();
    // The group of one segment is said once, in the summary, in a box the joiner owns.
    EXPECT_EQ(boxes->texts().join(u'|').toStdString(),
              ("部分视频没有合并成功！\n“" + list[3] + "”已损坏或不完整。\n“" + in("z.flv") + "”只有一个分段。").toStdString());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].window, &j);
    // A failure, with the error icon as the single join's failure has it.
    EXPECT_EQ(boxes->shown()[0].icon, platform::MsgIcon::Critical);
    // The box's names are the files its text quotes, in the same order.
    EXPECT_EQ(boxes->shown()[0].names(), QStringList({list[3], in("z.flv")}));
    EXPECT_TRUE(QFile::exists(in("x.flv")));
    // A group that fails leaves no output file.
    EXPECT_FALSE(QFile::exists(in("y.flv")));
    // The x entries have joined and leave the list; the y and z entries stay.
    EXPECT_EQ(j.entries(), list.mid(2));
}

// However many groups fail, the summary lists them as every box lists
// files: the first ten, then how many more there are.
TEST_F(JoinerWindow, GroupedJoinListsTenFailedGroupsAndCountsTheRest)
{
    QStringList list;
    QString expected = QStringLiteral("部分视频没有合并成功！");
    QStringList named;
    for (int i = 1; i <= 12; ++i) {
        // Zero-padded to two digits, so 3 gives "s03_01.flv"; each name is a group with a single
        // segment.
        list << segmentFile(QStringLiteral("s%1_01.flv").arg(i, 2, 10, QLatin1Char('0')));
        // Only the first ten failures are quoted; the other two are only counted.
        if (i <= 10) {
            named << in(QStringLiteral("s%1.flv").arg(i, 2, 10, QLatin1Char('0')));
            expected += QStringLiteral("\n“") + named.last() + QStringLiteral("”只有一个分段。");
        }
    }
    frmJoinFlv& j = joinerWith(list, true);
    j.Timer2_Timer();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text.toStdString(), (expected + QStringLiteral("\n……另有 2 个文件")).toStdString());
    EXPECT_EQ(boxes->shown()[0].names(), named);
    EXPECT_EQ(boxes->shown()[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(j.entries(), list) << "a set of one segment stays listed";
}

TEST_F(JoinerWindow, ASetSavedWithoutANameJoinsIntoAFileThatShows)
{
    // Segments saved with nothing before the underscore have no base name to join into.
    const QStringList list = {segmentFile("_01.flv", 1), segmentFile("_02.flv", 2)};
    auto& w = mainWithLibrary();
    frmJoinFlv& j = w.joiner();
    j.ensureLoaded();
    EXPECT_EQ(j.entries(), list);
    ASSERT_TRUE(checkBox("chkGLHB")->isChecked());
    j.Timer2_Timer();
    EXPECT_EQ(boxes->texts().join(u'|').toStdString(), "所有的视频合并成功！");
    EXPECT_EQ(read(in("合并视频.flv")).size(), 68 + 32 + 32);
    // QDir::Hidden is included so that a hidden output would still be listed and fail the
    // comparison with the expected visible name.
    EXPECT_EQ(QDir(download).entryList({"*.flv"}, QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              "_01.flv _02.flv 合并视频.flv");

    // Joined now: the next opening does not offer the set again.
    j.cmdClose_Click();
    w.imgTools_Click(1);
    j.ensureLoaded();
    EXPECT_TRUE(j.entries().isEmpty());
}

TEST_F(JoinerWindow, GroupedJoinOfAnEmptyListOrEntriesWithoutExtensionEndsCleanly)
{
    frmJoinFlv& j = joinerWith({}, false);
    checkBox("chkGLHB")->setChecked(true); // refused: nothing listed
    EXPECT_EQ(boxes->texts(), QStringList({"请先添加要合并的分段视频！"}));
    EXPECT_FALSE(checkBox("chkGLHB")->isChecked());

    // Ticked with entries that are all removed afterwards.
    boxes->clear();
    // The entry is added and later cleared, so Timer2_Timer finds the box ticked but nothing
    // listed.
    j.list()->addItems({in("a_01.flv")});
    checkBox("chkGLHB")->setChecked(true);
    j.list()->clear();
    j.Timer2_Timer();
    EXPECT_EQ(boxes->texts(), QStringList({"请先添加要合并的分段视频！"}));

    // Entries without "." are not segments: offered for removal, kept on No.
    boxes->clear();
    checkBox("chkGLHB")->setChecked(false);
    // Of the three, only the first has a segment number.
    j.list()->addItems({in("a_01.flv"), QStringLiteral("noextension"), QStringLiteral("clip.flv")});
    boxes->answer(MsgResult::No);
    checkBox("chkGLHB")->setChecked(true);
    EXPECT_EQ(boxes->texts(), QStringList({"列表中有部分视频并不是分段视频，是否移除？（是/否）"}));
    EXPECT_FALSE(checkBox("chkGLHB")->isChecked());
    EXPECT_EQ(j.entries().size(), 3);
    boxes->answer(MsgResult::Yes);
    checkBox("chkGLHB")->setChecked(true);
    EXPECT_TRUE(checkBox("chkGLHB")->isChecked());
    // Yes removes both other entries, "clip.flv" included, and the box stays ticked.
    EXPECT_EQ(j.entries(), QStringList({in("a_01.flv")}));
}

TEST_F(JoinerWindow, DelListRemovesTheLaterOfTwoEqualEntries)
{
    QListWidget list;
    list.addItems({"a", "b", "a", "c"});
    QListWidgetItem* first = list.item(0);
    // Only the third item goes; the first keeps its identity, checked by pointer below.
    frmJoinFlv::delList("a", &list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0), first);
    EXPECT_EQ(list.item(2)->text(), "c");
    // With a single "a" left, "A" removes nothing.
    frmJoinFlv::delList("A", &list);
    EXPECT_EQ(list.count(), 3);
}

TEST_F(JoinerWindow, ASingleJoinOfFewerThanTwoFilesIsRefusedInOneMessageOfTheWindowBeforeTheSaveDialog)
{
    frmJoinFlv& j = joinerWith({});
    const struct {
        const char* what;
        QStringList listed;
        const char* message;
        platform::MsgIcon icon;
    } cases[] = {
        {"nothing listed", {}, "没有要合并的FLV视频文件，请先添加Flv！", platform::MsgIcon::None},
        {"one file listed", {segmentFile("one.flv")}, "合并失败！\n合并文件不得少于两个！", platform::MsgIcon::Critical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        j.list()->clear();
        j.list()->addItems(c.listed);
        boxes->clear();
        j.cmdJoin_Click();
        // The refusal comes before any save dialog is requested.
        EXPECT_TRUE(dialogs->requests().empty()) << "the save dialog opened";
        EXPECT_EQ(boxes->texts().join(u'|').toStdString(), c.message);
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown().back().icon, c.icon);
        EXPECT_EQ(boxes->shown().back().window, &j);
        // Timer1 is not armed, so no join is pending.
        EXPECT_FALSE(part<QTimer>(j, "Timer1")->isActive());
        EXPECT_EQ(j.entries(), c.listed);
    }

    // Two files: the save dialog comes first; cancelled, nothing more.
    j.list()->addItem(segmentFile("two.flv"));
    boxes->clear();
    // No save answer is scripted, so the dialog counts as cancelled.
    j.cmdJoin_Click();
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].folder, download);
    // A cancelled dialog leaves newName at "qorERROR".
    EXPECT_EQ(j.newName, "qorERROR");
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_FALSE(part<QTimer>(j, "Timer1")->isActive());
}

TEST_F(JoinerWindow, RefusedInputsJoinNothingAndDeleteNothing)
{
    const QByteArray good = segment(10.5, {0, 40});
    QByteArray pastEnd = good;
    pastEnd[65 + 3] = '\x7F'; // the second tag's DataSize runs past the end
    QByteArray badSignature = good;
    badSignature[0] = 'X';
    const QString damaged = QStringLiteral("合并失败！\n“%1”已损坏或不完整。");
    const struct {
        const char* name;
        // The "output is an input" case writes the good data to s_02 and saves over s_02 itself.
        QByteArray second; // empty: the output is the second input itself
        QString message;   // naming the second file; empty: it joins
    } cases[] = {
        {"cut in a tag header", good.left(65 + 5), damaged},
        {"cut in a tag's data", good.left(24 + 20), damaged},
        {"cut in a trailing size", good.chopped(2), damaged},
        {"size past the end", pastEnd, damaged},
        {"bad signature", badSignature, damaged},
        {"output is an input", QByteArray(), QStringLiteral("合并失败！\n“%1”既是要合并的视频，又是合并后的文件。")},
        {"cut between two tags", good.chopped(16), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        // Every case writes s_01 and s_02 again, so earlier cases leave nothing behind in them.
        const QString first = segmentFile("s_01.flv", 10.5);
        const QString second = in("s_02.flv");
        ASSERT_TRUE(write(second, c.second.isEmpty() ? good : c.second));
        const QString output = c.second.isEmpty() ? second : in("s.flv");
        // An older file at the output path lets a failure be checked for leaving it untouched.
        if (output != second) {
            ASSERT_TRUE(write(output, "older"));
        }
        // On the first pass `window` is null and joinerWith creates it; later passes reuse the
        // same joiner.
        frmJoinFlv& j = window ? window->joiner() : joinerWith({});
        j.list()->clear();
        j.list()->addItems({first, second});
        checkBox("chkFDDel")->setChecked(true);
        const QByteArray secondBefore = read(second);
        // The save dialog is answered with `output`; chkFDDel is ticked, so a successful join
        // would delete the segments.
        dialogs->answerSave(output);
        j.cmdJoin_Click();
        j.Timer1_Timer();
        // Only "cut between two tags" joins, without asking whether to delete; the first segment
        // is gone and the list is emptied.
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes->texts(), QStringList({"所有分段视频删除成功！"}));
            // The 16 bytes cut from the second input are missing from the output: 68 + 32 + 16
            // instead of 68 + 32 + 32.
            EXPECT_EQ(read(output).size(), 68 + 32 + 16);
            EXPECT_FALSE(QFile::exists(first));
            EXPECT_TRUE(j.entries().isEmpty());
            continue;
        }
        EXPECT_EQ(boxes->texts(), QStringList({c.message.arg(second)}));
        // A failure, with the error icon.
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].icon, platform::MsgIcon::Critical);
        EXPECT_EQ(read(first), good);
        EXPECT_EQ(read(second), secondBefore);
        if (output != second) {
            EXPECT_EQ(read(output), "older");
        }
        EXPECT_EQ(j.entries(), QStringList({first, second}));
        // A refused join leaves no file whose name contains ".mipowrite-" in the folder.
        EXPECT_EQ(QDir(download).entryList(QDir::Files | QDir::Hidden).filter(".mipowrite-").size(), 0);
    }
}

TEST_F(JoinerWindow, ASegmentThatCannotBeDeletedIsNamedAndStaysListed)
{
    const QStringList list = {segmentFile("v_01.flv"), segmentFile("v_02.flv"), segmentFile("v_03.flv")};
    frmJoinFlv& j = joinerWith(list);
    // The join goes to v.flv; chkFDDel is left unticked, so deletion waits for the question
    // answered below.
    dialogs->answerSave(in("v.flv"));
    j.cmdJoin_Click();
    // Once the first segment is gone, the second turns into a folder with a
    // file in it, which no deletion removes.
    QTimer blocker;
    // A zero-interval timer fires whenever the deletion lets events run, and it acts once the
    // first segment is gone.
    blocker.setInterval(0);
    QObject::connect(&blocker, &QTimer::timeout, [&] {
        if (QFile::exists(list[0]))
            return;
        blocker.stop();
        QFile::remove(list[1]);
        QDir().mkpath(list[1]);
        write(list[1] + QStringLiteral("/keep"), "x");
    });
    blocker.start();
    // Yes to the question of whether to delete the joined segments.
    boxes->answer(MsgResult::Yes);
    j.Timer1_Timer();
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_EQ(boxes->texts()[0], "合并成功，是否要删除被合并的分段视频？（是/否）");
    // The delete question has its second button preselected.
    EXPECT_EQ(boxes->shown()[0].defaultButton, platform::MsgDefault::Button2);
    EXPECT_TRUE(boxes->texts()[1].contains(list[1]));
    // The second message names only the segment that stayed; v_03 was still deleted after v_02
    // failed.
    EXPECT_FALSE(boxes->texts()[1].contains(list[2]));
    EXPECT_EQ(j.entries(), QStringList({list[1]}));
    EXPECT_FALSE(QFile::exists(list[2]));
}

TEST_F(JoinerWindow, CommandsWaitWhileAJoinRuns)
{
    const QStringList list = {segmentFile("w_01.flv"), segmentFile("w_02.flv")};
    frmJoinFlv& j = joinerWith(list);
    dialogs->answerSave(in("w.flv"));
    j.cmdJoin_Click();
    // Clicks that arrive while the join lets events run.
    bool joining = false;
    // This runs on a zero timer that fires while Timer1_Timer is joining, so each command arrives
    // during the join.
    QTimer::singleShot(0, &j, [&] {
        joining = j.isJoining();
        // Yes is set so that any command that asked would go ahead.
        boxes->answer(MsgResult::Yes);
        j.cmdDeleteAll_Click();
        j.cmdJoin_Click();
        j.cmdMoveUp_Click();
        j.cmdClose_Click();
        j.Timer2_Timer();
    });
    boxes->answer(MsgResult::No); // keep the segments
    j.Timer1_Timer();
    EXPECT_TRUE(joining);
    // Only the final delete question was shown; none of the commands that came in during the join
    // put up a box.
    EXPECT_EQ(boxes->texts(), QStringList({"合并成功，是否要删除被合并的分段视频？（是/否）"}));
    // A single save dialog: the nested cmdJoin_Click opened no other.
    EXPECT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(j.entries(), list);
    // Still loaded, so the nested cmdClose_Click did not close the window.
    EXPECT_TRUE(j.isLoaded());
    EXPECT_FALSE(j.isJoining());
    // The join button is enabled again once the join has ended.
    EXPECT_TRUE(part(j, "cmdJoin")->isEnabled());
}

TEST_F(JoinerWindow, MovesAndRemovals)
{
    frmJoinFlv& j = joinerWith({"a", "b", "c"});
    struct Case {
        const char* name;
        QList<int> selected;
        // Each case names the handler to call through a member-function pointer.
        void (frmJoinFlv::*command)();
        QStringList message;
        QStringList after;
        QList<int> selectedAfter;
    };
    const Case cases[] = {
        {"up moves the text and its selection", {1}, &frmJoinFlv::cmdMoveUp_Click, {}, {"b", "a", "c"}, {0}},
        {"down moves the text and its selection", {1}, &frmJoinFlv::cmdMoveDown_Click, {}, {"a", "c", "b"}, {2}},
        {"up on the first does nothing", {0}, &frmJoinFlv::cmdMoveUp_Click, {}, {"a", "b", "c"}, {0}},
        {"down on the last does nothing", {2}, &frmJoinFlv::cmdMoveDown_Click, {}, {"a", "b", "c"}, {2}},
        {"moving nothing", {}, &frmJoinFlv::cmdMoveUp_Click, {"请选中要移动的文件！"}, {"a", "b", "c"}, {}},
        {"moving two", {0, 2}, &frmJoinFlv::cmdMoveDown_Click, {"一次只能移动一个文件的位置！"}, {"a", "b", "c"}, {0, 2}},
        {"removing nothing", {}, &frmJoinFlv::cmdDelete_Click, {"请选择要移除的文件！"}, {"a", "b", "c"}, {}},
    };
    // The list and its selection are rebuilt for every case, so each case starts from a, b, c.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        j.list()->clear();
        j.list()->addItems({"a", "b", "c"});
        select(c.selected);
        boxes->clear();
        (j.*c.command)();
        EXPECT_EQ(boxes->texts(), c.message);
        EXPECT_EQ(j.entries(), c.after);
        QList<int> selectedAfter;
        for (int i = 0; i < j.list()->count(); ++i)
            if (j.list()->item(i)->isSelected())
                selectedAfter << i;
        EXPECT_EQ(selectedAfter, c.selectedAfter);
    }

    // Removal asks first, "询问" with No preselected; only Yes removes.
    select({0, 2});
    boxes->clear();
    // The first attempt gets No and must leave all three entries.
    boxes->answer(MsgResult::No);
    j.cmdDelete_Click();
    EXPECT_EQ(j.entries().size(), 3);
    boxes->answer(MsgResult::Yes);
    j.cmdDelete_Click();
    EXPECT_EQ(j.entries(), QStringList({"b"}));
    boxes->answer(MsgResult::Yes);
    j.cmdDeleteAll_Click();
    EXPECT_TRUE(j.entries().isEmpty());
    // Three asks: the removal declined, the removal accepted, and the removal of everything.
    ASSERT_EQ(boxes->shown().size(), 3u);
    for (const auto& shown : boxes->shown()) {
        EXPECT_EQ(shown.title, "询问");
        EXPECT_EQ(shown.defaultButton, platform::MsgDefault::Button2);
    }
    EXPECT_EQ(boxes->texts()[2], "你确认要移除所有的文件列表吗？");
}

TEST_F(JoinerWindow, AddingFilesAppendsThemAndUnticksTheGroupedBox)
{
    frmJoinFlv& j = joinerWith({segmentFile("a_01.flv")}, true);
    // The open dialog answers with two paths, and they are appended after the entry already
    // listed.
    dialogs->answerOpen({in("z_01.flv"), in("z_02.flv")});
    j.cmdAdd_Click();
    EXPECT_EQ(j.entries(), QStringList({in("a_01.flv"), in("z_01.flv"), in("z_02.flv")}));
    EXPECT_FALSE(checkBox("chkGLHB")->isChecked());
    EXPECT_EQ(dialogs->requests().back().folder, download);
    checkBox("chkGLHB")->setChecked(true);
    // No open answer is left, so the dialog is cancelled; the box is still unticked.
    j.cmdAdd_Click(); // cancelled
    EXPECT_EQ(j.entries().size(), 3);
    EXPECT_FALSE(checkBox("chkGLHB")->isChecked());
}

TEST_F(JoinerWindow, LabelsForwardAndTheListTipShowsTheEntryUnderTheMouse)
{
    frmJoinFlv& j = joinerWith({in("a_01.flv")});
    j.show();
    // Waits for the window to be exposed, so that the list has its real geometry before an item's
    // rectangle is used.
    ASSERT_TRUE(waitUntil([&] { return j.windowHandle() && j.windowHandle()->isExposed(); }, 5000));
    j.lstFlv_MouseMove(j.list()->visualItemRect(j.list()->item(0)).center());
    EXPECT_EQ(j.list()->toolTip(), in("a_01.flv"));
    // The window has a fixed size and fixed captions.
    EXPECT_EQ(j.size(), QSize(554, 372));
    EXPECT_EQ(j.windowTitle(), "合并Flv视频文件");
    EXPECT_EQ(part<QLabel>(j, "lblCaption")->text(), "DiDeVavJoin - 合并Flv视频文件 V1.0版");
    const struct {
        const char* label;
        const char* caption;
    } labels[] = {{"lblAdd", "添加Flv"},       {"lblDelete", "移除Flv"}, {"lblDeleteAll", "全部移除"}, {"lblMoveUp", "向上移动"},
                  {"lblMoveDown", "向下移动"}, {"lblJoin", " 合 并"},    {"lblClose", "返回主程序"}};
    for (const auto& l : labels)
        EXPECT_EQ(part<QLabel>(j, l.label)->text(), QString::fromUtf8(l.caption)) << l.label;
    // A click on a caption does what its button does.
    select({});
    // Emitting the label's signal stands for a click on it.
    emit part<app::ClickLabel>(j, "lblDelete")->clicked();
    EXPECT_EQ(boxes->texts(), QStringList({"请选择要移除的文件！"}));
    j.hide();
}
