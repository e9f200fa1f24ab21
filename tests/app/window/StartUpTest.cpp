#include "WindowFixture.h"

#include "../../platform_media/flash/TestMedia.h"
#include "../../platform_media/flash/TinySwf.h"
#include "platform/MediaFile.h"
#include "platform/media/PlayerMovieControl.h"
#include "platform/media/PlayerMovieView.h"
#include "platform/media/RealFlashControlFactory.h"
#include "platform/webengine/FlashUrlScheme.h"
#include "platform/webengine/RuffleFlashControl.h"
#include "support/FileCases.h"
#include "support/WaitUntil.h"
#include "platform/SiteRoot.h"
#include "platform/media/WebPane.h"
#include "app/library/LoadList.h"
#include "app/window/StartFile.h"
#include "app/window/SkinButton.h"
#include "collections/CollectionFile.h"
#include "collections/CollectionWriter.h"
#include "collections/ItemEntry.h"
#include "web/qorFlv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <QLabel>
#include <QLineEdit>

using namespace mipo;

namespace {

QString site(const char* path)
{
    return platform::SiteRoot() + QLatin1String(path);
}

QString nav(const char* pane, const QString& url)
{
    return QLatin1String(pane) + QLatin1Char(' ') + url;
}

const QString kBlank = QStringLiteral("about:blank");
// The tree pane keeps nothing but the tree page: "about:blank" sent there is
// cancelled and goes to the main pane instead.
const QString kCancelledBlank = QStringLiteral("about:blank (cancelled)");

class StartUp : public WindowFixture { };

TEST_F(StartUp, OfflineBlanksAllFivePanesThenDisablesTheButtonsAndStartsThePoll)
{
    auto& w = start();
    EXPECT_EQ(navigations(),
              (QStringList{nav("WebBrowser1", kCancelledBlank), nav("WebBrowser2", kBlank), nav("WebBrowser2", kBlank),
                           nav("WebBrowser3", kBlank), nav("WebBrowser4", kBlank), nav("WebBrowserFLV", kBlank)}));
    EXPECT_FALSE(part<mipo::app::SkinButton>(w, "cmdSearch")->isEnabled());
    EXPECT_FALSE(part<mipo::app::SkinButton>(w, "cmdLogin")->isEnabled());
    EXPECT_FALSE(part<mipo::app::SkinButton>(w, "cmdReg")->isEnabled());
    EXPECT_TRUE(part<QTimer>(w, "Timer1")->isActive());
    EXPECT_EQ(part<QTimer>(w, "Timer1")->interval(), 5000);
    EXPECT_FALSE(window->settings().netOnline());
    // Offline, the first activation shows the offline page.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.qorFirst);
    EXPECT_EQ(highlighted(), 1);
    EXPECT_TRUE(part(w, "picTJXYX")->isVisible());
}

TEST_F(StartUp, OnlineLoadsTheTreeAndLeavesTheMainPaneBlankAfterTheLogoutPage)
{
    setOnline(true);
    auto& w = start();
    EXPECT_EQ(navigations(),
              (QStringList{nav("WebBrowser1", site("/zodirezo/mipotree.htm")), nav("WebBrowser2", site("/user/mmlogout.asp")),
                           nav("WebBrowser3", kBlank), nav("WebBrowser4", kBlank), nav("WebBrowser2", kBlank)}));
    EXPECT_TRUE(part<mipo::app::SkinButton>(w, "cmdSearch")->isEnabled());
    EXPECT_TRUE(part<mipo::app::SkinButton>(w, "cmdLogin")->isEnabled());
    EXPECT_TRUE(part<mipo::app::SkinButton>(w, "cmdReg")->isEnabled());
    EXPECT_FALSE(part<QTimer>(w, "Timer1")->isActive());
    // No page switch online: the design layout with the first button lit.
    EXPECT_EQ(highlighted(), 0);
    EXPECT_TRUE(part<mipo::platform::WebPane>(w, "WebBrowser2")->isVisible());
    EXPECT_FALSE(part(w, "picTJXYX")->isVisible());
}

TEST_F(StartUp, OnlineWithAStartFileLoadsTheTreeOnTheFirstVisitToTheOnlinePageOnly)
{
    setOnline(true);
    auto& w = start(QStringLiteral("/games/a.mip"));
    EXPECT_EQ(navigations().mid(0, 2), (QStringList{nav("WebBrowser1", kCancelledBlank), nav("WebBrowser2", kBlank)}));
    panes->log->clear();
    w.imgTools_Click(0);
    EXPECT_EQ(navigations(), QStringList{nav("WebBrowser1", site("/zodirezo/mipotree.htm"))});
    EXPECT_FALSE(w.qorStartFile);
    w.imgTools_Click(1);
    w.imgTools_Click(0);
    EXPECT_EQ(navigations().size(), 1);
}

TEST_F(StartUp, ThePollGoesOnlineOnceAndThenKeepsTheLogoutPage)
{
    auto& w = start(QStringLiteral("/games/a.swf"));
    panes->log->clear();
    w.CheckOnline(); // still offline
    EXPECT_TRUE(navigations().isEmpty());
    EXPECT_TRUE(part<QTimer>(w, "Timer1")->isActive());

    setOnline(true);
    w.CheckOnline();
    // The tree loads even though a start file was given.
    EXPECT_EQ(navigations(),
              (QStringList{nav("WebBrowser1", site("/zodirezo/mipotree.htm")), nav("WebBrowser2", site("/user/mmlogout.asp")),
                           nav("WebBrowser3", kBlank), nav("WebBrowser4", kBlank)}));
    EXPECT_FALSE(part<QTimer>(w, "Timer1")->isActive());
    EXPECT_TRUE(part<mipo::app::SkinButton>(w, "cmdSearch")->isEnabled());
    EXPECT_TRUE(window->settings().netOnline());
}

TEST_F(StartUp, FolderSettingsComeFromTheRegistryWhenReadable)
{
    registry().RegWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\GCML"), QStringLiteral("/data/pmi"));
    registry().RegWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\ZDONE"), QStringLiteral("/data/own"));
    auto& w = start();
    EXPECT_EQ(part<QLineEdit>(*window, "txtGCML")->text(), QStringLiteral("/data/pmi"));
    EXPECT_EQ(part<QLineEdit>(*window, "txtZD01")->text(), QStringLiteral("/data/own"));
    EXPECT_EQ(w.settings().folderText(app::FolderSettings::ZDONE), QStringLiteral("/data/own")) << "what the library reads";
    // Missing values keep the design texts.
    EXPECT_EQ(part<QLineEdit>(*window, "txtMip")->text(), QStringLiteral("{程序所在目录}\\mip"));
    EXPECT_EQ(part<QLineEdit>(*window, "txtXZML")->text(), QStringLiteral("{程序所在目录}\\download"));
}

TEST_F(StartUp, AnUnreadableRegistryKeepsTheDesignTexts)
{
    QDir().mkpath(dir.filePath(QStringLiteral("broken")));
    auto previous = platform::Registry::install(std::make_unique<platform::Registry>(dir.filePath(QStringLiteral("broken"))));
    start();
    EXPECT_EQ(part<QLineEdit>(*window, "txtGCML")->text(), QStringLiteral("{程序所在目录}\\pmi"));
    EXPECT_EQ(part<QLineEdit>(*window, "txtXZML")->text(), QStringLiteral("{程序所在目录}\\download"));
    platform::Registry::install(std::move(previous));
}

// The settings file and the load list are the program's own, rewritten as
// it runs. Whatever the user put in the place of one that nothing can be
// kept in (a folder, a FIFO, a device, a link to nothing), or a place the
// user may not write, is read as nothing stored, left as it is, and said
// once when the window shows.
TEST_F(StartUp, AKeptFileThatNothingCanBeKeptInIsSaidOnceAndLeftAlone)
{
    using P = platform::FileProblem;
    const app::LoadList list = app::LoadList::inFolder(dir.filePath(QStringLiteral("download")));
    for (const bool settings : {true, false}) {
        SCOPED_TRACE(settings ? "the settings file" : "the load list");
        QTemporaryDir cases;
        const QString name = settings ? QStringLiteral("registry") : app::LoadList::fileName();
        const WriteCases rows(cases.path(), name, settings ? "mipoview registry 1\n" : "");
        for (const WriteCases::Row& row : rows.rows()) {
            SCOPED_TRACE(row.what);
            if (row.path.isEmpty())
                continue;
            const QString folder = WriteCases::rowFolder(row, name);
            std::unique_ptr<platform::Registry> previous;
            if (settings)
                previous = platform::Registry::install(std::make_unique<platform::Registry>(row.path));
            else
                registry().RegWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\XZML"), folder);
            const std::map<std::string, std::string> before = folderState(folder);
            boxes->clear();
            bool waited = false;
            {
                // A start that opens the FIFO after all ends, late, and fails.
                struct stat st { };
                std::optional<FifoReaderLater> reader;
                std::optional<FifoWriterLater> writer;
                if (::stat(QFile::encodeName(row.path).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                    reader.emplace(QFileInfo(row.path).canonicalFilePath());
                    writer.emplace(QFileInfo(row.path).canonicalFilePath());
                }
                const PermissionsApply modes;
                auto& w = start();
                // The library is built again, the page shown again: nothing more is said.
                w.imgTools_Click(0);
                w.imgTools_Click(1);
                w.Form_Activate();
                waited = (reader && reader->stop()) | (writer && writer->stop());
            }
            EXPECT_FALSE(waited) << "the FIFO was opened";
            // What stands there, and a folder the user may not write, last the run.
            const bool standing = row.problem == P::Folder || row.problem == P::NotAFile || row.problem == P::LinkToNothing
                || row.problem == P::Unwritable;
            if (standing) {
                ASSERT_EQ(boxes->shown().size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
                const auto& box = boxes->shown()[0];
                EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
                EXPECT_TRUE(box.text.contains(QStringLiteral("\n%1（%2）：\n%3\n")
                                                  .arg(settings ? QStringLiteral("设置文件") : QStringLiteral("加载列表"),
                                                       platform::writeFailureText({row.problem}), row.path)))
                    << box.text.toStdString();
                EXPECT_TRUE(box.text.endsWith(settings ? QStringLiteral("更改的设置不会被保存。")
                                                       : QStringLiteral("加载的文件不会被记住。")))
                    << box.text.toStdString();
                EXPECT_EQ(box.names(), QStringList{row.path});
                EXPECT_EQ(folderChanges(before, folderState(folder)), "");
            } else {
                EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
            }
            window.reset();
            if (previous)
                platform::Registry::install(std::move(previous));
        }
    }
}

// A settings file that holds no settings as the program writes them (or
// that the user may not read): one box when the window shows, the program
// without the settings it holds, and the file left as it is, also by the settings saved later in
// the run, which say why they were not. An empty file holds nothing to lose.
TEST_F(StartUp, ASettingsFileThatHoldsNoSettingsIsSaidOnceAndNeverWrittenOver)
{
    const QString file = registry().fileName();
    const struct {
        const char* what;
        QByteArray bytes;
        mode_t mode;
        const char* cause; // empty: read as nothing stored, no box
    } cases[] = {
        {"garbage", QByteArray("\x7f\x45\x4c\x46\x02\x01 not settings\n", 20), 0644, "文件已损坏"},
        {"the header and a line that is no setting", "mipoview registry 1\nGCML=/data/pmi\n", 0644, "文件已损坏"},
        {"a file the user may not read", "mipoview registry 1\n", 0, "没有权限读取"},
        {"an empty file", "", 0644, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        boxes->clear();
        {
            const PermissionsApply modes;
            auto& w = start();
            w.imgTools_Click(4);
            w.imgTools_Click(1);
            w.Form_Activate();
            if (!*c.cause) {
                EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'|').toStdString();
                EXPECT_TRUE(
                    registry().RegWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\GCML"), QStringLiteral("/data/pmi"))
                    == platform::RegStatus::Ok);
                window.reset();
                continue;
            }
            ASSERT_EQ(boxes->shown().size(), 1u) << boxes->texts().join(u'|').toStdString();
            const auto& box = boxes->shown()[0];
            EXPECT_EQ(box.text,
                      QStringLiteral("无法保存到以下位置，程序不会改动那里原有的东西：\n设置文件（%1）：\n%2\n"
                                     "程序照常运行，但设置文件中的设置不会被使用，更改的设置不会被保存。")
                          .arg(QString::fromUtf8(c.cause), file));
            EXPECT_EQ(box.names(), QStringList{file});
            EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
            EXPECT_EQ(part<QLineEdit>(w, "txtGCML")->text(), QStringLiteral("{程序所在目录}\\pmi")) << "the folders as designed";
            // A setting saved later says why it was not, and writes nothing.
            boxes->clear();
            w.ShowPage(QStringLiteral("系统设置"));
            part<QLineEdit>(w, "txtGCML")->setText(dir.filePath(QStringLiteral("pmi")));
            part<app::SkinButton>(w, "cmdSetGCML")->click();
            EXPECT_EQ(boxes->texts().value(1),
                      QStringLiteral("目录设置失败：无法写入设置文件 %1（%2），原来的目录保持不变！")
                          .arg(file, QString::fromUtf8(c.cause)));
            window.reset();
        }
        ::chmod(QFile::encodeName(file).constData(), 0644);
        EXPECT_EQ(bytesOf(file), c.bytes) << "written over";
    }
}

// A load list the user may not write (a download folder of another user's
// with no list yet, or a list file of mode 0444): the file given plays all
// the same, and one box says, as for the other start-up problems, that
// nothing will be remembered and why; the list stays as it was. A list the
// user may write in a folder they may not is written in place, and nothing
// is said.
TEST_F(StartUp, ALoadListTheUserMayNotWriteIsSaidOnceAndTheFileGivenStillPlays)
{
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    QFile game(dir.filePath(QStringLiteral("elsewhere/game.swf")));
    ASSERT_TRUE(game.open(QIODevice::WriteOnly));
    game.write(QByteArray("FWS\x0a") + QByteArray(4096, '\x5a'));
    game.close();
    const struct {
        const char* what;
        const char* folder;
        bool listThere;
        mode_t listMode;
        mode_t folderMode;
        bool kept;
    } cases[] = {
        {"a locked download folder, no list yet", "locked", false, 0644, 0555, false},
        {"a locked download folder, a list the user may write", "lockedwithlist", true, 0666, 0555, true},
        {"a list of mode 0444", "readonly", true, 0444, 0755, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString::fromUtf8(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        const app::LoadList list = app::LoadList::inFolder(folder);
        if (c.listThere) {
            ASSERT_TRUE(list.create());
            ASSERT_EQ(::chmod(QFile::encodeName(list.path()).constData(), c.listMode), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        registry().RegWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\XZML"), folder);
        const std::map<std::string, std::string> before = folderState(folder);
        boxes->clear();
        flash->log->clear();
        {
            const PermissionsApply modes;
            auto& w = start(game.fileName());
            ASSERT_NE(flash->last(), nullptr);
            EXPECT_EQ(flash->log->filter(QStringLiteral("create ")).size(), 2) << "the game plays";
            emit flash->last()->firstFrameShown();
            w.imgTools_Click(4);
            w.imgTools_Click(1);
            if (c.kept) {
                EXPECT_TRUE(boxes->shown().empty()) << boxes->texts().join(u'|').toStdString();
            } else {
                ASSERT_EQ(boxes->shown().size(), 1u) << boxes->texts().join(u'|').toStdString();
                const auto& box = boxes->shown()[0];
                EXPECT_EQ(box.text,
                          QStringLiteral("无法保存到以下位置，程序不会改动那里原有的东西：\n加载列表（没有权限写入）：\n%1\n"
                                         "程序照常运行，但加载的文件不会被记住。")
                              .arg(list.path()));
                EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
                EXPECT_EQ(box.title, QStringLiteral("警告"));
            }
            window.reset();
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (c.kept) {
            const QString entry = game.fileName();
            const QByteArray entryBytes(reinterpret_cast<const char*>(entry.utf16()), entry.size() * 2);
            EXPECT_TRUE(bytesOf(list.path()).contains(entryBytes)) << "the file given is remembered";
        } else {
            EXPECT_EQ(folderChanges(before, folderState(folder)), "");
        }
    }
}

TEST_F(StartUp, TitleNamesTheVersionAndTheSite)
{
    auto& w = start();
    EXPECT_EQ(w.qorTitle, QStringLiteral("dereverV1.1正式版 —— ") + platform::SiteAddress());
    EXPECT_TRUE(part<QLabel>(w, "qorCaption")->text().startsWith(w.qorTitle));
}

TEST_F(StartUp, TheReturnButtonIsHiddenAndLosesItsBlackCorners)
{
    auto& w = start();
    EXPECT_TRUE(part<QLabel>(w, "showReturn")->isHidden());
    const QRegion shape = part<QLabel>(w, "showReturn")->mask();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(part<QLabel>(w, "showReturn")->width() - 1, part<QLabel>(w, "showReturn")->height() - 1)));
    EXPECT_TRUE(shape.contains(part<QLabel>(w, "showReturn")->rect().center()));
}

// ---- first activation ----

struct ActivationCase {
    const char* what;
    QString commandLine;
    QString startFile;
    bool offlinePage; // shown by the start file (the run is online)
    bool played;
};

TEST_F(StartUp, FirstActivationActsOnTheStartFile)
{
    // A collection that opens: one that does not is said in a box (below).
    QFile item(dir.filePath(QStringLiteral("g.swf")));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.write("FWS\x0a");
    item.close();
    collections::AlbumInfo album;
    album.name = QStringLiteral("合集");
    album.items << collections::ItemEntry{QStringLiteral("g"), item.fileName(), {}, {}}.join();
    const QString collection = dir.filePath(QStringLiteral("album.mip"));
    ASSERT_TRUE(collections::CollectionWriter::Write(album, collection).ok);
    const ActivationCase cases[] = {
        {"no start file", QString(), QString(), false, false},
        {"collection waits to be chosen", collection, collection, true, false},
        {"quoted game, extension in capitals", QStringLiteral("\"/g/My Game.SWF\""), QStringLiteral("/g/My Game.SWF"), true,
         true},
        {"two files are one path", QStringLiteral("/g/a.flv /g/b.flv"), QStringLiteral("/g/a.flv /g/b.flv"), true, true},
        {"another type is no start file", QStringLiteral("/g/readme.txt"), QString(), false, false},
    };
    setOnline(true);
    for (const ActivationCase& c : cases) {
        SCOPED_TRACE(c.what);
        flash->log->clear();
        auto& w = start(c.commandLine);
        EXPECT_EQ(w.startFile, c.startFile);
        EXPECT_EQ(w.qorStartFile, c.offlinePage);
        EXPECT_EQ(highlighted(), c.offlinePage ? 1 : 0);
        EXPECT_EQ(part(w, "picTJXYX")->isVisible(), c.offlinePage);
        // Start-up makes one control; playing the start file makes the next.
        EXPECT_EQ(flash->log->filter(QStringLiteral("create ")).size(), c.played ? 2 : 1)
            << flash->log->join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes->shown().empty());
        EXPECT_TRUE(ended.empty());
    }
}

// One rule for every type: the start file goes into the load list once the
// program has shown it can play it (a collection opens, a game or a video
// shows its first frame), not before; what it cannot play is never listed
// (the real players decide that below).
TEST_F(StartUp, TheStartFileIsListedOnceTheProgramCanPlayIt)
{
    // Outside the folders the library lists by itself.
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(QStringLiteral("elsewhere/") + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray junk(4096, '\x5a');
    collections::AlbumInfo album;
    album.name = QStringLiteral("合集");
    album.items << collections::ItemEntry{QStringLiteral("g"), write(QStringLiteral("g.swf"), "FWS\x0a"), {}, {}}.join();
    const QString collection = dir.filePath(QStringLiteral("elsewhere/good.mip"));
    ASSERT_TRUE(collections::CollectionWriter::Write(album, collection).ok);

    // A game or a video is listed when its player reports the first frame:
    // the recorded player here shows one only when the test says so. A
    // collection that does not open says so in a box, as the reader puts it:
    // what stands at its path, else that it is damaged.
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere/folder.mip"));
    const struct {
        const char* what;
        QString file;
        bool listed; // after start-up, and after the first frame for a game or video
        QStringList boxes;
    } cases[] = {
        {"a game", write(QStringLiteral("game.swf"), QByteArray("FWS\x0a") + junk), true, {}},
        {"a video", write(QStringLiteral("ok.flv"), QByteArray("FLV\x01\x05") + junk), true, {}},
        {"a collection that opens", collection, true, {}},
        {"a damaged collection", write(QStringLiteral("z.mip"), junk), false, {collections::CollectionFile::DamagedMessage}},
        {"a missing collection",
         dir.filePath(QStringLiteral("elsewhere/gone.mip")),
         false,
         {collections::CollectionFile::MissingMessage}},
        {"a folder named as a collection",
         dir.filePath(QStringLiteral("elsewhere/folder.mip")),
         false,
         {collections::CollectionFile::FolderMessage}},
    };
    const app::LoadList list = app::LoadList::inFolder(dir.filePath(QStringLiteral("download")));
    const auto listed = [&] { return app::LoadList::entries(list.readAll()).size(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(list.path());
        flash->log->clear();
        boxes->clear();
        auto& w = start(c.file);
        ASSERT_TRUE(list.exists());
        EXPECT_EQ(boxes->texts(), c.boxes);
        for (const auto& box : boxes->shown()) {
            EXPECT_EQ(box.window.data(), &w) << "not over the main window";
            // As the DIY page shows a collection it cannot open.
            EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
            EXPECT_EQ(box.title, QStringLiteral("错误"));
            EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
        }
        if (app::StartFile::kind(c.file) == app::StartFile::Kind::Media) {
            EXPECT_EQ(listed(), 0u) << "listed before it played";
            EXPECT_FALSE(w.library().libraryPaths().contains(c.file));
            ASSERT_NE(flash->last(), nullptr);
            emit flash->last()->firstFrameShown();
        }
        EXPECT_EQ(listed(), c.listed ? 1u : 0u);
        // The offline page shows what the list holds.
        EXPECT_EQ(w.library().libraryPaths().contains(c.file), c.listed);
        w.imgTools_Click(4);
        w.imgTools_Click(1);
        EXPECT_EQ(listed(), c.listed ? 1u : 0u) << "after another visit";
    }
}

// A collection named on the command line that does not open says why in
// its box, for each thing that can stand at its path: the same cause the
// player area gives a game or a video (their controls' tests), in the
// collection's words.
TEST_F(StartUp, ACollectionThatDoesNotOpenIsToldForWhatStandsAtItsPath)
{
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    collections::AlbumInfo album;
    album.name = QStringLiteral("合集");
    QFile item(dir.filePath(QStringLiteral("g.swf")));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.write("FWS\x0a");
    item.close();
    album.items << collections::ItemEntry{QStringLiteral("g"), item.fileName(), {}, {}}.join();
    const QString written = dir.filePath(QStringLiteral("written.mip"));
    ASSERT_TRUE(collections::CollectionWriter::Write(album, written).ok);
    QFile collection(written);
    ASSERT_TRUE(collection.open(QIODevice::ReadOnly));
    const FileCases files(dir.filePath(QStringLiteral("elsewhere")), QStringLiteral(".mip"), collection.readAll(),
                          QByteArray(4096, '\x5a'));
    using P = platform::FileProblem;
    const std::map<P, QString> said = {
        {P::Missing, QStringLiteral("所选的文件已经不存在！")},
        {P::Folder, QStringLiteral("所选的是文件夹，不是合集文件！")},
        {P::NotAFile, QStringLiteral("所选的不是普通文件，无法打开！")},
        {P::Unreadable, QStringLiteral("没有权限读取所选的文件，无法打开！")},
    };
    const app::LoadList list = app::LoadList::inFolder(dir.filePath(QStringLiteral("download")));
    for (const FileCases::Row& row : files.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        QFile::remove(list.path());
        boxes->clear();
        {
            const PermissionsApply modes;
            start(row.path);
        }
        const bool opens = row.problem == P::None && !row.damaged;
        QStringList expected;
        if (row.damaged)
            expected << QStringLiteral("合集文件已经破坏，无法打开！");
        else if (row.problem != P::None)
            expected << said.at(row.problem);
        EXPECT_EQ(boxes->texts(), expected);
        for (const auto& box : boxes->shown())
            EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
        EXPECT_EQ(app::LoadList::entries(list.readAll()).size(), opens ? 1u : 0u);
        window.reset();
    }
}

// The same with the program's own players, which decide from the file
// whether a first frame comes: a game, a video and sound alone that play are
// listed; a file that is a video by its name only, a video cut before its
// first picture and a game that is no Flash movie are not.
TEST_F(StartUp, WithTheRealPlayersOnlyAStartFileThatShowsAFrameIsListed)
{
    platform::FlashUrlScheme::registerScheme();
    flashFactory = std::make_shared<platform::RealFlashControlFactory>();
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    const QString folder = dir.filePath(QStringLiteral("elsewhere"));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray junk(4096, '\x5a');
    const QString video = TestMedia::flv(folder, QStringLiteral("clip.flv"), QStringLiteral("flv1"));
    ASSERT_FALSE(video.isEmpty());
    QFile clip(video);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray clipBytes = clip.readAll();
    // Sound alone, its header announcing pictures too, and two such files joined.
    const QString tone = TestMedia::soundFlv(folder, QStringLiteral("tone.flv"), QStringLiteral("libmp3lame"));
    const QString aac = TestMedia::soundFlv(folder, QStringLiteral("aac.flv"), QStringLiteral("aac"));
    const QString joined = folder + QStringLiteral("/joined.flv");
    ASSERT_FALSE(tone.isEmpty() || aac.isEmpty());
    ASSERT_TRUE(web::qorFlv::JoinFlvFiles({tone, tone}, joined));
    const struct {
        const char* what;
        QString file;
        bool plays;
    } cases[] = {
        {"a game", write(QStringLiteral("game.swf"), TinySwf().bytes()), true},
        {"a video", video, true},
        {"sound alone announced as sound and pictures", tone, true},
        {"AAC sound alone announced as sound and pictures", aac, true},
        {"sound alone joined", joined, true},
        {"random bytes named as a video", write(QStringLiteral("y.flv"), junk), false},
        {"a cut video", write(QStringLiteral("cut.flv"), clipBytes.left(2048)), false},
        {"a video cut after its header", write(QStringLiteral("header.flv"), clipBytes.left(13)), false},
        {"a game that is no Flash movie", write(QStringLiteral("x.swf"), junk), false},
    };
    // The player's own texts for a file it could not play.
    const QStringList failures{
        platform::unplayableFileText(), platform::missingFileText(), platform::mediaFileText(platform::FileProblem::NotAFile),
        platform::mediaFileText(platform::MediaFault::Empty), platform::mediaFileText(platform::MediaFault::NotAGame)};
    const auto failed = [&](platform::FlashControl* control) {
        if (auto* game = qobject_cast<platform::RuffleFlashControl*>(control))
            return !game->message().isEmpty();
        if (auto* player = qobject_cast<platform::PlayerMovieControl*>(control))
            return failures.contains(player->movieView()->caption());
        return false;
    };
    const app::LoadList list = app::LoadList::inFolder(dir.filePath(QStringLiteral("download")));
    const auto listed = [&] { return app::LoadList::entries(list.readAll()).size(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(list.path());
        auto& w = start(c.file);
        platform::FlashControl* control = w.player().control();
        ASSERT_NE(control, nullptr);
        bool shown = false;
        QObject::connect(control, &platform::FlashControl::firstFrameShown, control, [&shown] { shown = true; });
        EXPECT_EQ(listed(), 0u) << "listed before it played";
        // Either way the player says so: a first frame, or its text for a file it cannot play.
        ASSERT_TRUE(waitUntil([&] { return shown || failed(control); }, 30000));
        EXPECT_EQ(shown, c.plays);
        EXPECT_EQ(listed(), c.plays ? 1u : 0u);
        EXPECT_EQ(w.library().libraryPaths().contains(c.file), c.plays);
        window.reset();
    }
}

TEST_F(StartUp, FirstActivationRunsOnce)
{
    auto& w = start();
    w.imgTools_Click(4);
    w.Form_Activate();
    EXPECT_EQ(highlighted(), 4);
}

// ---- executable name ----

TEST_F(StartUp, OnlyTheTwoNamesAreAcceptedLetterCaseIncluded)
{
    const std::pair<const char*, bool> names[] = {
        {"mipoview", true},      {"derever", true},    {"mipoview.exe", true}, {"Mipoview", false},
        {"MIPOVIEW.exe", false}, {"mipoview2", false}, {"derever-old", false},
    };
    for (const auto& [name, accepted] : names) {
        SCOPED_TRACE(name);
        setProgramName(QString::fromUtf8(name));
        boxes->clear();
        ended.clear();
        auto& w = start();
        if (accepted) {
            EXPECT_TRUE(boxes->shown().empty());
            EXPECT_TRUE(ended.empty());
            EXPECT_TRUE(w.qorFirst);
            continue;
        }
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("derever必需命名为“mipoview”！"));
        EXPECT_TRUE(boxes->shown()[0].title.isEmpty());
        EXPECT_EQ(boxes->shown()[0].buttons, platform::MsgButtons::Ok);
        // The unload steps ran before the end (offline: without the logout page).
        EXPECT_TRUE(w.AppClosing);
        EXPECT_FALSE(navigations().contains(nav("WebBrowser2", site("/user/mmlogout.asp"))));
        EXPECT_EQ(ended, std::vector<int>{1});
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(StartUp, AGameGivenWithAWrongNameHasAlreadyStartedWhenTheNameIsRefused)
{
    setProgramName(QStringLiteral("Mipoview"));
    auto& w = start(QStringLiteral("/g/game.swf"));
    EXPECT_EQ(flash->log->filter(QStringLiteral("create ")).size(), 2) << flash->log->join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(w.startFile, QStringLiteral("/g/game.swf"));
}

} // namespace
