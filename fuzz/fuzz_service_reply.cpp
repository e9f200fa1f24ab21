// Service reply pages through the unwrapping and the three readers; see
// ServiceReplyInput.h for the input format.
#include "ServiceReplyInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mipo::fuzz::readServiceReply(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
