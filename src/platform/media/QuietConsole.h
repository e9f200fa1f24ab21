#pragma once

namespace mipo::platform {

// Keeps the console of an ordinary run quiet. Without MIPO_TRACE the web
// engine's own log (its graphics start-up, WebGL refusals), the sound
// libraries' complaints about a missing sound device, the pages' script
// messages and Qt's messages below critical are dropped. With MIPO_TRACE
// set they pass, next to the program's own trace, apart from the web
// engine's dump of its graphics settings.
// Call it first in main, before the application object exists: the web
// engine and the sound libraries read their settings once, when they start.
void quietConsole();

} // namespace mipo::platform
