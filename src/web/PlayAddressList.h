#pragma once

#include "web/ServiceReply.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mipo::web {

// The address box's list from the play-address service's records, each a
// title and a page address: the first entry reads "title]：address", every
// later one "[title]：address".
QStringList PlayListEntries(const ServiceRecords& records);

// Whether a text put into the address box starts the parser by itself: it
// names a plain http page ending in ".htm" or ".html" (outer spaces and
// letter case aside).
bool StartsParseByItself(const QString& text);

// The page address of a chosen list entry: the text after its first "]："
// up to the next one; nothing when the text has none.
std::optional<QString> EntryAddress(const QString& text);

} // namespace mipo::web
