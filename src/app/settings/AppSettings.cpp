#include "app/settings/AppSettings.h"

#include "platform/AppPaths.h"
#include "platform/Registry.h"

namespace mipo::app {

AppSettings::AppSettings(QObject* parent)
    : QObject(parent)
{
    for (FolderSettings::Folder f : {FolderSettings::GCML, FolderSettings::MIP, FolderSettings::XZML, FolderSettings::ZDONE})
        folders_[f] = FolderSettings::info(f).designText;
}

QString AppSettings::folderText(FolderSettings::Folder folder) const
{
    return folders_.at(folder);
}

QString AppSettings::folderPath(FolderSettings::Folder folder) const
{
    return platform::AppPaths::expand(folders_.at(folder));
}

void AppSettings::setFolderText(FolderSettings::Folder folder, const QString& text)
{
    if (folders_.at(folder) == text)
        return;
    folders_.at(folder) = text;
    emit folderChanged(folder);
}

void AppSettings::loadFolders(const platform::Registry& registry)
{
    for (FolderSettings::Folder f : {FolderSettings::ZDONE, FolderSettings::GCML, FolderSettings::MIP, FolderSettings::XZML}) {
        if (const std::optional<QString> stored = FolderSettings::load(registry, f))
            setFolderText(f, *stored);
    }
}

void AppSettings::setNetOnline(bool online)
{
    if (netOnline_ == online)
        return;
    netOnline_ = online;
    emit netOnlineChanged(online);
}

} // namespace mipo::app
