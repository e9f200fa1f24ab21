#pragma once

#include "platform/NamedText.h"
#include "platform/Registry.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mipo::app {

// The four folders the settings page keeps: project folder (GCML), output
// folder of generated collections (MIP), download folder (XZML) and the
// custom library folder (ZDONE). Each may hold the program-folder
// placeholder, which only the users of a folder expand
// (platform::AppPaths::expand).
class FolderSettings {
public:
    enum Folder { GCML, MIP, XZML, ZDONE };

    struct Info {
        QString valueName;   // registry value under the program's key
        QString designText;  // text box default; empty for the custom folder
        QString browseTitle; // folder browser title of the "choose" button
        QString field;       // the field as the page labels it, and as messages name it
    };

    static const Info& info(Folder folder);

    // Asked before the folder is stored.
    static QString question(Folder folder);

    // "HKEY_LOCAL_MACHINE\SOFTWARE\zeviz\" followed by the value name.
    static QString registryPath(const QString& valueName);
    static QString registryPath(Folder folder) { return registryPath(info(folder).valueName); }

    // Stores the text as the page shows it, trimmed of spaces at both ends.
    static platform::RegStatus store(platform::Registry& registry, Folder folder, const QString& text);
    // The stored text, or nothing when it cannot be read (the text box then
    // keeps its design text).
    static std::optional<QString> load(const platform::Registry& registry, Folder folder);

    // The library's two fixed folders as the settings page names them: the
    // program folder and its "mip" folder.
    static QStringList fixedLibraryTexts();

    // Before a folder the program writes into is stored (the project, output
    // and download folders): the folder its text names (placeholder
    // expanded) is made when missing and must take a new file. Answers what
    // to tell the user when it cannot (the folder named in it), or an empty
    // text. A relative text
    // (neither "/" nor the placeholder in front) is refused before anything
    // is made, as it would name a folder wherever the program happens to
    // run. An empty text needs no folder; the custom library folder is only
    // read, and is neither made nor tested.
    static platform::NamedText prepareFolder(Folder folder, const QString& text);

    static QString successMessage() { return QStringLiteral("目录设置成功！"); }
    // why: the settings file and why it could not be written (platform::Registry::failureSaid).
    static platform::NamedText failureMessage(const platform::NamedText& why)
    {
        return platform::NamedText(QStringLiteral("目录设置失败：")).add(why).say(QStringLiteral("，原来的目录保持不变！"));
    }
};

} // namespace mipo::app
