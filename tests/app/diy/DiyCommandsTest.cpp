// The DIY page's build, choosers, batch import and refusals on the real
// main window, headless.
#include "DiyPageFixture.h"

#include "app/collection/CollectionPanel.h"
#include "collections/MipReaders.h"
#include "controls/Xp_ProgressBar.h"
#include "support/FileCases.h"

#include <QTemporaryDir>
#include <map>
#include <optional>

using namespace mipo;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;
using Kind = platform::ScriptedFileDialogs::Request::Kind;

namespace {

// The builds, choosers and refusals below share these helpers: a project of numbered items, and
// the single output path that a build writes to or that a test checks stays absent.
class DiyCommands : public DiyPageTest {
protected:
    controls::Xp_ProgressBar* PB() const { return w<controls::Xp_ProgressBar>("PB"); }
    // A project of n items whose files hold "FWS" and the item's number.
    mipo::app::DiyPage& projectOf(int n)
    {
        auto& p = fresh();
        box("txtName")->setText(QStringLiteral("合集"));
        for (int i = 1; i <= n; ++i) {
            // Each item's file holds FWSitem followed by its number, so a test can tell which item
            // was played: item 2 holds exactly FWSitem2.
            const QString path = file(QStringLiteral("item%1.swf").arg(i), "FWSitem" + QByteArray::number(i));
            addItem(QStringLiteral("单曲%1").arg(i), path, QStringLiteral("介绍%1").arg(i));
        }
        // The message log is cleared last, so messages raised while the items are added never
        // count against a test's expected list.
        boxes->clear();
        return p;
    }
    QString target() const { return dir.filePath(QStringLiteral("out.mip")); }
};

// ---------------------------------------------------------------- build

TEST_F(DiyCommands, BuildChecksComeInOrderBeforeAnyQuestion)
{
    auto& p = fresh();
    QStringList messages;
    // Each build clears the log and then appends what it showed. Three builds yielding exactly
    // three texts therefore means each failed check stops with a single message.
    auto build = [&] {
        boxes->clear();
        p.imgCreate_Click();
        messages << boxes->texts();
    };
    // A name of spaces only counts as empty, so the name check fires before the item count is
    // looked at.
    box("txtName")->setText(QStringLiteral("   "));
    build();
    box("txtName")->setText(QStringLiteral("合集"));
    build();
    // The queued Yes is taken by the reset. The item added next has only a name and a file, which
    // the third check reports as incomplete.
    boxes->answer(MsgResult::Yes);
    p.imgReset_Click();
    addItem(QStringLiteral("A"), file(QStringLiteral("a.swf")));
    build();
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("合集名称不能为空！"), QStringLiteral("生成合集至少要添加一个单曲！"),
                           QStringLiteral("部分单曲信息没有补完整，请把信息补充完整后再生成！")}));
    // No dialog was requested and the progress picture never showed, so every one of these
    // refusals comes before the save dialog and before progress starts.
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_TRUE(w("picPB")->isHidden());
}

TEST_F(DiyCommands, NoOrACancelledDialogWritesNothing)
{
    auto& p = projectOf(1);
    // With No, the build stops at the question, and no save dialog is requested.
    boxes->answer(MsgResult::No);
    p.imgCreate_Click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    const auto& question = boxes->shown()[0];
    EXPECT_EQ(question.text, QStringLiteral("是否要将当前工程编译生成mip合集文件？（是/否）"));
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.icon, MsgIcon::Information);
    EXPECT_EQ(question.defaultButton, MsgDefault::Button2);
    EXPECT_EQ(question.title, QStringLiteral("询问"));
    EXPECT_TRUE(dialogs->requests().empty());

    // Yes followed by a cancelled Save dialog: the dialog is requested once, in the output folder
    // under dir, and that folder is created when it is missing.
    boxes->answer(MsgResult::Yes);
    dialogs->answerCancel(Kind::Save);
    p.imgCreate_Click();
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].folder, dir.filePath(QStringLiteral("mip"))) << "the output folder setting";
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("mip"))).isDir()) << "made when missing";
    EXPECT_TRUE(dialogs->requests()[0].filters.first().startsWith(QStringLiteral("mip文件(*.mip)")));
    // The log was not cleared, so the two boxes are the question from each run; the cancel itself
    // adds none.
    EXPECT_EQ(boxes->shown().size(), 2u) << "a cancelled dialog ends without a message";
    EXPECT_TRUE(w("picPB")->isHidden());
    EXPECT_EQ(PB()->Value(), 0);
}

TEST_F(DiyCommands, TenItemsAreBuiltReadBackAndPlayed)
{
    auto& p = projectOf(10);
    p.globals().AvatarFile = picture(QStringLiteral("avatar.png"));
    // Progress as the run goes: shown over the page, the page taking no input,
    // and a second build refused without a word.
    std::vector<int> values;
    bool shownWhileRunning = true, pageOffWhileRunning = true;
    QObject::connect(PB(), &controls::Xp_ProgressBar::PropertyChanged, [&](const QString& property) {
        if (property != QStringLiteral("Value") || PB()->Value() == 0)
            return;
        values.push_back(PB()->Value());
        shownWhileRunning = shownWhileRunning && w("picPB")->isVisible();
        pageOffWhileRunning = pageOffWhileRunning && !part(*window, "picDIYYXHJ")->isEnabled();
        const auto before = boxes->shown().size();
        // A second click during the run must add no message box, so a build already under way
        // refuses another one without a word.
        p.imgCreate_Click();
        EXPECT_EQ(boxes->shown().size(), before);
    });
    boxes->clear();
    boxes->answer(MsgResult::Yes);
    dialogs->answerSave(target());
    // The window is shown so that isVisible can report true for the progress picture; a widget
    // inside a hidden window is never visible.
    window->show();
    p.imgCreate_Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("Mip绿色合成文件生成成功！"));
    // The bar ends full, because the last recorded step equals the maximum.
    EXPECT_EQ(PB()->Max(), 37);
    EXPECT_EQ(PB()->Value(), 37);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 37);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_TRUE(pageOffWhileRunning);
    EXPECT_TRUE(w("picPB")->isHidden());
    EXPECT_TRUE(part(*window, "picDIYYXHJ")->isEnabled());

    // The written file is read back through the collection reader rather than the builder. items
    // is zero-based, so items[1] is the second item, 单曲2.
    const collections::MipInfo info = collections::LoadMipInfo(target());
    ASSERT_TRUE(info.ok) << info.message.toStdString();
    EXPECT_EQ(info.albumName, QStringLiteral("合集"));
    ASSERT_EQ(info.itemCount, 10);
    EXPECT_EQ(info.items[1].title, QStringLiteral("单曲2"));
    EXPECT_FALSE(info.avatar.isEmpty());

    // PlayMipItem counts from 1 here: index 2 plays the file holding FWSitem2, while items[1]
    // above names the same item.
    window->collection().PlayMipItem(target(), 2);
    ASSERT_FALSE(flash->loaded().isEmpty());
    QFile played(flash->loaded().last());
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    EXPECT_EQ(played.readAll(), QByteArray("FWSitem2"));
}

TEST_F(DiyCommands, AnItemFileGoneBeforeTheBuildGivesTheWritersMessageAndNoTarget)
{
    auto& p = projectOf(2);
    // The file is removed after it was added, so the project still lists it and only the build
    // finds it gone.
    QFile::remove(files() + QStringLiteral("/item2.swf"));
    boxes->answer(MsgResult::Yes);
    dialogs->answerSave(target());
    p.imgCreate_Click();
    EXPECT_TRUE(boxes->texts().last().startsWith(QStringLiteral("单项文件不存在，请检查！")));
    EXPECT_EQ(boxes->shown().back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->shown().back().title, QStringLiteral("警告"));
    EXPECT_EQ(boxes->shown().back().names(), QStringList{files() + QStringLiteral("/item2.swf")});
    EXPECT_EQ(dialogs->requests().size(), 1u) << "no other place asked for: the place was not at fault";
    // A failed build leaves no file at the chosen place.
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_TRUE(w("picPB")->isHidden());
    EXPECT_TRUE(part(*window, "picDIYYXHJ")->isEnabled());
}

// A target the collection cannot be written to says why, with its path, and
// asks for another place, where the collection is then built; whatever stood
// there stays as it was.
TEST_F(DiyCommands, ATargetThatCannotBeWrittenSaysWhyAndAsksForAnother)
{
    QTemporaryDir cases;
    const WriteCases rows(cases.path(), QStringLiteral("album.mip"), "old collection");
    // Each row is one kind of target; a row with a problem must fail, name its cause and lead to a
    // second place.
    for (const WriteCases::Row& row : rows.rows()) {
        SCOPED_TRACE(row.what);
        if (row.path.isEmpty())
            continue;
        const QString folder = WriteCases::rowFolder(row, QStringLiteral("album.mip"));
        auto& p = projectOf(1);
        // A snapshot of the target's folder, compared at the end to show the failed write touched
        // nothing there.
        const std::map<std::string, std::string> before = folderState(folder);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.mip"));
        // The second place is removed each round, so its later success comes from this round's
        // build alone.
        QFile::remove(elsewhere);
        boxes->answer(MsgResult::Yes);
        dialogs->answerSave(row.path);
        // A failing row needs a second Save answer for the dialog that asks for another place.
        if (row.problem != platform::FileProblem::None)
            dialogs->answerSave(elsewhere);
        const auto asked = dialogs->requests().size();
        bool waited = false;
        {
            // A FIFO target gets a reader. stop() is true when the build opened the FIFO, which
            // the check below forbids.
            std::optional<FifoReaderLater> reader;
            if (isFifo(row.path))
                reader.emplace(row.path);
            // modes is held only for the click, in the same block as the reader.
            const PermissionsApply modes;
            p.imgCreate_Click();
            waited = reader && reader->stop();
        }
        EXPECT_FALSE(waited) << "the FIFO was opened";
        if (row.problem == platform::FileProblem::None) {
            // A writable row shows just the question and the success message, and asks for a place
            // only once.
            EXPECT_EQ(boxes->texts(), (QStringList{boxes->texts().value(0), QStringLiteral("Mip绿色合成文件生成成功！")}));
            EXPECT_EQ(dialogs->requests().size(), asked + 1);
            EXPECT_TRUE(collections::LoadMipInfo(row.written).ok);
            continue;
        }
        // Three boxes: the question, the failure naming the path and its cause, then the success
        // at the other place.
        ASSERT_EQ(boxes->shown().size(), 3u) << boxes->texts().join(u'|').toStdString();
        const auto& failed = boxes->shown()[1];
        EXPECT_EQ(failed.text,
                  QStringLiteral("无法写入合集文件：%1（%2）\n请另选一个位置保存合集文件。")
                      .arg(row.path, platform::writeFailureText({row.problem})));
        EXPECT_EQ(failed.names(), QStringList{row.path});
        EXPECT_EQ(failed.icon, MsgIcon::Exclamation);
        EXPECT_EQ(failed.title, QStringLiteral("警告"));
        ASSERT_EQ(dialogs->requests().size(), asked + 2) << "another place asked for";
        // The second dialog offers the same file name in the same folder as the target that
        // failed.
        EXPECT_EQ(dialogs->requests().back().defaultName, QStringLiteral("album.mip"));
        EXPECT_EQ(dialogs->requests().back().folder, folder);
        EXPECT_EQ(boxes->shown()[2].text, QStringLiteral("Mip绿色合成文件生成成功！"));
        EXPECT_TRUE(collections::LoadMipInfo(elsewhere).ok);
        EXPECT_EQ(folderChanges(before, folderState(folder)), "");
    }
}

// ---------------------------------------------------------------- choosers

TEST_F(DiyCommands, TheItemFileChooserTakesOneFileOrSeveralAsNewItems)
{
    auto& p = fresh();
    const QString tank = file(QStringLiteral("games/tank.demo.swf"));
    dialogs->answerOpen({tank});
    p.imgFileSelect_Click();
    // The first chooser request opens in the home folder.
    EXPECT_EQ(dialogs->requests().back().folder, QDir::homePath());
    EXPECT_EQ(dialogs->requests().back().filters.first(), QStringLiteral("所有支持文件 (*.swf *.flv)"));
    // The item name is the file name before its first dot: tank.demo.swf gives tank.
    EXPECT_EQ(box("txtDSName")->text(), QStringLiteral("tank"));
    EXPECT_EQ(box("txtDSFile")->text(), tank);
    EXPECT_TRUE(entries().isEmpty()) << "one file is stored only by Add";

    addItem(QStringLiteral("first"), tank);
    const QStringList three{file(QStringLiteral("games/a.swf")), file(QStringLiteral("games/b.flv")),
                            file(QStringLiteral("games/readme"))};
    dialogs->answerOpen(three);
    // No to the several-files question adds none of the three.
    boxes->answer(MsgResult::No);
    p.imgFileSelect_Click();
    EXPECT_EQ(entries().size(), 1) << "No adds nothing";
    EXPECT_EQ(boxes->shown().back().text, QStringLiteral("当前选中了多个视频，是否一次性加载？(是/否)"));
    EXPECT_EQ(boxes->shown().back().icon, MsgIcon::Question);
    EXPECT_EQ(boxes->shown().back().defaultButton, MsgDefault::Button1);

    // Opened, so unchanged: the choice of several marks the project changed.
    box("txtName")->setText(QStringLiteral("合集"));
    // The project is saved first so its changed flag is clear, and the change that follows can be
    // told apart.
    dialogs->answerSave(dir.filePath(QStringLiteral("pmi/c.pmi")));
    p.imgSave_Click();
    ASSERT_FALSE(p.projectChanged());
    dialogs->answerOpen(three);
    boxes->answer(MsgResult::Yes);
    p.imgFileSelect_Click();
    EXPECT_EQ(entries(),
              (QStringList{QStringLiteral("01、first"), QStringLiteral("02、a"), QStringLiteral("03、b"),
                           QStringLiteral("04、readme")}));
    // The record holds the name a, then the full path, with the remaining fields empty, all
    // separated by bars.
    EXPECT_EQ(records()[1], QStringLiteral("a||") + three[0] + QStringLiteral("||||"));
    EXPECT_EQ(selected(), 0) << "nothing is selected";
    EXPECT_TRUE(p.projectChanged());

    // Files chosen in the root folder: one separator.
    dialogs->answerOpen({QStringLiteral("/x.swf"), QStringLiteral("/y.swf")});
    boxes->answer(MsgResult::Yes);
    p.imgFileSelect_Click();
    EXPECT_TRUE(records()[4].startsWith(QStringLiteral("x||/x.swf||")));

    dialogs->answerCancel(Kind::Open);
    boxes->clear();
    p.imgFileSelect_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("没有选中文件！")});
}

TEST_F(DiyCommands, PictureChoosersMoviesToTheScreenshotAndSeveralRefused)
{
    auto& p = fresh();
    // The album chooser: a movie goes to the screenshot window, a picture into the page.
    const QString movie = file(QStringLiteral("MOVIE.FLV"));
    // An upper-case .FLV is still taken as a movie and goes to the screenshot window.
    dialogs->answerOpen({movie});
    p.imgZJSLT_Click();
    EXPECT_EQ(diyWindows, QStringList{QStringLiteral("screenshot")});
    EXPECT_EQ(p.globals().ThumbMode, QStringLiteral("ZJSLT"));
    EXPECT_EQ(p.globals().ShotFile, movie);
    EXPECT_TRUE(p.globals().AlbumThumbFile.isEmpty());
    const QString jpg = picture(QStringLiteral("album.jpg"));
    dialogs->answerOpen({jpg});
    p.imgZJSLT_Click();
    // A picture opens no further window; the count stays at one.
    EXPECT_EQ(diyWindows.size(), 1);
    EXPECT_EQ(p.globals().AlbumThumbFile, jpg);
    EXPECT_TRUE(pictureShown("imgZJSLT"));
    // A file that is no picture is named all the same, the picture stays.
    const QString broken = file(QStringLiteral("broken.jpg"), "not a picture");
    dialogs->answerOpen({broken});
    p.imgZJSLT_Click();
    EXPECT_EQ(p.globals().AlbumThumbFile, broken);
    EXPECT_TRUE(pictureShown("imgZJSLT"));

    // Several pictures: refused, nothing changes.
    const QString avatar = picture(QStringLiteral("a.png"));
    // The same refusal is checked through all three picture choosers by calling each member in
    // turn.
    for (void (mipo::app::DiyPage::*chooser)() :
         {&mipo::app::DiyPage::imgSelectTX_Click, &mipo::app::DiyPage::imgDXSLTSelect_Click,
          &mipo::app::DiyPage::imgZJSLT_Click}) {
        dialogs->answerOpen({avatar, jpg});
        boxes->clear();
        (p.*chooser)();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("一次只能选择一个图片文件，请重新选择！")});
    }
    // None of the refused choices changed any global; the album picture is still the broken file
    // from before.
    EXPECT_TRUE(p.globals().AvatarFile.isEmpty());
    EXPECT_TRUE(p.globals().ItemThumbFile.isEmpty());
    EXPECT_EQ(p.globals().AlbumThumbFile, broken);

    // The item screenshot needs a file; with one it opens for an item not yet added.
    box("txtDSFile")->setText(QStringLiteral("   "));
    boxes->clear();
    p.imgDSSLT_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("请先选择或定位一个单曲再进行截图！")});
    // With a file typed in, the screenshot window opens even though no item was added for it.
    box("txtDSFile")->setText(movie);
    p.imgDSSLT_Click();
    EXPECT_EQ(diyWindows.size(), 2);
    EXPECT_EQ(p.globals().ThumbMode, QStringLiteral("DXSLT"));
    p.imgPhoto_Click();
    EXPECT_EQ(diyWindows.last(), QStringLiteral("webcam"));
}

TEST_F(DiyCommands, TheAvatarIsChosenAndSavedAsABitmap)
{
    // page() rather than fresh(): these steps need no project.
    auto& p = page();
    const QString bmp = dir.filePath(QStringLiteral("saved.bmp"));
    dialogs->answerSave(bmp);
    p.imgSaveAs_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("保存失败，请稍候尝试！")) << "no avatar to save";
    EXPECT_FALSE(QFileInfo::exists(bmp));
    dialogs->answerCancel(Kind::Save);
    p.imgSaveAs_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("你没有选择保存位置！"));

    const QString avatar = picture(QStringLiteral("avatar.png"), Qt::green);
    dialogs->answerOpen({avatar});
    p.imgSelectTX_Click(); // works before any project
    EXPECT_EQ(p.globals().AvatarFile, avatar);
    EXPECT_TRUE(p.projectChanged());
    dialogs->answerSave(bmp);
    p.imgSaveAs_Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("头像文件保存成功！"));
    // The saved copy is loaded as BMP explicitly, which checks the format and not just the
    // extension.
    const QImage saved(bmp, "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(p.globals().AvatarFile, avatar) << "the saved copy is an export";

    // An unwritable place fails without leaving a file behind, and says why.
    dialogs->answerSave(dir.filePath(QStringLiteral("no/such/folder/x.bmp")));
    p.imgSaveAs_Click();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("保存失败，请稍候尝试！\n%1（所在的文件夹不存在）")
                  .arg(dir.filePath(QStringLiteral("no/such/folder/x.bmp"))));
    // No folder along the missing path is created: dir/no is still absent.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

// ---------------------------------------------------------------- batch import

class DiyImport : public DiyCommands {
protected:
    // ep_01.flv among ep_02, ep_03, intro.flv, ep_01.swf, and more to group.
    QString fixture()
    {
        // Of these, 12 end in .flv, and 11 of those are visible (.hidden.flv starts with a dot).
        // ep_01.swf shares a series name but not the extension; EP_02.flv differs only in letter
        // case.
        for (const char* name : {"ep_01.flv", "ep_02.flv", "ep_03.flv", "intro.flv", "ep_01.swf", "EP_02.flv", "ab_1.flv",
                                 "abc_2.flv", "ab.flv", "2010.flv", "2010_b.flv", "trailer.flv", ".hidden.flv"})
            file(QStringLiteral("series/") + QString::fromUtf8(name));
        // The trailing slash lets a file name be appended directly.
        return files() + QStringLiteral("/series/");
    }
    QStringList importOne(const QString& path, MsgResult answer)
    {
        dialogs->answerOpen({path});
        boxes->answer(answer);
        // Entries are counted first, so only those added by this import are returned.
        const qsizetype before = entries().size();
        page().imgPLDR_Click();
        return entries().mid(before);
    }
};

TEST_F(DiyImport, ASeriesBringsItsFilesAndNamesTheAlbum)
{
    auto& p = fresh();
    const QString folder = fixture();
    // Opened, so unchanged: the import marks the project changed.
    box("txtName")->setText(QStringLiteral("旧名"));
    dialogs->answerSave(dir.filePath(QStringLiteral("pmi/i.pmi")));
    p.imgSave_Click();
    boxes->clear();

    // Each case gives the chosen file, the answer, the names it adds in order, and the album name
    // left in the box afterwards.
    struct Case {
        const char* chosen;
        MsgResult answer;
        QStringList names;
        const char* album;
    } cases[] = {
        {"ep_01.flv", MsgResult::Yes, {"ep_01", "ep_02", "ep_03"}, "ep"},
        {"ab_1.flv", MsgResult::Yes, {"ab", "ab_1", "abc_2"}, "abc"},
        {"2010.flv", MsgResult::Yes, {"2010", "2010_b"}, "2010"},
        {"ep_01.flv", MsgResult::No, {"ep_01"}, "2010"},
    };
    for (const Case& c : cases) {
        const QStringList added = importOne(folder + QString::fromUtf8(c.chosen), c.answer);
        QStringList names;
        for (const QString& entry : added)
            names << entry.section(QStringLiteral("、"), 1);
        EXPECT_EQ(names, c.names) << c.chosen;
        EXPECT_EQ(box("txtName")->text(), QString::fromUtf8(c.album)) << c.chosen;
    }
    // Only the first question's wording and title are checked.
    EXPECT_EQ(boxes->shown().front().text, QStringLiteral("当前目录下有多个视频，是否一次性全部加载？(是/否)"));
    EXPECT_EQ(boxes->shown().front().title, QStringLiteral("询问"));
    EXPECT_EQ(records().first(), QStringLiteral("ep_01||") + folder + QStringLiteral("ep_01.flv||||"));
    EXPECT_EQ(entries().first(), QStringLiteral("01、ep_01"));
    // 3 + 3 + 2 + 1 = 9 entries: numbering carries on across the imports, so the last ep_01 is 09.
    EXPECT_EQ(entries().last(), QStringLiteral("09、ep_01")) << "importing again numbers on";
    EXPECT_EQ(selected(), -1) << "nothing is selected";
    EXPECT_TRUE(p.projectChanged());
}

TEST_F(DiyImport, AnUnnumberedNameTakesTheFolderAndALoneFileNeedsNoQuestion)
{
    auto& p = fresh();
    const QString folder = fixture();
    const QStringList all = importOne(folder + QStringLiteral("trailer.flv"), MsgResult::Yes);
    // trailer.flv belongs to no numbered series, so all 11 visible .flv files of the folder come
    // in.
    EXPECT_EQ(all.size(), 11) << "every visible .flv of the folder";
    EXPECT_TRUE(box("txtName")->text().isEmpty()) << "no series, no album name";

    boxes->clear();
    const QString lone = file(QStringLiteral("lone/movie.flv"));
    file(QStringLiteral("lone/other.swf"));
    dialogs->answerOpen({lone});
    p.imgPLDR_Click();
    // The only other file in lone has another extension, so there is no group and no question.
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(records().last(), QStringLiteral("movie||") + lone + QStringLiteral("||||"));

    // A name with several dots lists by its last extension; one without any comes alone.
    file(QStringLiteral("dots/tank.demo.swf"));
    file(QStringLiteral("dots/race.swf"));
    file(QStringLiteral("dots/readme"));
    // tank.demo.swf and race.swf share the last extension .swf, giving 2; readme has none.
    EXPECT_EQ(importOne(files() + QStringLiteral("/dots/tank.demo.swf"), MsgResult::Yes).size(), 2);
    boxes->clear();
    dialogs->answerOpen({files() + QStringLiteral("/dots/readme")});
    p.imgPLDR_Click();
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_TRUE(entries().last().endsWith(QStringLiteral("、readme")));

    // Several files: all of them, no question.
    dialogs->answerOpen({folder + QStringLiteral("intro.flv"), folder + QStringLiteral("ep_01.swf")});
    p.imgPLDR_Click();
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_TRUE(entries().last().endsWith(QStringLiteral("、ep_01")));
    dialogs->answerCancel(Kind::Open);
    p.imgPLDR_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("没有选中文件！")});
}

// ---------------------------------------------------------------- refusals

// A value whose record would not split back into the same fields, or that
// code page 936 cannot hold, is refused with a message naming the field, and
// nothing changes: no entry, no file, no global.
TEST_F(DiyCommands, ValuesThatCannotBeStoredAreRefusedByEveryCommand)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* named;
    };
    const QString pmi = dir.filePath(QStringLiteral("pmi/r.pmi"));
    // Each case gives its label, the action that must be refused, and the field name the message
    // must start with.
    const Case cases[] = {
        {"Add: a name with ||", [this] { addItem(QStringLiteral("a||b"), QStringLiteral("/g/a.swf")); }, "“名称”"},
        {"Add: an introduction with |*|",
         [this] { addItem(QStringLiteral("a"), QStringLiteral("/g/a.swf"), QStringLiteral("x|*|y")); }, "“介绍”"},
        {"Modify: a file ending in |",
         [this] {
             page().selectItem(0);
             box("txtDSFile")->setText(QStringLiteral("/g/a.swf|"));
             page().imgDSUpdate2();
         },
         "“文件”"},
        {"Save: an album name with |*|",
         [this] {
             box("txtName")->setText(QStringLiteral("合|*|集"));
             page().imgSave_Click();
         },
         "“专辑名称”"},
        {"Save: an address outside the code page",
         [this] {
             box("txtURL")->setText(QStringLiteral("http://x/ñ"));
             page().imgSave_Click();
         },
         "“网址链接”"},
        {"Build: a label with |#| is fine, an introduction ending in |* is not",
         [this] {
             box("txtURLLabel")->setText(QStringLiteral("标|#|签"));
             w<QPlainTextEdit>("txtZJJS")->setPlainText(QStringLiteral("介绍|*"));
             page().imgCreate_Click();
         },
         "“专辑介绍”"},
        {"Build: an emoji in the name",
         [this] {
             box("txtName")->setText(QStringLiteral("合集😀"));
             page().imgCreate_Click();
         },
         "“专辑名称”"},
        {"Item chooser: a path with ||",
         [this] {
             dialogs->answerOpen({QStringLiteral("/g/a||b.swf")});
             page().imgFileSelect_Click();
         },
         "“文件”"},
        {"Several files: one path with |#|",
         [this] {
             dialogs->answerOpen({QStringLiteral("/g/ok.swf"), QStringLiteral("/g/x|#|y.swf")});
             page().imgFileSelect_Click();
         },
         "“文件”"},
        {"Thumbnail chooser: a path with ||",
         [this] {
             dialogs->answerOpen({QStringLiteral("/p/a||b.jpg")});
             page().imgDXSLTSelect_Click();
         },
         "“缩略图”"},
        {"Avatar chooser: a path with |*|",
         [this] {
             dialogs->answerOpen({QStringLiteral("/p/a|*|b.jpg")});
             page().imgSelectTX_Click();
         },
         "“作者头像”"},
        {"Album picture chooser: a path ending in |*",
         [this] {
             dialogs->answerOpen({QStringLiteral("/p/a.jpg|*")});
             page().imgZJSLT_Click();
         },
         "“专辑介绍图”"},
        {"Batch import: several files, one with ||",
         [this] {
             dialogs->answerOpen({QStringLiteral("/g/a.flv"), QStringLiteral("/g/b||c.flv")});
             page().imgPLDR_Click();
         },
         "“文件”"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new window, so no state carries over from the one before.
        window.reset();
        auto& p = projectOf(1);
        // The item thumbnail is cleared so that a chooser setting it would show up in the
        // comparison below.
        p.globals().ItemThumbFile.clear();
        dialogs->answerSave(pmi);
        p.imgSave_Click(); // bound, so a save would not ask for a place
        // The bound file is removed, so a save that got through would recreate it and fail the
        // check below.
        QFile::remove(pmi);
        const QStringList entriesBefore = entries(), recordsBefore = records();
        const mipo::app::EditorGlobals globalsBefore = p.globals();
        const QString fileBefore = box("txtDSFile")->text();
        boxes->clear();
        c.act();
        ASSERT_FALSE(boxes->shown().empty()) << c.what;
        EXPECT_TRUE(boxes->texts().last().startsWith(QString::fromUtf8(c.named)))
            << c.what << ": " << lastMessage().toStdString();
        EXPECT_EQ(entries(), entriesBefore) << c.what;
        EXPECT_EQ(records(), recordsBefore) << c.what;
        EXPECT_EQ(p.globals().AvatarFile, globalsBefore.AvatarFile) << c.what;
        EXPECT_EQ(p.globals().AlbumThumbFile, globalsBefore.AlbumThumbFile) << c.what;
        EXPECT_EQ(p.globals().ItemThumbFile, globalsBefore.ItemThumbFile) << c.what;
        // Only the item chooser writes to the file box, so only its case compares that box.
        if (QByteArray(c.what).startsWith("Item chooser")) {
            EXPECT_EQ(box("txtDSFile")->text(), fileBefore) << c.what;
        }
        EXPECT_FALSE(QFileInfo::exists(pmi)) << c.what;
        EXPECT_FALSE(QFileInfo::exists(target())) << c.what;
        // No case may reach the build question: the refusal must come before it.
        for (const auto& shown : boxes->shown())
            EXPECT_NE(shown.text, QStringLiteral("是否要将当前工程编译生成mip合集文件？（是/否）"))
                << c.what << ": asked before refusing";
    }
}

} // namespace
