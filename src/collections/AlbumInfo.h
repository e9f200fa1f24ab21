#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mipo::collections {

// The album text shared by project files, collection files and the DIY page:
// seven fields and the item records, joined by "|*|", the records among
// themselves by "|#|". Values are stored exactly as typed.
struct AlbumInfo {
    static inline const QString FieldSeparator = QStringLiteral("|*|");
    static inline const QString RecordSeparator = QStringLiteral("|#|");

    QString name;
    QString author;
    QString url;
    QString urlLabel;
    QString introduction;
    QString avatarFile;
    QString albumThumbFile;
    // ItemEntry texts in list order, kept as stored so that a record the
    // editor never touched goes back out unchanged.
    QStringList items;
    // How many "|*|" fields the text held when it was split (8 for every text
    // this program writes).
    int fieldCount = 8;

    // The separator before the items is always written, also with no items.
    QString join() const;
    // No value when the text has fewer than two fields: such a text is not
    // an album. Missing fields stay empty, extra fields are dropped, and an
    // empty items field gives no record.
    static std::optional<AlbumInfo> split(const QString& text);

    // Album field 0 to 6 as the DIY page captions it ("专辑名称" ...).
    static QString fieldLabel(int field);
    // Files hold the text in code page 936, where a character it lacks
    // becomes "?" and a reopened project would name files that do not exist.
    // Empty when every value can be stored; otherwise the message for the
    // user, naming the first value that cannot.
    QString codePageProblem() const;
    // "“专辑名称”" or "第2个单曲的“文件”" (item counted from 1).
    static QString placeName(int field, int item = -1, int itemField = -1);
};

} // namespace mipo::collections
