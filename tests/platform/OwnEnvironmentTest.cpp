/*
 * Checks ownVariables, which takes the starting process environment and facts about the run and
 * yields the variables the program sets itself. Each case builds the start from NAME=value
 * strings, and the result is compared with the expected entries after both are sorted, so order
 * never matters. A variable the user already set keeps the user's value, except force_s3tc_enable,
 * and QTWEBENGINE_CHROMIUM_FLAGS merges the user's switches with the program's.
 */
#include "platform/OwnEnvironment.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

using mipo::platform::OwnEnvironmentFacts;
using mipo::platform::ownVariables;

namespace {

// Splits each entry at its first '=' only, so a value may hold more: the flags entry keeps the '='
// inside switches such as --renderer-process-limit=1.
QProcessEnvironment environmentOf(const QStringList& entries)
{
    QProcessEnvironment env;
    for (const QString& entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return env;
}

// The entries in order, one a line.
std::string listed(QStringList entries)
{
    // Sorted so the comparison ignores order, and joined one per line so a mismatch prints
    // readably; the list is taken by value, leaving the caller's unchanged.
    entries.sort();
    return entries.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(OwnEnvironment, TheEngineSwitchesAndFallbacksJoinWhatTheUserGave)
{
    // The engine sets it itself when it starts, overriding the user's.
    const QString s3tc = QStringLiteral("force_s3tc_enable=true");
    // The program's flag value when the user gave none; cases add --log-level=3 when not tracing,
    // --no-sandbox at the front as root, and --disable-gpu before --lang without a graphics
    // device.
    const QString ordinaryFlags = QStringLiteral(
        "QTWEBENGINE_CHROMIUM_FLAGS=--renderer-process-limit=1 --disable-features=AudioServiceOutOfProcess --lang=zh-CN");
    // In the user's-switches case the doubled space collapses, AudioServiceOutOfProcess joins the
    // user's Foo after a comma, the user's limit and log level stay, and --disable-gpu goes last;
    // MALLOC_MMAP_THRESHOLD_, ALSOFT_LOGLEVEL and QT_XCB_GL_INTEGRATION are absent because the
    // user set them.
    const struct {
        const char* what;
        QStringList start;
        OwnEnvironmentFacts facts;
        QStringList own; // what the program sets, "NAME=value"
    } cases[] = {
        {"an ordinary start",
         {QStringLiteral("HOME=/home/u")},
         {},
         {ordinaryFlags + QStringLiteral(" --log-level=3"), QStringLiteral("MALLOC_MMAP_THRESHOLD_=131072"),
          QStringLiteral("ALSOFT_LOGLEVEL=0"), s3tc}},
        {"traced: the logs stay", {}, {.tracing = true}, {ordinaryFlags, QStringLiteral("MALLOC_MMAP_THRESHOLD_=131072"), s3tc}},
        {"as root the sandbox is off",
         {},
         {.root = true, .tracing = true},
         {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
          QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --renderer-process-limit=1 "
                         "--disable-features=AudioServiceOutOfProcess --lang=zh-CN"),
          QStringLiteral("MALLOC_MMAP_THRESHOLD_=131072"), s3tc}},
        {"without a graphics device, engine before the application: no OpenGL at all",
         {},
         {.engineBeforeApplication = true, .withoutGpu = true, .tracing = true},
         {QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--renderer-process-limit=1 "
                         "--disable-features=AudioServiceOutOfProcess --disable-gpu --lang=zh-CN"),
          QStringLiteral("MALLOC_MMAP_THRESHOLD_=131072"), QStringLiteral("QT_XCB_GL_INTEGRATION=none"), s3tc}},
        {"without a graphics device, engine later: the application keeps its OpenGL",
         {},
         {.withoutGpu = true, .tracing = true},
         {QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--renderer-process-limit=1 "
                         "--disable-features=AudioServiceOutOfProcess --disable-gpu --lang=zh-CN"),
          QStringLiteral("MALLOC_MMAP_THRESHOLD_=131072"), s3tc}},
        {"with a graphics device the engine may use it",
         {},
         {.engineBeforeApplication = true, .tracing = true},
         {ordinaryFlags, QStringLiteral("MALLOC_MMAP_THRESHOLD_=131072"), s3tc}},
        {"the user's switches and values are kept, features joined",
         {QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--lang=en  --disable-features=Foo --renderer-process-limit=4 --log-level=0"),
          QStringLiteral("MALLOC_MMAP_THRESHOLD_=65536"), QStringLiteral("ALSOFT_LOGLEVEL=3"),
          QStringLiteral("QT_XCB_GL_INTEGRATION=xcb_egl"), QStringLiteral("force_s3tc_enable=false")},
         {.engineBeforeApplication = true, .withoutGpu = true},
         {QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--lang=en --disable-features=Foo,AudioServiceOutOfProcess "
                         "--renderer-process-limit=4 --log-level=0 --disable-gpu"),
          s3tc}},
        {"nothing to add: nothing set",
         {ordinaryFlags + QStringLiteral(" --no-sandbox --log-level=3"), QStringLiteral("MALLOC_MMAP_THRESHOLD_=131072"),
          QStringLiteral("ALSOFT_LOGLEVEL=0"), s3tc},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(ownVariables(environmentOf(c.start), c.facts).toStringList()), listed(c.own));
    }
}
