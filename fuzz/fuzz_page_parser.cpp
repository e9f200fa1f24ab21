// Rule lists, addresses and pages through the page-address parser; see
// PageParserInput.h for the input format.
#include "PageParserInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mipo::fuzz::parsePageAddress(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
