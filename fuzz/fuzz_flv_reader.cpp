// FLV segments for the tag and metadata readers, the input check, the joiner
// and the player's media check; see FlvFuzzInput.h for how one input becomes
// up to three files.
#include "FlvFuzzInput.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    mipo::fuzz::readAndJoinFlv(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), dir.path());
    return 0;
}
