// Downloads in the main window against the stand-in web server, as a user
// meets them: what a run with failures says, what closing the window leaves
// behind (also while a slow name server holds a lookup), addresses handed
// over while an automatic download runs, and a window that keeps working
// while a fetch waits for a server that does not answer.
#include "app/window/WindowFixture.h"

#include "app/download/AddressTakes.h"
#include "app/download/DownloadToolsPage.h"
#include "app/download/frmDnLoad.h"
#include "app/settings/SettingsPage.h"
#include "platform/AnsiCodec.h"
#include "support/FileCases.h"
#include "support/SiteTest.h"
#include "support/StallingLookup.h"
#include "support/WaitUntil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

using namespace mipo;

namespace {

constexpr qint64 MiB = 1024 * 1024;
// Closing ends every transfer at once; this is the margin for a loaded
// machine. A close that waited for a transfer would wait for the server's
// 30 s of silence or for the name lookup's 30 s.
constexpr qint64 PromptCloseMs = 5000;
constexpr auto LookupStall = std::chrono::seconds(30);

// Runs the events already posted (what a stopped fetch handed over before
// its thread ended, for example): nothing of a stopped run may act later.
void runPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class DownloadRun : public SiteSuite<WindowFixture> {
protected:
    void SetUp() override
    {
        SiteSuite::SetUp();
        if (HasFatalFailure())
            return;
        setOnline(true);
        make();
        // The tool strip and its pages, as start-up sets them.
        window->qorInitBJ();
        window->settings().setNetOnline(true);
        window->settings().setFolderText(app::FolderSettings::XZML, QStringLiteral("{程序所在目录}\\dl"));
    }

    app::DownloadToolsPage& page() const { return window->downloadTools(); }
    app::frmDnLoad& downloads() const { return window->downloadWindow(); }
    QCheckBox* check(const char* name) const { return part<QCheckBox>(*window, name); }
    QString dl() const { return programFolder() + QStringLiteral("/dl"); }
    QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files); }

    // The ways a user closes the window: its close button, and what the
    // window manager, SIGTERM and SIGINT do after closing any box.
    struct ClosingWay {
        const char* way;
        std::function<void()> close;
    };
    std::vector<ClosingWay> closingWays()
    {
        return {{"close button", [this] { window->imgClose_Click(); }}, {"window closed", [this] { window->close(); }}};
    }

    bool downloadsDone() const
    {
        return waitUntil([this] { return !window->settings().downBusy(); }, 40000);
    }
    // A page with one file address and a title.
    void servePage(const QString& path, const QString& file, const QString& title) const
    {
        site().writeFile(path, platform::AnsiCodec::toAnsi(QStringLiteral("<h1>%1</h1><a href=\"%2\">").arg(title, file)));
    }
    // A generic rule: the search page names the files and the title.
    void searchRule() const
    {
        site().writeServiceReply(web::Service::ParseRules,
                                 QStringLiteral("%1|*|<div id=r>([\\s\\S]*)</div>|*|href=\"([^\"]*)\"|*|skip|*|<h1>([^<]*)</h1>"
                                                "|*||*||*||*||*||*||*||*||*||*|")
                                     .arg(site().url(QStringLiteral("/search?kw=[kw]"))));
    }
    // An address the server answers with 4 MiB announced, 1 MiB sent and then
    // silence: a download that stays on its way with a partial file.
    QString heldFile() const { return site().cut(4 * MiB, MiB, true); }
};

} // namespace

TEST_F(DownloadRun, FilesThatDidNotArriveAreNamedOnceWithTheirCauseAndTheOthersStay)
{
    site().writeFile(QStringLiteral("/v/ok.flv"), "whole");
    site().writeFile(QStringLiteral("/v/s1.flv"), "first");
    site().writeFile(QStringLiteral("/v/s3.flv"), "third");
    const QString d = dir.filePath(QStringLiteral("got"));
    QDir().mkpath(d + QStringLiteral("/folder.flv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + QStringLiteral("/fifo.flv")).constData(), 0644), 0);
    const struct {
        QString address;
        QString file;
        const char* cause; // nullptr: arrives
    } entries[] = {
        {site().url(QStringLiteral("/v/ok.flv")), d + QStringLiteral("/ok.flv"), nullptr},
        {site().cut(100000, 40000), d + QStringLiteral("/cut.flv"), "下载不完整"},
        {site().url(QStringLiteral("/v/missing.flv")), d + QStringLiteral("/404.flv"), "找不到文件"},
        {site().reply(500), d + QStringLiteral("/500.flv"), "服务器出错"},
        {site().loop(), d + QStringLiteral("/loop.flv"), "服务器出错"},
        {site().stallingRoot(300) + QStringLiteral("/x.flv"), d + QStringLiteral("/silent.flv"), "服务器无响应"},
        // A name the folder refuses fails alone.
        {site().url(QStringLiteral("/v/ok.flv")), d + u'/' + QString(300, u'n') + QStringLiteral(".flv"), "无法写入：文件名太长"},
        // What stands where a file should go stays as it is, and is said.
        {site().url(QStringLiteral("/v/ok.flv")), d + QStringLiteral("/folder.flv"), "无法写入：这是一个文件夹"},
        {site().url(QStringLiteral("/v/ok.flv")), d + QStringLiteral("/fifo.flv"), "无法写入：这不是普通文件"},
        // A segment set with a hole.
        {site().url(QStringLiteral("/v/s1.flv")), d + QStringLiteral("/片_01.flv"), nullptr},
        {site().url(QStringLiteral("/v/s2.flv")), d + QStringLiteral("/片_02.flv"), "找不到文件"},
        {site().url(QStringLiteral("/v/s3.flv")), d + QStringLiteral("/片_03.flv"), nullptr},
    };
    QString list;
    QString expected = QStringLiteral("以下文件没有下载成功：");
    QStringList named;
    QStringList arrived;
    for (const auto& e : entries) {
        list += e.address + QLatin1Char(',') + e.file + QStringLiteral(",0,");
        if (e.cause) {
            expected += QLatin1Char('\n') + e.file + QStringLiteral("（") + QString::fromUtf8(e.cause) + QStringLiteral("）");
            named << e.file;
        } else {
            arrived << QFileInfo(e.file).fileName();
        }
    }
    downloads().ShowDownLoad(list);
    ASSERT_TRUE(downloadsDone());

    ASSERT_EQ(boxes->texts(), QStringList{expected});
    EXPECT_EQ(boxes->shown()[0].icon, platform::MsgIcon::Exclamation);
    // The box may cut the files' names to fit the screen, never their causes.
    EXPECT_EQ(boxes->shown()[0].names(), named);
    arrived.sort();
    EXPECT_EQ(files(d), arrived) << "the files that arrived stay, and no partial file";
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("/folder.flv")).isDir());
    struct stat fifo { };
    EXPECT_TRUE(::lstat(QFile::encodeName(d + QStringLiteral("/fifo.flv")).constData(), &fifo) == 0 && S_ISFIFO(fifo.st_mode));
    EXPECT_FALSE(downloads().isVisible());
}

// What stands at the file's name while it arrives is the file the download
// holds open, or nothing moves: something that took its place meanwhile
// (here once the first MiB is in) stays where it is, the file's own name
// stays free, and the box says what stands there, where it stands.
TEST_F(DownloadRun, OnlyTheFileTheDownloadWroteTakesItsName)
{
    const QString target = dir.filePath(QStringLiteral("clip.flv"));
    const QString part = target + QStringLiteral("_mipo");
    const QByteArray name = QFile::encodeName(part);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.flv"));
    const struct {
        const char* what;
        std::function<bool()> swap; // puts it at the part file's name, which is gone
        const char* cause;          // nullptr: nothing swapped, the file arrives
    } cases[] = {
        {"nothing", [] { return true; }, nullptr},
        {"a FIFO", [&] { return ::mkfifo(name.constData(), 0644) == 0; }, "这不是普通文件"},
        {"a link to a file", [&] { return QFile::link(elsewhere, part); }, "这不是普通文件"},
        {"a link to nothing", [&] { return QFile::link(dir.filePath(QStringLiteral("nowhere")), part); },
         "这是一个链接，它指向的文件不存在"},
        {"a folder", [&] { return QDir().mkdir(part); }, "这是一个文件夹"},
        {"another file",
         [&] {
             QFile other(part);
             return other.open(QIODevice::WriteOnly) && other.write("another") == 7;
         },
         "这个名称已经被占用"},
    };
    constexpr qint64 Size = 4 * MiB;
    int gates = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        QFile::remove(elsewhere);
        QFile other(elsewhere);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("elsewhere") == 9);
        other.close();
        const QString gate = QStringLiteral("gate%1").arg(++gates);
        downloads().ShowDownLoad(site().gated(Size, MiB, gate) + QLatin1Char(',') + target + QStringLiteral(",0"));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(part).size() >= MiB; }, 20000)) << "the first MiB is written";
        if (c.cause) {
            ASSERT_EQ(::unlink(name.constData()), 0);
        }
        ASSERT_TRUE(c.swap());
        const std::map<std::string, std::string> swapped = folderState(dir.path());
        site().openGate(gate);
        ASSERT_TRUE(downloadsDone());

        if (!c.cause) {
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'\n').toStdString();
            EXPECT_TRUE(bytesOf(target) == SiteFixture::generatedBytes(0, Size));
            EXPECT_FALSE(QFileInfo::exists(part));
            ASSERT_TRUE(QFile::remove(target));
            continue;
        }
        EXPECT_EQ(boxes->texts(),
                  QStringList{QStringLiteral("以下文件没有下载成功：\n%1（无法写入：%2）").arg(part, QString::fromUtf8(c.cause))});
        EXPECT_EQ(boxes->shown().at(0).names(), QStringList{part});
        EXPECT_EQ(folderChanges(swapped, folderState(dir.path())), "") << "nothing moved, nothing written";
        EXPECT_FALSE(QFileInfo::exists(target) || QFileInfo(target).isSymLink()) << "the file's name stays free";
        // What the user put there is theirs to remove.
        if (QFileInfo(part).isDir())
            QDir().rmdir(part);
        else
            ::unlink(name.constData());
    }
}

// What stands where the download button would put a file, or where that
// file arrives before it takes its name ("_mipo"), is said for what it is,
// where it stands: only a regular file (or a link to one) at the file's name
// counts as downloaded already, and anything else in either place is left
// as it was, unfetched.
TEST_F(DownloadRun, WhatStandsAtTheFileOrItsPartFileIsSaidForWhatItIs)
{
    site().writeFile(QStringLiteral("/v/clip.flv"), "new clip");
    const QString address = site().url(QStringLiteral("/v/clip.flv"));
    check("chkMLSave")->setChecked(true);
    const QString file = QStringLiteral("片名.flv");
    using P = platform::FileProblem;
    for (const bool atPart : {false, true}) {
        const QString name = atPart ? file + QStringLiteral("_mipo") : file;
        const WriteCases cases(dir.filePath(atPart ? QStringLiteral("part") : QStringLiteral("file")), name, "old");
        for (const WriteCases::Row& row : cases.rows()) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(row.what), name).toStdString());
            if (row.path.isEmpty())
                continue; // a device node, made by root only
            const QString folder = WriteCases::rowFolder(row, name);
            const QString target = folder + u'/' + file;
            const QString partFile = target + QStringLiteral("_mipo");
            // The part file refuses a link, even to a regular file: the name is the program's own.
            const P problem = atPart && row.path != row.written && !row.written.isEmpty() ? P::NotAFile : row.problem;
            const bool arrives = problem == P::None && (atPart || !QFileInfo::exists(row.path));
            window->settings().setFolderText(app::FolderSettings::XZML, folder);
            part<QListWidget>(*window, "txtFlvUrlT")->clear();
            part<QListWidget>(*window, "txtFlvUrlT")->addItem(address);
            part<QPlainTextEdit>(*window, "txtFlvUrlTD")->setPlainText(address);
            part<QLineEdit>(*window, "txtFlvName")->setText(QStringLiteral("片名"));
            boxes->clear();
            site().clearRequests();
            std::map<std::string, std::string> before = folderState(folder);
            bool waited = false;
            {
                // A download that opens a FIFO after all ends, late, and fails.
                std::optional<FifoReaderLater> reader;
                if (isFifo(row.path))
                    reader.emplace(QFileInfo(row.path).canonicalFilePath());
                {
                    const PermissionsApply modes;
                    page().cmdLoad_Click();
                    ASSERT_TRUE(downloadsDone());
                }
                waited = reader && reader->stop();
            }
            EXPECT_FALSE(waited) << "the FIFO was opened";
            std::map<std::string, std::string> after = folderState(folder);

            QStringList expected;
            if (problem == P::Unwritable)
                expected << QStringLiteral("无法在“%1”目录下创建文件（没有权限写入），下载已停止，其余文件都没有下载！\n"
                                           "请确认这个目录存在并且可以写入。")
                                .arg(folder);
            else if (problem != P::None)
                expected << QStringLiteral("以下文件没有下载成功：\n%1（无法写入：%2）")
                                .arg(atPart ? partFile : target, platform::writeFailureText({problem}));
            else if (!arrives)
                expected << QStringLiteral("下载文件已经存在于“%1”目录下！").arg(folder);
            EXPECT_EQ(boxes->texts().join(u'|').toStdString(), expected.join(u'|').toStdString());
            EXPECT_EQ(site().requestCount("GET", address), arrives ? 1 : 0);
            if (arrives) {
                EXPECT_EQ(bytesOf(target), "new clip");
                after.erase("/" + file.toStdString());
                before.erase("/" + name.toStdString());
            }
            EXPECT_EQ(folderChanges(before, after), "");
        }
    }
}

// The page's title names the download. One longer than a file name may be
// is cut to fit with the segment number, the type and the download's own
// ending, on a whole character; references in it read as the browser shows
// them. Every file arrives and nothing is said.
TEST_F(DownloadRun, APagesTitleNamesTheDownloadWhateverItsLength)
{
    searchRule();
    site().writeFile(QStringLiteral("/v/1.flv"), "first");
    site().writeFile(QStringLiteral("/v/2.flv"), "second");
    const QString han = QStringLiteral("汉");
    const struct {
        const char* what;
        QString title;
        int files;
        QString name; // as saved, less the segment number and the type
    } cases[] = {
        {"300 ASCII", QString(300, u'a'), 1, QString(246, u'a')},
        {"300 ASCII in segments", QString(300, u'b'), 2, QString(243, u'b')},
        {"90 Chinese", han.repeated(90), 1, han.repeated(82)},
        {"90 Chinese in segments", QStringLiteral("段") + han.repeated(90), 2, QStringLiteral("段") + han.repeated(80)},
        {"references", QStringLiteral("Tom &amp; Jerry &lt;3&gt;"), 1, QStringLiteral("Tom & Jerry 3")},
        // Browsers know some references in upper case, not all.
        {"upper-case references", QStringLiteral("Tom &AMP; Jerry&NBSP;"), 1, QStringLiteral("Tom & Jerry&NBSP;")},
        // A title that leaves no name: the file's address names it.
        {"dots", QStringLiteral(".."), 1, QStringLiteral("1")},
        {"spaces", QStringLiteral("&nbsp;&nbsp;"), 2, QStringLiteral("1")},
    };
    check("chkMLSave")->setChecked(true);
    check("chkZJXZ")->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString html = QStringLiteral("<div id=r><h1>") + c.title + QStringLiteral("</h1>");
        for (int i = 1; i <= c.files; ++i)
            html += QStringLiteral("<a href=\"%1\">").arg(site().url(QStringLiteral("/v/%1.flv").arg(i)));
        site().writeFile(QStringLiteral("/search"), platform::AnsiCodec::toAnsi(html + QStringLiteral("</div>")));
        QStringList expected;
        if (c.files == 1)
            expected << c.name + QStringLiteral(".flv");
        for (int i = 1; c.files > 1 && i <= c.files; ++i)
            expected << c.name + QStringLiteral("_0%1.flv").arg(i);
        const auto arrived = [&] {
            for (const QString& file : expected)
                if (!QFileInfo::exists(dl() + u'/' + file))
                    return false;
            return true;
        };

        page().setPlayUrl(
            site().url(QStringLiteral("/p/") + QString::fromLatin1(c.what).replace(u' ', u'_') + QStringLiteral(".htm")));
        EXPECT_TRUE(waitUntil([&] { return (arrived() || !boxes->texts().isEmpty()) && !window->settings().downBusy(); }, 40000));
        EXPECT_TRUE(arrived()) << files(dl()).join(u' ').toStdString();
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'\n').toStdString();
        boxes->clear();
    }
}

// The download folder stops taking files after start-up (here a file took
// its place, which no user can write in, root included): the page's fifty
// segments are not asked of the site, and one box names the folder.
TEST_F(DownloadRun, ADownloadFolderThatTakesNoFileStopsTheQueueBeforeAnyFetch)
{
    searchRule();
    QString html = QStringLiteral("<div id=r><h1>片名</h1>");
    for (int i = 1; i <= 50; ++i) {
        site().writeFile(QStringLiteral("/v/%1.flv").arg(i), "segment");
        html += QStringLiteral("<a href=\"%1\">").arg(site().url(QStringLiteral("/v/%1.flv").arg(i)));
    }
    site().writeFile(QStringLiteral("/search"), platform::AnsiCodec::toAnsi(html + QStringLiteral("</div>")));
    check("chkMLSave")->setChecked(true);
    check("chkZJXZ")->setChecked(true);
    QDir(dl()).removeRecursively();
    QFile taken(dl());
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    site().clearRequests();

    page().setPlayUrl(site().url(QStringLiteral("/p/a.htm")));
    ASSERT_TRUE(
        waitUntil([&] { return !boxes->texts().isEmpty() && !page().parsing() && !window->settings().downBusy(); }, 40000));

    ASSERT_EQ(boxes->texts(),
              QStringList{QStringLiteral("无法在“%1”目录下创建文件（所在的文件夹不存在），下载已停止，其余文件都没有下载！\n"
                                         "请确认这个目录存在并且可以写入。")
                              .arg(dl())});
    EXPECT_EQ(boxes->shown()[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(boxes->shown()[0].names(), QStringList{dl()});
    // The parse looks where each segment's address leads, once; no download asks again.
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(site().requestCount("GET", site().url(QStringLiteral("/v/%1.flv").arg(i))), 1) << i;
    EXPECT_TRUE(downloads().DownQueue().isEmpty());
    EXPECT_TRUE(QFileInfo(dl()).isFile());
}

TEST_F(DownloadRun, ClosingTheWindowStopsTheDownloadAndLeavesNoPartialFile)
{
    for (const auto& w : closingWays()) {
        SCOPED_TRACE(w.way);
        ended.clear();
        const QString target = dir.filePath(QStringLiteral("held.flv"));
        const QString partial = target + QStringLiteral("_mipo");
        const QString queued = dir.filePath(QStringLiteral("queued.flv"));
        site().writeFile(QStringLiteral("/v/queued.flv"), "queued");

        // Once a part of the file is in, the window goes.
        bool closed = false;
        bool partialLeft = true;
        qint64 closing = -1;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closed || QFileInfo(partial).size() < MiB)
                return;
            closed = true;
            QElapsedTimer t;
            t.start();
            w.close();
            closing = t.elapsed();
            partialLeft = QFileInfo::exists(partial);
        });
        poll.start();
        downloads().ShowDownLoad(heldFile() + QLatin1Char(',') + target + QStringLiteral(",0"));
        downloads().ShowDownLoad(site().url(QStringLiteral("/v/queued.flv")) + QLatin1Char(',') + queued + QStringLiteral(",0"));
        EXPECT_TRUE(waitUntil([&] { return closed; }, 20000));
        poll.stop();

        EXPECT_FALSE(partialLeft) << "gone by the time the window is";
        EXPECT_LT(closing, PromptCloseMs);
        EXPECT_FALSE(window->settings().downBusy());
        EXPECT_TRUE(downloads().DownQueue().isEmpty()) << "the queue is dropped";
        runPostedEvents();
        EXPECT_TRUE(files(dir.path()).filter(QStringLiteral(".flv")).isEmpty())
            << files(dir.path()).join(QLatin1Char(' ')).toStdString();
        if (QString::fromLatin1(w.way) == QLatin1String("close button"))
            EXPECT_EQ(ended, std::vector<int>{0});
        else
            EXPECT_TRUE(window->AppClosing) << "the wait loop ends";
        window.reset();
        make();
        window->settings().setNetOnline(true);
    }
}

TEST_F(DownloadRun, EveryAddressHandedOverWhileAnAutomaticDownloadRunsIsParsedAndQueuedInOrder)
{
    // A site rule for the stand-in's pages: the page names its file and title.
    site().writeServiceReply(web::Service::ParseRules,
                             QStringLiteral("127.0.0.1|*||*|.htm|*|href=\"([^\"]*)\"|*||*||*|<h1>([^<]*)</h1>|#|x"));
    servePage(QStringLiteral("/p/a.htm"), heldFile(), QStringLiteral("甲"));
    const QStringList later{QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")};
    for (int i = 0; i < later.size(); ++i) {
        site().writeFile(QStringLiteral("/v/%1.flv").arg(i), "small");
        servePage(QStringLiteral("/p/%1.htm").arg(i), site().url(QStringLiteral("/v/%1.flv").arg(i)), later[i]);
    }
    check("chkMLSave")->setChecked(true);
    check("chkZJXZ")->setChecked(true);

    // Copied one after another while the first page's file is on its way.
    bool handedOver = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The held address names no type: the file is saved under the title alone.
        if (handedOver || QFileInfo(dl() + QStringLiteral("/甲_mipo")).size() < MiB)
            return;
        handedOver = true;
        for (int i = 0; i < later.size(); ++i)
            page().setPlayUrl(site().url(QStringLiteral("/p/%1.htm").arg(i)));
    });
    poll.start();
    page().setPlayUrl(site().url(QStringLiteral("/p/a.htm")));
    const auto batches = [&] { return downloads().DownQueue().count(QStringLiteral("|#|")); };
    EXPECT_TRUE(waitUntil([&] { return handedOver && !page().parsing() && batches() == 4; }, 10000))
        << downloads().DownQueue().toStdString();
    poll.stop();

    QStringList pages;
    for (const SiteFixture::Request& r : site().requests()) {
        if (r.target.startsWith("/p/"))
            pages << QString::fromLatin1(r.target);
    }
    EXPECT_EQ(pages,
              (QStringList{QStringLiteral("/p/a.htm"), QStringLiteral("/p/0.htm"), QStringLiteral("/p/1.htm"),
                           QStringLiteral("/p/2.htm")}));
    // The batches behind the running one, in the order the addresses came.
    const QString queue = downloads().DownQueue();
    qsizetype at = queue.indexOf(QStringLiteral("/甲,"));
    EXPECT_GE(at, 0);
    for (const QString& name : later) {
        const qsizetype next = queue.indexOf(QLatin1Char('/') + name + QStringLiteral(".flv,"));
        EXPECT_GT(next, at) << name.toStdString();
        at = next;
    }
    // Stopped as the user stops it: nothing of it stays.
    boxes->answer(platform::MsgResult::Ok);
    downloads().Form_DblClick();
    EXPECT_TRUE(downloadsDone());
    EXPECT_FALSE(QFileInfo::exists(dl() + QStringLiteral("/甲_mipo")));
}

// One address, one parse: an address handed over again, by any way in,
// while its parse or the download that parse started is on its way or has
// just ended, is the request already dealt with (an Enter after typing that
// started the parse by itself, a second copy); once it has settled, it is
// asked for anew, and the file it names is there already.
TEST_F(DownloadRun, AnAddressHandedOverAgainIsTheSameRequestUntilItHasSettled)
{
    site().writeServiceReply(web::Service::ParseRules,
                             QStringLiteral("127.0.0.1|*||*|.htm|*|href=\"([^\"]*)\"|*||*||*|<h1>([^<]*)</h1>|#|x"));
    check("chkMLSave")->setChecked(true);
    check("chkZJXZ")->setChecked(true);
    check("chkJS")->setChecked(true);
    app::AddressTakes::Clock::time_point now = app::AddressTakes::Clock::now();
    page().setClock([&now] { return now; });
    auto* box = part<QComboBox>(*window, "txtPlayUrl");
    auto* popup = part<platform::RecordingWebPane>(*window, "WebBrowser4");
    const struct {
        const char* what;
        std::function<void(const QString& address)> take; // the address box holds it already
    } ways[] = {
        {"Enter", [&](const QString&) { QTest::keyClick(box, Qt::Key_Return); }},
        {"the parse button", [&](const QString&) { part<QAbstractButton>(*window, "cmdGO")->click(); }},
        {"the clipboard watch",
         [](const QString& address) {
             QGuiApplication::clipboard()->setText(address);
             QCoreApplication::processEvents();
         }},
        {"the site's download command",
         [&](const QString& address) {
             popup->pageNavigates(site().url(QStringLiteral("/zodirezo/qorDownload.htm?url=")) + address);
         }},
    };
    enum class Moment { Parsing, Downloading, JustEnded, Settled };
    const struct {
        const char* what;
        Moment moment;
    } moments[] = {
        {"while its parse runs", Moment::Parsing},
        {"while its download runs", Moment::Downloading},
        {"just after", Moment::JustEnded},
        {"once settled", Moment::Settled},
    };
    const auto idle = [&] { return !page().parsing() && !window->settings().downBusy(); };
    int n = 0;
    for (const auto& m : moments) {
        for (const auto& way : ways) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(way.what), QLatin1String(m.what)).toStdString());
            const QString row = QStringLiteral("r%1").arg(++n);
            const QString gate = QStringLiteral("gate-") + row;
            const QString file = m.moment == Moment::Downloading ? site().gated(4 * MiB, MiB, gate)
                                                                 : site().url(QStringLiteral("/v/%1.flv").arg(row));
            site().writeFile(QStringLiteral("/v/%1.flv").arg(row), "small");
            servePage(QStringLiteral("/p/%1.htm").arg(row), file, row);
            // Its page held half-way while the parse reads it.
            const QString address = m.moment == Moment::Parsing ? site().gatedFile(QStringLiteral("p/%1.htm").arg(row), 10, gate)
                                                                : site().url(QStringLiteral("/p/%1.htm").arg(row));
            boxes->clear();
            page().setPlayUrl(address);
            switch (m.moment) {
            case Moment::Parsing:
                ASSERT_TRUE(page().parsing());
                way.take(address);
                site().openGate(gate);
                break;
            case Moment::Downloading:
                ASSERT_TRUE(waitUntil([&] { return QFileInfo(dl() + u'/' + row + QStringLiteral("_mipo")).size() >= MiB; }, 20000));
                way.take(address);
                site().openGate(gate);
                break;
            case Moment::JustEnded:
            case Moment::Settled:
                ASSERT_TRUE(waitUntil(idle, 20000));
                ASSERT_TRUE(QFileInfo::exists(dl() + u'/' + row + QStringLiteral(".flv")));
                if (m.moment == Moment::Settled)
                    now += app::AddressTakes::JustEndedFor;
                way.take(address);
                break;
            }
            ASSERT_TRUE(waitUntil(idle, 20000));
            // A later address's parse: one of the first taken again would have come before it.
            const QString later = site().url(QStringLiteral("/p/%1-later.htm").arg(row));
            servePage(QStringLiteral("/p/%1-later.htm").arg(row), site().url(QStringLiteral("/v/%1.flv").arg(row)),
                      row + QStringLiteral("-later"));
            page().setPlayUrl(later);
            ASSERT_TRUE(waitUntil([&] { return idle() && site().requestCount("GET", later) == 1; }, 20000));

            const bool again = m.moment == Moment::Settled;
            EXPECT_EQ(site().requestCount("GET", address), again ? 2 : 1);
            // The file it named arrived once; only a request made on purpose hears that it is there.
            EXPECT_EQ(boxes->texts(), again ? QStringList{QStringLiteral("下载文件已经存在于“%1”目录下！").arg(dl())} : QStringList())
                << boxes->texts().join(u'|').toStdString();
            EXPECT_EQ(bytesOf(dl() + u'/' + row + (m.moment == Moment::Downloading ? QString() : QStringLiteral(".flv"))).size(),
                      m.moment == Moment::Downloading ? 4 * MiB : 5);
        }
    }
}

// A burst of copied addresses, each parsed and its file downloaded straight
// away: what failed is said once, in one box for the parses and one for the
// files, when the last has ended: ten names, then how many more.
TEST_F(DownloadRun, ABurstOfCopiedAddressesSaysWhatFailedInOneBox)
{
    check("chkMLSave")->setChecked(true);
    check("chkZJXZ")->setChecked(true);
    check("chkJS")->setChecked(true);
    const QByteArray root = qgetenv("MIPO_SITE_ROOT");
    constexpr int Copies = 14;
    const struct {
        const char* what;
        QString rules; // the parse service's reply
        QString head;  // what the box says before the names
        bool files;    // it names files, not addresses
    } cases[] = {
        {"the parses fail", QStringLiteral("nothing a parse can use"), QStringLiteral("很抱歉，暂时无法解析这些网址："), false},
        {"the files are missing", QStringLiteral("127.0.0.1|*||*|.htm|*|href=\"([^\"]*)\"|*||*||*|<h1>([^<]*)</h1>|#|x"),
         QStringLiteral("以下文件没有下载成功："), true},
    };
    int gates = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site().writeServiceReply(web::Service::ParseRules, c.rules);
        // Every parse waits for the service until the first addresses are in.
        const QString gate = QStringLiteral("rules-%1").arg(++gates);
        qputenv("MIPO_SITE_ROOT", site().url(QStringLiteral("/_/gate?send=0&gate=%1&file=").arg(gate)).toUtf8());
        boxes->clear();
        QStringList named;
        const auto copy = [&](int i) {
            const QString row = QStringLiteral("%1-%2").arg(gates).arg(i, 2, 10, QLatin1Char('0'));
            servePage(QStringLiteral("/p/%1.htm").arg(row), site().url(QStringLiteral("/v/missing-%1.flv").arg(row)), row);
            const QString address = site().url(QStringLiteral("/p/%1.htm").arg(row));
            named << (c.files ? dl() + u'/' + row + QStringLiteral(".flv（找不到文件）") : address);
            QGuiApplication::clipboard()->setText(address);
            QCoreApplication::processEvents();
        };
        for (int i = 1; i <= app::DownloadToolsPage::MaxWaitingParses + 1; ++i)
            copy(i);
        ASSERT_EQ(page().waitingParses().size(), app::DownloadToolsPage::MaxWaitingParses);
        site().openGate(gate);
        // The rest as soon as there is room, while the others still wait.
        for (int i = app::DownloadToolsPage::MaxWaitingParses + 2; i <= Copies; ++i) {
            ASSERT_TRUE(waitUntil([&] { return page().waitingParses().size() < app::DownloadToolsPage::MaxWaitingParses; }, 20000));
            ASSERT_FALSE(page().waitingParses().isEmpty());
            copy(i);
        }
        ASSERT_TRUE(waitUntil([&] { return !page().parsing() && !window->settings().downBusy() && !boxes->shown().empty(); }, 40000));
        runPostedEvents();

        ASSERT_EQ(boxes->shown().size(), 1u) << boxes->texts().join(u'|').toStdString();
        EXPECT_EQ(boxes->texts()[0].toStdString(),
                  (c.head + u'\n' + named.mid(0, 10).join(u'\n')
                   + QStringLiteral("\n……另有 %1 个%2").arg(Copies - 10).arg(c.files ? QStringLiteral("文件") : QStringLiteral("网址")))
                      .toStdString());
    }
    qputenv("MIPO_SITE_ROOT", root);
}

// A box naming the files that did not arrive, left open, names those of the
// runs that end meanwhile too, each file once, instead of a box over it.
TEST_F(DownloadRun, AFailureBoxLeftOpenNamesTheFilesOfLaterRunsOnce)
{
    const QString first = dir.filePath(QStringLiteral("first.flv"));
    const QString second = dir.filePath(QStringLiteral("second.flv"));
    const auto fetch = [&](const QString& file) {
        downloads().ShowDownLoad(site().url(QStringLiteral("/v/gone.flv")) + u',' + file + QStringLiteral(",0"));
        return downloadsDone();
    };
    boxes->whileOpen([&] {
        EXPECT_TRUE(fetch(second));
        EXPECT_TRUE(fetch(first));
    });
    ASSERT_TRUE(fetch(first));
    ASSERT_TRUE(waitUntil([&] { return !boxes->shown().empty(); }, 20000));
    runPostedEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("以下文件没有下载成功：\n%1（找不到文件）\n%2（找不到文件）").arg(first, second)});
    EXPECT_EQ(boxes->shown()[0].names(), (QStringList{first, second}));
}

TEST_F(DownloadRun, TheWindowKeepsWorkingWhileAFetchWaitsForASilentServer)
{
    // Every service and the file stall this long, then close unanswered:
    // far longer than the window needs for what happens meanwhile.
    constexpr int Stall = 4000;
    const QByteArray root = qgetenv("MIPO_SITE_ROOT");
    qputenv("MIPO_SITE_ROOT", site().stallingRoot(Stall).toUtf8());
    const struct {
        const char* what;
        const char* path; // what the stand-in is asked for
        std::function<void()> begin;
        std::function<bool()> busy; // the page's own word that the work is on its way
    } cases[] = {
        {"parse", "/zodirezo/getQor.html", [this] { page().setPlayUrl(QStringLiteral("http://v.test/a.htm")); },
         [this] { return page().parsing(); }},
        {"play-address list", "/zodirezo/getQorList.html",
         [this] {
             QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
             QCoreApplication::sendEvent(part<QComboBox>(*window, "txtPlayUrl"), &in);
         },
         [this] { return page().fillingPlayList(); }},
        {"version check", "/zodirezo/getQorUpdate.html", [this] { window->cmdUpdate_Click(); },
         [this] { return window->checkingVersion(); }},
        {"download", "/x.flv",
         [this] {
             downloads().ShowDownLoad(site().stallingRoot(Stall) + QStringLiteral("/x.flv,")
                                      + dir.filePath(QStringLiteral("x.flv")) + QStringLiteral(",0"));
         },
         [this] { return window->settings().downBusy(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site().clearRequests();
        window->imgTools_Click(3);
        c.begin();
        // The stand-in has the request and holds it.
        const auto received = [&] {
            for (const SiteFixture::Request& r : site().requests()) {
                if (r.target.endsWith(c.path))
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(waitUntil(received, Stall / 2));

        // A page switch and ten ticks of a timer, asked for while the fetch
        // waits: they happen while it is still on its way.
        bool switched = false;
        bool busyAtSwitch = false;
        bool boxEnabledAtSwitch = true;
        QTimer::singleShot(0, window.get(), [&] {
            window->imgTools_Click(4);
            switched = true;
            busyAtSwitch = c.busy();
            boxEnabledAtSwitch = part<QComboBox>(*window, "txtPlayUrl")->isEnabled();
        });
        int ticks = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start();
        ASSERT_TRUE(waitUntil([&] { return switched && ticks >= 10; }, Stall / 2));
        const bool busyAfterTicks = c.busy();
        tick.stop();
        EXPECT_TRUE(busyAtSwitch) << "the window switched pages only after the fetch";
        EXPECT_TRUE(busyAfterTicks) << "the timer's ticks waited for the fetch";
        EXPECT_FALSE(window->settingsPage().isHidden()) << "the settings page is shown";

        // The server closes the connection: the work ends by itself.
        EXPECT_TRUE(waitUntil([&] { return !c.busy(); }, 3 * Stall));
        if (QString::fromLatin1(c.what) == QLatin1String("parse")) {
            EXPECT_FALSE(boxEnabledAtSwitch) << "the address box stays disabled during the parse";
            EXPECT_TRUE(part<QComboBox>(*window, "txtPlayUrl")->isEnabled());
        }
    }
    qputenv("MIPO_SITE_ROOT", root);
}

TEST_F(DownloadRun, ClosingEndsAtOnceWhileASlowNameServerHoldsALookup)
{
    // The site and the file on a host whose name takes 30 s to look up.
    const QByteArray root = qgetenv("MIPO_SITE_ROOT");
    qputenv("MIPO_SITE_ROOT", "http://www.slow-name.test");
    stallNameLookups(LookupStall);
    const struct {
        const char* what;
        std::function<void()> begin;
    } works[] = {
        {"parse", [this] { page().setPlayUrl(QStringLiteral("http://v.slow-name.test/a.htm")); }},
        {"play-address list",
         [this] {
             QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
             QCoreApplication::sendEvent(part<QComboBox>(*window, "txtPlayUrl"), &in);
         }},
        {"version check", [this] { window->cmdUpdate_Click(); }},
        {"download",
         [this] {
             downloads().ShowDownLoad(QStringLiteral("http://files.slow-name.test/a.flv,") + dir.filePath(QStringLiteral("a.flv"))
                                      + QStringLiteral(",0"));
         }},
        {"upgrade's download",
         [this] {
             downloads().ShowDownLoadOld(QStringLiteral("http://files.slow-name.test/u.exe,")
                                             + dir.filePath(QStringLiteral("u.exe")) + QStringLiteral(",1"),
                                         {});
         }},
    };
    const std::vector<ClosingWay> ways = closingWays();
    for (const auto& w : works) {
        for (const auto& how : ways) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(w.what), QLatin1String(how.way)).toStdString());
            const int begun = nameLookupsBegun();
            w.begin();
            ASSERT_TRUE(waitUntil([&] { return nameLookupsBegun() > begun; }, 20000));
            const int underway = nameLookupsUnderway();
            QElapsedTimer closing;
            closing.start();
            how.close();
            EXPECT_LT(closing.elapsed(), PromptCloseMs);
            EXPECT_EQ(nameLookupsUnderway(), underway) << "the close waited for the name lookup";
            runPostedEvents();
            EXPECT_TRUE(boxes->shown().empty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(files(dir.path()).filter(QStringLiteral("_mipo")).isEmpty());
            window.reset();
            make();
            window->settings().setNetOnline(true);
        }
    }
    stallNameLookups(std::chrono::milliseconds(0));
    qputenv("MIPO_SITE_ROOT", root);
}
