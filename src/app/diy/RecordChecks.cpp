#include "app/diy/RecordChecks.h"

#include "collections/ItemEntry.h"

namespace mipo::app::RecordChecks {

namespace {

using collections::AlbumInfo;
using collections::ItemEntry;

const QString kFiller = QStringLiteral("x");

// The values come back as they were when joined by sep and split again.
bool survives(const QStringList& values, const QString& sep)
{
    return values.join(sep).split(sep) == values;
}

// A record, standing between two others in the items field of an album.
bool recordSurvives(const QString& record)
{
    const QString filler = QStringList(4, kFiller).join(ItemEntry::Separator);
    const QStringList records{filler, record, filler};
    QStringList fields(7, kFiller);
    fields << records.join(AlbumInfo::RecordSeparator);
    return survives(fields, AlbumInfo::FieldSeparator) && survives(records, AlbumInfo::RecordSeparator);
}

bool itemValueSurvives(int field, const QString& value)
{
    // Every separator begins and ends with "|": a value without one cannot
    // start a separator of its own, and the one after it matches first.
    if (!value.contains(QLatin1Char('|')))
        return true;
    QStringList fields(4, kFiller);
    fields[field] = value;
    return survives(fields, ItemEntry::Separator) && recordSurvives(fields.join(ItemEntry::Separator));
}

bool albumValueSurvives(int field, const QString& value)
{
    if (!value.contains(QLatin1Char('|')))
        return true;
    QStringList fields(7, kFiller);
    fields[field] = value;
    fields << QStringList(4, kFiller).join(ItemEntry::Separator);
    return survives(fields, AlbumInfo::FieldSeparator);
}

} // namespace

QString separatorMessage(const QString& place)
{
    return QStringLiteral("%1中的竖线“|”会与分隔符“||”、“|*|”、“|#|”混淆，保存后无法按原样读回，请修改后再试！").arg(place);
}

QString itemValue(int field, const QString& value)
{
    if (itemValueSurvives(field, value))
        return {};
    return separatorMessage(QStringLiteral("“%1”").arg(ItemEntry::fieldLabel(field)));
}

QString itemFields(const QString& name, const QString& file, const QString& introduction, const QString& thumbnail)
{
    const QStringList fields{name, file, introduction, thumbnail};
    for (int f = 0; f < 4; ++f)
        if (QString problem = itemValue(f, fields[f]); !problem.isEmpty())
            return problem;
    // Each value comes back alone; so must the record they make together.
    if (!survives(fields, ItemEntry::Separator) || !recordSurvives(fields.join(ItemEntry::Separator)))
        return separatorMessage(QStringLiteral("“%1”").arg(ItemEntry::fieldLabel(0)));
    return {};
}

QString albumValue(int field, const QString& value)
{
    return albumValueSurvives(field, value) ? QString() : separatorMessage(AlbumInfo::placeName(field));
}

QString album(const AlbumInfo& album)
{
    const QString* fields[] = {&album.name,         &album.author,     &album.url,           &album.urlLabel,
                               &album.introduction, &album.avatarFile, &album.albumThumbFile};
    for (int i = 0; i < 7; ++i)
        if (QString problem = albumValue(i, *fields[i]); !problem.isEmpty())
            return problem;
    for (qsizetype k = 0; k < album.items.size(); ++k) {
        if (recordSurvives(album.items[k]))
            continue;
        // Name the field of the record that breaks it; a record read from an
        // older file may hold more than four.
        const QStringList values = album.items[k].split(ItemEntry::Separator);
        int field = 0;
        for (int f = 0; f < 4 && f < values.size(); ++f) {
            if (!itemValueSurvives(f, values[f])) {
                field = f;
                break;
            }
        }
        return separatorMessage(AlbumInfo::placeName(7, static_cast<int>(k), field));
    }
    const std::optional<AlbumInfo> back = AlbumInfo::split(album.join());
    if (!back || back->join() != album.join() || back->items != album.items)
        return separatorMessage(QStringLiteral("“%1”").arg(AlbumInfo::fieldLabel(7)));
    return {};
}

} // namespace mipo::app::RecordChecks
