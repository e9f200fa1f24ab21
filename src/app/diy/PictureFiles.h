#pragma once

#include "platform/NamedText.h"
#include "platform/WrittenFile.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

namespace mipo::app::PictureFiles {

// Grabs and avatars are named in projects, so they live in a folder of the
// user's that the system does not empty: <application data>/pictures,
// created when missing. Empty on failure, *error saying why (naming the
// folder or file).
QString folder(platform::NamedText* error = nullptr);

// Writes the picture as a BMP file to a new name in folder(): name(attempt)
// gives the file name for attempts 0, 1, ...; whatever stands at a name (a
// file, a link, a FIFO) is never written over nor opened. The file is created exclusively and holds the whole picture
// before its path is returned; empty on failure, *error saying why.
QString saveBmp(const QImage& picture, const std::function<QString(int attempt)>& name, platform::NamedText* error = nullptr);

// Writes the picture as a BMP file at target, whole or not at all, where
// the user chose: over a regular file there, never over anything else.
// False, *failure saying why, when nothing was written.
bool saveBmpAs(const QImage& picture, const QString& target, platform::WriteFailure* failure = nullptr);

// A grab: a random whole number from 187 to 100186 and ".bmp", drawn again while taken.
QString saveGrab(const QImage& picture, platform::NamedText* error = nullptr);

// An avatar: the 14-digit date and time and ".bmp"; "_2", "_3", ... before
// ".bmp" when that second is taken already.
QString saveAvatar(const QImage& picture, const QDateTime& when, platform::NamedText* error = nullptr);

} // namespace mipo::app::PictureFiles
