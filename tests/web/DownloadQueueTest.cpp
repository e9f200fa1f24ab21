// The download queue and the direct run over a scripted fetcher: what lands
// on disk, what the log says, and that every run ends with its flag cleared.
#include "DownloadDoubles.h"
#include "support/FileCases.h"
#include "web/DownloadList.h"
#include "web/DownloadQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace mipo::web;
using namespace mipo::web::doubles;
using mipo::platform::DownloadResult;

// ReadDownloadList splits the text on commas and takes the fields three at a time as address, path
// and flag. An empty text gives no triple. A trailing comma after a whole triple adds none.
// "u1,p1,0,," does give a second, all-empty triple: after "0" come two empty fields and the
// closing comma, so a fourth triple is opened and padded.
TEST(DownloadListTest, TriplesOfAList)
{
    using T = DownloadTriple;
    const struct {
        const char* list;
        // EXPECT_EQ on these lists needs DownloadTriple to be comparable with ==, so each expected
        // triple is matched field by field in order.
        QList<DownloadTriple> triples;
    } cases[] = {
        {"", {}},
        {",", {T{"", "", ""}}},
        {"http://a/1.flv,/d/1.flv,0", {T{"http://a/1.flv", "/d/1.flv", "0"}}},
        {"http://a/1.flv,/d/1.flv,0,", {T{"http://a/1.flv", "/d/1.flv", "0"}}},
        {"u1,p1,0,u2,p2,0,", {T{"u1", "p1", "0"}, T{"u2", "p2", "0"}}},
        {"u1,p1,1,u2,p2,1", {T{"u1", "p1", "1"}, T{"u2", "p2", "1"}}},
        // Outside the format: a last triple cut short gets empty fields.
        {"u1,p1", {T{"u1", "p1", ""}}},
        {"u1,p1,0,u2,p2", {T{"u1", "p1", "0"}, T{"u2", "p2", ""}}},
        {"u1,p1,0,,", {T{"u1", "p1", "0"}, T{"", "", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadDownloadList(QString::fromUtf8(c.list)), c.triples) << c.list;
    // No 16-bit limit on the number of fields.
    QStringList many;
    // 40000 triples make 120000 fields, well past the 65535 a 16-bit count can hold, so a reader
    // that counted fields in such a type would wrap and lose triples.
    for (int i = 0; i < 40000; ++i)
        many << QStringLiteral("u%1,p%1,0").arg(i);
    // The join puts a comma between triples, and the appended comma gives the list the trailing
    // comma a batch is written with, as in "u1,p1,0,u2,p2,0,".
    const QList<DownloadTriple> read = ReadDownloadList(many.join(QLatin1Char(',')) + QLatin1Char(','));
    ASSERT_EQ(read.size(), 40000);
    // The last path shows that order is kept to the end and that nothing beyond the 65536th field
    // was dropped.
    EXPECT_EQ(read.last().path, QStringLiteral("p39999"));
}

namespace {

// Each test gets a fresh temporary folder, window double, scripted fetcher, flags and a queue
// built over the three. Members are built in declaration order, so the queue comes after the
// objects it is handed and is destroyed before them.
class DownloadQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every line the queue logs is collected in order, so tests can compare the whole log with
        // the queue's own line texts.
        queue.setLog([this](const QString& line) { logged << line; });
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // An unopenable file reads as the "<missing>" marker rather than as empty bytes, so a file
    // that never arrived can't pass for an empty body.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A failed open ends only this helper: gtest's fatal assertions return from the function they
    // are in, not from the test.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A fetch that reports its total twice (so events run) and arrives.
    void serve(const QString& url, const QByteArray& body, DownloadResult result = DownloadResult::Done,
               std::function<void()> during = {})
    {
        // The script is keyed by address and assigned whole, so a later serve for the same address
        // replaces the earlier one, its during step included. For "one" (3 bytes) the events are
        // {1, 3} then {3, 3}: integer halving, then the full total.
        fetcher.scripts[url] = {body, {{body.size() / 2, body.size()}, {body.size(), body.size()}}, result, std::move(during)};
    }
    // Folders are listed as well as files, so a leftover directory also shows. The list comes in
    // QDir's default order, by name, which is why the expected lists are alphabetical.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
    // A direct run: over the scripted fetcher it has ended when the call
    // returns, and told its caller once.
    std::optional<bool> direct(const QString& list)
    {
        int told = 0;
        std::optional<bool> last;
        // The callback keeps the last failures in directFailures, so tests can check what the
        // direct run named after direct() returns.
        queue.ShowDownLoadOld(list, [&](std::optional<bool> arrived, const QList<FailedFile>& failed) {
            ++told;
            last = arrived;
            directFailures = failed;
        });
        // Counting the calls separates a run that never answered from one that answered with no
        // result: both leave last empty, but only the second sets told to 1.
        EXPECT_EQ(told, 1);
        return last;
    }
    // The state every way out of a run must leave: neither the queue's nor the direct run's flag
    // set, and the window not shown.
    void expectIdle() const
    {
        EXPECT_FALSE(flags.down);
        EXPECT_FALSE(flags.oldDown);
        EXPECT_FALSE(window.shown);
    }

    QTemporaryDir dir;
    RecordingWindow window;
    ScriptedFetcher fetcher;
    PlainFlags flags;
    // Built from the three members above it by reference, in the order window, fetcher, flags.
    DownloadQueue queue{window, fetcher, flags};
    QStringList logged;
    QList<FailedFile> directFailures;
};

} // namespace

// Requests are held as text batches, each ending in "|#|". During u1's fetch the running batch
// still leads the queue text, and the new request sits after it. It is fetched only when u1 and u2
// are done, giving the order u1, u2, u3.
TEST_F(DownloadQueueTest, BatchesRunInArrivalOrderAndARequestDuringATransferWaitsForTheBatch)
{
    serve(QStringLiteral("u1"), "one", DownloadResult::Done, [this] {
        // Another request while the first file is on its way: queued behind the batch.
        queue.ShowDownLoad(QStringLiteral("u3,") + path(QStringLiteral("3")) + QStringLiteral(",0"));
        EXPECT_EQ(fetcher.fetched, QStringList{QStringLiteral("u1")});
        EXPECT_TRUE(queue.DownQueue().startsWith(QStringLiteral("u1,")));
        EXPECT_TRUE(queue.DownQueue().endsWith(QStringLiteral(",0|#|")));
    });
    serve(QStringLiteral("u2"), "two");
    serve(QStringLiteral("u3"), "three");

    queue.ShowDownLoad(QStringLiteral("u1,%1,0,u2,%2,0,").arg(path(QStringLiteral("1")), path(QStringLiteral("2"))));

    EXPECT_EQ(fetcher.fetched, (QStringList{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")}));
    EXPECT_EQ(read(path(QStringLiteral("1"))), "one");
    EXPECT_EQ(read(path(QStringLiteral("3"))), "three");
    EXPECT_EQ(files(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // One window setup per batch, two here. The window is unloaded once, when the queue has
    // nothing left.
    EXPECT_EQ(window.setUps, 2) << "the window is set up again for the second batch";
    EXPECT_EQ(window.unloads, 1);
    EXPECT_TRUE(queue.DownQueue().isEmpty());
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QString()).toStdString();
    EXPECT_TRUE(window.reports.isEmpty()) << "nothing to say when every file arrived";
    expectIdle();
}

// A blank text, a null text and a request made while offline are each turned away before anything
// is queued, fetched or shown.
TEST_F(DownloadQueueTest, RefusedRequestsLeaveTheQueueAsItWas)
{
    serve(QStringLiteral("u"), "x");
    const QString list = QStringLiteral("u,") + path(QStringLiteral("f")) + QStringLiteral(",0");

    queue.ShowDownLoad(QStringLiteral("   "));
    queue.ShowDownLoad(QString());
    flags.online = false;
    queue.ShowDownLoad(list);
    EXPECT_TRUE(queue.DownQueue().isEmpty());
    EXPECT_TRUE(fetcher.fetched.isEmpty());
    EXPECT_EQ(window.setUps, 0);
    expectIdle();
}

// A direct run with flag 1 stands apart from the queue. A request made while it runs is stored as
// its own "|#|"-ended batch, but the queue's flag stays clear until the direct run's callback has
// returned. Only then is "u" fetched.
TEST_F(DownloadQueueTest, ARequestDuringTheUpgradesDownloadIsFetchedOnceItHasEnded)
{
    serve(QStringLiteral("u"), "x");
    const QString list = QStringLiteral("u,") + path(QStringLiteral("f")) + QStringLiteral(",0");
    serve(QStringLiteral("upgrade"), "new", DownloadResult::Done, [&] {
        queue.ShowDownLoad(list);
        EXPECT_EQ(queue.DownQueue(), list + QStringLiteral("|#|")) << "kept for later";
        EXPECT_FALSE(flags.down);
    });
    QStringList fetchedWhenTold;
    // The callback records what had been fetched when it was called, which shows the queued batch
    // had not yet begun.
    queue.ShowDownLoadOld(QStringLiteral("upgrade,") + path(QStringLiteral("g")) + QStringLiteral(",1"),
                          [&](std::optional<bool> arrived, const QList<FailedFile>&) {
                              EXPECT_EQ(arrived, true);
                              fetchedWhenTold = fetcher.fetched;
                          });
    EXPECT_EQ(fetchedWhenTold, QStringList{QStringLiteral("upgrade")}) << "the upgrade hears of its end first";
    EXPECT_EQ(fetcher.fetched, (QStringList{QStringLiteral("upgrade"), QStringLiteral("u")}));
    EXPECT_EQ(read(path(QStringLiteral("f"))), "x");
    EXPECT_EQ(window.setUps, 2) << "the window set up for the upgrade, then for the batch";
    EXPECT_TRUE(queue.DownQueue().isEmpty());
    expectIdle();

    // Stopped during the upgrade's download, by the user or the program's
    // end: what waited for it goes too.
    const struct {
        const char* how;
        std::function<void()> stop;
    } stops[] = {
        {"interrupt", [&] { queue.interrupt(); }},
        {"stop", [&] { queue.stop(); }},
    };
    for (const auto& s : stops) {
        SCOPED_TRACE(s.how);
        fetcher.fetched.clear();
        // The hook clears itself before acting, so it runs only on the first window call. The
        // request it adds then lands in the queue just before the stop.
        window.hook = [&] {
            window.hook = nullptr;
            queue.ShowDownLoad(QStringLiteral("u,") + path(QStringLiteral("h")) + QStringLiteral(",0"));
            s.stop();
        };
        // Serving "upgrade" again replaces the earlier script and drops its during step, which
        // would otherwise queue "f" once more.
        serve(QStringLiteral("upgrade"), "new");
        queue.ShowDownLoadOld(QStringLiteral("upgrade,") + path(QStringLiteral("g2")) + QStringLiteral(",1"), {});
        // Only the upgrade is fetched. The request queued during it is discarded with the stop, so
        // "h" never appears and the queue is empty and not running.
        EXPECT_EQ(fetcher.fetched, QStringList{QStringLiteral("upgrade")});
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("h"))));
        EXPECT_TRUE(queue.DownQueue().isEmpty());
        EXPECT_FALSE(queue.running());
        expectIdle();
    }
}

// Flag 0 keeps an existing file and fetches only a missing one, and flag 2 replaces an existing
// file. A failed fetch, whatever its flag, leaves neither the target nor a partial file, and an
// old file stays when its replacement fails.
TEST_F(DownloadQueueTest, FileStepsLeaveOnlyWholeFilesAtTheirNames)
{
    const QString kept = path(QStringLiteral("kept.flv"));
    const QString fresh = path(QStringLiteral("fresh.flv"));
    const QString failed = path(QStringLiteral("failed.flv"));
    const QString cut = path(QStringLiteral("cut.flv"));
    const QString replaced = path(QStringLiteral("replaced.flv"));
    const QString notReplaced = path(QStringLiteral("not-replaced.flv"));
    write(kept, "old kept");
    write(replaced, "old replaced");
    write(notReplaced, "old not replaced");
    serve(QStringLiteral("u-kept"), "new kept");
    serve(QStringLiteral("u-fresh"), "fresh body");
    serve(QStringLiteral("u-failed"), "error page", DownloadResult::ServerError);
    serve(QStringLiteral("u-cut"), "cut body", DownloadResult::CutShort);
    // The old file stays while the one replacing it is on its way.
    serve(QStringLiteral("u-replaced"), "new replaced", DownloadResult::Done, [&] { EXPECT_EQ(read(replaced), "old replaced"); });
    serve(QStringLiteral("u-not-replaced"), "new", DownloadResult::NoAnswer);

    // Eight triples, in this order: kept, fresh, a server error, a cut-short fetch with flag 1, a
    // replacement that arrives, a replacement with no answer, one with no address and one with no
    // path.
    queue.ShowDownLoad(QStringList{QStringLiteral("u-kept"),
                                   kept,
                                   QStringLiteral("0"),
                                   QStringLiteral("u-fresh"),
                                   fresh,
                                   QStringLiteral("0"),
                                   QStringLiteral("u-failed"),
                                   failed,
                                   QStringLiteral("0"),
                                   QStringLiteral("u-cut"),
                                   cut,
                                   QStringLiteral("1"),
                                   QStringLiteral("u-replaced"),
                                   replaced,
                                   QStringLiteral("2"),
                                   QStringLiteral("u-not-replaced"),
                                   notReplaced,
                                   QStringLiteral("2"),
                                   QString(),
                                   path(QStringLiteral("nowhere")),
                                   QStringLiteral("0"),
                                   QStringLiteral("u-fresh"),
                                   QString(),
                                   QStringLiteral("0")}
                           .join(QLatin1Char(','))
                       + QLatin1Char(','));

    EXPECT_EQ(read(kept), "old kept") << "an existing target is not fetched again";
    EXPECT_FALSE(fetcher.fetched.contains(QStringLiteral("u-kept")));
    EXPECT_EQ(read(fresh), "fresh body");
    EXPECT_EQ(read(replaced), "new replaced");
    EXPECT_EQ(read(notReplaced), "old not replaced");
    EXPECT_EQ(files(),
              (QStringList{QStringLiteral("fresh.flv"), QStringLiteral("kept.flv"), QStringLiteral("not-replaced.flv"),
                           QStringLiteral("replaced.flv")}))
        << "no target and no partial file of a failed fetch";
    // In list order: u-failed logs a failure. The one flag-1 entry logs noCacheLine and then its
    // failure, as each flag-1 entry does in the direct run further down. The failed replacement
    // logs a failure, and the entries lacking an address or a path are each skipped. Fetches that
    // arrived log nothing.
    EXPECT_EQ(logged,
              (QStringList{DownloadQueue::failedLine(), DownloadQueue::noCacheLine(), DownloadQueue::failedLine(),
                           DownloadQueue::failedLine(), DownloadQueue::skippedLine(), DownloadQueue::skippedLine()}));
    // Even the kept file, which is never fetched, has its path shown as the window title in turn,
    // after the opening checking title.
    EXPECT_EQ(window.titles.mid(0, 3), (QStringList{QStringLiteral("检查复制缓存..."), kept, fresh}));
    // Said once, at the end, with each cause; the lines without a file are no download.
    EXPECT_EQ(window.reports,
              (QList<QList<FailedFile>>{{{failed, DownloadResult::ServerError, {}},
                                         {cut, DownloadResult::CutShort, {}},
                                         {notReplaced, DownloadResult::NoAnswer, {}}}}));
    expectIdle();
}

// The download folder stops taking files while a run is under way: the
// first file it refuses stops the run before any other is fetched, and the
// window names the folder once, with the files that failed before.
TEST_F(DownloadQueueTest, AFolderThatTakesNoFileStopsTheQueueAtOnce)
{
    // Root writes in a read-only folder: that way is tried only where it refuses.
    const bool readOnlyRefuses = [&] {
        // The probe tells whether this process is refused in a read-only folder, as root is not.
        // The read-only case is run only where it would be refused.
        const QString probe = path(QStringLiteral("probe"));
        QDir().mkdir(probe);
        QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        const bool refused = !QFile(probe + QStringLiteral("/f")).open(QIODevice::WriteOnly);
        // Write permission is given back so the probe, and any file written into it, can be
        // removed.
        QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(probe).removeRecursively();
        return refused;
    }();
    // Three ways to spoil the folder while a file is on its way, each with the cause expected for
    // that file.
    const struct {
        const char* way;
        std::function<void(const QString& folder)> spoil;
        bool tried;
        QString cause; // of the file on its way when the folder changed
    } ways[] = {
        {"removed", [](const QString& folder) { QDir(folder).removeRecursively(); }, true, QStringLiteral("所在的文件夹不存在")},
        {"replaced by a file",
         [this](const QString& folder) {
             QDir(folder).removeRecursively();
             write(folder, "a file");
         },
         true, QStringLiteral("所在的文件夹不存在")},
        {"read-only", [](const QString& folder) { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); },
         readOnlyRefuses, QStringLiteral("没有权限写入")},
    };
    const QString missing = path(QStringLiteral("missing.flv"));
    const QString later = path(QStringLiteral("later.flv"));
    for (const auto& w : ways) {
        if (!w.tried)
            continue;
        SCOPED_TRACE(w.way);
        // Each way gets a folder named after it, so one way's leftovers can't affect the next.
        const QString folder = path(QString::fromLatin1(w.way));
        ASSERT_TRUE(QDir().mkdir(folder));
        fetcher.fetched.clear();
        logged.clear();
        window.folderReports.clear();
        window.folderCauses.clear();
        // The folder goes while its first file is on its way, and another
        // request waits behind the batch.
        serve(QStringLiteral("u1"), "one", DownloadResult::Done, [&] {
            w.spoil(folder);
            queue.ShowDownLoad(QStringLiteral("u-later,") + later + QStringLiteral(",0"));
        });
        serve(QStringLiteral("u2"), "two");
        serve(QStringLiteral("u-later"), "later");
        // u-missing has no script and comes back NotFound. Then come 50 files in the folder, of
        // which only u1 and u2 are scripted. Stopping after u1 means u2 to u50 are never asked
        // for.
        QString list = QStringLiteral("u-missing,") + missing + QStringLiteral(",0,");
        for (int i = 1; i <= 50; ++i)
            list += QStringLiteral("u%1,%2/%1.flv,0,").arg(i).arg(folder);
        queue.ShowDownLoad(list);

        EXPECT_EQ(fetcher.fetched, (QStringList{QStringLiteral("u-missing"), QStringLiteral("u1")}));
        // The folder box lists the failures so far: the unrelated missing file first, then u1's
        // file with the cause of the folder's change.
        const QList<FailedFile> before{{missing, DownloadResult::NotFound, {}},
                                       {folder + QStringLiteral("/1.flv"), DownloadResult::CannotWrite, w.cause}};
        EXPECT_EQ(window.folderReports, (QList<QPair<QString, QList<FailedFile>>>{{folder, before}}));
        EXPECT_EQ(window.folderCauses, QStringList{w.cause}) << "the folder's box says why";
        EXPECT_TRUE(window.reports.isEmpty()) << "said once";
        EXPECT_EQ(logged, QStringList(3, DownloadQueue::failedLine()));
        EXPECT_FALSE(QFileInfo::exists(later)) << "the request queued behind goes too";
        EXPECT_TRUE(queue.DownQueue().isEmpty());
        expectIdle();
        // Permissions are restored so the read-only folder and the temporary folder can be removed
        // afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The next request runs afresh.
    queue.ShowDownLoad(QStringLiteral("u-later,") + later + QStringLiteral(",0"));
    EXPECT_EQ(read(later), "later");

    // A name the folder refuses alone (too long) fails alone, unfetched.
    fetcher.fetched.clear();
    window.reports.clear();
    window.folderReports.clear();
    // 300 characters is past the 255-byte limit on a file name. This fails only its own entry,
    // with the name-too-long cause and no fetch, while the same address for "2.flv" goes on and
    // arrives.
    const QString tooLong = path(QString(300, u'x'));
    queue.ShowDownLoad(QStringLiteral("u2,%1,0,u2,%2,0").arg(tooLong, path(QStringLiteral("2.flv"))));
    EXPECT_EQ(fetcher.fetched, QStringList{QStringLiteral("u2")});
    EXPECT_EQ(window.reports, (QList<QList<FailedFile>>{{{tooLong, DownloadResult::CannotWrite, QStringLiteral("文件名太长")}}}));
    EXPECT_TRUE(window.folderReports.isEmpty());
    EXPECT_EQ(read(path(QStringLiteral("2.flv"))), "two");

    // The upgrade's direct run tells its caller of each file, unfetched.
    fetcher.fetched.clear();
    // The "gone" folder is never created. The direct run names both files with the folder-missing
    // cause without fetching either, returns false and opens no folder box.
    const QString gone = path(QStringLiteral("gone/updater"));
    const QString goneToo = path(QStringLiteral("gone/package"));
    EXPECT_EQ(direct(QStringLiteral("u1,%1,1,u2,%2,1").arg(gone, goneToo)), false);
    EXPECT_TRUE(fetcher.fetched.isEmpty());
    const QString noFolder = QStringLiteral("所在的文件夹不存在");
    EXPECT_EQ(
        directFailures,
        (QList<FailedFile>{{gone, DownloadResult::CannotWrite, noFolder}, {goneToo, DownloadResult::CannotWrite, noFolder}}));
    EXPECT_TRUE(window.folderReports.isEmpty());
    expectIdle();
}

// What stands at a file's path decides: a file there is kept, or replaced
// when the user agreed (through a link, the file it leads to, the link
// staying); anything else is left as it is, unfetched, and the run says
// why that file did not arrive.
TEST_F(DownloadQueueTest, OnlyNothingOrARegularFileIsDownloadedOver)
{
    // Each row has the path to download to, where bytes should land (empty when nothing may be
    // written) and the problem standing at that path.
    const WriteCases cases(path(QStringLiteral("cases")), QStringLiteral("clip.flv"), "old clip");
    serve(QStringLiteral("u"), "new clip");
    for (const QString& flag : {PlainFlag, ReplaceFlag}) {
        SCOPED_TRACE(flag.toStdString());
        for (const WriteCases::Row& row : cases.rows()) {
            SCOPED_TRACE(row.what);
            // A folder that takes no file stops the whole queue: a test of its own.
            if (row.path.isEmpty() || row.problem == mipo::platform::FileProblem::Unwritable)
                continue;
            const QString folder = WriteCases::rowFolder(row, QStringLiteral("clip.flv"));
            std::map<std::string, std::string> before = folderState(folder);
            // With the plain flag, an existing file at the landing path is kept untouched. With
            // the replace flag it is always fetched over.
            const bool kept = flag == PlainFlag && QFileInfo::exists(row.written);
            fetcher.fetched.clear();
            window.reports.clear();
            queue.ShowDownLoad(QStringLiteral("u,%1,%2").arg(row.path, flag));
            std::map<std::string, std::string> after = folderState(folder);
            // Nothing writable stands there: no fetch, and one report naming the path with the
            // problem's own text.
            if (row.written.isEmpty()) {
                EXPECT_TRUE(fetcher.fetched.isEmpty());
                EXPECT_EQ(window.reports,
                          (QList<QList<FailedFile>>{
                              {{row.path, DownloadResult::CannotWrite, mipo::platform::writeFailureText({row.problem})}}}));
            } else if (kept) {
                EXPECT_TRUE(fetcher.fetched.isEmpty());
                EXPECT_TRUE(window.reports.isEmpty());
            } else {
                EXPECT_EQ(fetcher.fetched, QStringList{QStringLiteral("u")});
                EXPECT_TRUE(window.reports.isEmpty());
                EXPECT_EQ(read(row.written), "new clip");
                // The written file is dropped from both snapshots, keyed by its path after the
                // folder prefix, so any other difference counts as a stray change.
                const std::string key = row.written.mid(folder.size()).toStdString();
                before.erase(key);
                after.erase(key);
            }
            // An empty text means no other entry in the folder was added, removed or altered.
            EXPECT_EQ(folderChanges(before, after), "");
            expectIdle();
        }
    }
}

// A link left at the temporary name is not followed: the file it leads to
// is not emptied, the target never becomes a link, and the file fails.
TEST_F(DownloadQueueTest, ALinkAtTheTemporaryNameFailsTheFileAndIsNotFollowed)
{
    serve(QStringLiteral("u"), "new clip");
    for (const bool oldTarget : {false, true}) {
        SCOPED_TRACE(oldTarget ? "over an old file" : "a new file");
        const QString folder = path(oldTarget ? QStringLiteral("old") : QStringLiteral("new"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/clip.flv");
        const QString linked = folder + QStringLiteral("/other.flv");
        if (oldTarget)
            write(target, "old clip");
        write(linked, "other bytes");
        // A symbolic link stands where the download would write while the file arrives, leading to
        // another file in the folder.
        ASSERT_TRUE(QFile::link(linked, target + DownloadTempSuffix));
        const std::map<std::string, std::string> before = folderState(folder);
        fetcher.fetched.clear();
        window.reports.clear();
        queue.ShowDownLoad(QStringLiteral("u,%1,%2").arg(target, ReplaceFlag));
        // The run refuses before fetching. Both folder snapshots match, so the linked file keeps
        // its bytes and the old target, if any, stays.
        EXPECT_TRUE(fetcher.fetched.isEmpty());
        EXPECT_EQ(folderChanges(before, folderState(folder)), "");
        // Said where it stands.
        EXPECT_EQ(window.reports,
                  (QList<QList<FailedFile>>{{{target + DownloadTempSuffix, DownloadResult::CannotWrite,
                                              mipo::platform::writeFailureText({mipo::platform::FileProblem::NotAFile})}}}));
        expectIdle();
    }
}

// One file asked for twice in a run (two pages of one title, an address
// handed over again) that fails both times is named once.
TEST_F(DownloadQueueTest, AFileThatFailsTwiceInARunIsNamedOnce)
{
    const QString missing = path(QStringLiteral("missing.flv"));
    const QString later = path(QStringLiteral("later.flv"));
    // While u-first is fetched, a second batch asks again for the missing file and for one more
    // missing path under the same address.
    serve(QStringLiteral("u-first"), "first", DownloadResult::Done, [&] {
        queue.ShowDownLoad(QStringLiteral("u-gone,%1,0,u-gone,%2,0").arg(missing, later));
    });
    queue.ShowDownLoad(QStringLiteral("u-gone,%1,0,u-first,%2,0").arg(missing, path(QStringLiteral("first.flv"))));
    // u-gone is fetched three times, once per triple naming it: first batch, then twice in the
    // second.
    EXPECT_EQ(fetcher.fetched, (QStringList{QStringLiteral("u-gone"), QStringLiteral("u-first"), QStringLiteral("u-gone"),
                                            QStringLiteral("u-gone")}));
    // Both batches belong to one run and give one report at its end. The missing file appears once
    // though it failed twice, and "later" appears once.
    EXPECT_EQ(window.reports, (QList<QList<FailedFile>>{{{missing, DownloadResult::NotFound, {}},
                                                         {later, DownloadResult::NotFound, {}}}}));
}

TEST_F(DownloadQueueTest, InterruptStopsTheTransferTheBatchAndTheQueue)
{
    const QString first = path(QStringLiteral("a_01.flv"));
    // Three progress events on a 16-byte total. During the fetch a request is queued and the
    // window hook is set, so the window's next call interrupts the run.
    fetcher.scripts[QStringLiteral("u1")] = {"partial and more", {{4, 16}, {8, 16}, {12, 16}}, DownloadResult::Done, [&] {
                                                 queue.ShowDownLoad(QStringLiteral("u9,") + path(QStringLiteral("z"))
                                                                    + QStringLiteral(",0"));
                                                 window.hook = [&] { queue.interrupt(); };
                                             }};
    serve(QStringLiteral("u2"), "second");
    queue.ShowDownLoad(QStringLiteral("u1,%1,0,u2,%2,0,").arg(first, path(QStringLiteral("a_02.flv"))));

    // The interrupt ends the fetch, drops u2 of the same batch and the queued u9, and leaves no
    // file and no partial file in the folder.
    EXPECT_EQ(fetcher.fetched, QStringList{QStringLiteral("u1")});
    EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(32)).toStdString();
    EXPECT_TRUE(queue.DownQueue().isEmpty());
    EXPECT_EQ(window.unloads, 1);
    expectIdle();

    // The next request starts a fresh run.
    window.hook = nullptr;
    queue.ShowDownLoad(QStringLiteral("u2,") + path(QStringLiteral("b")) + QStringLiteral(",0"));
    EXPECT_EQ(read(path(QStringLiteral("b"))), "second");

    // A direct run interrupted reports failure and leaves the old file.
    write(path(QStringLiteral("updater")), "old updater");
    window.hook = [&] { queue.interrupt(); };
    serve(QStringLiteral("u-up"), "new updater");
    // An interrupted direct run returns false. The old updater keeps its bytes, "pkg" is never
    // written, and no failure is named.
    EXPECT_EQ(direct(
                  QStringLiteral("u-up,%1,1,u2,%2,1").arg(path(QStringLiteral("updater")), path(QStringLiteral("pkg")))),
              false);
    EXPECT_EQ(read(path(QStringLiteral("updater"))), "old updater");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("pkg"))));
    EXPECT_TRUE(directFailures.isEmpty()) << "a stop is no failure";
    expectIdle();
}

TEST_F(DownloadQueueTest, ProgressNeverPutsTheBarPastItsMaximum)
{
    // 5 << 31 is 10737418240, past what a 32-bit bar value holds (2147483647).
    const qint64 huge = qint64(5) << 31; // beyond 32 bits
    fetcher.scripts[QStringLiteral("u-huge")] = {"h", {{huge / 2, huge}, {huge, huge}}, DownloadResult::Done, {}};
    // The server announced less than it sends.
    fetcher.scripts[QStringLiteral("u-over")] = {"o", {{50, 100}, {150, 100}, {200, 100}}, DownloadResult::Done, {}};
    // No total: the bar stays.
    fetcher.scripts[QStringLiteral("u-none")] = {"n", {{10, 0}, {20, 0}}, DownloadResult::Done, {}};

    queue.ShowDownLoad(QStringLiteral("u-huge,%1,0,u-over,%2,0,u-none,%3,0")
                           .arg(path(QStringLiteral("h")), path(QStringLiteral("o")), path(QStringLiteral("n"))));

    EXPECT_EQ(window.refusedValues, 0);
    // Each file begins with the value 0 at the bar's current maximum: {100, 0}, then {huge/8, 0}
    // and {100, 0}. The huge file shows on a maximum of huge/8 = 1342177280, with 671088640 at
    // half. u-over's 150 and 200 are held at 100. u-none's zero total adds no entry.
    const QList<QPair<qint32, qint32>> expected{
        {100, 0},
        {qint32(huge >> 3), qint32(huge >> 4)},
        {qint32(huge >> 3), qint32(huge >> 3)},
        {qint32(huge >> 3), 0},
        {100, 50},
        {100, 100},
        {100, 100},
        {100, 0},
    };
    EXPECT_EQ(window.progress, expected);
    // Only the first event past its total is logged. The second, at 200, adds no line.
    EXPECT_EQ(logged, QStringList{DownloadQueue::progressErrorLine(150, 50, 100, 100)});
    EXPECT_EQ(read(path(QStringLiteral("o"))), "o");
}

TEST_F(DownloadQueueTest, EveryWayOutOfARunClearsItsFlagAndTakesTheWindowDown)
{
    // The rename fails: something took the target's name while the file was on its way.
    const QString target = path(QStringLiteral("taken"));
    // A folder now stands where the file is to be renamed, so the rename fails. Only the failure
    // is logged, nothing is left at the temporary name, and the window still comes down.
    serve(QStringLiteral("u"), "body", DownloadResult::Done, [&] { QDir().mkpath(target + QStringLiteral("/inside")); });
    queue.ShowDownLoad(QStringLiteral("u,") + target + QStringLiteral(",0"));
    EXPECT_EQ(logged, QStringList{DownloadQueue::failedLine()});
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("_mipo")));
    EXPECT_EQ(window.unloads, 1);
    expectIdle();

    // The direct run onto a folder: failure, nothing left behind.
    logged.clear();
    serve(QStringLiteral("u-ok"), "ok");
    // u-ok arrives, then the second target is a folder. The whole direct run returns false, and
    // only the folder path is named, with its cause.
    EXPECT_EQ(direct(QStringLiteral("u-ok,%1,1,u,%2,1").arg(path(QStringLiteral("ok")), target)), false);
    EXPECT_EQ(logged,
              (QStringList{DownloadQueue::noCacheLine(), DownloadQueue::doneLine(QStringLiteral("u-ok")),
                           DownloadQueue::noCacheLine(), DownloadQueue::failedLine()}));
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("_mipo")));
    EXPECT_EQ(directFailures, (QList<FailedFile>{{target, DownloadResult::CannotWrite, QStringLiteral("这是一个文件夹")}}));
    expectIdle();

    // A list without a file: nothing fetched, no result, the window up and down again.
    const int setUps = window.setUps;
    // A list with no file answers with no result, yet the window is set up once more. That makes
    // the third unload: after the queue run above, after the direct run, and here.
    EXPECT_EQ(direct(QString()), std::nullopt);
    EXPECT_EQ(window.setUps, setUps + 1);
    EXPECT_EQ(window.unloads, 3);
    expectIdle();

    // A direct run inside a direct run is refused; the outer one goes on.
    serve(QStringLiteral("u-outer"), "outer", DownloadResult::Done, [&] {
        // A direct run started inside another is refused at once: it answers false, once, and the
        // outer run's flag stays set.
        EXPECT_EQ(direct(QStringLiteral("u-ok,") + path(QStringLiteral("inner")) + QStringLiteral(",0")), false);
        EXPECT_TRUE(flags.oldDown);
    });
    // The outer run goes on and answers true, and the inner target is never written.
    EXPECT_EQ(direct(QStringLiteral("u-outer,") + path(QStringLiteral("outer")) + QStringLiteral(",0")), true);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("inner"))));
    expectIdle();
}

TEST_F(DownloadQueueTest, AListHoldingTheBatchEndOrANulWritesOnlyWhereItSays)
{
    // An address from a web page may hold "|#|": the batches after it keep
    // their fields, so no address is ever taken for a path.
    const QString odd = QStringLiteral("http://v/a|#|b,") + path(QStringLiteral("x")) + QStringLiteral(",0");
    // The address holds the batch end "|#|" and is fetched whole. The batch queued behind it still
    // parses as its own address, path and flag.
    serve(QStringLiteral("http://v/a|#|b"), "odd", DownloadResult::Done,
          [&] { queue.ShowDownLoad(QStringLiteral("http://v/c,") + path(QStringLiteral("y")) + QStringLiteral(",0")); });
    serve(QStringLiteral("http://v/c"), "next");
    queue.ShowDownLoad(odd);
    EXPECT_EQ(fetcher.fetched, (QStringList{QStringLiteral("http://v/a|#|b"), QStringLiteral("http://v/c")}));
    EXPECT_EQ(read(path(QStringLiteral("x"))), "odd");
    EXPECT_EQ(read(path(QStringLiteral("y"))), "next");

    // A NUL in a path would make the system see a shorter name: skipped.
    logged.clear();
    // The NUL is followed by "/../w", so a shorter name seen by the system would point elsewhere.
    // The entry is skipped and logged, and neither "z" nor "w" appears.
    queue.ShowDownLoad(QStringLiteral("http://v/c,") + path(QStringLiteral("z")) + QChar(0) + QStringLiteral("/../w,0"));
    EXPECT_EQ(logged, QStringList{DownloadQueue::skippedLine()});
    EXPECT_EQ(files(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    expectIdle();
}
