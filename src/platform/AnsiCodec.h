#pragma once

#include <QByteArray>
#include <QString>

namespace mipo::platform {

// The program's "ANSI" text: code page 936 bytes, as files and cipher input
// made on the target systems hold them. Conversion never fails and never stops
// early: a character the code page cannot hold becomes '?', a byte sequence
// that is not code page 936 becomes U+FFFD, and NUL passes both ways.
class AnsiCodec {
public:
    static QByteArray toAnsi(const QString& text);
    static QString fromAnsi(const QByteArray& bytes);
    static QString fromAnsi(const char* data, qsizetype size);
};

} // namespace mipo::platform
