/*
 * Starts the real program as a child process through RealProgram, waits up to 30 seconds for its
 * trace to name the first page, then sends SIGTERM and expects a normal exit with code 0 and an
 * "unloaded" trace entry; the second test does the same on the display an Xvfb server reports.
 */
#include "support/RealProgram.h"
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

TEST(Smoke, TheProgramStartsShowsItsFirstPageAndClosesThroughUnload)
{
    // Each run pairs the online flag with the page its trace must name, offline page first.
    const std::pair<bool, const char*> runs[] = {{false, "page 脱机小游戏"}, {true, "page 在线小游戏"}};
    for (const auto& [online, page] : runs) {
        SCOPED_TRACE(online ? "online" : "offline");
        QTemporaryDir dir;
        RealProgram program({dir.path(), {}, {}, online});
        ASSERT_TRUE(program.process.waitForStarted());
        ASSERT_TRUE(program.waitFor(QString::fromUtf8(page), 30000)) << program.err.toStdString();
        // The window must show before anything else is traced.
        EXPECT_EQ(program.trace().first(), QStringLiteral("window shown"));
        ::kill(pid_t(program.process.processId()), SIGTERM);
        ASSERT_TRUE(program.process.waitForFinished(20000)) << program.err.toStdString();
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);
        EXPECT_TRUE(program.trace().contains(QStringLiteral("unloaded"))) << program.err.toStdString();
    }
}

TEST(Smoke, TheProgramRunsOnARealXServer)
{
    XvfbServer x(QStringLiteral("1280x800x24"));
    // An empty display means Xvfb failed, so the program is never launched.
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir dir;
    RealProgram program({dir.path(), {}, x.display(), false});
    ASSERT_TRUE(program.process.waitForStarted());
    ASSERT_TRUE(program.waitFor(QStringLiteral("page 脱机小游戏"), 30000)) << program.err.toStdString();
    ::kill(pid_t(program.process.processId()), SIGTERM);
    ASSERT_TRUE(program.process.waitForFinished(20000)) << program.err.toStdString();
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_TRUE(program.trace().contains(QStringLiteral("unloaded")));
}

} // namespace
