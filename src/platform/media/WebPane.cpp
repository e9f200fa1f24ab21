// Gives the pane interface a source file so its signals are generated.
#include "platform/media/WebPane.h"
