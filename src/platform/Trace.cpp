/*
 * Writes trace lines to stderr only when MIPO_TRACE is set.
 */
#include "platform/Trace.h"

#include <QtGlobal>
#include <cstdio>

namespace mipo::platform {

bool tracing()
{
    // Read once: later changes go unseen.
    static const bool on = qEnvironmentVariableIsSet("MIPO_TRACE");
    return on;
}

void trace(const QString& what)
{
    if (tracing())
        std::fprintf(stderr, "mipoview: %s\n", qUtf8Printable(what));
}

} // namespace mipo::platform
