#pragma once

#include <QString>

namespace mipo::web {

// Fixed key texts of the maker's three services; the server enciphers its
// replies with them, so they can never change on our side alone.
inline const QString ParseKey = QStringLiteral("36");
inline const QString VersionKey = QStringLiteral("5173");
inline const QString ListKey = QStringLiteral("6204");

} // namespace mipo::web
