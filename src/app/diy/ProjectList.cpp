/*
 * Lists a folder's .pmi project files, turns them into numbered lower-case entries, and maps an
 * entry's name back to its file. The mapping works only because entries() and fileFor() lower-case
 * the name and strip ".pmi" in the same way.
 */
#include "app/diy/ProjectList.h"

#include <QDir>
#include <QFileInfo>

namespace mipo::app {

QStringList ProjectList::entries(const QStringList& fileNames)
{
    QStringList out;
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        QString name = fileNames[i].toLower();
        // The removal follows toLower, so any case of the extension goes, and every occurrence is
        // removed: "Old.PMI.pmi" is listed as "old".
        name.remove(QLatin1String(".pmi"));
        out << QStringLiteral("%1、%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(name);
    }
    return out;
}

QStringList ProjectList::scan(const QString& folder)
{
    // A missing folder is made here. If it cannot be made, the list is empty.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return {};
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return {};
    return dir.entryList({QStringLiteral("*.pmi")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString ProjectList::fileFor(const QString& folder, const QString& listedName)
{
    for (const QString& file : scan(folder)) {
        QString listed = file.toLower();
        listed.remove(QLatin1String(".pmi"));
        if (listed == listedName)
            return QDir(folder).filePath(file);
    }
    // With no file matching, the name plus ".pmi" in the folder is returned, whether or not that
    // file exists.
    return QDir(folder).filePath(listedName + QStringLiteral(".pmi"));
}

} // namespace mipo::app
