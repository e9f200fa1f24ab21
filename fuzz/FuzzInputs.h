#pragma once

// How the fuzz targets turn an input into what the readers see, shared with
// the regression test that replays every input that once crashed.

#include "cipher/qorCLS.h"
#include "collections/CipherKeys.h"
#include "collections/MipBytes.h"
#include "collections/MipReaders.h"
#include "collections/ProjectData.h"
#include "collections/TextCipher.h"
#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>

namespace mipo::fuzz {

// The index of a real collection is enciphered, which random bytes almost
// never get past, so an input that starts with 'P' holds a plain index that
// is enciphered here, and the reader's later checks see the fuzzer's bytes:
//   'P', 2-byte little-endian index length, plain index, the rest of the file
// Any other input is the whole file as it is.
inline QByteArray collectionFromInput(const QByteArray& input)
{
    using namespace mipo::collections;
    if (input.size() < 3 || input[0] != 'P')
        return input;
    const qsizetype length =
        std::min<qsizetype>(static_cast<uint8_t>(input[1]) | (static_cast<uint8_t>(input[2]) << 8), input.size() - 3);
    const QByteArray plain = input.mid(3, length);
    const qorCLS cipher;
    QByteArray text = cipher.BinArrayToHex(plain).toLatin1();
    QByteArray block;
    cipher.qorEncode(text, IndexBlockKey, block);
    QByteArray file;
    appendLong(file, static_cast<int32_t>(plain.size()));
    appendLong(file, static_cast<int32_t>(block.size()));
    return file + block + input.mid(3 + length);
}

// Both readers over the file, as the main window calls them.
inline void readCollection(const QByteArray& input, const QString& mipPath, const QString& workFolder)
{
    using namespace mipo::collections;
    QFile file(mipPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(collectionFromInput(input));
    file.close();
    const MipInfo info = LoadMipInfo(mipPath);
    ItemCacheKeys cache;
    for (int item = 0; item <= info.itemCount + 1 && item < 4; ++item)
        PlayMipItem(mipPath, item, cache, workFolder);
}

// An input that starts with 'T' is the album text itself (code page 936),
// enciphered here so that the text splitting is reached; any other input is
// the project file's bytes.
inline void readProject(const QByteArray& input)
{
    using namespace mipo::collections;
    QByteArray bytes = input;
    if (!bytes.isEmpty() && bytes[0] == 'T')
        bytes = encipherText(mipo::platform::AnsiCodec::fromAnsi(bytes.mid(1)), ProjectKey);
    if (const auto album = ProjectData::decode(bytes)) {
        for (int i = 0; i < album->items.size(); ++i)
            ProjectData::listEntryText(i, album->items[i]);
        ProjectData::encode(*album);
    }
}

} // namespace mipo::fuzz
