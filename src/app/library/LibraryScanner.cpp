/*
 * Builds the offline library model group by group: the load-list group first, then the program
 * folder, the mip folder tree, the download folder tree and the custom folder. Each folder group
 * comes from AddFolderItems, which lists the folder once and then picks files per pattern, putting
 * a separator row before each extension's files. Groups without rows are not added, and keys are
 * numbered by the groups actually present.
 */
#include "app/library/LibraryScanner.h"

#include "app/library/LoadList.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace mipo::app {
namespace {

QString collapseSeparators(QString path)
{
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// Orders names ignoring case and breaks ties by code units, so "Game.swf" (G) sorts before
// "game.swf" (g) and the order never depends on the directory.
bool lessIgnoringCase(const QString& a, const QString& b)
{
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

enum class Kind { Files, Folders };

// The plain names of the visible files (or folders) directly inside a folder,
// sorted; nothing when the folder cannot be listed. Straight from readdir: the
// library is rebuilt every time its page is shown, and the entry type comes
// with the name on most file systems.
QStringList listFolder(const QString& folder, Kind kind)
{
    QStringList names;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = opendir(encoded.constData());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') // hidden, and "." and ".."
            continue;
        bool isDir = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // Links and unknown types are resolved with stat, which follows the link: a link to a
        // folder counts as a folder, and a broken link is dropped.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            const QByteArray full = encoded + '/' + entry->d_name;
            if (stat(full.constData(), &info) != 0)
                continue;
            isDir = S_ISDIR(info.st_mode);
            isFile = S_ISREG(info.st_mode);
        }
        if (kind == Kind::Files ? isFile : isDir)
            names.append(QFile::decodeName(entry->d_name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

void ensureFolder(const QString& folder)
{
    // Only one level is created; a failed mkdir is ignored, and the folder then lists nothing.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
}

void addGroup(LibraryModel& model, const QString& caption, QList<LibraryRow> rows, bool fromLoadList = false)
{
    // The key is the count of groups so far, so the first group is key0 whether or not a load-list
    // group exists.
    const QString key = QStringLiteral("key") + QString::number(model.groups.size());
    model.groups.append({key, caption, std::move(rows), fromLoadList});
}

void addFolderGroup(LibraryModel& model, const QString& caption, const QString& folder)
{
    QList<LibraryRow> rows = LibraryScanner::AddFolderItems(folder, LibraryScanner::patterns());
    if (!rows.isEmpty())
        addGroup(model, caption, std::move(rows));
}

// A folder's own group, then one group per direct subfolder.
void addFolderTree(LibraryModel& model, const QString& prefix, const QString& folder)
{
    ensureFolder(folder);
    addFolderGroup(model, prefix + QStringLiteral("根目录"), folder);
    for (const QString& sub : listFolder(folder, Kind::Folders))
        addFolderGroup(model, prefix + sub, collapseSeparators(folder + QLatin1Char('/') + sub));
}

} // namespace

QString LibraryScanner::downloadFolder(const LibrarySources& sources)
{
    return platform::AppPaths::expand(sources.downloadSetting, sources.programFolder);
}

QList<LibraryRow> LibraryScanner::AddFolderItems(const QString& folder, const QString& patterns)
{
    QList<LibraryRow> rows;
    const QStringList files = listFolder(folder, Kind::Files);
    // Collapsing "//" keeps a folder given with a trailing slash from producing "dir//file".
    const QString prefix = collapseSeparators(folder + QLatin1Char('/'));
    for (const QString& pattern : patterns.split(QLatin1Char(';'))) {
        const QStringView extension = QStringView(pattern).right(4);
        // The picture comes from the pattern itself, "*.mip" giving 1, and the extension from its
        // last four characters.
        const int picture = pictureForPath(pattern);
        bool first = true;
        for (const QString& file : files) {
            // The file keeps its own name: "Game.SWF" stays "Game.SWF" in its path.
            if (file.size() <= 4 || !file.endsWith(extension, Qt::CaseInsensitive))
                continue;
            if (first) {
                // The separator goes in only before the first match, so a pattern with no files
                // leaves none; "*.swf" gives "SWF文件".
                rows.append({pattern.right(3).toUpper() + QStringLiteral("文件"), -1, true, {}, {}});
                first = false;
            }
            // "Game.SWF" shows as "Game"; the size check above keeps this name from being empty.
            const QString name = file.chopped(4);
            rows.append({name, picture, false, name, prefix + file});
        }
    }
    return rows;
}

LibraryModel LibraryScanner::build(const LibrarySources& sources)
{
    LibraryModel model;
    // Without a download folder there is no load list either: never one at the file system's root.
    const QString download = downloadFolder(sources);
    if (!download.trimmed().isEmpty()) {
        ensureFolder(download);
        const LoadList loadList = LoadList::inFolder(download);
        // The start file is written into the list before the list is checked and read, and only
        // when it ends in .mip, .flv or .swf.
        if (isLibraryFile(sources.startFile))
            loadList.insertStartFile(sources.startFile);
        if (!loadList.exists()) {
            loadList.create();
        } else {
            const QString text = loadList.readAll();
            // A freshly created list, or one whose text lacks the "|*|" mark, adds no group; when
            // added, it is the first group, which hasLoadListGroup relies on.
            if (text.contains(QStringLiteral("|*|")))
                addGroup(model, QStringLiteral("加载文件目录"), LoadList::libraryRows(text), true);
        }
    }

    addFolderGroup(model, QStringLiteral("程序文件夹"), sources.programFolder);
    addFolderTree(model, QStringLiteral("mip-"), collapseSeparators(sources.programFolder + QStringLiteral("/mip")));
    if (!download.trimmed().isEmpty())
        addFolderTree(model, QStringLiteral("download-"), download);

    if (!sources.customSetting.trimmed().isEmpty()) {
        const QString custom = platform::AppPaths::expand(sources.customSetting, sources.programFolder);
        ensureFolder(custom);
        addFolderGroup(model, QStringLiteral("自定义文件夹"), custom);
    }
    return model;
}

} // namespace mipo::app
