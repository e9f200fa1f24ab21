#pragma once

#include <QString>
#include <QStringList>

namespace mipo::app::ItemLists {

// The DIY page's two parallel item lists: the hidden records (name "||" file
// "||" introduction "||" thumbnail) and the visible entries ("01、name"). The
// page keeps both in its list boxes; these are the rules they follow.

// The number an entry gets when the list had countBefore entries: 01 to 09,
// then 10, 11 ... 100 (never three digits with leading zeros). Fixed when
// the entry is made: later deletes and moves do not renumber.
QString displayNumber(int countBefore);
// The number, "、" and the name.
QString displayEntry(int countBefore, const QString& name);
// An entry given another name, keeping its number (the text before its first "、").
QString renamedEntry(const QString& entry, const QString& name);
// The name the list shows for a blank item.
inline const QString kBlankName = QStringLiteral("<新建单曲>");

QString record(const QString& name, const QString& file, const QString& introduction, const QString& thumbnail);
// name||path|||| : what the multi-file choice and the batch import append.
inline QString fileRecord(const QString& name, const QString& path)
{
    return record(name, path, {}, {});
}

// The entry selected after entry k was deleted and newCount remain; -1 when none is left.
int selectionAfterDelete(int k, int newCount);
// A record with exactly this name and file is listed (letter case and spaces count).
bool isListed(const QStringList& records, const QString& name, const QString& file);
// The list's hover tip for an entry: the entry, "　位置：" and the record's file.
QString tipText(const QString& entry, const QString& record);

// The item name of a file: its name after the last "/" or "\" up to its
// first "."; a name without "." whole. /games/tank.demo.swf gives tank.
QString itemNameOfFile(const QString& path);
// A folder and a file name in it, with one separator also at the root.
QString joinPath(const QString& folder, const QString& name);

} // namespace mipo::app::ItemLists
