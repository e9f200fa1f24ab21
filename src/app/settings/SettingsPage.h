#pragma once

#include "app/settings/FolderSettings.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace mipo::platform {
class HotKey;
}

namespace mipo::app {

class AppSettings;
class SkinButton;

// The settings page ("系统设置"): the boss key, the four folders and the file
// associations. It keeps its values in the shared settings object, owns the
// boss key's hot key, and tells the window what its title bar shows.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // A press of the boss key is posted to hotKeyWindow's hot-key queue,
    // where the window's wait loop takes it.
    SettingsPage(AppSettings& settings, QObject* hotKeyWindow, QWidget* parent);
    ~SettingsPage() override;

    // The window title without the key; the page adds the key when the title shows it.
    void setPlainTitle(const QString& title);
    // Start-up step: boss-key values from the store, the title, the hot key registered.
    void startUpBossKey();
    // Unload and the close button: the hot key released.
    void releaseBossKey();

    // Boss key. KeyCode is a virtual-key code, Shift the mask 1 Shift, 2 Ctrl, 4 Alt.
    void txtLBJ_KeyDown(int KeyCode, int Shift);
    void chkShowLBJ_Click();
    void cmdLBJ_Click();
    // Folder settings.
    void cmdresetGCML_Click();
    void cmdresetMIP_Click();
    void cmdresetXZML_Click();
    void cmdSelectGCML_Click();
    void cmdSelectMip_Click();
    void cmdSelectXZFZ_Click();
    void cmdSelectZD01_Click();
    void cmdSetGCML_Click();
    void cmdSetMip_Click();
    void cmdSetXZML_Click();
    void cmdSetZD01_Click();
    // File associations: read again on every visit of the page.
    void readAssociations();
    void cmdGL_Click();

signals:
    // The title bar's text has changed.
    void captionChanged(const QString& caption);
    // A new boss key was stored and confirmed: the window shows itself.
    void bossKeySaved();

private:
    void build();
    void showCaption();
    // Registers the boss key under its id and remembers whether it is held.
    bool grabBossKey(int modifiers, int keyCode);
    QLineEdit* folderBox(FolderSettings::Folder folder) const;
    void storeFolder(FolderSettings::Folder folder);
    // A folder the check or the store refused: the box keeps the text, marked
    // as not stored, and the folder in use goes back to `inUse`.
    void markUnstored(FolderSettings::Folder folder, const QString& inUse);
    // The box's text is the folder in use (typed or stored), unmarked.
    void useBoxText(FolderSettings::Folder folder);
    void chooseFolder(FolderSettings::Folder folder);

    AppSettings& settings_;
    std::unique_ptr<platform::HotKey> hotKey_;
    QString plainTitle_;
    // The title advertises the key only while the system holds it for us.
    bool bossKeyHeld_ = false;

    QLabel* Label8 = nullptr;
    QLineEdit* txtLBJ = nullptr;
    QCheckBox* chkShowLBJ = nullptr;
    SkinButton* cmdLBJ = nullptr;

    QLineEdit* txtZD01 = nullptr;
    QLineEdit* txtGCML = nullptr;
    QLineEdit* txtMip = nullptr;
    QLineEdit* txtXZML = nullptr;
    SkinButton* cmdresetGCML = nullptr;
    SkinButton* cmdresetMIP = nullptr;
    SkinButton* cmdresetXZML = nullptr;
    SkinButton* cmdSelectGCML = nullptr;
    SkinButton* cmdSelectMip = nullptr;
    SkinButton* cmdSelectXZFZ = nullptr;
    SkinButton* cmdSelectZD01 = nullptr;
    SkinButton* cmdSetGCML = nullptr;
    SkinButton* cmdSetMip = nullptr;
    SkinButton* cmdSetXZML = nullptr;
    SkinButton* cmdSetZD01 = nullptr;

    // Which folder boxes hold a text that was refused and is not in use.
    std::array<bool, 4> unstored_{};

    QCheckBox* chkMip = nullptr;
    QCheckBox* chkFlv = nullptr;
    QCheckBox* chkSwf = nullptr;
    SkinButton* cmdGL = nullptr;
};

} // namespace mipo::app
