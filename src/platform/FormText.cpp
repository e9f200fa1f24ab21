/*
 * Percent-encodes text for a form body or query: ASCII is handled a character at a time, while
 * each run of non-ASCII characters goes through AnsiCodec::toAnsi and every byte of the result is
 * escaped.
 */
#include "platform/FormText.h"

#include "platform/AnsiCodec.h"

namespace mipo::platform {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendEscaped(QByteArray& out, unsigned char byte)
{
    out.append('%');
    // High nibble, then low: 0x2F becomes "%2F".
    out.append(kHex[byte >> 4]);
    out.append(kHex[byte & 15]);
}

bool unreserved(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.'
        || c == u'*';
}

} // namespace

QByteArray FormEncode(const QString& text, AsciiPass pass)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            // A space becomes '+' under either pass.
            if (c == u' ')
                out.append('+');
            else if (pass == AsciiPass::All || unreserved(c))
                out.append(static_cast<char>(c));
            else
                appendEscaped(out, static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        // A run of other characters goes through the code page in one piece,
        // so surrogate pairs stay together.
        qsizetype end = i;
        while (end < text.size() && text[end].unicode() >= 0x80)
            ++end;
        // Every byte from the codec is escaped, even one below 0x80, so none can act as '&', '='
        // or '+'.
        for (const char b : AnsiCodec::toAnsi(text.mid(i, end - i)))
            appendEscaped(out, static_cast<unsigned char>(b));
        i = end;
    }
    return out;
}

} // namespace mipo::platform
