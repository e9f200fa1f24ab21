#pragma once

#include <QString>

class QWidget;

namespace mipo::app::qorPlayer {

// Writes the program resource of that number (101: the player movie) to the
// path: a new file gets mode 0600, an existing one is cut to the resource's
// length, and a symbolic link there is refused, as is anything else that is
// no regular file. False when nothing was written.
bool ExtractResFile(int resourceId, const QString& path);

// True when the window holds a widget of exactly that object name (letter
// case included), walking its children in creation order.
bool ControlExists(const QString& name, const QWidget* window);

// The command-line text after the first occurrence of the key; empty when the
// key is missing; an empty key gives the whole command line.
QString GetCmdArg(const QString& key, const QString& commandLine);

// The player movie's bytes as the program carries them.
QByteArray resourceBytes(int resourceId);

} // namespace mipo::app::qorPlayer
