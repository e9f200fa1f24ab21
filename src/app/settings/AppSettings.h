#pragma once

#include "app/settings/FolderSettings.h"

#include <QObject>
#include <QString>
#include <array>

namespace mipo::platform {
class Registry;
}

namespace mipo::app {

// The settings every part of the window shares: the four folders as the
// settings page shows them, and the flags of the connection and the
// downloader. The window makes one at start-up and hands it to its parts;
// a part that depends on a value listens for its change.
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
    void netOnlineChanged(bool online);

private:
    std::array<QString, 4> folders_;
    bool netOnline_ = false;
    bool downBusy_ = false;
    bool oldDownBusy_ = false;
};

} // namespace mipo::app
