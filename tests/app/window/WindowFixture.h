#pragma once

#include "support/FindPart.h"
#include "app/collection/CollectionPanel.h"
#include "app/diy/DiyPage.h"
#include "app/diy/frmPhoto.h"
#include "app/diy/frmScreenshot.h"
#include "platform/media/CameraSource.h"
#include "app/library/LibraryPanel.h"
#include "app/player/PlayerHost.h"
#include "app/settings/AppSettings.h"
#include "app/window/frmMain.h"
#include "app/window/SkinButton.h"
#include "platform/AppPaths.h"
#include "support/ScriptedMessageBoxes.h"
#include "platform/NetState.h"
#include "platform/ProgramStart.h"
#include "platform/Registry.h"
#include "support/RecordingFlashControl.h"
#include "support/RecordingWebPane.h"

#include <QGroupBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

// A main window on doubles: a private program folder named "mipoview", a
// private registry, a fixed connection state, recorded web panes, Flash
// controls, message boxes, process ends and window-close requests; the
// programs it starts are recorded and started.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramName(QStringLiteral("mipoview"));
        oldRegistry = mipo::platform::Registry::install(
            std::make_unique<mipo::platform::Registry>(dir.filePath(QStringLiteral("registry"))));
        setOnline(false);
    }

    void TearDown() override
    {
        window.reset();
        mipo::platform::Registry::install(std::move(oldRegistry));
        mipo::platform::NetState::setOverride(std::nullopt);
        mipo::platform::AppPaths::setExecutableFile({});
    }

    void setProgramName(const QString& name)
    {
        mipo::platform::AppPaths::setExecutableFile(programFolder() + QLatin1Char('/') + name);
    }
    QString programFolder() const { return dir.path(); }
    void setOnline(bool online) { mipo::platform::NetState::setOverride(online); }
    mipo::platform::Registry& registry() { return mipo::platform::Registry::current(); }

    mipo::app::frmMain& make(const QString& commandLine = {})
    {
        mipo::app::frmMainServices s;
        s.flash = flashFactory ? flashFactory : flash;
        s.webPanes = panes;
        s.commandLine = commandLine;
        s.endProcess = [this](int code) { ended.push_back(code); };
        s.closeWindowByTitle = [this](const QString& title) { closeRequests << title; };
        s.openUrl = [this](const QString& url) { opened << url; };
        s.startProgram = [this](const QString& program, const QStringList& arguments, const QString& folder) {
            started << program;
            return mipo::platform::StartProgram(program, arguments, folder);
        };
        s.showJoiner = [this](mipo::app::frmJoinFlv& shown) {
            if (joiner)
                joiner();
            if (joinerWindow)
                joinerWindow(shown);
        };
        s.showScreenshot = [this](mipo::app::frmScreenshot& shown) {
            diyWindows << QStringLiteral("screenshot");
            if (screenshotWindow)
                screenshotWindow(shown);
        };
        s.showWebcam = [this](mipo::app::frmPhoto& shown) {
            diyWindows << QStringLiteral("webcam");
            if (webcamWindow)
                webcamWindow(shown);
        };
        s.camera = camera;
        window = std::make_unique<mipo::app::frmMain>(std::move(s));
        return *window;
    }

    // Start-up up to the first activation, navigations of the constructor forgotten.
    mipo::app::frmMain& start(const QString& commandLine = {})
    {
        make(commandLine);
        panes->log->clear();
        window->startUp();
        return *window;
    }

    // The highlighted and the plain button of tool-strip page i.
    mipo::app::SkinButton* tool(int i) const
    {
        return part<mipo::app::SkinButton>(*window, QStringLiteral("imgTools%1").arg(i).toLatin1());
    }
    mipo::app::SkinButton* tool2(int i) const
    {
        return part<mipo::app::SkinButton>(*window, QStringLiteral("imgTools2_%1").arg(i).toLatin1());
    }

    // Group frame "Frame<index>".
    QGroupBox* frame(int index) const { return window->findChild<QGroupBox*>(QStringLiteral("Frame%1").arg(index)); }

    QStringList navigations() const { return *panes->log; }
    // The index of the one highlighted tool-strip button, -1 for none, -2 for several.
    int highlighted() const
    {
        int found = -1;
        for (int i = 0; i < 7; ++i) {
            if (tool(i)->isHidden() == tool2(i)->isHidden())
                return -3; // both or neither shown
            if (!tool(i)->isHidden())
                found = found == -1 ? i : -2;
        }
        return found;
    }

    QTemporaryDir dir;
    std::unique_ptr<mipo::platform::Registry> oldRegistry;
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    std::shared_ptr<mipo::platform::RecordingFlashControlFactory> flash =
        std::make_shared<mipo::platform::RecordingFlashControlFactory>();
    // The controls the window gets instead of the recorded ones, when set.
    std::shared_ptr<mipo::platform::FlashControlFactory> flashFactory;
    std::shared_ptr<mipo::platform::RecordingWebPaneFactory> panes = std::make_shared<mipo::platform::RecordingWebPaneFactory>();
    std::vector<int> ended;
    QStringList closeRequests;
    QStringList opened;
    QStringList started; // the programs started (as they really are), in order
    std::function<void()> joiner;
    // What the joiner window's showing does with the real window.
    std::function<void(mipo::app::frmJoinFlv&)> joinerWindow;
    QStringList diyWindows; // "screenshot", "webcam": the DIY page's windows opened, in order
    // What a test does with the DIY page's windows while they are shown.
    std::function<void(mipo::app::frmScreenshot&)> screenshotWindow;
    std::function<void(mipo::app::frmPhoto&)> webcamWindow;
    // The camera the webcam window gets; none by default.
    std::function<std::unique_ptr<mipo::platform::CameraSource>()> camera;
    std::unique_ptr<mipo::app::frmMain> window;
};
