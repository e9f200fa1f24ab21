/*
 * Converts between text and cipher bytes: text becomes code-page bytes that qorCLS enciphers with
 * the key; deciphering reverses this, stripping trailing zero bytes first.
 */
#include "collections/TextCipher.h"

#include "cipher/qorCLS.h"
#include "platform/AnsiCodec.h"

using mipo::platform::AnsiCodec;

namespace mipo::collections {

QByteArray encipherText(const QString& text, const QString& key)
{
    QByteArray plain = AnsiCodec::toAnsi(text);
    QByteArray cipher;
    qorCLS().qorEncode(plain, key, cipher);
    return cipher;
}

QString decipherText(const QByteArray& bytes, const QString& key)
{
    QByteArray cipher = bytes;
    QByteArray plain;
    qorCLS().qorDecode(cipher, key, plain);
    qsizetype end = plain.size();
    while (end > 0 && plain[end - 1] == '\0')
        --end;
    plain.truncate(end);
    return AnsiCodec::fromAnsi(plain);
}

} // namespace mipo::collections
