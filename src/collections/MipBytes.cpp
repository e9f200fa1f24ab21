/*
 * Packs and unpacks the format's little-endian 32-bit integers and spells bytes as hex text for
 * the index.
 */
#include "collections/MipBytes.h"

namespace mipo::collections {

QString HexByte(uint8_t b)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char text[2] = {digits[b >> 4], digits[b & 15]};
    return QString::fromLatin1(text, 2);
}

int32_t BytesToLong(const QByteArray& bytes, qsizetype offset)
{
    // With bytes.size() 2 the bound is -2, so every offset is refused rather than read past the
    // end.
    if (offset < 0 || offset > bytes.size() - 4)
        return 0;
    uint32_t value = 0;
    // The loop runs from the highest byte down, so bytes 01 00 00 00 give 1.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return static_cast<int32_t>(value);
}

void appendLong(QByteArray& bytes, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace mipo::collections
