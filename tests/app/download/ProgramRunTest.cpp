// The real program and the world around it: its end on SIGTERM while a slow
// name server holds the site's lookup, and the programs it starts (the
// updater, the browser, the author link), which run in the environment the
// program itself was started with, not in the one it made for its own
// processes.
#include "app/collection/AuthorLink.h"
#include "app/window/frmMainServices.h"
#include "platform/ProgramStart.h"
#include "support/RealProgram.h"
#include "support/SiteFixture.h"
#include "WrittenEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros clash with Qt's names: its headers come last.
#include "UserDesktop.h"

namespace {

// A stand-in program that writes its environment to `name`.env beside itself
// and its first argument to `name`.args.
void writeStandIn(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n"
            "printf '%s' \"$1\" > \"$0.args\"\n"
            "env -0 > \"$0.part\"\n"
            "mv \"$0.part\" \"$0.env\"\n");
    f.close();
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// What the program itself sets for its own processes once it runs, on top
// of what the user gave it.
const char* const OwnVariables[] = {"MALLOC_MMAP_THRESHOLD_", "QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "XDG_RUNTIME_DIR"};

} // namespace

TEST(ProgramEnd, SigtermEndsTheProgramAtOnceWhileASlowNameServerHoldsTheSitesLookup)
{
    // The site under its own host name, which takes 30 s to look up. The
    // version check at start-up (online) asks it at once.
    const struct {
        int afterStartMs;
        bool lookupBegun; // the signal waits until the site's lookup has begun, too
    } moments[] = {{1000, false}, {4000, true}, {8000, true}};
    for (const auto& m : moments) {
        SCOPED_TRACE(m.afterStartMs);
        QTemporaryDir dir;
        const QString lookups = dir.filePath(QStringLiteral("lookups.log"));
        RealProgram program(RealProgram::Options{dir.filePath(QStringLiteral("home")),
                                                 {},
                                                 {},
                                                 true,
                                                 {{QStringLiteral("MIPO_SITE_ROOT"), std::nullopt},
                                                  {QStringLiteral("LD_PRELOAD"), QStringLiteral(MIPO_STALLING_LOOKUP)},
                                                  {QStringLiteral("MIPO_STALL_LOOKUP_MS"), QStringLiteral("30000")},
                                                  {QStringLiteral("MIPO_STALL_LOOKUP_LOG"), lookups}}});
        QElapsedTimer sinceStart;
        sinceStart.start();
        ASSERT_TRUE(program.process.waitForStarted(10000));
        const auto siteLookedUp = [&] {
            QFile log(lookups);
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("www.zeviz.example");
        };
        // The moment itself is what is tested: it passes as the program runs.
        waitUntil(
            [&] {
                return program.process.state() != QProcess::Running
                    || (sinceStart.elapsed() >= m.afterStartMs && (!m.lookupBegun || siteLookedUp()));
            },
            m.afterStartMs + 30000);
        ASSERT_EQ(program.process.state(), QProcess::Running) << program.err.toStdString();
        ASSERT_TRUE(!m.lookupBegun || siteLookedUp()) << "the version check never looked the site up";

        // The user's limit, far above what the end takes (tens of
        // milliseconds); a lookup waited for would hold it most of 30 s.
        QElapsedTimer ending;
        ending.start();
        EXPECT_TRUE(program.endBy(SIGTERM, 40000));
        EXPECT_LT(ending.elapsed(), 2000) << "the end waited for the name lookup";
        // Ended the ordinary way once its window is up (a signal that comes
        // sooner, on a slow machine, ends it as it ends any program).
        if (m.lookupBegun) {
            EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.process.exitCode(), 0) << program.err.toStdString();
        }
    }
}

TEST(ProgramsItStarts, TheUpdaterRunsInTheEnvironmentTheProgramWasStartedWith)
{
    UserDesktop desktop(true);
    ASSERT_TRUE(desktop.ready(true)) << "no private X server with openbox";
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeServiceReply(mipo::web::Service::Version,
                           QStringLiteral("dereverV1.2正式版|*|2012-5-1|*|") + site.url(QStringLiteral("/pkg/derever12.zip")));
    site.writeFile(QStringLiteral("/pkg/derever12.zip"), QByteArray(1000, 'z'));
    QTemporaryDir dir;
    const QString standIn = dir.filePath(QStringLiteral("updater"));
    writeStandIn(standIn);
    QFile script(standIn);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    site.writeFile(QStringLiteral("/soft/zizazoreZizova/zizazoreZizova.exe"), script.readAll());

    // The user's own switches for the web engine; none of the variables the
    // program sets for itself.
    std::vector<std::pair<QString, std::optional<QString>>> environment{
        {QStringLiteral("MIPO_SITE_ROOT"), site.root()},
        {QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--mipo-users-own-switch")},
    };
    for (const char* name : OwnVariables)
        environment.emplace_back(QString::fromLatin1(name), std::nullopt);
    RealProgram program(
        RealProgram::Options{dir.filePath(QStringLiteral("home")), {}, desktop.display(), true, std::move(environment)});

    // The start-up's check offers the release; Return answers the question's default, yes.
    ASSERT_TRUE(waitUntil([&] { return desktop.programWindows().size() == 2; }, 60000))
        << "the question did not open\n"
        << desktop.describe() << program.err.toStdString();
    desktop.type({}, XK_Return);
    const QString written = dir.filePath(QStringLiteral("home/update/zizazoreZizova.exe.env"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(written); }, 30000)) << "the updater did not run\n"
                                                                              << desktop.describe() << program.err.toStdString();

    const QStringList got = writtenEnvironment(written);
    const QStringList expected = asWritten(program.process.processEnvironment());
    EXPECT_TRUE(got == expected) << environmentDifference(got, expected);
    program.endBy(SIGTERM);
}

TEST(ProgramsItStarts, TheBrowserAndTheAuthorLinkRunInTheStartEnvironment)
{
    // A stand-in for the desktop's opener, found on the path.
    QTemporaryDir dir;
    const QString opener = dir.filePath(QStringLiteral("xdg-open"));
    writeStandIn(opener);
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));
    const QProcessEnvironment started = mipo::platform::StartEnvironment();
    // What the program then sets for its own processes.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --renderer-process-limit=1");
    for (const char* name : OwnVariables)
        qputenv(name, "set by the program");

    const mipo::app::frmMainServices services = mipo::app::frmMainServices::real({});
    const struct {
        const char* what;
        std::function<void(const QString&)> open;
    } ways[] = {
        {"打开网址", services.openUrl},
        {"author link", [](const QString& url) { EXPECT_TRUE(mipo::app::AuthorLink::open(url)); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        QFile::remove(opener + QStringLiteral(".env"));
        w.open(QStringLiteral("http://www.zeviz.example/author"));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(opener + QStringLiteral(".env")); }, 10000));
        const QStringList got = writtenEnvironment(opener + QStringLiteral(".env"));
        const QStringList expected = asWritten(started);
        EXPECT_TRUE(got == expected) << environmentDifference(got, expected);
        QFile args(opener + QStringLiteral(".args"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        EXPECT_EQ(args.readAll(), "http://www.zeviz.example/author");
    }
}
