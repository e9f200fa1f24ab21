#include "platform/gui/HotKey.h"
#include "support/XvfbServer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros clash with Qt's names: its headers come last.
#include "XClient.h"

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
