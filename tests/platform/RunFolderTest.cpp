/*
 * Tests RunFolder, a per-process folder named run-* in the per-user temporary folder. It is made
 * with mode 0700 whatever the umask, is removed with its contents at destruction or by remove, and
 * can be made the process's current one. A child process started from RUN_FOLDER_HOLDER keeps a
 * folder alive, so the tests can show that a new RunFolder sweeps away a dead run's folder while a
 * live run's stays. The sweep leaves alone anything it did not make, and no folder is made when
 * the per-user folder is a link or belongs to another user.
 */
#include "platform/RunFolder.h"
#include "support/PrivateTempFolder.h"
#include "platform/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using mipo::platform::RunFolder;
using mipo::platform::TempFolders;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat does not follow links, so a link left behind, even a dangling one, still counts as
// existing.
bool existsAsIs(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A run folder made and kept by another process until its standard input
// ends or it is killed.
class Holder {
public:
    // TMPDIR points the child at the test's root, so its run folder lands in the same per-user
    // folder the test inspects.
    explicit Holder(const QString& tmp)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(RUN_FOLDER_HOLDER), {});
        QByteArray out;
        // The child prints its folder's path as one line; reading stops at the newline or after 10
        // s with no output, leaving folder empty.
        while (!out.contains('\n') && process.waitForReadyRead(10000))
            out += process.readAllStandardOutput();
        folder = QString::fromUtf8(out).trimmed();
    }
    // Killing is harmless if the child already ended; waitForFinished reaps it either way.
    ~Holder()
    {
        process.kill();
        process.waitForFinished();
    }
    // Closing stdin is the child's cue to end by itself; only exit code 0 with a normal exit
    // counts.
    bool endNormally()
    {
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // SIGKILL gives the child no chance to clean up, so its folder stays behind as after a crash.
    void die()
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
    }

    QProcess process;
    QString folder;
};

// Each test in a temporary folder of its own.
class RunFolderTest : public ::testing::Test {
protected:
    PrivateTempFolder root;
    // root is declared first, so it is built before this initializer reads it.
    QString perUser = root.perUser();
    // Some cases must give files to another user, which only root can do; they are planted and
    // checked only then.
    bool root_ = ::getuid() == 0;

    static mode_t modeOf(const QString& path)
    {
        struct stat st { };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode;
    }
    QStringList runFolders() const
    {
        // System and Hidden make dangling links and dot names count as leftovers too.
        return QDir(perUser).entryList({QStringLiteral("run-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
    }
    // lchown changes a link itself, and the recursion never descends through a link, so nothing
    // outside the tree changes owner.
    static void chownTree(const QString& path, uid_t uid)
    {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, uid), 0);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            for (const QString& name :
                 QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
                chownTree(path + QLatin1Char('/') + name, uid);
    }
};

} // namespace

TEST_F(RunFolderTest, IsAPrivateFolderOfItsOwnRemovedWithWhatItHolds)
{
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    writeFile(outside, "keep");
    QString first;
    {
        // The mode must not depend on the umask.
        const mode_t oldMask = ::umask(0277);
        const RunFolder run;
        ::umask(oldMask);
        ASSERT_TRUE(run.isValid()) << run.errorText().toStdString();
        first = run.path();
        EXPECT_EQ(QFileInfo(first).path(), perUser);
        EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QLatin1String("run-")));
        EXPECT_TRUE(S_ISDIR(modeOf(first)));
        EXPECT_EQ(modeOf(first) & 07777, 0700u);

        // A second RunFolder in the same process gets a folder of its own.
        const RunFolder second;
        ASSERT_TRUE(second.isValid());
        EXPECT_NE(second.path(), first);

        writeFile(first + QStringLiteral("/qorMipFile_1.swf"), "item");
        // The link lets the test show that removal deletes the link but not the file it points to,
        // read back as "keep" below.
        ASSERT_TRUE(QFile::link(outside, first + QStringLiteral("/link")));
    }
    EXPECT_FALSE(existsAsIs(first));
    EXPECT_TRUE(runFolders().isEmpty()) << runFolders().join(' ').toStdString();
    EXPECT_EQ(readFile(outside), "keep");
}

TEST_F(RunFolderTest, RemoveEndsItEarlyAndCurrentIsTheOneMadeCurrent)
{
    {
        RunFolder run;
        run.makeCurrent();
        const QString path = run.path();
        EXPECT_EQ(RunFolder::current(), path);
        // remove deletes the folder at once and clears path; current() then returns empty rather
        // than making a new folder.
        run.remove();
        EXPECT_FALSE(existsAsIs(path));
        EXPECT_TRUE(run.path().isEmpty());
        // A removed folder is not replaced behind the program's back.
        EXPECT_TRUE(RunFolder::current().isEmpty());
    }
    // Without one made current, the process gets its own on first use.
    const QString own = RunFolder::current();
    // With none made current, the first call creates one in the per-user folder, and later calls
    // return that same path.
    EXPECT_EQ(QFileInfo(own).path(), perUser);
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_EQ(RunFolder::current(), own);
}

TEST_F(RunFolderTest, ADeadRunsFolderGoesAtTheNextStartAndALiveRunsStays)
{
    Holder live(root.path());
    Holder dead(root.path());
    ASSERT_TRUE(QFileInfo(live.folder).isDir()) << live.folder.toStdString();
    ASSERT_TRUE(QFileInfo(dead.folder).isDir()) << dead.folder.toStdString();
    writeFile(dead.folder + QStringLiteral("/qorMipFile_1.swf"), "left behind");
    // After SIGKILL the folder is still there; only the next RunFolder's construction sweeps it.
    dead.die();
    ASSERT_TRUE(QFileInfo(dead.folder).isDir());

    {
        const RunFolder next;
        ASSERT_TRUE(next.isValid());
        EXPECT_FALSE(existsAsIs(dead.folder));
        // The live child's lock file survives the sweep, so a held lock protects its folder.
        EXPECT_TRUE(QFileInfo(live.folder + QStringLiteral("/lock")).isFile());
        // The two left are the live child's folder and next's own.
        EXPECT_EQ(runFolders().size(), 2);
    }
    // A run that ends normally takes its folder with it.
    EXPECT_TRUE(live.endNormally());
    // The child ended normally, so its own cleanup removed its folder.
    EXPECT_FALSE(existsAsIs(live.folder));
    EXPECT_TRUE(runFolders().isEmpty()) << runFolders().join(' ').toStdString();
}

TEST_F(RunFolderTest, LeavesAloneWhatItDidNotMake)
{
    ASSERT_FALSE(TempFolders::privateFolder().isEmpty());
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/lock"), "");
    writeFile(outside + QStringLiteral("/keep"), "keep");
    auto plant = [&](const QString& name, const QStringList& files) {
        const QString folder = perUser + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString& f : files)
            writeFile(folder + QLatin1Char('/') + f, "x");
        return folder;
    };

    // As a dead run leaves it: an unlocked lock, an item and a link going out.
    const QString dead = plant(QStringLiteral("run-dead"), {QStringLiteral("lock"), QStringLiteral("qorMipFile_2.flv")});
    // Sweeping run-dead must delete this link without touching the keep file it points to.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep"), dead + QStringLiteral("/out")));
    // Not a run folder of ours.
    ASSERT_TRUE(QFile::link(outside, perUser + QStringLiteral("/run-link")));
    // No lock file, so this is not taken as a run folder and its item stays.
    plant(QStringLiteral("run-nolock"), {QStringLiteral("item")});
    // The lock here is a link to a file outside, which disqualifies the folder.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/lock"),
                            plant(QStringLiteral("run-locklink"), {QStringLiteral("item")}) + QStringLiteral("/lock")));
    // The lock is a folder, not a file.
    plant(QStringLiteral("run-lockdir/lock"), {});
    // A plain file named like a run folder.
    writeFile(perUser + QStringLiteral("/run-file"), "x");
    // Has a lock and an item but lacks the run- prefix.
    plant(QStringLiteral("stray"), {QStringLiteral("lock"), QStringLiteral("item")});
    writeFile(perUser + QStringLiteral("/qorTxFile"), "x");
    // A dead run's folder with a subfolder nobody of ours made.
    plant(QStringLiteral("run-sub"), {QStringLiteral("lock"), QStringLiteral("item")});
    // Expected below: the sweep deletes run-sub/item but keeps this subfolder and its file, which
    // no run made.
    plant(QStringLiteral("run-sub/sub"), {QStringLiteral("keep")});
    if (root_) {
        // The whole folder belongs to uid 65534, so it is not ours to sweep.
        chownTree(plant(QStringLiteral("run-other"), {QStringLiteral("lock"), QStringLiteral("item")}), 65534);
        const QString otherLock = plant(QStringLiteral("run-otherlock"), {QStringLiteral("lock"), QStringLiteral("item")});
        // Only the lock belongs to another user; that alone keeps the folder.
        chownTree(otherLock + QStringLiteral("/lock"), 65534);
    }

    const RunFolder next;
    ASSERT_TRUE(next.isValid()) << next.errorText().toStdString();

    const struct {
        const char* path; // inside the per-user folder
        bool kept;
        bool rootOnly;
    } expected[] = {
        {"run-dead", false, false},         {"run-link", true, false},         {"run-nolock/item", true, false},
        {"run-locklink/item", true, false}, {"run-lockdir/lock", true, false}, {"run-file", true, false},
        {"stray/item", true, false},        {"qorTxFile", true, false},        {"run-sub/item", false, false},
        {"run-sub/sub/keep", true, false},  {"run-other/item", true, true},    {"run-otherlock/item", true, true},
    };
    for (const auto& e : expected) {
        // Rows for the root-only folders are skipped without root, since those folders were never
        // planted.
        if (e.rootOnly && !root_)
            continue;
        EXPECT_EQ(existsAsIs(perUser + QLatin1Char('/') + QLatin1String(e.path)), e.kept) << e.path;
    }
    // outside still holds exactly its own two files, so no link was followed while sweeping.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), (QStringList{QStringLiteral("keep"), QStringLiteral("lock")}));
    EXPECT_EQ(readFile(outside + QStringLiteral("/keep")), "keep");
}

TEST_F(RunFolderTest, IsNotMadeInAPerUserFolderThatIsALinkOrAnotherUsers)
{
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The per-user folder is itself a link to outside.
    ASSERT_TRUE(QFile::link(outside, perUser));
    {
        const RunFolder run;
        EXPECT_FALSE(run.isValid());
        EXPECT_TRUE(run.path().isEmpty());
        EXPECT_FALSE(run.errorText().isEmpty());
        // Nothing was made in the link's target.
        EXPECT_TRUE(QDir(outside).isEmpty());
    }
    // Removing the link lets the second half make a real per-user folder in its place.
    ASSERT_TRUE(QFile::remove(perUser));

    if (!root_)
        GTEST_SKIP() << "making a folder of another user needs root";
    ASSERT_TRUE(QDir().mkpath(perUser));
    ASSERT_EQ(::chmod(QFile::encodeName(perUser).constData(), 0700), 0);
    // A 0700 folder owned by uid 65534: RunFolder must refuse it and create nothing inside.
    chownTree(perUser, 65534);
    const RunFolder run;
    EXPECT_FALSE(run.isValid());
    EXPECT_FALSE(run.errorText().isEmpty());
    EXPECT_TRUE(QDir(perUser).isEmpty());
}
