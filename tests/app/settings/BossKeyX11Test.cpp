// The boss key end to end on a real X server: start-up registers "Alt+A",
// the key is typed through XTest, and the wait loop hides and shows the window.
#include "SettingsWindow.h"
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QTimer>

// Xlib's macros clash with Qt's names: its headers come last.
#include "XClient.h"

namespace {

TEST(BossKeyOnX11, AltAHidesTheWindowAndShowsItAgain)
{
    qunsetenv("WAYLAND_DISPLAY");
    XvfbServer server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    XClient keyboard;
    ASSERT_TRUE(keyboard.connected());

    QTemporaryDir dir;
    auto previous =
        mipo::platform::Registry::install(std::make_unique<mipo::platform::Registry>(dir.filePath(QStringLiteral("registry"))));
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    mipo::app::frmMainServices services;
    services.webPanes = std::make_shared<mipo::platform::RecordingWebPaneFactory>();
    services.endProcess = [](int) { ADD_FAILURE() << "the program ended"; };
    {
        mipo::app::frmMain window(std::move(services));
        window.qorFirst = true;                 // this test is about the boss key, not the first activation
        window.settingsPage().startUpBossKey(); // first run: "Alt+A", grabbed for real
        window.show();

        // Type Alt+A, wait for the window to change, twice; give up after 10 s.
        std::vector<bool> seen;
        QElapsedTimer clock;
        clock.start();
        QTimer step;
        step.setInterval(20);
        bool typed = false;
        QObject::connect(&step, &QTimer::timeout, &window, [&] {
            if (!typed) {
                keyboard.type({XK_Alt_L}, XK_a);
                typed = true;
            } else if (window.isVisible() != (seen.size() % 2 == 0)) {
                seen.push_back(window.isVisible());
                typed = false;
            }
            if (seen.size() == 2 || clock.elapsed() > 10000)
                window.AppClosing = true;
        });
        step.start();
        window.BossKeyLoop();
        EXPECT_EQ(seen, (std::vector<bool>{false, true}));

        window.Form_Unload();
        EXPECT_TRUE(keyboard.canGrab(XK_a, Mod1Mask)) << "unload gives the key back";
    }
    mipo::platform::Registry::install(std::move(previous));
}

} // namespace
