#pragma once

#include <QByteArray>
#include <QString>

namespace mipo::platform {

// Bytes read as text in a named character set. "GB2312", "GBK", "CP936" and
// an empty name mean code page 936 (AnsiCodec, with its Windows mappings);
// any other name the system knows is decoded in that set; a name it does not
// know falls back to code page 936. Never fails: bad bytes become U+FFFD.
QString BytesToText(const QByteArray& bytes, const QString& charset);

// The character set a page declares: the charset parameter of its
// Content-Type header, else the first meta element near the top of the page
// that names one (<meta charset=...> or a Content-Type in http-equiv form).
// Lower case, without quotes; empty when neither declares one.
QByteArray DeclaredCharset(const QByteArray& contentType, const QByteArray& page);

// A page's bytes as text: in the character set it declares, code page 936
// when it declares none.
QString PageText(const QByteArray& page, const QByteArray& contentType);

} // namespace mipo::platform
