// The online page's decisions on addresses from web pages (OnlineRoutesInput.h).
#include "OnlineRoutesInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mipo::fuzz::routeAddress(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
