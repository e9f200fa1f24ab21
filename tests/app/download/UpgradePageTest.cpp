// The upgrade page end to end against the stand-in web server: the version
// check at the first activation and on a click, the question, the download of
// the updater and the package into the program's "update" folder, and the
// updater run in the environment the program was started with.
#include "WindowFixture.h"
#include "app/download/frmDnLoad.h"
#include "platform/ProgramStart.h"
#include "support/SiteFixture.h"
#include "support/WaitUntil.h"
#include "WrittenEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

using mipo::platform::MsgButtons;
using mipo::platform::MsgIcon;
using mipo::platform::MsgResult;

namespace {

// When the site announces Local, the reply counts as not newer (see the "same caption" case).
// Newer is the caption a newer release offers.
const QString Local = QStringLiteral("dereverV1.1正式版");
const QString Newer = QStringLiteral("dereverV1.2正式版");

class UpgradePageTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Every test here talks to the site, so one that is not running fails at once.
        ASSERT_TRUE(site.running());
        setOnline(true);
        // The stub updater leaves its environment beside itself.
        site.writeFile(QStringLiteral("/soft/zizazoreZizova/zizazoreZizova.exe"),
                       "#!/bin/sh\nenv -0 > \"$(dirname \"$0\")/marker.part\"\n"
                       "mv \"$(dirname \"$0\")/marker.part\" \"$(dirname \"$0\")/marker\"\n");
        // A 300000-byte package: the test later checks that the downloaded copy has exactly this
        // size.
        site.writeFile(QStringLiteral("/pkg/derever12.zip"), QByteArray(300000, 'z'));
    }
    void announce(const QString& version, const QString& date)
    {
        // The reply has three fields joined by "|*|": the version caption, the date and the
        // package address.
        site.writeServiceReply(mipo::web::Service::Version,
                               version + QStringLiteral("|*|") + date + QStringLiteral("|*|")
                                   + site.url(QStringLiteral("/pkg/derever12.zip")));
    }
    QLabel* label(const char* name) const { return part<QLabel>(*window, name); }
    QWidget* button() const { return part<QWidget>(*window, "cmdUpdate"); }
    QString updateFolder() const { return programFolder() + QStringLiteral("/update"); }
    SiteFixture site;
};

} // namespace

TEST_F(UpgradePageTest, ANewerReleaseIsOfferedDownloadedAndItsUpdaterStarted)
{
    // The program adds to its own environment for its own processes once it
    // has started; the updater gets the environment the program got.
    mipo::platform::StartEnvironment();
    const struct {
        const char* name;
        QByteArray value;
    } added[] = {
        {"QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --renderer-process-limit=1"},
        {"MALLOC_MMAP_THRESHOLD_", "131072"},
        {"QT_QUICK_BACKEND", "software"},
        {"XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("runtime")))},
    };
    // Each variable's earlier value, or nullopt if it was unset, is saved so that Restore can put
    // it back.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> before;
    for (const auto& a : added) {
        before.emplace_back(a.name, qEnvironmentVariableIsSet(a.name) ? std::optional(qgetenv(a.name)) : std::nullopt);
        qputenv(a.name, a.value);
    }
    // A destructor restores the variables when the test leaves, even when a failed ASSERT returns
    // early. Values that were unset before are removed.
    struct Restore {
        std::vector<std::pair<const char*, std::optional<QByteArray>>>& before;
        ~Restore()
        {
            for (const auto& [name, value] : before) {
                if (value)
                    qputenv(name, *value);
                else
                    qunsetenv(name);
            }
        }
    } restore{before};

    announce(Newer, QStringLiteral("2012-5-1"));
    // The answer is set before start(), so the question asked at start-up gets Yes.
    boxes->answer(MsgResult::Yes);
    start();

    ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 10000));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("最新的版本为“dereverV1.2正式版”，是否在线升级？（是/否）"));
    EXPECT_EQ(boxes->shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes->shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(label("lblUpdate")->text(), QStringLiteral("在线升级"));
    EXPECT_EQ(label("lblNewVersion")->text(), Newer);
    EXPECT_EQ(label("lblNewTime")->text(), QStringLiteral("2012-5-1"));
    // The window's title is set while the question is open.
    EXPECT_EQ(frame(8)->title(), QStringLiteral("derever-在线升级"));

    // The timer starts the download; the updater leaves its marker.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(updateFolder() + QStringLiteral("/marker")); }, 10000));
    QFile updater(updateFolder() + QStringLiteral("/zizazoreZizova.exe"));
    EXPECT_TRUE(updater.permissions() & QFile::ExeOwner);
    // The downloaded updater is made executable for its owner only.
    EXPECT_FALSE(updater.permissions() & (QFile::ExeGroup | QFile::ExeOther)) << "executable for its owner only";
    EXPECT_EQ(QFileInfo(updateFolder() + QStringLiteral("/derever12.zip")).size(), 300000);
    // Only the lower-case "update" folder is used. On a case-sensitive file system, "Update" would
    // be a separate folder.
    EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/Update")));
    EXPECT_EQ(boxes->shown().size(), 1u);
    // The upgrade's own download has ended by the time the updater runs.
    EXPECT_FALSE(window->settings().oldDownBusy());
    // The program was asked to start exactly one program, the updater, from the update folder.
    EXPECT_EQ(started, QStringList{updateFolder() + QStringLiteral("/zizazoreZizova.exe")});

    const QStringList got = writtenEnvironment(updateFolder() + QStringLiteral("/marker"));
    const QStringList expected = asWritten(mipo::platform::StartEnvironment());
    EXPECT_TRUE(got == expected) << "the updater's environment differs:\n" << environmentDifference(got, expected);
}

TEST_F(UpgradePageTest, NotNewerDisablesTheButtonAndAnUnreachableServiceDoesNot)
{
    const struct {
        const char* what;
        // An empty version writes no reply page, so the service cannot be reached.
        QString version, date; // empty version: no reply page at all
        bool enabled;
    } cases[] = {
        {"same caption", Local, QStringLiteral("2012-5-1"), false},
        {"same date", Newer, QStringLiteral("2011-4-22"), false},
        {"date in another form", Newer, QStringLiteral("5.1.2012"), false},
        {"unreachable", QString(), QString(), true},
    };
    for (const auto& c : cases) {
        // The reply page is deleted on each pass, so a reply from the previous case cannot leak
        // into this one.
        QFile::remove(site.folder() + mipo::web::serviceInfo(mipo::web::Service::Version).path);
        if (!c.version.isEmpty())
            announce(c.version, c.date);
        boxes->clear();
        start();
        // The test waits for the start-up check to finish before it reads any label.
        EXPECT_TRUE(waitUntil([&] { return !window->checkingVersion(); }, 10000)) << c.what;
        EXPECT_TRUE(boxes->shown().empty()) << c.what;
        EXPECT_EQ(label("lblUpdate")->text(), QStringLiteral("升级检测")) << c.what;
        EXPECT_EQ(button()->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(label("lblUpdate")->isEnabled(), c.enabled) << c.what;
        // The next start() builds a fresh window, which checks again when it is first activated.
        window.reset();
    }
}

TEST_F(UpgradePageTest, AClickWhileTheServiceCannotBeReachedSaysSo)
{
    // No reply page: the start-up's check stays silent, a click does not.
    start();
    ASSERT_TRUE(waitUntil([&] { return !window->checkingVersion(); }, 10000));
    EXPECT_TRUE(boxes->shown().empty());
    const QString said = QStringLiteral("无法连接升级服务，请检查网络连接后再试！");
    // With no reply page, a click shows a message even though the start-up check stayed silent.
    window->cmdUpdate_Click();
    ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 10000));
    EXPECT_EQ(boxes->texts(), QStringList{said});
    EXPECT_TRUE(button()->isEnabled()) << "to try again later";

    // A click while the start-up's check is on its way is answered too.
    boxes->clear();
    window.reset();
    // The site root is saved so it can be put back before the third part.
    const QByteArray root = qgetenv("MIPO_SITE_ROOT");
    // Replies now take 1000 ms, so the click arrives while the start-up check is still waiting.
    qputenv("MIPO_SITE_ROOT", site.stallingRoot(1000).toUtf8());
    start();
    ASSERT_TRUE(waitUntil([&] { return window->checkingVersion(); }, 10000));
    window->cmdUpdate_Click();
    EXPECT_TRUE(waitUntil([&] { return !window->checkingVersion(); }, 10000));
    EXPECT_EQ(boxes->texts(), QStringList{said});
    qputenv("MIPO_SITE_ROOT", root);

    // In the download state the click asks the service again.
    boxes->clear();
    window.reset();
    announce(Newer, QStringLiteral("2012-5-1"));
    // Answering No leaves the page in its download state without starting the upgrade.
    boxes->answer(MsgResult::No);
    start();
    ASSERT_TRUE(waitUntil([&] { return label("lblUpdate")->text() == QStringLiteral("在线升级"); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !window->checkingVersion(); }, 10000));
    // The reply is removed only after the check has finished, so the click's new request finds no
    // service.
    QFile::remove(site.folder() + mipo::web::serviceInfo(mipo::web::Service::Version).path);
    boxes->clear();
    window->cmdUpdate_Click();
    ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 10000));
    EXPECT_EQ(boxes->texts(), QStringList{said});
    // The click's failed request means no updater is downloaded.
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QStringLiteral("/zizazoreZizova.exe")));
}

TEST_F(UpgradePageTest, ADownloadAskedForDuringTheUpgradesDownloadFollowsIt)
{
    // The package stays silent for a while and then fails: the upgrade's
    // download runs long enough for a request to come in meanwhile.
    site.writeServiceReply(mipo::web::Service::Version,
                           Newer + QStringLiteral("|*|2012-5-1|*|") + site.stallingRoot(3000) + QStringLiteral("/pkg/p.zip"));
    site.writeFile(QStringLiteral("/v/clip.flv"), "clip");
    boxes->answer(MsgResult::Yes);
    start();
    // Once the upgrade's download is running, the clip is requested.
    ASSERT_TRUE(waitUntil([&] { return window->settings().oldDownBusy(); }, 10000));

    // As a parsed address with automatic download hands it over.
    const QString clip = dir.filePath(QStringLiteral("clip.flv"));
    window->downloadWindow().ShowDownLoad(site.url(QStringLiteral("/v/clip.flv")) + QLatin1Char(',') + clip
                                          + QStringLiteral(",0"));
    // The clip waits in the queue behind the upgrade's download and is not dropped.
    EXPECT_TRUE(window->downloadWindow().DownQueue().contains(clip)) << "waiting, not dropped";
    EXPECT_TRUE(window->settings().oldDownBusy());

    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(clip); }, 20000));
    // When the clip arrives, the upgrade's download has already ended.
    EXPECT_FALSE(window->settings().oldDownBusy()) << "fetched after the upgrade's download";
    ASSERT_TRUE(waitUntil([&] { return !window->settings().downBusy(); }, 10000));
    // Only the fixed first 14 characters are compared; the rest of the message names the file and
    // the cause.
    EXPECT_EQ(boxes->texts().value(1).left(14), QStringLiteral("升级文件下载失败，无法升级："))
        << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(UpgradePageTest, NoUpgradeWhileTheQueueIsBusy)
{
    announce(Newer, QStringLiteral("2012-5-1"));
    boxes->answer(MsgResult::No);
    start();
    ASSERT_TRUE(waitUntil([&] { return label("lblUpdate")->text() == QStringLiteral("在线升级"); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !window->checkingVersion(); }, 10000));
    boxes->clear();

    // A click on the button while a queued download runs (the server holds it).
    mipo::app::frmDnLoad& downloads = window->downloadWindow();
    // The site holds this download, so the queue is still busy when the button is clicked.
    downloads.ShowDownLoad(site.cut(4 * 1024 * 1024, 1024 * 1024, true) + QLatin1Char(',')
                           + dir.filePath(QStringLiteral("video.flv")) + QStringLiteral(",0"));
    window->cmdUpdate_Click();
    EXPECT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 10000));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("有文件正在下载，请下载完毕后再进行升级！")});
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QStringLiteral("/zizazoreZizova.exe")));
    EXPECT_TRUE(window->settings().downBusy()) << "the queued download goes on";
    // The held download is stopped so it does not outlast the test.
    downloads.stopDownloads();
}

TEST_F(UpgradePageTest, AFileThatDidNotArriveIsSaidAndNothingStarts)
{
    const struct {
        const char* what;
        const char* updater; // where the updater is served; nullptr: the usual place
        QString package;
        const char* cause;
        const char* failedFile;
    } cases[] = {
        {"package not found", nullptr, QStringLiteral("/pkg/missing.zip"), "找不到文件", "missing.zip"},
        {"updater not found", "/soft/elsewhere.exe", QStringLiteral("/pkg/derever12.zip"), "找不到文件", "zizazoreZizova.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.updater) {
            // The updater is moved, so its usual address gives "not found" while the package is
            // still served.
            QFile::rename(site.folder() + QStringLiteral("/soft/zizazoreZizova/zizazoreZizova.exe"),
                          site.folder() + QString::fromLatin1(c.updater));
        }
        site.writeServiceReply(mipo::web::Service::Version,
                               Newer + QStringLiteral("|*|2012-5-1|*|") + site.url(c.package));
        boxes->clear();
        boxes->answer(MsgResult::Yes);
        start();
        ASSERT_TRUE(waitUntil([&] { return boxes->shown().size() == 2; }, 10000));
        // The message gives the file's full path in the update folder and the cause in brackets.
        EXPECT_EQ(boxes->texts().value(1), QStringLiteral("升级文件下载失败，无法升级：\n%1/%2（%3）")
                                                .arg(updateFolder(), QLatin1String(c.failedFile), QString::fromUtf8(c.cause)));
        // Only the path is marked as a name that may be shortened to fit the screen. The cause is
        // always shown in full.
        EXPECT_EQ(boxes->shown().back().names(), QStringList{updateFolder() + u'/' + QLatin1String(c.failedFile)})
            << "the file may be cut to fit the screen, never its cause";
        EXPECT_FALSE(window->settings().oldDownBusy());
        EXPECT_TRUE(started.isEmpty()) << "the updater never starts";
        // No file matching *_mipo is left in the update folder after the failure.
        EXPECT_TRUE(QDir(updateFolder()).entryList({QStringLiteral("*_mipo")}, QDir::Files).isEmpty());
        // Each case starts with a new window, so its check and question run again.
        window.reset();
    }
}

TEST_F(UpgradePageTest, AnUpdaterThisSystemCannotRunIsReportedWithThePackageFolder)
{
    // An eight-byte updater that this system cannot run, while the package is still served
    // normally.
    site.writeFile(QStringLiteral("/soft/zizazoreZizova/zizazoreZizova.exe"), QByteArray("MZ\x90\0\3\0\0\0", 8));
    announce(Newer, QStringLiteral("2012-5-1"));
    boxes->answer(MsgResult::Yes);
    start();
    EXPECT_TRUE(waitUntil([&] { return boxes->shown().size() == 2; }, 10000));
    // The message names the update folder, and the full 300000-byte package is still there.
    EXPECT_EQ(boxes->texts().value(1), QStringLiteral("无法在本系统上运行升级程序，升级包已下载到文件夹：") + updateFolder());
    EXPECT_EQ(QFileInfo(updateFolder() + QStringLiteral("/derever12.zip")).size(), 300000);
}

TEST_F(UpgradePageTest, APackageNameThatIsNoPlainFileNameDownloadsNothing)
{
    // None of these names is a plain file name. The first has nothing after the last slash, the
    // second is the parent folder, and the third contains a comma, which also separates the fields
    // of a ShowDownLoad request.
    for (const char* package : {"/pkg/", "/pkg/..", "/pkg/a,b.zip"}) {
        site.writeServiceReply(mipo::web::Service::Version,
                               Newer + QStringLiteral("|*|2012-5-1|*|") + site.url(QString::fromLatin1(package)));
        boxes->clear();
        // At start-up the offer is answered No. The click then brings the second box, the refusal
        // to use that file name.
        boxes->answer(MsgResult::No);
        start();
        ASSERT_TRUE(waitUntil([&] { return !window->checkingVersion(); }, 10000)) << package;
        window->cmdUpdate_Click();
        EXPECT_TRUE(waitUntil([&] { return boxes->shown().size() == 2; }, 10000)) << package;
        EXPECT_EQ(boxes->texts().value(1), QStringLiteral("升级包的文件名无效，无法下载升级包！")) << package;
        // Nothing was downloaded, so the update folder stays empty.
        EXPECT_TRUE(QDir(updateFolder()).isEmpty()) << package;
        window.reset();
    }
}
