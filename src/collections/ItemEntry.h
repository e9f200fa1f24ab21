#pragma once

#include <QString>
#include <QStringList>

namespace mipo::collections {

// One single item of a collection: name "||" file path "||" introduction
// "||" thumbnail path. Nothing is escaped, so a "||" inside a value shifts
// the later fields when the record is read back.
struct ItemEntry {
    static inline const QString Separator = QStringLiteral("||");

    QString name;
    QString file;
    QString introduction;
    QString thumbnail;
    // How many fields the record held when it was split (4 for every record
    // this program writes).
    int fieldCount = 4;

    QString join() const;
    // Fields beyond the fourth are dropped; missing ones stay empty.
    static ItemEntry split(const QString& record);

    // The name as the item strip shows it: what follows its last "\".
    QString stripTitle() const;

    // Field 0 to 3 as the DIY page captions it: "名称", "文件", "介绍", "缩略图".
    static QString fieldLabel(int field);
};

// Trims spaces only, as the editor's checks do: tabs and line breaks stay.
QString trimSpaces(const QString& text);

} // namespace mipo::collections
