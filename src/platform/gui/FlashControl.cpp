#include "platform/gui/FlashControl.h"
