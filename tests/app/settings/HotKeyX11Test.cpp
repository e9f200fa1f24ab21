#include "platform/gui/HotKey.h"
#include "support/XvfbServer.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros clash with Qt's names: its headers come last.
#include "XClient.h"
#include <X11/Xatom.h>

using mipo::platform::HotKey;
using mipo::platform::X11HotKey;

namespace {

constexpr int BossId = 0xBFFF;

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

    // Waits for a press to arrive, or makes sure none does.
    static bool fired(QSignalSpy& spy, int timeoutMs = 2000)
    {
        if (spy.count() > 0 || spy.wait(timeoutMs)) {
            const bool result = spy.count() > 0 && spy.takeFirst().at(0).toInt() == BossId;
            spy.clear();
            return result;
        }
        return false;
    }
    static bool silent(QSignalSpy& spy)
    {
        spy.wait(300);
        const bool quiet = spy.isEmpty();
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
    EXPECT_TRUE(fired(spy)) << "plain Alt+A";

    other.toggle(XK_Num_Lock);
    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy)) << "Alt+A with NumLock on";
    other.toggle(XK_Caps_Lock);
    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy)) << "Alt+A with NumLock and CapsLock on";
    other.toggle(XK_Num_Lock);
    other.type({XK_Alt_L}, XK_a);
    EXPECT_TRUE(fired(spy)) << "Alt+A with CapsLock on";
    other.toggle(XK_Caps_Lock);

    other.type({}, XK_a);
    other.type({XK_Control_L, XK_Alt_L}, XK_a);
    other.type({XK_Alt_L}, XK_b);
    EXPECT_TRUE(silent(spy)) << "A alone, Ctrl+Alt+A or Alt+B must not count";
}

TEST_F(X11HotKeyTest, FunctionAndDigitKeysWithSeveralModifiers)
{
    X11HotKey hotKey;
    QSignalSpy spy(&hotKey, &HotKey::pressed);
    ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModControl | HotKey::ModShift, 116));
    other.type({XK_Control_L, XK_Shift_L}, XK_F5);
    EXPECT_TRUE(fired(spy));

    ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModAlt | HotKey::ModControl | HotKey::ModShift, '9'));
    other.type({XK_Control_L, XK_Alt_L, XK_Shift_L}, XK_9);
    EXPECT_TRUE(fired(spy));
    other.type({XK_Control_L, XK_Shift_L}, XK_F5);
    EXPECT_TRUE(silent(spy)) << "the replaced combination must be released";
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
    EXPECT_TRUE(fired(spy)) << "the old key must survive a refused change";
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
        EXPECT_TRUE(silent(spy));
        EXPECT_TRUE(other.canGrab(XK_q, Mod1Mask));
        ASSERT_TRUE(hotKey.registerHotKey(BossId, HotKey::ModAlt, 'Q'));
    }
    EXPECT_TRUE(other.canGrab(XK_q, Mod1Mask));
}

// The tests of a suite share one server: when the last client of one test
// has gone, the next test's clients must find the server as it was, not in
// the middle of a reset that refuses or drops them and their grabs.
TEST(PrivateXServer, KeepsItsStateWhenTheLastClientLeaves)
{
    XvfbServer server;
    ASSERT_TRUE(server.running());
    const QByteArray name = server.display().toLatin1();
    {
        Display* first = XOpenDisplay(name.constData());
        ASSERT_TRUE(first);
        const long mark = 42;
        XChangeProperty(first, DefaultRootWindow(first), XInternAtom(first, "MIPO_TEST_MARK", False), XA_INTEGER, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&mark), 1);
        XCloseDisplay(first);
    }
    // Nothing tells a client that the server has seen the last one go; a
    // reset would follow at once.
    QThread::msleep(300);
    Display* next = nullptr;
    for (int i = 0; i < 100 && !next; ++i) {
        next = XOpenDisplay(name.constData());
        if (!next)
            QThread::msleep(50); // refused during a reset
    }
    ASSERT_TRUE(next);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(next, DefaultRootWindow(next), XInternAtom(next, "MIPO_TEST_MARK", False), 0, 1, False, XA_INTEGER, &type,
                       &format, &count, &after, &data);
    EXPECT_EQ(count, 1u) << "the server reset when its last client left";
    if (data)
        XFree(data);
    XCloseDisplay(next);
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
