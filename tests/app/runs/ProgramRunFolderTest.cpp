// The real program's own folder for extracted items: made at start, gone
// after the window closes through SIGTERM or SIGINT, and a crashed run's
// folder removed by the next start while a running one's stays. Every
// program here gets the test's private temporary folder.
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

class Program {
public:
    Program(const QString& home, const QString& tmp)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MIPO_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("MIPO_NET_STATE"), QStringLiteral("0"));
        env.insert(QStringLiteral("MIPO_SITE_ROOT"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("MIPO_REGISTRY"), home + QStringLiteral("/registry"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(env);
        process.start(home + QStringLiteral("/mipoview"), {});
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // True once the first page is shown.
    bool waitUntilShown()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
            err += process.readAllStandardError();
            if (err.contains("mipoview: page "))
                return true;
            process.waitForReadyRead(100);
        }
        return false;
    }
    bool endBy(int signal)
    {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        const bool ended = process.waitForFinished(20000);
        err += process.readAllStandardError();
        return ended;
    }

    QProcess process;
    QByteArray err;
};

class ProgramRunFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString home = dir.filePath(QStringLiteral("home"));
    QString tmp = dir.filePath(QStringLiteral("tmp"));
    QString perUser = tmp + QStringLiteral("/mipoview-") + QString::number(getuid());

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(tmp));
        // A private copy, so that the program's own folder is the test's.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MIPO_BINARY_DIR "/src/app/mipoview"), home + QStringLiteral("/mipoview")));
    }
    std::unique_ptr<Program> start() { return std::make_unique<Program>(home, tmp); }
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
        ASSERT_TRUE(program->waitUntilShown()) << program->err.toStdString();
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
    ASSERT_TRUE(crashed->waitUntilShown()) << crashed->err.toStdString();
    ASSERT_TRUE(running->waitUntilShown()) << running->err.toStdString();
    const QStringList both = runFolders();
    ASSERT_EQ(both.size(), 2);
    ASSERT_TRUE(crashed->endBy(SIGKILL));
    EXPECT_EQ(runFolders(), both);

    const auto next = start();
    ASSERT_TRUE(next->waitUntilShown()) << next->err.toStdString();
    const QStringList now = runFolders();
    ASSERT_EQ(now.size(), 2) << now.join(' ').toStdString();
    const int kept = both.indexOf(now[0]) >= 0 ? 0 : 1;
    EXPECT_GE(both.indexOf(now[kept]), 0);
    EXPECT_LT(both.indexOf(now[1 - kept]), 0);

    ASSERT_TRUE(running->endBy(SIGTERM));
    ASSERT_TRUE(next->endBy(SIGTERM));
    EXPECT_TRUE(runFolders().isEmpty()) << runFolders().join(' ').toStdString();
}
