#pragma once

#include "app/settings/FolderSettings.h"
#include "platform/Registry.h"

#include <QObject>
#include <QString>
#include <array>

namespace mipo::app {

// The settings every part of the window shares: the four folders as the
// settings page shows them, the boss key, and the flags of the connection
// and the downloader. The window makes one at start-up and hands it to its
// parts; a part that depends on a value listens for its change. Values are
// read from and written to the registry store handed in, as the parts use it
// at that moment.
class AppSettings : public QObject {
    Q_OBJECT
public:
    explicit AppSettings(QObject* parent = nullptr);

    // The folder text as the settings page shows it (placeholder and "\"
    // separators as typed); the design text until something else is set.
    QString folderText(FolderSettings::Folder folder) const;
    // The same folder made usable: placeholder replaced, local separators.
    QString folderPath(FolderSettings::Folder folder) const;
    // What the page's box now says; nothing is stored.
    void setFolderText(FolderSettings::Folder folder, const QString& text);
    // Start-up: every value that can be read replaces its design text.
    void loadFolders(const platform::Registry& registry);
    // Stores a folder text (trimmed); the text in use stays as given.
    platform::RegStatus storeFolder(platform::Registry& registry, FolderSettings::Folder folder, const QString& text) const;

    // The boss key in force, as its box showed it when it was set.
    QString bossKey() const { return bossKey_; }
    // The title shows the boss key.
    bool bossKeyInTitle() const { return bossKeyInTitle_; }
    // Start-up: the key and the title choice as BossKeySettings decides
    // them from the store (which it brings in line).
    void loadBossKey(platform::Registry& registry);
    // Stores the key (trimmed); only once stored does it become the key in force.
    platform::RegStatus storeBossKey(platform::Registry& registry, const QString& keyText);
    // Stores the title choice; the choice holds even when the store refuses.
    platform::RegStatus storeBossKeyInTitle(platform::Registry& registry, bool inTitle);

    // An Internet connection is available.
    bool netOnline() const { return netOnline_; }
    void setNetOnline(bool online);
    // The download window's busy flags.
    bool downBusy() const { return downBusy_; }
    void setDownBusy(bool busy) { downBusy_ = busy; }
    bool oldDownBusy() const { return oldDownBusy_; }
    void setOldDownBusy(bool busy) { oldDownBusy_ = busy; }

signals:
    void folderChanged(mipo::app::FolderSettings::Folder folder);
    void bossKeyChanged(const QString& keyText);
    void bossKeyInTitleChanged(bool inTitle);
    void netOnlineChanged(bool online);

private:
    void setBossKey(const QString& keyText);
    void setBossKeyInTitle(bool inTitle);

    std::array<QString, 4> folders_;
    QString bossKey_;
    bool bossKeyInTitle_ = false;
    bool netOnline_ = false;
    bool downBusy_ = false;
    bool oldDownBusy_ = false;
};

} // namespace mipo::app
