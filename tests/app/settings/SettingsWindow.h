/*
 * Builds a full main window for settings-page tests in isolation. Each test gets a temporary
 * directory holding the XDG data and config folders and a registry file, which is installed as the
 * current registry, plus a fixed program path. The registry that was installed before is kept and
 * put back in TearDown, after the window is destroyed. Scripted message boxes, file dialogs and
 * hot keys live as members for the whole test. The window gets recording web panes and an
 * end-process hook that fails the test. Helpers find named widgets on the settings page and read
 * or write values under one fixed registry key.
 */
#pragma once

// A main window for settings-page tests: its own registry file, XDG folders
// and program path, scripted boxes, dialogs and hot keys.
#include "support/FindPart.h"
#include "app/window/SkinButton.h"
#include "app/window/frmMain.h"
#include "app/settings/SettingsPage.h"
#include "platform/AppPaths.h"
#include "support/ScriptedMessageBoxes.h"
#include "platform/Registry.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedHotKey.h"
#include "support/RecordingWebPane.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SettingsWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Pointing the XDG variables into the temporary directory keeps Qt's standard data and
        // config locations out of the user's own folders.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        mipo::platform::AppPaths::setExecutableFile(QStringLiteral("/opt/games/mipoview"));
        // install hands back the previously installed registry, which is kept so TearDown can
        // restore it.
        previousRegistry = mipo::platform::Registry::install(
            std::make_unique<mipo::platform::Registry>(dir.filePath(QStringLiteral("registry"))));
        mipo::app::frmMainServices services;
        services.webPanes = std::make_shared<mipo::platform::RecordingWebPaneFactory>();
        // Any attempt to end the process fails the test instead of stopping the test run.
        services.endProcess = [](int) { ADD_FAILURE() << "the program ended"; };
        window = std::make_unique<mipo::app::frmMain>(std::move(services));
        window->qorFirst = true; // the first activation is not what these tests are about
        window->qorTitle = QStringLiteral("mipoview —— site");
        // The caption and the page's plain title start from the same title as the window.
        caption()->setText(window->qorTitle);
        page().setPlainTitle(window->qorTitle);
    }

    void TearDown() override
    {
        // The window goes first, while its registry and XDG folders still exist.
        window.reset();
        mipo::platform::Registry::install(std::move(previousRegistry));
        mipo::platform::AppPaths::setExecutableFile({});
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    mipo::app::SettingsPage& page() { return window->settingsPage(); }
    QLineEdit* box(const char* name) { return part<QLineEdit>(page(), name); }
    QCheckBox* check(const char* name) { return part<QCheckBox>(page(), name); }
    mipo::app::SkinButton* button(const char* name) { return part<mipo::app::SkinButton>(page(), name); }
    QLabel* caption() { return part<QLabel>(*window, "qorCaption"); }

    mipo::platform::Registry& registry() { return mipo::platform::Registry::current(); }
    QString stored(const char* valueName)
    {
        // Uses the fixed key path directly and returns the value whatever the read status was.
        return registry().RegRead(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\") + QLatin1String(valueName)).value;
    }
    void store(const char* valueName, const QString& value)
    {
        registry().RegWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\") + QLatin1String(valueName), value);
    }
    // From here on every read and write of the store fails.
    void damageStore()
    {
        // Opening WriteOnly truncates the registry file before the junk line replaces it.
        QFile file(registry().fileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("damaged\n");
    }

    QTemporaryDir dir;
    std::unique_ptr<mipo::platform::Registry> previousRegistry;
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    mipo::platform::ScopedScriptedFileDialogs dialogs;
    mipo::platform::ScopedScriptedHotKeys hotKeys;
    std::unique_ptr<mipo::app::frmMain> window;
};
