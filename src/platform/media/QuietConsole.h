#pragma once

namespace mipo::platform {

// Keeps the console of an ordinary run quiet. Without MIPO_TRACE the sound
// library's complaints about a missing sound device, the pages' script
// messages and Qt's messages below critical are dropped (the web engine's
// own log and OpenAL's are turned down through the environment, by
// setOwnEnvironment). With MIPO_TRACE set they pass, next to the program's
// own trace, apart from the web engine's dump of its graphics settings.
// Call it early in main, before the application object exists and before
// any media player loads the sound library.
void quietConsole();

} // namespace mipo::platform
