// Gives the pane interface a source file so its signals are generated.
#include "platform/gui/WebPane.h"
