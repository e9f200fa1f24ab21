#pragma once

#include "app/library/LibraryRow.h"

#include <QList>
#include <QString>

namespace mipo::app {

// One group of the library: a header of the list and its rows.
struct LibraryGroup {
    QString key;     // "key0", "key1", ... over the groups present
    QString caption; // "加载文件目录", "程序文件夹", "mip-根目录", ...
    QList<LibraryRow> rows;
    bool fromLoadList = false;
};

struct LibraryModel {
    QList<LibraryGroup> groups;
    // The load-list group, when present, is always the first one.
    bool hasLoadListGroup() const { return !groups.isEmpty() && groups.first().fromLoadList; }
};

// Where the library comes from: the settings texts as the settings page holds them.
struct LibrarySources {
    QString programFolder;   // the program's own folder, as the system gives it
    QString downloadSetting; // the download folder text, may hold "{程序所在目录}"
    QString customSetting;   // the custom folder text; blank means none
    QString startFile;       // the file the program was started with, or empty
};

// Gathers the offline library from the load list and the library folders.
// Folders that are missing are created (one level); a folder that cannot be
// listed contributes nothing and the build goes on.
class LibraryScanner {
public:
    // The download folder the sources name, as a path.
    static QString downloadFolder(const LibrarySources& sources);

    // The rows of one folder: per pattern (in the order given, ";"-separated),
    // a separator and then the matching files in name order, letter case ignored.
    // Hidden files and subfolders are not listed.
    static QList<LibraryRow> AddFolderItems(const QString& folder, const QString& patterns);

    // The whole library, writing the load list (creation, start file) on the way.
    static LibraryModel build(const LibrarySources& sources);

    static QString patterns() { return QStringLiteral("*.mip;*.flv;*.swf"); }
};

} // namespace mipo::app
