/*
 * Builds and reads the texts of the DIY page's item lists: numbered visible entries, hidden
 * records joined and split through collections::ItemEntry, hover tips, and names and paths taken
 * from chosen files. Every function works only on its arguments and keeps no state.
 */
#include "app/diy/ItemLists.h"

#include "collections/ItemEntry.h"

#include <algorithm>

namespace mipo::app::ItemLists {

QString displayNumber(int countBefore)
{
    // A field width of 2 padded with '0' turns countBefore 0 into "01" and 8 into "09". Wider
    // numbers are not cut, so 9 gives "10" and 99 gives "100".
    return QStringLiteral("%1").arg(countBefore + 1, 2, 10, QLatin1Char('0'));
}

QString displayEntry(int countBefore, const QString& name)
{
    return displayNumber(countBefore) + QStringLiteral("、") + name;
}

QString renamedEntry(const QString& entry, const QString& name)
{
    // Section 0 is the text before the first "、". An entry without "、" keeps its whole text as the
    // number part, so "abc" renamed to "x" becomes "abc、x".
    return entry.section(QStringLiteral("、"), 0, 0) + QStringLiteral("、") + name;
}

QString record(const QString& name, const QString& file, const QString& introduction, const QString& thumbnail)
{
    return collections::ItemEntry{name, file, introduction, thumbnail}.join();
}

int selectionAfterDelete(int k, int newCount)
{
    // With k = 3 and newCount = 3 this gives 2, the new last entry. With newCount = 0 it gives -1.
    return k < newCount - 1 ? k : newCount - 1;
}

bool isListed(const QStringList& records, const QString& name, const QString& file)
{
    for (const QString& r : records) {
        // Each record is split anew. The first match ends the scan, and an empty list gives false.
        const collections::ItemEntry entry = collections::ItemEntry::split(r);
        if (entry.name == name && entry.file == file)
            return true;
    }
    return false;
}

QString tipText(const QString& entry, const QString& record)
{
    return entry + QStringLiteral("　位置：") + collections::ItemEntry::split(record).file;
}

QString itemNameOfFile(const QString& path)
{
    // lastIndexOf gives -1 when a separator is absent, so slash + 1 is 0 and the whole path is
    // taken. max picks the later of the two separators, so "a\b/c.x" gives "c.x".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    // A name that starts with "." gives an empty item name.
    return name.section(QLatin1Char('.'), 0, 0);
}

QString joinPath(const QString& folder, const QString& name)
{
    // An empty folder also gets the separator, giving "/name".
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace mipo::app::ItemLists
