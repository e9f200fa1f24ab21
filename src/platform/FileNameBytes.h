#pragma once

#include <QString>

namespace mipo::platform {

// The longest name of one file or folder that the file systems take
// (NAME_MAX), in bytes of the encoding file names are written in.
inline constexpr qsizetype FileNameMax = 255;

// The bytes a file name takes on disk.
qsizetype FileNameBytes(const QString& name);

// The longest beginning of a file name that takes at most maxBytes on disk,
// ending between two whole characters as a reader sees them: never inside a
// multi-byte character, a surrogate pair or a letter with its accents. The
// name itself when it fits.
QString CutFileName(const QString& name, qsizetype maxBytes);

} // namespace mipo::platform
