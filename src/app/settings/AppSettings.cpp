/*
 * Holds the shared settings in memory and links them to the registry store handed in. Loads copy
 * stored values in through the setters. Stores write values out, and for the boss key they update
 * memory only as each method states. Every setter compares first and emits its signal only on a
 * real change, so listeners see each transition once.
 */
#include "app/settings/AppSettings.h"

#include "app/settings/BossKeySettings.h"
#include "platform/AppPaths.h"

namespace mipo::app {

AppSettings::AppSettings(QObject* parent)
    : QObject(parent)
{
    // folders_ is indexed by the Folder value; at() in the other methods throws std::out_of_range
    // for an index past 3.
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
    // Only a real change is stored and signalled; setting the same text again emits nothing.
    folders_.at(folder) = text;
    emit folderChanged(folder);
}

void AppSettings::loadFolders(const platform::Registry& registry)
{
    // Each stored value goes through setFolderText, so folderChanged fires, in this order, only
    // for folders whose stored text differs from the current text; unreadable values keep what
    // they had.
    for (FolderSettings::Folder f : {FolderSettings::ZDONE, FolderSettings::GCML, FolderSettings::MIP, FolderSettings::XZML}) {
        if (const std::optional<QString> stored = FolderSettings::load(registry, f))
            setFolderText(f, *stored);
    }
}

platform::RegStatus AppSettings::storeFolder(platform::Registry& registry, FolderSettings::Folder folder,
                                             const QString& text) const
{
    return FolderSettings::store(registry, folder, text);
}

void AppSettings::loadBossKey(platform::Registry& registry)
{
    const BossKeyStartup decided = BossKeySettings::startUp(registry);
    // bossKey_ starts empty, so the first load emits bossKeyChanged whenever the decided key is
    // not empty; bossKeyInTitle_ starts false, so only a true choice signals then.
    setBossKey(decided.keyText);
    setBossKeyInTitle(decided.show);
}

platform::RegStatus AppSettings::storeBossKey(platform::Registry& registry, const QString& keyText)
{
    // The store gets the trimmed text, but memory keeps keyText as given and only after an Ok
    // status; a failed write leaves the old key in force.
    const platform::RegStatus status =
        registry.RegWrite(FolderSettings::registryPath(BossKeySettings::keyValueName()), keyText.trimmed());
    if (status == platform::RegStatus::Ok)
        setBossKey(keyText);
    return status;
}

platform::RegStatus AppSettings::storeBossKeyInTitle(platform::Registry& registry, bool inTitle)
{
    const platform::RegStatus status = registry.RegWrite(FolderSettings::registryPath(BossKeySettings::showValueName()),
                                                         inTitle ? QStringLiteral("true") : QStringLiteral("false"));
    // Unlike the key, the choice takes effect whatever the status, which is still returned to the
    // caller.
    setBossKeyInTitle(inTitle);
    return status;
}

void AppSettings::setBossKey(const QString& keyText)
{
    if (bossKey_ == keyText)
        return;
    bossKey_ = keyText;
    emit bossKeyChanged(keyText);
}

void AppSettings::setBossKeyInTitle(bool inTitle)
{
    if (bossKeyInTitle_ == inTitle)
        return;
    bossKeyInTitle_ = inTitle;
    emit bossKeyInTitleChanged(inTitle);
}

void AppSettings::setNetOnline(bool online)
{
    if (netOnline_ == online)
        return;
    netOnline_ = online;
    emit netOnlineChanged(online);
}

} // namespace mipo::app
