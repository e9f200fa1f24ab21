#include "cipher/qorCLS.h"
