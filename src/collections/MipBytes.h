#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace mipo::collections {

// Two upper-case hex digits, "0" in front of values below 16.
QString HexByte(uint8_t b);

// The signed 32-bit little-endian integer in bytes[offset .. offset + 3];
// 0 when those four bytes are not all inside the array.
int32_t BytesToLong(const QByteArray& bytes, qsizetype offset);

// Appends value as four little-endian bytes.
void appendLong(QByteArray& bytes, int32_t value);

} // namespace mipo::collections
