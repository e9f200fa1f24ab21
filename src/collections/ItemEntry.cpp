/*
 * Converts item records to and from their four fields, derives the strip title and the DIY
 * captions, and trims spaces for the editor's checks.
 */
#include "collections/ItemEntry.h"

namespace mipo::collections {

QString ItemEntry::join() const
{
    return name + Separator + file + Separator + introduction + Separator + thumbnail;
}

ItemEntry ItemEntry::split(const QString& record)
{
    // A record "a||b" gives two fields and fieldCount 2. An empty record still splits into one
    // empty field, so fieldCount is at least 1.
    const QStringList fields = record.split(Separator);
    ItemEntry entry;
    entry.fieldCount = static_cast<int>(fields.size());
    QString* targets[] = {&entry.name, &entry.file, &entry.introduction, &entry.thumbnail};
    for (qsizetype i = 0; i < 4 && i < fields.size(); ++i)
        *targets[i] = fields[i];
    return entry;
}

QString ItemEntry::stripTitle() const
{
    // With no backslash, lastIndexOf gives -1, so mid(0) keeps the whole name.
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

QString ItemEntry::fieldLabel(int field)
{
    static const char* const labels[] = {"名称", "文件", "介绍", "缩略图"};
    return QString::fromUtf8(labels[field >= 0 && field < 4 ? field : 0]);
}

QString trimSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace mipo::collections
