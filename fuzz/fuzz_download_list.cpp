// Download lists through the triple reading and the queue's file steps, and
// version replies through the record choice and the package-name check; see
// DownloadListInput.h for the input format.
#include "DownloadListInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mipo::fuzz::readDownloadInput(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
