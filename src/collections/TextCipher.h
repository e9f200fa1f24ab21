#pragma once

#include <QByteArray>
#include <QString>

namespace mipo::collections {

// A text stored as raw cipher bytes: code page 936 bytes padded with zeros to
// a multiple of 8 and enciphered. These are the same bytes that turning the
// cipher's hex text back into bytes gives, without the detour through text.
QByteArray encipherText(const QString& text, const QString& key);

// The reverse. The zero padding is cut off right away, so no caller ever sees
// the NUL characters (they used to become a phantom item at the end of an
// empty item list).
QString decipherText(const QByteArray& bytes, const QString& key);

} // namespace mipo::collections
