#include "platform/gui/HotKey.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <csignal>
#include <sys/prctl.h>

// Xlib's macros clash with Qt's names: its headers come last.
#include "XClient.h"
#include "support/XWindows.h"
#include <X11/Xatom.h>

using mipo::platform::HotKey;
using mipo::platform::X11HotKey;

namespace {

constexpr int BossId = 0xBFFF;
constexpr int MarkerId = 0xBFFE;

class X11HotKeyTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qunsetenv("WAYLAND_DISPLAY");
        server = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        ASSERT_TRUE(other.connected());
    }

    // Waits for a press to arrive: whether it is the boss key's.
    static bool fired(QSignalSpy& spy, int timeoutMs)
    {
        if (waitUntil([&] { return !spy.isEmpty(); }, timeoutMs)) {
            const bool result = spy.count() > 0 && spy.takeFirst().at(0).toInt() == BossId;
            spy.clear();
            return result;
        }
        return false;
    }
    // Whether the keys typed before came through without a press: a
    // combination grabbed for the purpose is typed after them, and the
    // server hands key events over in order, so a press of theirs would
    // arrive before the marker's.
    bool silent(X11HotKey& hotKey, QSignalSpy& spy)
    {
        if (!hotKey.registerHotKey(MarkerId, HotKey::ModControl | HotKey::ModAlt, 'M'))
            return false;
        other.type({XK_Control_L, XK_Alt_L}, XK_m);
        const bool marked = waitUntil(
            [&] {
                for (const QList<QVariant>& press : spy)
                    if (press.at(0).toInt() == MarkerId)
                        return true;
                return false;
            },
            10000);
        hotKey.unregisterHotKey(MarkerId);
        const bool quiet = marked && spy.size() == 1;
        spy.clear();
        return quiet;
    }

    static inline std::unique_ptr<XvfbServer> server;
    XClient other;
};

TEST_F(X11HotKeyTest, PressOfTheGrabbedCombinationArrivesWhateverTheLockKeys)
{
    X11HotKey hotKey;
    QSignalSpy spy(&hotKey, &HotKey::pressed);
    ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModAlt, 'A')) << hotKey.errorText().toStdString();

    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy, 2000)) << "plain Alt+A";

    other.toggle(XK_Num_Lock);
    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy, 2000)) << "Alt+A with NumLock on";
    other.toggle(XK_Caps_Lock);
    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy, 2000)) << "Alt+A with NumLock and CapsLock on";
    other.toggle(XK_Num_Lock);
    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy, 2000)) << "Alt+A with CapsLock on";
    other.toggle(XK_Caps_Lock);

    other.type({}, XK_a);
    other.type({XK_Control_L, XK_Alt_L}, XK_a);
    other.type({XK_Alt_L}, XK_b);
    EXPECT_TRUE(silent(hotKey, spy)) << "A alone, Ctrl+Alt+A or Alt+B must not count";
}

TEST_F(X11HotKeyTest, FunctionAndDigitKeysWithSeveralModifiers)
{
    X11HotKey hotKey;
    QSignalSpy spy(&hotKey, &HotKey::pressed);
    ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModControl | HotKey::ModShift, 116));
    other.type({XK_Control_L, XK_Shift_L}, XK_F5);
    EXPECT_TRUE(fired(spy, 2000));

    ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModAlt | HotKey::ModControl | HotKey::ModShift, '9'));
    other.type({XK_Control_L, XK_Alt_L, XK_Shift_L}, XK_9);
    EXPECT_TRUE(fired(spy, 2000));
    other.type({XK_Control_L, XK_Shift_L}, XK_F5);
    EXPECT_TRUE(silent(hotKey, spy)) << "the replaced combination must be released";
    EXPECT_TRUE(other.canGrab(XK_F5, ControlMask | ShiftMask));
}

TEST_F(X11HotKeyTest, CombinationHeldElsewhereIsRefusedAndTheOldOneKept)
{
    X11HotKey hotKey;
    QSignalSpy spy(&hotKey, &HotKey::pressed);
    ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModAlt, 'A'));

    other.grab(XK_F7, ControlMask);
    EXPECT_FALSE(hotKey.registerHotKey(BossId, HotKey::ModControl, 118));
    EXPECT_FALSE(hotKey.errorText().isEmpty());

    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy, 2000)) << "the old key must survive a refused change";
}

TEST_F(X11HotKeyTest, UnregisterAndDestructionReleaseTheGrab)
{
    {
        X11HotKey hotKey;
        QSignalSpy spy(&hotKey, &HotKey::pressed);
        ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModAlt, 'Q'));
        EXPECT_FALSE(other.canGrab(XK_q, Mod1Mask));
        hotKey.unregisterHotKey(BossId);
        other.type({XK_Alt_L}, XK_q);
        EXPECT_TRUE(silent(hotKey, spy));
        EXPECT_TRUE(other.canGrab(XK_q, Mod1Mask));
        ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModAlt, 'Q'));
    }
    EXPECT_TRUE(other.canGrab(XK_q, Mod1Mask));
}

// Leaves a mark on a server's root window and goes, the server's only client.
bool markAndLeave(const QByteArray& display)
{
    Display* first = XOpenDisplay(display.constData());
    if (!first)
        return false;
    const long mark = 42;
    XChangeProperty(first, DefaultRootWindow(first), XInternAtom(first, "MIPO_TEST_MARK", False), XA_INTEGER, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&mark), 1);
    XCloseDisplay(first);
    return true;
}

// Whether the mark is there: 1 or 0, or -1 while the server refuses clients (during a reset).
int marks(const QByteArray& display)
{
    Display* next = XOpenDisplay(display.constData());
    if (!next)
        return -1;
    const int count = int(windowLongs(next, DefaultRootWindow(next), "MIPO_TEST_MARK", XA_INTEGER).size());
    XCloseDisplay(next);
    return count;
}

// The tests of a suite share one server: when the last client of one test
// has gone, the next test's clients must find the server as it was, not in
// the middle of a reset that refuses or drops them and their grabs. Nothing
// tells a client that a server has seen the last one go: a server started
// as Xvfb starts by default, left by its last client just after the
// private one, shows when a reset would have come.
TEST(PrivateXServer, KeepsItsStateWhenTheLastClientLeaves)
{
    XvfbServer server;
    ASSERT_TRUE(server.running());
    QProcess plain;
    plain.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    plain.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    ASSERT_TRUE(plain.waitForStarted(5000));
    QByteArray number;
    while (!number.contains('\n') && plain.waitForReadyRead(10000))
        number += plain.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty()) << "the plain server did not start";
    const QByteArray plainDisplay = ':' + number.trimmed();

    const QByteArray name = server.display().toLatin1();
    ASSERT_TRUE(markAndLeave(name));
    ASSERT_TRUE(markAndLeave(plainDisplay));
    ASSERT_TRUE(waitUntil([&] { return marks(plainDisplay) == 0; }, 20000)) << "the plain server never reset";
    EXPECT_EQ(marks(name), 1) << "the server reset when its last client left";
    plain.terminate();
    plain.waitForFinished(5000);
}

TEST(X11HotKeyWithoutDisplay, RegistrationFailsWithAReason)
{
    const QByteArray saved = qgetenv("DISPLAY");
    const bool had = qEnvironmentVariableIsSet("DISPLAY");
    qunsetenv("DISPLAY");
    X11HotKey hotKey;
    EXPECT_FALSE(hotKey.registerHotKey(BossId, HotKey::ModAlt, 'A'));
    EXPECT_FALSE(hotKey.errorText().isEmpty());
    if (had)
        qputenv("DISPLAY", saved);
}

} // namespace
