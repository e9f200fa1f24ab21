// Downloads to disk against the stand-in web server: real sockets, real
// libcurl, and the queue's file steps over them; and stops while a slow name
// server still holds the host name's lookup.
#include "DownloadDoubles.h"
#include "platform/DownloadFile.h"
#include "platform/Http.h"
#include "support/FileCases.h"
#include "support/SiteTest.h"
#include "support/StallingLookup.h"
#include "support/WaitUntil.h"
#include "web/DownloadQueue.h"
#include "web/NetworkFetcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mipo::platform;
using namespace mipo::web;

namespace {

// A stop ends the transfer at once; this is the margin for a loaded machine.
// A stop that waited for the transfer would wait for the server's 30 s of
// silence, or for a name lookup's 30 s.
constexpr qint64 PromptStopMs = 5000;
constexpr auto LookupStall = std::chrono::seconds(30);

class DownloadFileTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    // Until the queue's run has ended.
    bool settle() const
    {
        return waitUntil([this] { return !queue.running(); }, 20000);
    }

    QTemporaryDir dir;
    // The queue over the network.
    mipo::web::doubles::RecordingWindow window;
    mipo::web::doubles::PlainFlags flags;
    NetworkFetcher fetcher;
    DownloadQueue queue{window, fetcher, flags};
};

} // namespace

TEST_F(DownloadFileTest, OnlyAWholeSuccessfulAnswerIsDone)
{
    site().writeFile(QStringLiteral("/v/a.flv"), "FLV body");
    const struct {
        const char* what;
        QString url;
        DownloadResult result;
        QByteArray body; // when done
    } cases[] = {
        {"file", site().url(QStringLiteral("/v/a.flv")), DownloadResult::Done, "FLV body"},
        {"redirected", site().reply(302, site().url(QStringLiteral("/v/a.flv"))), DownloadResult::Done, "FLV body"},
        {"generated", site().generated(300000), DownloadResult::Done, SiteFixture::generatedBytes(0, 300000)},
        {"no length", site().chunked(70000), DownloadResult::Done, SiteFixture::generatedBytes(0, 70000)},
        {"empty 200", site().url(QStringLiteral("/_/generate?bytes=0")), DownloadResult::Done, ""},
        {"404", site().url(QStringLiteral("/v/missing.flv")), DownloadResult::NotFound, {}},
        {"500 with a body", site().reply(500, std::nullopt, QString(), QStringLiteral("v/a.flv")), DownloadResult::ServerError, {}},
        {"redirect loop", site().loop(), DownloadResult::ServerError, {}},
        {"closed port", closedPort(), DownloadResult::NoAnswer, {}},
        {"closed without an answer", site().stallingRoot(0) + QStringLiteral("/a.flv"), DownloadResult::NoAnswer, {}},
        {"cut mid-way", site().cut(100000, 40000), DownloadResult::CutShort, {}},
        {"not a web address", QStringLiteral("file:///etc/passwd"), DownloadResult::BadAddress, {}},
        {"folder that is not there", site().url(QStringLiteral("/v/a.flv")), DownloadResult::CannotWrite, {}},
    };
    for (const auto& c : cases) {
        const QString target = c.result == DownloadResult::CannotWrite ? dir.filePath(QStringLiteral("none/a.flv"))
                                                                        : dir.filePath(QString::fromLatin1(c.what));
        EXPECT_EQ(DownloadToFile(c.url, target), c.result) << c.what;
        if (c.result == DownloadResult::Done)
            EXPECT_EQ(read(target), c.body) << c.what;
        else
            EXPECT_NE(read(target), "FLV body") << c.what << ": an error page is not the file";
    }

    // A silent server is given up after the stall limit.
    DownloadLimits quick;
    quick.stall = std::chrono::milliseconds(1000);
    EXPECT_EQ(DownloadToFile(site().stall(), dir.filePath(QStringLiteral("stalled")), {}, quick), DownloadResult::NoAnswer);
}

// The file a download writes into is made or emptied only where nothing or
// a regular file stands; whatever else is there stays, unopened.
TEST_F(DownloadFileTest, NothingButARegularFileIsWrittenInto)
{
    site().writeFile(QStringLiteral("/v/a.flv"), "FLV body");
    const WriteCases cases(dir.filePath(QStringLiteral("cases")), QStringLiteral("a.flv"), "old");
    for (const WriteCases::Row& row : cases.rows()) {
        SCOPED_TRACE(row.what);
        if (row.path.isEmpty() || row.problem == FileProblem::Unwritable)
            continue;
        const QString folder = WriteCases::rowFolder(row, QStringLiteral("a.flv"));
        std::map<std::string, std::string> before = folderState(folder);
        // A download that opens the FIFO after all ends, late, and fails.
        struct stat st { };
        std::optional<FifoReaderLater> reader;
        if (::stat(QFile::encodeName(row.path).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
            reader.emplace(QFileInfo(row.path).canonicalFilePath());
        const DownloadResult result = DownloadToFile(site().url(QStringLiteral("/v/a.flv")), row.path);
        EXPECT_FALSE(reader && reader->stop()) << "the FIFO was opened";
        std::map<std::string, std::string> after = folderState(folder);
        if (row.written.isEmpty()) {
            EXPECT_EQ(result, DownloadResult::CannotWrite);
        } else {
            EXPECT_EQ(result, DownloadResult::Done);
            EXPECT_EQ(read(row.written), "FLV body");
            before.erase(row.written.mid(folder.size()).toStdString());
            after.erase(row.written.mid(folder.size()).toStdString());
        }
        EXPECT_EQ(folderChanges(before, after), "");
    }
}

TEST_F(DownloadFileTest, ProgressReportsTheTotalAndCanStopTheTransfer)
{
    const qint64 size = 8 * 1024 * 1024;
    QList<QPair<qint64, qint64>> reports;
    EXPECT_EQ(DownloadToFile(site().generated(size), dir.filePath(QStringLiteral("g")),
                             [&](qint64 now, qint64 total) {
                                 reports << qMakePair(now, total);
                                 return true;
                             }),
              DownloadResult::Done);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), qMakePair(size, size)) << "the last report is the whole file";

    // Stopped once a first part has arrived.
    int asked = 0;
    EXPECT_EQ(DownloadToFile(site().cut(size, size / 4, true), dir.filePath(QStringLiteral("stopped")),
                             [&](qint64 now, qint64) {
                                 ++asked;
                                 return now < size / 4;
                             }),
              DownloadResult::Cancelled);
    EXPECT_GT(asked, 0);
}

TEST_F(DownloadFileTest, QueueLeavesNeitherTargetNorPartialFileOfAFailedFetch)
{
    site().writeFile(QStringLiteral("/v/ok.flv"), "whole");
    QStringList logged;
    queue.setLog([&](const QString& line) { logged << line; });

    const QStringList list{site().url(QStringLiteral("/v/ok.flv")),
                           dir.filePath(QStringLiteral("ok.flv")),
                           QStringLiteral("0"),
                           site().url(QStringLiteral("/v/missing.flv")),
                           dir.filePath(QStringLiteral("404.flv")),
                           QStringLiteral("0"),
                           closedPort(),
                           dir.filePath(QStringLiteral("closed.flv")),
                           QStringLiteral("0"),
                           site().cut(200000, 90000),
                           dir.filePath(QStringLiteral("cut.flv")),
                           QStringLiteral("0")};
    queue.ShowDownLoad(list.join(QLatin1Char(',')) + QLatin1Char(','));
    ASSERT_TRUE(settle());

    EXPECT_EQ(files(), QStringList{QStringLiteral("ok.flv")});
    EXPECT_EQ(read(dir.filePath(QStringLiteral("ok.flv"))), "whole");
    EXPECT_EQ(logged, QStringList(3, DownloadQueue::failedLine()));
    EXPECT_EQ(window.reports,
              (QList<QList<FailedFile>>{{{dir.filePath(QStringLiteral("404.flv")), DownloadResult::NotFound, {}},
                                         {dir.filePath(QStringLiteral("closed.flv")), DownloadResult::NoAnswer, {}},
                                         {dir.filePath(QStringLiteral("cut.flv")), DownloadResult::CutShort, {}}}}));
    EXPECT_FALSE(flags.down);

    // Interrupted mid-transfer: the partial file goes too.
    window.hook = [&] { queue.interrupt(); };
    queue.ShowDownLoad(site().cut(4 * 1024 * 1024, 1024 * 1024, true) + QLatin1Char(',') + dir.filePath(QStringLiteral("big.flv"))
                       + QStringLiteral(",0"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(files(), QStringList{QStringLiteral("ok.flv")});
    EXPECT_GT(window.moves, 0) << "stopped with a part of the file in";
    EXPECT_FALSE(flags.down);
}

TEST_F(DownloadFileTest, ATransferRunsBesideTheEventLoopAndStopsAtOnce)
{
    site().writeFile(QStringLiteral("/v/ok.flv"), "whole");
    const QString held = dir.filePath(QStringLiteral("held.flv"));
    const QString list = site().cut(4 * 1024 * 1024, 1024 * 1024, true) + QLatin1Char(',') + held + QStringLiteral(",0");

    // The request returns with the transfer on its way; the server then
    // holds it, silent, with a part of the file in.
    for (const bool byTheUser : {true, false}) {
        SCOPED_TRACE(byTheUser ? "interrupt" : "stop");
        window.reports.clear();
        queue.ShowDownLoad(list);
        EXPECT_TRUE(queue.running());
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(held + QStringLiteral("_mipo")).size() >= 1024 * 1024; }, 20000));

        QElapsedTimer stopping;
        stopping.start();
        if (byTheUser) {
            // A request made after the interrupt is kept and fetched next.
            queue.interrupt();
            queue.ShowDownLoad(site().url(QStringLiteral("/v/ok.flv")) + QLatin1Char(',') + dir.filePath(QStringLiteral("ok.flv"))
                               + QStringLiteral(",0"));
            ASSERT_TRUE(settle());
            EXPECT_EQ(read(dir.filePath(QStringLiteral("ok.flv"))), "whole");
        } else {
            queue.stop();
            EXPECT_FALSE(queue.running());
            EXPECT_LT(stopping.elapsed(), PromptStopMs);
        }
        EXPECT_FALSE(QFileInfo::exists(held + QStringLiteral("_mipo")));
        EXPECT_FALSE(QFileInfo::exists(held));
        EXPECT_TRUE(window.reports.isEmpty()) << "a stop is no failure";
        EXPECT_FALSE(flags.down);
        QFile::remove(dir.filePath(QStringLiteral("ok.flv")));
    }
}

TEST_F(DownloadFileTest, AStopEndsAtOnceWhileTheHostNameIsStillBeingLookedUp)
{
    stallNameLookups(LookupStall);
    struct Reset {
        ~Reset() { stallNameLookups(std::chrono::milliseconds(0)); }
    } reset;
    const QString url = QStringLiteral("http://files.slow-name.test/a.flv");
    const QString target = dir.filePath(QStringLiteral("a.flv"));

    // The stop runs on this thread while the lookup sleeps on libcurl's;
    // when it returns the lookup must still be under way (it was not waited
    // for) and little time gone.
    const auto expectPromptStop = [](const std::function<void()>& stop) {
        const int underway = nameLookupsUnderway();
        QElapsedTimer stopping;
        stopping.start();
        stop();
        EXPECT_LT(stopping.elapsed(), PromptStopMs);
        EXPECT_EQ(nameLookupsUnderway(), underway) << "the stop waited for the name lookup";
    };
    const auto lookupBegins = [](int before) { return waitUntil([before] { return nameLookupsBegun() > before; }, 20000); };

    const struct {
        const char* what;
        std::function<void(std::stop_token)> run;
    } transfers[] = {
        {"page", [&](std::stop_token stop) { EXPECT_TRUE(GetHtml(url, PageTimeouts, stop).isEmpty()); }},
        {"redirect lookup", [&](std::stop_token stop) { EXPECT_EQ(GetRedirectUrl(url, RedirectTimeouts, stop), url); }},
        {"download",
         [&](std::stop_token stop) { EXPECT_EQ(DownloadToFile(url, target, {}, {}, stop), DownloadResult::Cancelled); }},
    };
    for (const auto& t : transfers) {
        SCOPED_TRACE(t.what);
        const int before = nameLookupsBegun();
        std::jthread transfer(t.run);
        ASSERT_TRUE(lookupBegins(before));
        expectPromptStop([&] {
            transfer.request_stop();
            transfer.join();
        });
    }

    // The queue: stopped as the program ends, interrupted as the user does.
    // (The download above left its empty file for its caller to remove.)
    QFile::remove(target);
    for (const bool byTheUser : {false, true}) {
        SCOPED_TRACE(byTheUser ? "interrupt" : "stop");
        const int before = nameLookupsBegun();
        queue.ShowDownLoad(url + QLatin1Char(',') + target + QStringLiteral(",0"));
        ASSERT_TRUE(lookupBegins(before));
        expectPromptStop([&] {
            if (byTheUser) {
                queue.interrupt();
                EXPECT_TRUE(waitUntil([&] { return !queue.running(); }, PromptStopMs));
            } else {
                queue.stop();
            }
        });
        EXPECT_FALSE(queue.running());
        EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(window.reports.isEmpty()) << "a stop is no failure";
    }
}

// A terminal where the part file should be is refused, and never becomes
// the terminal of the program that meets it: here a session of its own
// without one, which would take the first terminal it opens for reading
// (Linux gives none to an open for writing alone; older kernels did).
TEST(PartFileTest, ATerminalInItsPlaceNeverBecomesTheProgramsTerminal)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        PartFile file(terminal);
        WriteFailure why;
        const bool refused = file.open(&why) == FileMaking::Refused && why.problem == FileProblem::NotAFile;
        // The session's terminal, if it took one.
        const bool taken = ::open("/dev/tty", O_RDWR | O_NOCTTY) >= 0;
        ::_exit(!refused ? 2 : taken ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "refused as no regular file";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the terminal became the program's";
}
