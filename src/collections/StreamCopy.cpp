#include "collections/StreamCopy.h"

#include <QFileDevice>
#include <algorithm>
#include <memory>

namespace mipo::collections {

bool streamCopy(QFileDevice& from, int64_t offset, int64_t length, QFileDevice& to, QString* error)
{
    constexpr int64_t BlockSize = 1 << 20;
    if (!from.seek(offset)) {
        if (error)
            *error = QStringLiteral("cannot seek in %1: %2").arg(from.fileName(), from.errorString());
        return false;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(std::min(length, BlockSize)));
    int64_t left = length;
    while (left > 0) {
        const int64_t want = std::min(left, BlockSize);
        const int64_t got = from.read(buffer.get(), want);
        if (got <= 0) {
            if (error)
                *error = got < 0 ? QStringLiteral("cannot read %1: %2").arg(from.fileName(), from.errorString())
                                 : QStringLiteral("%1 ended early").arg(from.fileName());
            return false;
        }
        if (to.write(buffer.get(), got) != got) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(to.fileName(), to.errorString());
            return false;
        }
        left -= got;
    }
    return true;
}

} // namespace mipo::collections
