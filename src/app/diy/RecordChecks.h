#pragma once

#include "collections/AlbumInfo.h"

#include <QString>
#include <QStringList>

namespace mipo::app::RecordChecks {

// Nothing in the album text is escaped: a value holding "||", "|*|" or "|#|"
// (or ending in part of one) splits into other fields when the text is read
// back. These checks tell whether a value would come back whole; each
// answers an empty text when it does, else the message for the user naming
// the field.

// Item field f (0 name, 1 file, 2 introduction, 3 thumbnail) holding value.
QString itemValue(int field, const QString& value);
// A whole item record built from its four fields, as Add and Modify store it.
QString itemFields(const QString& name, const QString& file, const QString& introduction, const QString& thumbnail);
// Album field 0 to 6 holding value.
QString albumValue(int field, const QString& value);
// The whole album as Save and Build would write it: every album field, then
// every record as a whole, then the text itself.
QString album(const collections::AlbumInfo& album);

// The message for a value that would not come back whole ("“名称”" or
// "第2个单曲的“文件”", as AlbumInfo::placeName gives it).
QString separatorMessage(const QString& place);

} // namespace mipo::app::RecordChecks
