#pragma once

#include "platform/media/WebEngine.h"

// The web engine side's entry (see WebEngine::parts): made on the first call,
// which registers the game pages' URL scheme, so it must come before the
// engine starts.
extern "C" mipo::platform::WebEngineParts* mipoWebEngineParts();
