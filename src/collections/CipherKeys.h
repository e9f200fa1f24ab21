#pragma once

#include <QString>

namespace mipo::collections {

// Fixed key texts of the two file formats; every file ever written depends on them.
inline const QString AlbumInfoKey = QStringLiteral("71940385");
inline const QString IndexBlockKey = QStringLiteral("30857164");
inline const QString ProjectKey = QStringLiteral("19473602");

} // namespace mipo::collections
