/*
 * Converts an album between its fields and item records and the single text that files hold, and
 * finds the first value that code page 936 cannot hold. join writes what split reads;
 * codePageProblem names the failing value through placeName.
 */
#include "collections/AlbumInfo.h"

#include "collections/ItemEntry.h"
#include "platform/AnsiCodec.h"

namespace mipo::collections {

QString AlbumInfo::join() const
{
    QString text;
    // Each field is followed by its separator, so name "A" with everything else empty gives "A"
    // followed by seven "|*|".
    for (const QString* field : {&name, &author, &url, &urlLabel, &introduction, &avatarFile, &albumThumbFile})
        text += *field + FieldSeparator;
    text += items.join(RecordSeparator);
    return text;
}

std::optional<AlbumInfo> AlbumInfo::split(const QString& text)
{
    const QStringList fields = text.split(FieldSeparator);
    if (fields.size() < 2)
        return std::nullopt;
    AlbumInfo album;
    album.fieldCount = static_cast<int>(fields.size());
    QString* targets[] = {&album.name,         &album.author,     &album.url,           &album.urlLabel,
                          &album.introduction, &album.avatarFile, &album.albumThumbFile};
    for (qsizetype i = 0; i < 7 && i < fields.size(); ++i)
        *targets[i] = fields[i];
    // Fewer than eight fields, or an empty eighth, leaves items empty rather than holding one
    // empty record.
    if (fields.size() > 7 && !fields[7].isEmpty())
        album.items = fields[7].split(RecordSeparator);
    return album;
}

QString AlbumInfo::fieldLabel(int field)
{
    static const char* const labels[] = {"专辑名称", "作者昵称", "网址链接", "网址标签", "专辑介绍", "作者头像", "专辑介绍图"};
    return field >= 0 && field < 7 ? QString::fromUtf8(labels[field]) : QStringLiteral("单曲列表");
}

QString AlbumInfo::placeName(int field, int item, int itemField)
{
    if (item < 0)
        return QStringLiteral("“%1”").arg(fieldLabel(field));
    return QStringLiteral("第%1个单曲的“%2”").arg(item + 1).arg(ItemEntry::fieldLabel(itemField));
}

QString AlbumInfo::codePageProblem() const
{
    auto storable = [](const QString& value) {
        // A value is storable when the round trip through code page 936 returns it unchanged.
        return platform::AnsiCodec::fromAnsi(platform::AnsiCodec::toAnsi(value)) == value;
    };
    QString place;
    const QString* fields[] = {&name, &author, &url, &urlLabel, &introduction, &avatarFile, &albumThumbFile};
    for (int i = 0; i < 7 && place.isEmpty(); ++i)
        if (!storable(*fields[i]))
            place = placeName(i);
    for (qsizetype k = 0; k < items.size() && place.isEmpty(); ++k) {
        if (storable(items[k]))
            continue;
        const QStringList values = items[k].split(ItemEntry::Separator);
        int field = 0;
        // Inside a failing record, the first failing value is blamed. The last value is never
        // tested and the walk stops at index 3, so a two-value record whose first value passes
        // blames value 1.
        while (field + 1 < values.size() && field < 3 && storable(values[field]))
            ++field;
        place = placeName(7, static_cast<int>(k), field);
    }
    if (place.isEmpty())
        return {};
    return QStringLiteral("%1中有无法保存的字符（如部分外文字母或表情符号），请修改后再试！").arg(place);
}

} // namespace mipo::collections
