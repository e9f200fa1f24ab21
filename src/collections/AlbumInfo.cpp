#include "collections/AlbumInfo.h"

namespace mipo::collections {

QString AlbumInfo::join() const
{
    QString text;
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
    if (fields.size() > 7 && !fields[7].isEmpty())
        album.items = fields[7].split(RecordSeparator);
    return album;
}

} // namespace mipo::collections
