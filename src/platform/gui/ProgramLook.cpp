#include "platform/gui/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

namespace mipo::platform {

void useProgramLook(const QIcon& icon)
{
    // The name only: with a display name set, Qt would add it to every
    // other title ("询问 — mipoview").
    QApplication::setApplicationName(QStringLiteral("mipoview"));
    // A window without an icon of its own shows the application's.
    QApplication::setWindowIcon(icon);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

} // namespace mipo::platform
