#include "platform/media/FlashControl.h"
