// The DIY page on the real main window, headless: the item list editor, the
// project commands, the build, the choosers and the batch import, with
// scripted message boxes and file dialogs.
#include "DiyPageFixture.h"

#include "app/collection/CollectionPanel.h"
#include "app/diy/DiyPage.h"
#include "collections/MipReaders.h"
#include "collections/CipherKeys.h"
#include "collections/ProjectData.h"
#include "collections/TextCipher.h"

#include <QTest>
#include "controls/Xp_ProgressBar.h"
#include "support/FileCases.h"
#include "support/PrivateTempFolder.h"
#include "support/ScriptedFileDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <map>

using namespace mipo;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// ---------------------------------------------------------------- controls

TEST_F(DiyPageTest, ControlsHaveTheirCaptionsStartStatesAndHandCursor)
{
    // page() starts the window and shows the DIY page without New, so every control is checked in
    // the state it has before any project.
    page();
    struct Control {
        const char* name;
        const char* caption; // null: not a caption
        // enabled is the state expected before New, which switches most of these controls on.
        bool enabled;
    } controls[] = {
        {"lstZJLB", nullptr, true},
        {"imgNew", nullptr, true},
        {"imgOpen", nullptr, true},
        {"imgSave", nullptr, false},
        {"lblSave", "保存合集", false},
        {"imgCreate", nullptr, false},
        {"lblCreate", "生成mip", false},
        {"txtName", nullptr, false},
        {"Label11", "专辑名称：", true},
        {"Label24", "*", true},
        {"txtCreater", nullptr, false},
        {"Label12", "作者昵称：", true},
        {"txtURL", nullptr, false},
        {"Label13", "网址链接：", true},
        {"txtURLLabel", nullptr, false},
        {"Label10", "网址标签：", true},
        {"txtZJJS", nullptr, false},
        {"Label14", "专辑介绍：", true},
        {"imgZZTX", nullptr, true},
        {"Label23", "作者头像", true},
        {"Label16", "单击拍照", true},
        {"imgPhoto", nullptr, true},
        {"imgSelectTX", nullptr, true},
        {"imgSaveAs", nullptr, true},
        {"imgZJSLT", nullptr, false},
        {"Label15", "专辑介绍图", false},
        {"Label28", "单击选取/截图", false},
        {"Label20", "单曲列表：", true},
        {"lstDSLB", nullptr, false},
        {"imgDSUp", nullptr, true},
        {"imgDSDown", nullptr, true},
        {"imgPLDR", nullptr, false},
        {"lblPLDR", "批量导入", false},
        {"imgReset", nullptr, false},
        {"lblReset", "新建单曲", false},
        {"imgAdd", nullptr, false},
        {"lblAdd", "添加单曲", false},
        {"imgDSUpdate", nullptr, false},
        {"lblDSUpdate", "修改单曲", false},
        {"imgDSDelete", nullptr, false},
        {"lblDSDelete", "删除单曲", false},
        {"txtDSName", nullptr, false},
        {"Label17", "名称：", true},
        {"Label25", "*", true},
        {"txtDSFile", nullptr, false},
        {"Label18", "文件：", true},
        {"Label26", "*", true},
        {"imgFileSelect", nullptr, false},
        {"lblFileSelect", "浏览...", false},
        {"txtDSJS", nullptr, false},
        {"Label19", "介绍：", true},
        {"imgDSSLT", nullptr, false},
        {"Label22", "单曲缩略图", false},
        {"Label38", "单击截取", false},
        {"imgDXSLTSelect", nullptr, true},
        {"lblDXSLTSelect", "浏览...", true},
    };
    for (const Control& c : controls) {
        QWidget* widget = w(c.name);
        // The test stops at the first control not found, so no null widget is used below.
        ASSERT_TRUE(widget) << c.name;
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
        if (c.caption) {
            EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), QString::fromUtf8(c.caption)) << c.name;
        }
        // A hand cursor is expected on names beginning with "i" (the image commands and pictures),
        // "lbl" or "lst". The "LabelNN" captions begin with "L" and are not checked.
        const bool commandOrPicture =
            c.name[0] == 'i' || QByteArray(c.name).startsWith("lbl") || QByteArray(c.name).startsWith("lst");
        if (commandOrPicture) {
            EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor) << c.name;
        }
    }
    // The file field only takes a chosen file; it cannot be typed into.
    EXPECT_TRUE(box("txtDSFile")->isReadOnly());
    // The record list is hidden. It holds the stored records row for row beside the shown entries.
    EXPECT_TRUE(w<QListWidget>("lstZJList")->isHidden());
    EXPECT_EQ(w("imgZJSLT")->toolTip(), QStringLiteral("左键单击选取"));
    EXPECT_EQ(frame(10)->title(), QStringLiteral("单曲设置"));
    // Each item field must sit inside the frame with index 10, whose title was checked on the
    // previous line.
    for (const char* inItemFrame : {"txtDSName", "txtDSFile", "txtDSJS", "imgDSSLT", "imgFileSelect"})
        EXPECT_TRUE(frame(10)->isAncestorOf(w(inItemFrame))) << inItemFrame;
    // The build's progress lies on the main window, outside the page.
    EXPECT_FALSE(part(*window, "picDIYYXHJ")->isAncestorOf(w("picPB")));
    // The progress bar sits inside picPB, which stays hidden until a build shows it.
    EXPECT_TRUE(w("picPB")->isAncestorOf(w<controls::Xp_ProgressBar>("PB")));
    EXPECT_TRUE(w("picPB")->isHidden());
}

// ---------------------------------------------------------------- the editor

TEST_F(DiyPageTest, DeleteKeepsTheNumbersAndSelectsTheNextOrTheNewLast)
{
    // fresh() answers New's question with Yes, so the page starts empty and enabled.
    auto& p = fresh();
    addItem(QStringLiteral("A"), QStringLiteral("/g/a.swf"));
    addItem(QStringLiteral("B"), QStringLiteral("/g/b.swf"));
    addItem(QStringLiteral("C"), QStringLiteral("/g/c.swf"), QStringLiteral("第一行\n第二行"));
    ASSERT_EQ(entries(), (QStringList{QStringLiteral("01、A"), QStringLiteral("02、B"), QStringLiteral("03、C")}));
    // A record is name||file||introduction||thumbnail. The "\n" in the introduction is stored as
    // "\r\n", and the empty thumbnail leaves the record ending in "||".
    EXPECT_EQ(records().last(), QStringLiteral("C||/g/c.swf||第一行\r\n第二行||"));

    p.selectItem(1);
    EXPECT_EQ(box("txtDSName")->text(), QStringLiteral("B")) << "selecting from code shows the item at once";
    // The answer is queued before the click, and the scripted box returns it when the delete asks.
    boxes->answer(MsgResult::No);
    p.imgDSDelete_Click();
    EXPECT_EQ(entries().size(), 3) << "No deletes nothing";
    // The second button, No, is the default, so a plain Enter deletes nothing.
    EXPECT_EQ(boxes->shown().back().defaultButton, MsgDefault::Button2);
    boxes->answer(MsgResult::Yes);
    p.imgDSDelete_Click();
    // The remaining entries are not renumbered: C keeps "03" after B is gone.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、A"), QStringLiteral("03、C")}));
    EXPECT_EQ(records().size(), 2);
    // Row 1 is chosen because C moved into B's place, and the hidden record list follows the same
    // row.
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(w<QListWidget>("lstZJList")->currentRow(), 1);
    EXPECT_EQ(box("txtDSName")->text(), QStringLiteral("C"));
    // Showing C turns its stored "\r\n" back into "\n" in the introduction box.
    EXPECT_EQ(w<QPlainTextEdit>("txtDSJS")->toPlainText(), QStringLiteral("第一行\n第二行"));

    addItem(QStringLiteral("D"), QStringLiteral("/g/d.swf"));
    // The number is the count plus one. With two entries this is "03", the same number C still
    // shows.
    EXPECT_EQ(entries().last(), QStringLiteral("03、D")) << "a new entry takes the count plus one, even when shown twice";

    // The last entry: the new last is selected.
    boxes->answer(MsgResult::Yes);
    // D is selected as the last row added, so this removes row 2 of 3 and leaves row 1, the new
    // last, selected.
    p.imgDSDelete_Click();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、A"), QStringLiteral("03、C")}));
    EXPECT_EQ(selected(), 1);
    // Down to the only entry, then none: no selection, the fields keep the deleted item.
    p.selectItem(0);
    boxes->answer(MsgResult::Yes);
    p.imgDSDelete_Click();
    boxes->answer(MsgResult::Yes);
    p.imgDSDelete_Click();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(selected(), -1);
    // No item is shown after the last delete, so the fields still hold C's values.
    EXPECT_EQ(box("txtDSName")->text(), QStringLiteral("C"));
    const auto asked = boxes->shown().size();
    // With no row selected, the delete returns before it asks anything.
    p.imgDSDelete_Click();
    EXPECT_EQ(boxes->shown().size(), asked) << "nothing selected: no question";
}

TEST_F(DiyPageTest, MovesCarryTheWholeEntryAndDoNothingAtTheEnds)
{
    auto& p = fresh();
    addItem(QStringLiteral("A"), QStringLiteral("/g/a.swf"));
    addItem(QStringLiteral("B"), QStringLiteral("/g/b.swf"));
    p.selectItem(0);
    // The first row has nowhere to go up, so nothing changes.
    p.imgDSUp_Click();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、A"), QStringLiteral("02、B")})) << "first up: nothing";
    // Moving down swaps whole entries, numbers included, so "01、A" now stands second. The hidden
    // records move the same way.
    p.imgDSDown_Click();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("02、B"), QStringLiteral("01、A")}));
    EXPECT_TRUE(records()[1].startsWith(QStringLiteral("A||")));
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(w<QListWidget>("lstZJList")->currentRow(), 1);
    EXPECT_EQ(box("txtDSName")->text(), QStringLiteral("A"));
    // The last row cannot go down.
    p.imgDSDown_Click();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("02、B"), QStringLiteral("01、A")})) << "last down: nothing";
    p.imgDSUp_Click();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、A"), QStringLiteral("02、B")}));
    EXPECT_EQ(selected(), 0);
}

TEST_F(DiyPageTest, ModifyAddDuplicatesBlankItemAndTip)
{
    auto& p = fresh();
    boxes->clear();
    // With nothing selected, the modify says so instead of asking.
    p.imgDSUpdate_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("请选择要修改的单曲！"));
    const auto before = boxes->shown().size();
    // imgDSUpdate2 makes the same selection check but shows no message.
    p.imgDSUpdate2();
    EXPECT_EQ(boxes->shown().size(), before) << "the silent modify says nothing";

    // The name is trimmed for the emptiness check, so a name of spaces is refused like an empty
    // one.
    for (const char* name : {"", "   "}) {
        box("txtDSName")->setText(QString::fromUtf8(name));
        box("txtDSFile")->setText(QStringLiteral("/g/t.swf"));
        p.imgAdd_Click();
        EXPECT_EQ(lastMessage(), QStringLiteral("“名称”不能为空！"));
    }
    box("txtDSName")->setText(QStringLiteral("Tank"));
    box("txtDSFile")->clear();
    p.imgAdd_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("“文件”不能为空！"));
    // Neither refused add put anything into the list.
    EXPECT_TRUE(entries().isEmpty());

    addItem(QStringLiteral("Tank"), QStringLiteral("/g/t.swf"));
    // The second add of the same name and file is refused as a duplicate.
    addItem(QStringLiteral("Tank"), QStringLiteral("/g/t.swf"));
    EXPECT_EQ(lastMessage(), QStringLiteral("该单曲已经在列表当中，不需要重复添加！"));
    // A name that differs in case is not a duplicate, and the spaces around " old " are kept.
    addItem(QStringLiteral("tank"), QStringLiteral("/g/t.swf"));
    addItem(QStringLiteral(" old "), QStringLiteral("/g/o.swf"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、Tank"), QStringLiteral("02、tank"), QStringLiteral("03、 old ")}));

    // Modify: No changes nothing; Yes keeps the number and a "、" in the name.
    box("txtDSName")->setText(QStringLiteral("新、名"));
    // No leaves the selected entry, row 2, as it was.
    boxes->answer(MsgResult::No);
    p.imgDSUpdate_Click();
    EXPECT_EQ(entries()[2], QStringLiteral("03、 old "));
    EXPECT_EQ(boxes->shown().back().text, QStringLiteral("是否要修改当前项内容？（是/否）"));
    EXPECT_EQ(boxes->shown().back().icon, MsgIcon::Information);
    EXPECT_EQ(boxes->shown().back().title, QStringLiteral("询问"));
    boxes->answer(MsgResult::Yes);
    // Yes keeps "03" and puts the whole name in, "、" and all. The record gets the new name with
    // the file and the empty fields it had.
    p.imgDSUpdate_Click();
    EXPECT_EQ(entries()[2], QStringLiteral("03、新、名"));
    EXPECT_EQ(records()[2], QStringLiteral("新、名||/g/o.swf||||"));
    EXPECT_EQ(selected(), 2);

    // The blank item: any number of them, each shown and selected.
    boxes->answer(MsgResult::Yes);
    // imgReset asks first. Its default is the first button, Yes, unlike the delete's default.
    p.imgReset_Click();
    EXPECT_EQ(boxes->shown().back().defaultButton, MsgDefault::Button1);
    boxes->answer(MsgResult::Yes);
    p.imgReset_Click();
    // Blank entries are not checked as duplicates, so each Yes adds another one and selects it.
    EXPECT_EQ(entries().mid(3), (QStringList{QStringLiteral("04、<新建单曲>"), QStringLiteral("05、<新建单曲>")}));
    // A blank record is four empty fields joined by "||".
    EXPECT_EQ(records().mid(3), (QStringList{QStringLiteral("||||||"), QStringLiteral("||||||")}));
    EXPECT_EQ(selected(), 4);
    EXPECT_TRUE(box("txtDSName")->text().isEmpty());
    // The thumbnail of the blank item is cleared along with the fields.
    EXPECT_TRUE(page().globals().ItemThumbFile.isEmpty());

    // The tip over the second entry names its file; off the entries it stays.
    auto* list = w<QListWidget>("lstDSLB");
    // A point over row 1 sets the list's tip from that entry and its record.
    p.lstDSLB_MouseMove(list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->toolTip(), QStringLiteral("02、tank　位置：/g/t.swf"));
    // A point below the five entries leaves the tip of the last entry that was hovered.
    p.lstDSLB_MouseMove(QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(list->toolTip(), QStringLiteral("02、tank　位置：/g/t.swf"));
}

TEST_F(DiyPageTest, ShowingAnItemTakesItsThumbnailAndModifyStoresItAgain)
{
    auto& p = fresh();
    const QString thumb = picture(QStringLiteral("t.png"));
    // The add reads the thumbnail from the page's globals, so A gets this picture and B, added
    // after it is cleared, gets none.
    page().globals().ItemThumbFile = thumb;
    addItem(QStringLiteral("A"), QStringLiteral("/g/a.swf"));
    page().globals().ItemThumbFile.clear();
    addItem(QStringLiteral("B"), QStringLiteral("/g/b.swf"));
    // Selecting A loads its stored thumbnail path into the globals and shows the picture.
    p.selectItem(0);
    EXPECT_EQ(page().globals().ItemThumbFile, thumb);
    EXPECT_TRUE(pictureShown("imgDSSLT"));
    // The silent modify stores the thumbnail now in the globals into A's record.
    p.imgDSUpdate2();
    EXPECT_EQ(records()[0], QStringLiteral("A||/g/a.swf||||") + thumb);
    // Selecting B, which has no thumbnail, clears both the path and the picture.
    p.selectItem(1);
    EXPECT_TRUE(page().globals().ItemThumbFile.isEmpty());
    EXPECT_FALSE(pictureShown("imgDSSLT"));
}

// The user's click on the item already selected puts its stored values back
// over edits that were never added or modified; a click on another item
// shows that one.
TEST_F(DiyPageTest, AClickOnTheSelectedItemShowsItsStoredValuesAgain)
{
    fresh();
    const QString thumb = picture(QStringLiteral("t.png"));
    addItem(QStringLiteral("A"), QStringLiteral("/g/a.swf"), QStringLiteral("intro A"));
    page().globals().ItemThumbFile = thumb;
    addItem(QStringLiteral("B"), QStringLiteral("/g/b.swf"), QStringLiteral("intro B"));
    auto* list = w<QListWidget>("lstDSLB");
    // The click goes through the list's viewport at the centre of the row, as a user's click
    // would, unlike selectItem.
    auto click = [&](int row) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center()); };
    // The four values are joined with "|" so that one comparison shows them all when it fails.
    const auto fields = [&] {
        return QStringList{box("txtDSName")->text(), box("txtDSFile")->text(), w<QPlainTextEdit>("txtDSJS")->toPlainText(),
                           page().globals().ItemThumbFile}
            .join(QLatin1Char('|'))
            .toStdString();
    };
    // The add selected B, the last row, so the next click falls on the row already selected.
    ASSERT_EQ(list->currentRow(), 1);

    // These edits are never added or modified, so B's stored values do not change.
    box("txtDSName")->setText(QStringLiteral("edited"));
    box("txtDSFile")->setText(QStringLiteral("/g/other.swf"));
    w<QPlainTextEdit>("txtDSJS")->setPlainText(QStringLiteral("edited intro"));
    page().globals().ItemThumbFile.clear();
    w<QLabel>("imgDSSLT")->clear();
    // A click on the row already selected puts B's stored values and picture back over the edits.
    click(1);
    EXPECT_EQ(fields(), "B|/g/b.swf|intro B|" + thumb.toStdString());
    EXPECT_TRUE(pictureShown("imgDSSLT"));

    click(0);
    EXPECT_EQ(list->currentRow(), 0);
    // A has no thumbnail, so the last field is empty.
    EXPECT_EQ(fields(), "A|/g/a.swf|intro A|");
    EXPECT_EQ(records().size(), 2) << "showing an item stores nothing";
}

// ---------------------------------------------------------------- projects

TEST_F(DiyPageTest, SaveAndReopenKeepEveryFieldAndNumberAfresh)
{
    auto& p = fresh();
    const QString avatar = picture(QStringLiteral("avatar.png"));
    const QString albumPicture = picture(QStringLiteral("album.png"), Qt::blue);
    // The spaces around the name are kept through the save and the open.
    box("txtName")->setText(QStringLiteral(" 我的合集 "));
    box("txtCreater")->setText(QStringLiteral("作者"));
    box("txtURL")->setText(QStringLiteral("http://x.invalid/"));
    box("txtURLLabel")->setText(QStringLiteral("主页"));
    w<QPlainTextEdit>("txtZJJS")->setPlainText(QStringLiteral("第一行\n第二行"));
    // The pictures are given through the page's globals, as a chooser would set them.
    page().globals().AvatarFile = avatar;
    page().globals().AlbumThumbFile = albumPicture;
    addItem(QStringLiteral("A"), QStringLiteral("/g/a.swf"));
    addItem(QStringLiteral("B"), QStringLiteral("/g/b.swf"), QStringLiteral("介绍"));
    addItem(QStringLiteral("C"), QStringLiteral("/g/c.swf"));
    p.selectItem(1);
    boxes->answer(MsgResult::Yes);
    // Deleting B leaves "01、A" and "03、C", whose numbers the reopen must not keep.
    p.imgDSDelete_Click();
    ASSERT_EQ(entries(), (QStringList{QStringLiteral("01、A"), QStringLiteral("03、C")}));
    // The records are taken before the save to compare with the ones the open restores.
    const QStringList saved = records();

    const QString pmi = dir.filePath(QStringLiteral("pmi/工程.pmi"));
    dialogs->answerSave(pmi);
    boxes->clear();
    p.imgSave_Click();
    EXPECT_EQ(dialogs->requests().back().folder, dir.filePath(QStringLiteral("pmi"))) << "the project folder setting";
    ASSERT_EQ(lastMessage(), QStringLiteral("保存成功！"));
    EXPECT_EQ(boxes->shown().back().icon, MsgIcon::Information);
    EXPECT_EQ(boxes->shown().back().title, QStringLiteral("询问"));
    // The save binds the page to the file it wrote and counts the project as unchanged.
    EXPECT_EQ(p.projectFile(), pmi);
    EXPECT_FALSE(p.projectChanged());

    // Saving again writes there without a dialog.
    box("txtCreater")->setText(QStringLiteral("作者二"));
    // A single text edit marks the bound project as changed again.
    EXPECT_TRUE(p.projectChanged());
    const auto asked = dialogs->requests().size();
    p.imgSave_Click();
    // A bound project is written to its file without asking for a place.
    EXPECT_EQ(dialogs->requests().size(), asked);

    boxes->answer(MsgResult::Yes);
    // New clears the picture paths along with everything else.
    p.imgNew_Click();
    EXPECT_TRUE(p.globals().AvatarFile.isEmpty()) << "New leaves no picture of the old project";
    EXPECT_TRUE(p.globals().AlbumThumbFile.isEmpty());
    dialogs->answerOpen({pmi});
    boxes->clear();
    p.imgOpen_Click();
    EXPECT_TRUE(boxes->shown().empty()) << lastMessage().toStdString();
    EXPECT_EQ(box("txtName")->text(), QStringLiteral(" 我的合集 "));
    EXPECT_EQ(box("txtCreater")->text(), QStringLiteral("作者二"));
    EXPECT_EQ(box("txtURL")->text(), QStringLiteral("http://x.invalid/"));
    EXPECT_EQ(box("txtURLLabel")->text(), QStringLiteral("主页"));
    EXPECT_EQ(w<QPlainTextEdit>("txtZJJS")->toPlainText(), QStringLiteral("第一行\n第二行"));
    // The album keeps the introduction with "\r\n" while the box shows "\n".
    EXPECT_EQ(p.currentAlbum().introduction, QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(p.globals().AvatarFile, avatar);
    EXPECT_EQ(p.globals().AlbumThumbFile, albumPicture);
    EXPECT_TRUE(pictureShown("imgZZTX"));
    EXPECT_TRUE(pictureShown("imgZJSLT"));
    EXPECT_EQ(records(), saved);
    // The records come back as saved, but the entries are numbered afresh from their order: "01"
    // and "02".
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、A"), QStringLiteral("02、C")}));
    EXPECT_EQ(p.projectFile(), pmi);
    EXPECT_FALSE(p.projectChanged()) << "the open's own text changes do not count";
}

TEST_F(DiyPageTest, AnEmptyProjectReopensWithoutItems)
{
    auto& p = fresh();
    const QString pmi = dir.filePath(QStringLiteral("pmi/empty.pmi"));
    // Each round makes a new project with only a name, saves it to the same file and opens it. An
    // empty item list must come back with no items at all, not one blank item.
    for (const char* name : {"a", "ab", "abcdefgh"}) { // padded and unpadded texts alike
        box("txtName")->setText(QString::fromUtf8(name));
        dialogs->answerSave(pmi);
        boxes->answer(MsgResult::Yes);
        p.imgNew_Click();
        box("txtName")->setText(QString::fromUtf8(name));
        p.imgSave_Click();
        dialogs->answerOpen({pmi});
        p.imgOpen_Click();
        EXPECT_EQ(box("txtName")->text(), QString::fromUtf8(name));
        EXPECT_TRUE(entries().isEmpty()) << name;
        EXPECT_TRUE(records().isEmpty()) << name;
    }
}

// A saved project's place taken by something it cannot be written over: the
// save says why, with the path, and asks for another place; the project
// stays open with its changes until it is saved, and what took its place
// stays as it was.
TEST_F(DiyPageTest, ASaveThatCannotGoWhereItWentSaysWhyAndAsksWhere)
{
    using P = platform::FileProblem;
    // The helper removes the saved file and makes something else at its path. It succeeds only
    // when both steps do.
    const auto replaced = [](const QString& path, const std::function<bool(const QByteArray&)>& make) {
        return QFile::remove(path) && make(QFile::encodeName(path));
    };
    const struct {
        const char* what;
        // takePlace changes what stands at the saved path. It returns false when it could not,
        // which skips the case.
        std::function<bool(const QString& path)> takePlace; // of the saved file
        P problem;
    } cases[] = {
        {"a FIFO",
         [&](const QString& path) { return replaced(path, [](const QByteArray& n) { return ::mkfifo(n, 0644) == 0; }); },
         P::NotAFile},
        {"a folder",
         [&](const QString& path) { return replaced(path, [](const QByteArray& n) { return ::mkdir(n, 0755) == 0; }); },
         P::Folder},
        {"a link to nothing",
         [&](const QString& path) { return replaced(path, [](const QByteArray& n) { return ::symlink("nowhere", n) == 0; }); },
         P::LinkToNothing},
        {"a link to a FIFO",
         [&](const QString& path) {
             // The FIFO is made next to the project, with ".fifo" appended, and the link at the
             // project's path points to it.
             return ::mkfifo(QFile::encodeName(path + QStringLiteral(".fifo")), 0644) == 0
                 && replaced(path, [](const QByteArray& n) { return ::symlink(n + ".fifo", n) == 0; });
         },
         P::NotAFile},
        // The null device's numbers: a faulty save would empty nothing. Only root makes one.
        {"a device node",
         [&](const QString& path) {
             return replaced(path, [](const QByteArray& n) { return ::mknod(n, S_IFCHR | 0666, makedev(1, 3)) == 0; });
         },
         P::NotAFile},
        // A file the user may write is written in place in a locked folder; one they may not is refused.
        {"its folder locked, the file read-only",
         [](const QString& path) {
             // The file is made read-only and its folder unwritable, so the file can neither be
             // written in place nor replaced.
             return ::chmod(QFile::encodeName(path), 0444) == 0 && ::chmod(QFile::encodeName(QFileInfo(path).path()), 0555) == 0;
         },
         P::Unwritable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, named after it, so that one case's leftovers cannot
        // meet another's.
        const QString folder = dir.filePath(QStringLiteral("saved/") + QString::fromUtf8(c.what));
        const QString pmi = folder + QStringLiteral("/album.pmi");
        ASSERT_TRUE(QDir().mkpath(folder));
        auto& p = fresh();
        box("txtName")->setText(QStringLiteral("合集"));
        dialogs->answerSave(pmi);
        // The first save binds the page to the path the case then takes over.
        p.imgSave_Click();
        ASSERT_EQ(p.projectFile(), pmi);
        // Only a case that could not be made is skipped, and that must be because the test does
        // not run as root.
        if (!c.takePlace(pmi)) {
            EXPECT_NE(::geteuid(), 0u) << "not made";
            continue;
        }
        // The change gives the second save something to write and keeps the project marked as
        // changed.
        box("txtCreater")->setText(QStringLiteral("改了"));
        // The folder is recorded before the save, and at the end it must be found the same,
        // whatever stood at the path.
        const std::map<std::string, std::string> before = folderState(folder);
        // This is the other place the save will be given when it asks again.
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/%1.pmi").arg(QString::fromUtf8(c.what)));
        QDir().mkpath(QFileInfo(elsewhere).path());
        dialogs->answerSave(elsewhere);
        boxes->clear();
        const auto asked = dialogs->requests().size();
        bool waited = false;
        {
            // A reader is set up only when a FIFO stands at the path. waited is true only when
            // there is one and its stop() returns true, and the expectation below wants false.
            std::optional<FifoReaderLater> reader;
            if (isFifo(pmi))
                reader.emplace(pmi);
            const PermissionsApply modes;
            p.imgSave_Click();
            waited = reader && reader->stop();
        }
        EXPECT_FALSE(waited) << "the FIFO was opened";
        ::chmod(QFile::encodeName(folder), 0755);
        // Exactly two boxes are expected: the failure and then the success at the other place.
        ASSERT_EQ(boxes->shown().size(), 2u) << boxes->texts().join(u'|').toStdString();
        const auto& failed = boxes->shown()[0];
        EXPECT_EQ(failed.text,
                  QStringLiteral("保存失败！\n%1（%2）\n请另选一个保存位置。").arg(pmi, platform::writeFailureText({c.problem})));
        EXPECT_EQ(failed.names(), QStringList{pmi});
        EXPECT_EQ(failed.icon, MsgIcon::Exclamation);
        EXPECT_EQ(failed.title, QStringLiteral("警告"));
        // After the failure the save asks for another place once.
        ASSERT_EQ(dialogs->requests().size(), asked + 1) << "another place asked for";
        const auto& request = dialogs->requests().back();
        EXPECT_EQ(request.kind, platform::ScriptedFileDialogs::Request::Save);
        // The request offers the failed file's own name, in its own folder.
        EXPECT_EQ(request.defaultName, QStringLiteral("album.pmi"));
        EXPECT_EQ(request.folder, folder);
        EXPECT_EQ(boxes->shown()[1].text, QStringLiteral("保存成功！"));
        // The page is now bound to the other place and counted as saved.
        EXPECT_EQ(p.projectFile(), elsewhere);
        EXPECT_FALSE(p.projectChanged());
        // The file written at the other place decodes and holds the change made after the first
        // save.
        const std::optional<collections::AlbumInfo> saved = collections::ProjectData::decode(bytesOf(elsewhere));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->author, QStringLiteral("改了"));
        EXPECT_EQ(folderChanges(before, folderState(folder)), "");
    }
}

// Until it is saved the project stays, changes and all: a cancelled choice
// of another place keeps its binding and its changes, and New or Open of
// another project asks about them as about any changes, and goes on only
// when they are saved or left on purpose.
TEST_F(DiyPageTest, AProjectThatCouldNotBeSavedStaysUntilSavedOrLeftOnPurpose)
{
    using Kind = platform::ScriptedFileDialogs::Request;
    auto& p = fresh();
    box("txtName")->setText(QStringLiteral("合集"));
    const QString pmi = dir.filePath(QStringLiteral("pmi/a.pmi"));
    dialogs->answerSave(pmi);
    p.imgSave_Click();
    ASSERT_EQ(p.projectFile(), pmi);
    box("txtCreater")->setText(QStringLiteral("变"));
    // A FIFO replaces the saved file, so each save to it fails with NotAFile.
    QFile::remove(pmi);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pmi), 0644), 0);
    const QString failed = QStringLiteral("保存失败！\n%1（%2）\n请另选一个保存位置。")
                               .arg(pmi, platform::writeFailureText({platform::FileProblem::NotAFile}));
    const QString question = QStringLiteral("合集文件“%1”可能已经被修改，是否要保存修改？（是/否）").arg(pmi);
    const QString cancelled = QStringLiteral("没有选定保存位置！");

    boxes->clear();
    // Cancelling the choice of another place after the failure gives the failure and then the
    // cancelled message.
    dialogs->answerCancel(Kind::Save);
    p.imgSave_Click();
    EXPECT_EQ(boxes->texts(), (QStringList{failed, cancelled}));
    // The binding, the change and the FIFO all stay as they were.
    EXPECT_EQ(p.projectFile(), pmi);
    EXPECT_TRUE(p.projectChanged());
    EXPECT_TRUE(isFifo(pmi));

    // New: the save is offered, fails, and New still asks before it clears anything.
    boxes->clear();
    // The answers are used in order: Yes to saving, a cancel in the dialog, Ok to the failure, Ok
    // to the cancelled message, and No to New's own question.
    boxes->answer(MsgResult::Yes);
    dialogs->answerCancel(Kind::Save);
    boxes->answer(MsgResult::Ok);
    boxes->answer(MsgResult::Ok);
    boxes->answer(MsgResult::No);
    p.imgNew_Click();
    // The save that did not happen does not stop New from asking its question; No to it keeps the
    // page.
    EXPECT_EQ(boxes->texts(),
              (QStringList{question, failed, cancelled, QStringLiteral("新建合集将清除当前内容，是否新建？（是/否）")}));
    EXPECT_EQ(box("txtCreater")->text(), QStringLiteral("变"));

    // Open: a save that does not happen keeps the project; No leaves it on purpose.
    collections::AlbumInfo other;
    other.name = QStringLiteral("另一个");
    const QString otherPmi = dir.filePath(QStringLiteral("pmi/other.pmi"));
    // The other project is written directly through ProjectData, without the page.
    ASSERT_TRUE(collections::ProjectData::Save(otherPmi, other).ok);
    boxes->clear();
    // Yes tries the save, which fails and is cancelled. Open then stops there, and the open
    // dialog's answer is not used.
    boxes->answer(MsgResult::Yes);
    dialogs->answerCancel(Kind::Save);
    dialogs->answerOpen({otherPmi});
    p.imgOpen_Click();
    EXPECT_EQ(boxes->texts(), (QStringList{question, failed, cancelled}));
    EXPECT_EQ(box("txtCreater")->text(), QStringLiteral("变"));
    EXPECT_EQ(p.projectFile(), pmi);
    boxes->clear();
    // No leaves the changes on purpose, and Open goes on to the other project.
    boxes->answer(MsgResult::No);
    p.imgOpen_Click();
    EXPECT_EQ(boxes->texts(), QStringList{question});
    EXPECT_EQ(box("txtName")->text(), QStringLiteral("另一个"));
    EXPECT_EQ(p.projectFile(), otherPmi);
    // Leaving the changes wrote nothing to the FIFO.
    EXPECT_TRUE(isFifo(pmi));

    // Saved elsewhere when asked: then Open goes on.
    box("txtCreater")->setText(QStringLiteral("又变"));
    // A folder now stands at the other project's path, so the save there fails and asks for a
    // place.
    QFile::remove(otherPmi);
    ASSERT_TRUE(QDir().mkpath(otherPmi));
    const QString elsewhere = dir.filePath(QStringLiteral("pmi/elsewhere.pmi"));
    boxes->clear();
    boxes->answer(MsgResult::Yes);
    dialogs->answerSave(elsewhere);
    dialogs->answerOpen({elsewhere});
    p.imgOpen_Click();
    // The boxes are the question, the failure and then the success; the dialog's second answer
    // then opens the file just saved.
    EXPECT_EQ(boxes->texts().value(2), QStringLiteral("保存成功！"));
    EXPECT_EQ(p.projectFile(), elsewhere);
    EXPECT_EQ(box("txtCreater")->text(), QStringLiteral("又变"));
    EXPECT_FALSE(p.projectChanged());
}

TEST_F(DiyPageTest, AnUnsavedProjectNeedsANameAndAPlace)
{
    auto& p = fresh();
    // A name of only spaces is refused before any dialog is shown.
    box("txtName")->setText(QStringLiteral("   "));
    p.imgSave_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("合集名称不能为空！"));
    box("txtName")->setText(QStringLiteral("x"));
    // Cancelling the place leaves the page unbound.
    dialogs->answerCancel(platform::ScriptedFileDialogs::Request::Save);
    p.imgSave_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("没有选定保存位置！"));
    EXPECT_TRUE(p.projectFile().isEmpty());
}

TEST_F(DiyPageTest, OpenOfADamagedFileOrWithMissingPicturesOrFewFields)
{
    auto& p = fresh();
    box("txtName")->setText(QStringLiteral("保持"));
    addItem(QStringLiteral("A"), QStringLiteral("/g/a.swf"));
    // Sixteen bytes of "x" do not decode as a project.
    const QString damaged = file(QStringLiteral("damaged.pmi"), QByteArray(16, 'x'));
    dialogs->answerOpen({damaged});
    boxes->clear();
    // The damaged file is refused, and the page keeps its name, its item and its unbound state.
    p.imgOpen_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("合集文件已经破坏，无法打开！"));
    EXPECT_EQ(boxes->shown().back().icon, MsgIcon::Critical);
    EXPECT_EQ(box("txtName")->text(), QStringLiteral("保持"));
    EXPECT_EQ(entries().size(), 1);
    EXPECT_TRUE(p.projectFile().isEmpty());

    // A cancelled open dialog says that no file was chosen.
    dialogs->answerCancel(platform::ScriptedFileDialogs::Request::Open);
    p.imgOpen_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("你没有选中文件！"));

    // Pictures named but gone: both messages, empty pictures, the paths kept.
    collections::AlbumInfo album;
    album.name = QStringLiteral("图片没了");
    album.avatarFile = files() + QStringLiteral("/gone-avatar.png");
    album.albumThumbFile = files() + QStringLiteral("/gone-album.png");
    album.items = {QStringLiteral("X||/g/x.swf||||")};
    const QString missing = dir.filePath(QStringLiteral("pmi/missing.pmi"));
    // The album names pictures that were never made.
    ASSERT_TRUE(collections::ProjectData::Save(missing, album).ok);
    dialogs->answerOpen({missing});
    boxes->clear();
    p.imgOpen_Click();
    // The avatar's message comes first, then the album picture's, each with its path.
    EXPECT_EQ(boxes->texts(),
              (QStringList{QStringLiteral("作者头像文件已经不存在，请重新加载定位！\n") + album.avatarFile,
                           QStringLiteral("合集介绍图文件已经不存在，请重新加载定位！\n") + album.albumThumbFile}));
    EXPECT_FALSE(pictureShown("imgZZTX"));
    // The path stays in the globals although nothing is shown, so it is saved again as it was.
    EXPECT_EQ(p.globals().AvatarFile, album.avatarFile);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、X")}));

    // A text of three fields: no picture message, no item, and the page still works.
    const QString few =
        file(QStringLiteral("few.pmi"), collections::encipherText(QStringLiteral("少|*|作者|*|网址"), collections::ProjectKey));
    dialogs->answerOpen({few});
    boxes->clear();
    p.imgOpen_Click();
    EXPECT_TRUE(boxes->shown().empty()) << lastMessage().toStdString();
    EXPECT_EQ(box("txtName")->text(), QStringLiteral("少"));
    EXPECT_EQ(box("txtURL")->text(), QStringLiteral("网址"));
    EXPECT_TRUE(box("txtURLLabel")->text().isEmpty());
    EXPECT_TRUE(entries().isEmpty());
    // An add after that open numbers from an empty list again.
    addItem(QStringLiteral("Y"), QStringLiteral("/g/y.swf"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("01、Y")}));
}

// A project that does not open says why, for each thing that can stand at
// its path, and changes nothing on the page. A project that is gone is said
// without an icon, as the project list always said it.
TEST_F(DiyPageTest, OpenSaysWhatStandsAtThePath)
{
    collections::AlbumInfo album;
    album.name = QStringLiteral("打开了");
    ASSERT_TRUE(QDir().mkpath(files() + QStringLiteral("/cases")));
    // Each row gives a path, what stands there, the problem expected and whether the file is
    // damaged. Good rows hold the encoded album, and damaged ones hold sixteen bytes of "x".
    const FileCases projects(files() + QStringLiteral("/cases"), QStringLiteral(".pmi"), collections::ProjectData::encode(album),
                             QByteArray(16, 'x'));
    using P = platform::FileProblem;
    // Each problem has its message and icon. A missing project is said with no icon, while the
    // others use Critical.
    const std::map<P, std::pair<QString, MsgIcon>> said = {
        {P::Missing, {QStringLiteral("所选合集文件已经不存在！"), MsgIcon::None}},
        {P::Folder, {QStringLiteral("所选的是文件夹，不是合集文件！"), MsgIcon::Critical}},
        {P::NotAFile, {QStringLiteral("所选的不是普通文件，无法打开！"), MsgIcon::Critical}},
        {P::Unreadable, {QStringLiteral("没有权限读取所选的文件，无法打开！"), MsgIcon::Critical}},
    };
    for (const FileCases::Row& row : projects.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        auto& p = fresh();
        box("txtName")->setText(QStringLiteral("保持"));
        dialogs->answerOpen({row.path});
        {
            const PermissionsApply modes;
            p.imgOpen_Click();
        }
        // A good project opens silently and binds the page.
        if (row.problem == P::None && !row.damaged) {
            EXPECT_TRUE(boxes->shown().empty()) << lastMessage().toStdString();
            EXPECT_EQ(box("txtName")->text(), QStringLiteral("打开了"));
            EXPECT_EQ(p.projectFile(), row.path);
            continue;
        }
        // A damaged file gets the damaged message whatever the problem field says.
        const auto& [text, icon] =
            row.damaged ? std::pair{QStringLiteral("合集文件已经破坏，无法打开！"), MsgIcon::Critical} : said.at(row.problem);
        // Only one box is expected, and the page keeps its name and stays unbound.
        EXPECT_EQ(boxes->texts(), QStringList{text});
        EXPECT_EQ(boxes->shown().back().icon, icon);
        EXPECT_EQ(box("txtName")->text(), QStringLiteral("保持"));
        EXPECT_TRUE(p.projectFile().isEmpty());
    }
}

// A picture chosen for the avatar, the album or an item that is no file to
// read is refused with its cause, and the page keeps what it had; a pipe
// named as a picture never holds the window. A project naming such a
// picture opens without it.
TEST_F(DiyPageTest, APictureChosenThatIsNoFileToReadIsRefusedWithItsCause)
{
    ASSERT_TRUE(QDir().mkpath(files() + QStringLiteral("/pictures")));
    // The good picture is an 8 by 8 PNG made in memory.
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
    const FileCases pictures(files() + QStringLiteral("/pictures"), QStringLiteral(".png"), png, QByteArray(16, 'x'));
    using P = platform::FileProblem;
    // The picture messages differ from the project ones for a missing file and a folder.
    const std::map<P, QString> said = {
        {P::Missing, QStringLiteral("所选的文件已经不存在！")},
        {P::Folder, QStringLiteral("所选的是文件夹，不是图片文件！")},
        {P::NotAFile, QStringLiteral("所选的不是普通文件，无法打开！")},
        {P::Unreadable, QStringLiteral("没有权限读取所选的文件，无法打开！")},
    };
    for (const FileCases::Row& row : pictures.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        auto& p = fresh();
        const FifoWriterLater unblock(row.path);
        dialogs->answerOpen({row.path});
        {
            const PermissionsApply modes;
            // The avatar chooser is used: a good file becomes the avatar path, and any other is
            // refused.
            p.imgSelectTX_Click();
        }
        if (row.problem == P::None) {
            EXPECT_TRUE(boxes->shown().empty()) << lastMessage().toStdString();
            EXPECT_EQ(p.globals().AvatarFile, row.path);
            continue;
        }
        EXPECT_EQ(boxes->texts(), QStringList{said.at(row.problem)});
        EXPECT_EQ(boxes->shown().back().icon, MsgIcon::Critical);
        // A refused picture leaves the avatar as New left it, empty.
        EXPECT_TRUE(p.globals().AvatarFile.isEmpty());
    }
}

// A picture a project names that is no picture to show is said for what
// stands there, with its path; the project opens all the same, naming it.
TEST_F(DiyPageTest, APictureAProjectNamesThatCannotBeShownIsSaidForWhatItIs)
{
    ASSERT_TRUE(QDir().mkpath(files() + QStringLiteral("/named")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("pmi"))));
    // The good content is the bytes of a real BMP saved through the fixture.
    const FileCases pictures(files() + QStringLiteral("/named"), QStringLiteral(".bmp"),
                             bytesOf(picture(QStringLiteral("good.bmp"))), QByteArray(16, 'x'));
    using P = platform::FileProblem;
    for (const FileCases::Row& row : pictures.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        collections::AlbumInfo album;
        album.name = QStringLiteral("有头像");
        album.avatarFile = row.path;
        // Every row writes to the same project file, which names that row's picture as the avatar.
        const QString pmi = dir.filePath(QStringLiteral("pmi/avatar.pmi"));
        ASSERT_TRUE(collections::ProjectData::Save(pmi, album).ok);
        auto& p = fresh();
        const FifoWriterLater unblock(row.path);
        dialogs->answerOpen({pmi});
        {
            const PermissionsApply modes;
            p.imgOpen_Click();
        }
        // The project opens and keeps the avatar path whatever stands at it.
        EXPECT_EQ(p.projectFile(), pmi);
        EXPECT_EQ(p.globals().AvatarFile, row.path);
        if (row.problem == P::None && !row.damaged) {
            EXPECT_TRUE(boxes->shown().empty()) << lastMessage().toStdString();
            EXPECT_TRUE(pictureShown("imgZZTX"));
            continue;
        }
        ASSERT_EQ(boxes->shown().size(), 1u);
        // A missing picture gets the message that it no longer exists. Any other gets the message
        // that it cannot be shown, with the cause: a fixed text for damaged bytes, or
        // writeFailureText for the problem.
        const QString said = row.problem == P::Missing
            ? QStringLiteral("作者头像文件已经不存在，请重新加载定位！\n%1").arg(row.path)
            : QStringLiteral("作者头像文件无法显示，请重新加载定位！\n%1（%2）")
                  .arg(row.path, row.damaged ? QStringLiteral("不是能显示的图片") : platform::writeFailureText({row.problem}));
        EXPECT_EQ(boxes->shown()[0].text, said);
        EXPECT_EQ(boxes->shown()[0].names(), QStringList{row.path});
        EXPECT_EQ(boxes->shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_FALSE(pictureShown("imgZZTX"));
    }
}

TEST_F(DiyPageTest, NewOffersTheSaveOnlyForABoundChangedProjectAndSetsTheCommandStates)
{
    auto& p = page();
    // Before any project the page is unbound, so New asks only its own question.
    boxes->answer(MsgResult::No);
    p.imgNew_Click();
    ASSERT_EQ(boxes->shown().size(), 1u) << "unbound: only the New question";
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("新建合集将清除当前内容，是否新建？（是/否）"));
    EXPECT_EQ(boxes->shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes->shown()[0].defaultButton, MsgDefault::Button2);
    // No to New leaves the commands off as they started.
    EXPECT_FALSE(w("imgSave")->isEnabled()) << "No leaves the page as it was";

    boxes->answer(MsgResult::Yes);
    p.imgNew_Click();
    const std::pair<const char*, bool> states[] = {
        {"imgSave", true},      {"lblSave", true},      {"imgCreate", true},     {"lblCreate", true},     {"imgReset", true},
        {"lblReset", true},     {"imgAdd", true},       {"lblAdd", true},        {"imgDSUpdate", false},  {"lblDSUpdate", false},
        {"imgDSDelete", false}, {"lblDSDelete", false}, {"imgFileSelect", true}, {"lblFileSelect", true}, {"imgPLDR", true},
        {"lblPLDR", true},      {"txtName", true},      {"txtZJJS", true},       {"lstDSLB", true},       {"txtDSFile", true},
        {"imgDSSLT", true},     {"Label22", true},      {"Label38", true},       {"imgZJSLT", true},      {"Label15", true},
        {"Label28", true},
    };
    for (const auto& [name, enabled] : states)
        EXPECT_EQ(w(name)->isEnabled(), enabled) << "after New: " << name;

    // Bound and changed: the save is offered first, and Yes saves there.
    box("txtName")->setText(QStringLiteral("合集"));
    // The add selects the new entry, which switches Modify and Delete on.
    addItem(QStringLiteral("A"), QStringLiteral("/g/a.swf"));
    EXPECT_TRUE(w("imgDSDelete")->isEnabled()) << "a selection switches Modify and Delete on";
    const QString pmi = dir.filePath(QStringLiteral("pmi/bound.pmi"));
    dialogs->answerSave(pmi);
    p.imgSave_Click();
    box("txtCreater")->setText(QStringLiteral("改"));
    boxes->clear();
    // Yes saves the bound project before New asks; No to New then keeps the page.
    boxes->answer(MsgResult::Yes);
    boxes->answer(MsgResult::No);
    p.imgNew_Click();
    EXPECT_EQ(boxes->texts(),
              (QStringList{QStringLiteral("合集文件“") + pmi + QStringLiteral("”可能已经被修改，是否要保存修改？（是/否）"),
                           QStringLiteral("保存成功！"), QStringLiteral("新建合集将清除当前内容，是否新建？（是/否）")}));

    // Opened: unchanged, Modify and Delete off.
    addItem(QStringLiteral("B"), QStringLiteral("/g/b.swf"));
    // The page is bound, so this saves to the file with no dialog.
    p.imgSave_Click();
    dialogs->answerOpen({pmi});
    p.imgOpen_Click();
    EXPECT_FALSE(p.projectChanged());
    // Open leaves no entry selected, so Modify and Delete are off.
    EXPECT_FALSE(w("imgDSDelete")->isEnabled()) << "after Open";
    EXPECT_TRUE(w("imgSave")->isEnabled());

    // Saved with an item selected, then only moved: the new order is a change New offers to save.
    addItem(QStringLiteral("C"), QStringLiteral("/g/c.swf"));
    p.imgSave_Click();
    ASSERT_FALSE(p.projectChanged());
    // Moving an entry counts as a change although no text was edited.
    p.imgDSUp_Click();
    EXPECT_TRUE(p.projectChanged());
    boxes->clear();
    // Two No answers are used: one for the save offer and one for New's question.
    boxes->answer(MsgResult::No);
    boxes->answer(MsgResult::No);
    p.imgNew_Click();
    EXPECT_EQ(boxes->shown().size(), 2u);
}

TEST_F(DiyPageTest, ProjectListOpensEachEntrysOwnFileAndForgetsAMissingOne)
{
    auto& p = fresh();
    // The two names differ only in case, so they become two files in the same folder.
    for (const char* name : {"Racing", "racing"}) {
        collections::AlbumInfo album;
        album.name = QString::fromUtf8(name);
        ASSERT_TRUE(
            collections::ProjectData::Save(dir.filePath(QStringLiteral("pmi/%1.pmi").arg(QString::fromUtf8(name))), album).ok);
    }
    // Showing the page again lists the projects in the folder.
    window->ShowPage(QStringLiteral("DIY游戏合集"));
    auto* list = w<QListWidget>("lstZJLB");
    ASSERT_EQ(list->count(), 2);
    // Both entries show the same text after the number, so the list alone cannot tell them apart.
    EXPECT_EQ(list->item(0)->text().section(QStringLiteral("、"), 1), list->item(1)->text().section(QStringLiteral("、"), 1));
    QStringList names;
    for (int i : {0, 1}) {
        // Setting the row opens that entry's project; the name box then tells which file was
        // opened.
        list->setCurrentRow(i);
        names << box("txtName")->text();
    }
    // Each entry opens a file of its own, whichever the folder lists first.
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[0].toLower(), QStringLiteral("racing"));
    EXPECT_EQ(names[1].toLower(), QStringLiteral("racing"));
    // The tip names the second entry and the path of its own file.
    p.lstZJLB_MouseMove(list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->toolTip(), QStringLiteral("02、racing　位置：") + dir.filePath(QStringLiteral("pmi/%1.pmi").arg(names[1])));

    // After New, a click on the entry still chosen opens it again.
    boxes->answer(MsgResult::Yes);
    p.imgNew_Click();
    ASSERT_TRUE(box("txtName")->text().isEmpty());
    // New leaves the project list's selection on row 1.
    ASSERT_EQ(list->currentRow(), 1);
    // A real click on the row still selected opens it again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(box("txtName")->text(), names[1]);

    // A listed file removed since: the message once, then Open asks again.
    QFile::remove(dir.filePath(QStringLiteral("pmi/%1.pmi").arg(names[0])));
    boxes->clear();
    list->setCurrentRow(0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("所选合集文件已经不存在！")});
    // After the missing file is reported, pendingProject() is empty, so Open asks for a file
    // again.
    EXPECT_TRUE(p.pendingProject().isEmpty());
    dialogs->answerCancel(platform::ScriptedFileDialogs::Request::Open);
    const auto asked = dialogs->requests().size();
    p.imgOpen_Click();
    EXPECT_EQ(dialogs->requests().size(), asked + 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("你没有选中文件！"));
}

} // namespace
