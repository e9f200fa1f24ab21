/*
 * Checks the executable's name, case-sensitively, against the two accepted names, and gives the
 * message to show when it fails.
 */
#include "app/window/ProgramName.h"

namespace mipo::app {

bool ProgramName::accepted(const QString& nameWithoutExtension)
{
    return nameWithoutExtension == QLatin1String("mipoview") || nameWithoutExtension == QLatin1String("derever");
}

QString ProgramName::wrongNameMessage()
{
    return QStringLiteral("derever必需命名为“mipoview”！");
}

} // namespace mipo::app
