/*
 * Runs the main window against test doubles. SetUp points the executable path into a fresh
 * temporary folder, installs a registry kept in a file there, and forces the network state
 * offline, all before a test calls start to build and start the window with the Flash factory it
 * chooses. TearDown undoes this in reverse order, destroying the window first so that it never
 * outlives the registry and overrides it was built on.
 */
#pragma once

#include "support/FindPart.h"
#include "app/collection/CollectionPanel.h"
#include "app/diy/DiyPage.h"
#include "app/library/LibraryPanel.h"
#include "app/player/PlayerHost.h"
#include "app/window/frmMain.h"
#include "platform/AppPaths.h"
#include "support/ScriptedMessageBoxes.h"
#include "platform/NetState.h"
#include "platform/Registry.h"
#include "support/RecordingFlashControl.h"
#include "support/RecordingWebPane.h"
#include "support/QuietServices.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The main window on doubles (private program folder and registry, offline,
// recorded web panes and message boxes) with a chosen Flash factory.
class PlayerWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mipo::platform::AppPaths::setExecutableFile(dir.filePath("mipoview"));
        // install answers the registry it replaced, which is kept here so that TearDown can put it
        // back.
        oldRegistry = mipo::platform::Registry::install(std::make_unique<mipo::platform::Registry>(dir.filePath("registry")));
        mipo::platform::NetState::setOverride(false);
    }

    void TearDown() override
    {
        window.reset();
        mipo::platform::Registry::install(std::move(oldRegistry));
        mipo::platform::NetState::setOverride(std::nullopt);
        mipo::platform::AppPaths::setExecutableFile({});
    }

    mipo::app::frmMain& start(std::shared_ptr<mipo::platform::FlashControlFactory> factory)
    {
        window = std::make_unique<mipo::app::frmMain>(quietServices(std::move(factory)));
        window->startUp();
        return *window;
    }

    QTemporaryDir dir;
    std::unique_ptr<mipo::platform::Registry> oldRegistry;
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    std::unique_ptr<mipo::app::frmMain> window;
};
