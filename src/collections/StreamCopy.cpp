/*
 * Copies a byte range between two open Qt files through a buffer of at most 1 MiB, one block at a
 * time, until all length bytes have gone across.
 */
#include "collections/StreamCopy.h"

#include "collections/ErrorText.h"

#include <QFileDevice>
#include <algorithm>
#include <memory>

namespace mipo::collections {

bool streamCopy(QFileDevice& from, int64_t offset, int64_t length, QFileDevice& to, QString* error)
{
    constexpr int64_t BlockSize = 1 << 20;
    if (!from.seek(offset)) {
        if (error)
            *error = QStringLiteral("无法读取 %1：%2").arg(from.fileName(), fileErrorText(from));
        return false;
    }
    // The buffer is sized min(length, 1 MiB) and left uninitialised: a length of 300 takes 300
    // bytes. With a length of 0 nothing is read and the copy succeeds after the seek.
    const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(std::min(length, BlockSize)));
    int64_t left = length;
    while (left > 0) {
        const int64_t want = std::min(left, BlockSize);
        // A read may return fewer bytes than asked; only got bytes are written and counted off.
        const int64_t got = from.read(buffer.get(), want);
        // 0 means the source ended before length bytes had been read.
        if (got <= 0) {
            if (error)
                *error = got < 0 ? QStringLiteral("无法读取 %1：%2").arg(from.fileName(), fileErrorText(from))
                                 : QStringLiteral("%1 不完整，提前结束了").arg(from.fileName());
            return false;
        }
        if (to.write(buffer.get(), got) != got) {
            if (error)
                // A file being written under no name yet has none to show.
                *error = to.fileName().isEmpty() ? QStringLiteral("无法写入：%1").arg(fileErrorText(to))
                                                 : QStringLiteral("无法写入 %1：%2").arg(to.fileName(), fileErrorText(to));
            return false;
        }
        left -= got;
    }
    return true;
}

} // namespace mipo::collections
