#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The real program, started headless from a private copy so that its own
// folder, registry and home are the test's; closed through SIGTERM, which
// closes the window the ordinary way.
class RealProgram {
public:
    explicit RealProgram(bool online, const QString& display = {})
    {
        const QString exe = dir.filePath(QStringLiteral("mipoview"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(MIPO_BINARY_DIR "/src/app/mipoview"), exe));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MIPO_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("MIPO_NET_STATE"), online ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("MIPO_SITE_ROOT"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("MIPO_REGISTRY"), dir.filePath(QStringLiteral("registry")));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(exe, {});
    }

    ~RealProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Waits for a line of the trace on stderr.
    bool waitFor(const QString& line, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (trace().contains(line))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
        }
        return trace().contains(line);
    }

    QStringList trace()
    {
        err += QString::fromUtf8(process.readAllStandardError());
        QStringList lines;
        for (const QString& l : err.split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("mipoview: ")))
                lines << l.mid(10);
        return lines;
    }

    QTemporaryDir dir;
    QProcess process;
    QString err;
};

TEST(Smoke, TheProgramStartsShowsItsFirstPageAndClosesThroughUnload)
{
    const std::pair<bool, const char*> runs[] = {{false, "page 脱机小游戏"}, {true, "page 在线小游戏"}};
    for (const auto& [online, page] : runs) {
        SCOPED_TRACE(online ? "online" : "offline");
        RealProgram program(online);
        ASSERT_TRUE(program.process.waitForStarted());
        ASSERT_TRUE(program.waitFor(QString::fromUtf8(page), 30000)) << program.err.toStdString();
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
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    RealProgram program(false, x.display());
    ASSERT_TRUE(program.process.waitForStarted());
    ASSERT_TRUE(program.waitFor(QStringLiteral("page 脱机小游戏"), 30000)) << program.err.toStdString();
    ::kill(pid_t(program.process.processId()), SIGTERM);
    ASSERT_TRUE(program.process.waitForFinished(20000)) << program.err.toStdString();
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_TRUE(program.trace().contains(QStringLiteral("unloaded")));
}

} // namespace
