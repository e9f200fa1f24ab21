// The real program's own folder for extracted items and work files: made at
// start, gone after the window closes through SIGTERM or SIGINT, and a
// crashed run's folder removed by the next start while a running one's
// stays, so that nothing else of the program stays in the temporary folder. Every
// program here gets the test's private temporary folder, and no session's
// runtime folder, as on a bare X server or in a root shell.
#include "support/RealProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <unistd.h>

namespace {

class ProgramRunFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sessionRuntime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", sessionRuntime); }

    QByteArray sessionRuntime;
    QTemporaryDir dir;
    QString home = dir.filePath(QStringLiteral("home"));
    QString tmp = dir.filePath(QStringLiteral("tmp"));
    QString perUser = tmp + QStringLiteral("/mipoview-") + QString::number(getuid());

    std::unique_ptr<RealProgram> start() { return std::make_unique<RealProgram>(RealProgram::Options{home, tmp, {}, false}); }
    // Everything the programs left in the temporary folder.
    QStringList inTemp() const
    {
        QStringList paths;
        const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden;
        for (const QString& name : QDir(tmp).entryList(all))
            paths << name;
        for (const QString& name : QDir(perUser).entryList(all))
            paths << QDir(tmp).relativeFilePath(perUser + QLatin1Char('/') + name);
        paths.sort();
        return paths;
    }
    QStringList runFolders() const
    {
        QStringList paths;
        for (const QString& name :
             QDir(perUser).entryList({QStringLiteral("run-*")}, QDir::AllEntries | QDir::System | QDir::Hidden))
            paths << perUser + QLatin1Char('/') + name;
        return paths;
    }
};

} // namespace

TEST_F(ProgramRunFolderTest, MadeAtStartAndGoneOnceTheWindowClosesThroughASignal)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const auto program = start();
        ASSERT_TRUE(program->waitFor(QStringLiteral("page "), 30000)) << program->err.toStdString();
        const QStringList folders = runFolders();
        ASSERT_EQ(folders.size(), 1) << folders.join(' ').toStdString();
        EXPECT_TRUE(QFileInfo(folders[0] + QStringLiteral("/lock")).isFile());

        ASSERT_TRUE(program->endBy(signal)) << program->err.toStdString();
        EXPECT_EQ(program->process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->process.exitCode(), 0);
        EXPECT_TRUE(program->err.contains("mipoview: unloaded")) << program->err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folders[0]));
    }
}

TEST_F(ProgramRunFolderTest, TheNextStartRemovesACrashedRunsFolderAndKeepsARunningOnes)
{
    const auto crashed = start();
    const auto running = start();
    ASSERT_TRUE(crashed->waitFor(QStringLiteral("page "), 30000)) << crashed->err.toStdString();
    ASSERT_TRUE(running->waitFor(QStringLiteral("page "), 30000)) << running->err.toStdString();
    const QStringList both = runFolders();
    ASSERT_EQ(both.size(), 2);
    ASSERT_TRUE(crashed->endBy(SIGKILL));
    EXPECT_EQ(runFolders(), both);

    const auto next = start();
    ASSERT_TRUE(next->waitFor(QStringLiteral("page "), 30000)) << next->err.toStdString();
    // The crashed run left nothing behind: its work files were in its folder.
    const QString perUserName = QFileInfo(perUser).fileName();
    const QString runsLock = perUserName + QStringLiteral("/runs.lock");
    // The toolkit's and the sound library's runtime folder, kept like the lock.
    const QString runtime = perUserName + QStringLiteral("/runtime");
    const QStringList now = runFolders();
    ASSERT_EQ(now.size(), 2) << now.join(' ').toStdString();
    const int kept = both.indexOf(now[0]) >= 0 ? 0 : 1;
    EXPECT_GE(both.indexOf(now[kept]), 0);
    EXPECT_LT(both.indexOf(now[1 - kept]), 0);

    QStringList expected{perUserName, runsLock, runtime};
    for (const QString& folder : now)
        expected << QDir(tmp).relativeFilePath(folder);
    expected.sort();
    EXPECT_EQ(inTemp().join(' ').toStdString(), expected.join(' ').toStdString());

    ASSERT_TRUE(running->endBy(SIGTERM));
    ASSERT_TRUE(next->endBy(SIGTERM));
    EXPECT_TRUE(runFolders().isEmpty()) << runFolders().join(' ').toStdString();
    EXPECT_EQ(inTemp().join(' ').toStdString(), (QStringList{perUserName, runsLock, runtime}.join(' ')).toStdString());
}
