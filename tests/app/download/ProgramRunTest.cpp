// The real program on SIGTERM while a slow name server holds the site's
// lookup: it ends at once, whatever the lookup does.
#include "support/RealProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Xlib's macros clash with Qt's names: its headers come last.
#include "UserDesktop.h"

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
