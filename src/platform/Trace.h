#pragma once

#include <QString>

namespace mipo::platform {

// MIPO_TRACE=1 (any value) turns tracing on: the program's milestones and
// what its players and pages report go to stderr as "mipoview: <text>".
// Without it the console stays quiet.
bool tracing();
void trace(const QString& what);

} // namespace mipo::platform
