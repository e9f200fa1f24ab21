#include "platform/PageText.h"

#include "platform/AnsiCodec.h"

#include <QStringDecoder>

namespace mipo::platform {
namespace {

// Pages declare their character set in the head; looking further costs time
// on large pages and finds text that is not a declaration.
constexpr qsizetype MetaScanLength = 4096;

bool isCodePage936(const QByteArray& name)
{
    static const char* const names[] = {"gb2312", "gbk", "cp936", "x-gbk", "ms936", "windows-936", "csgb2312", "csgbk"};
    for (const char* n : names) {
        if (name == n)
            return true;
    }
    return false;
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
}

// The value after "charset" (and "=", spaces and one quote) at `from` in a
// lower-cased text, or empty.
QByteArray charsetValueAt(const QByteArray& lower, qsizetype from, qsizetype end)
{
    qsizetype i = from + 7; // past "charset"
    while (i < end && (lower[i] == ' ' || lower[i] == '\t'))
        ++i;
    if (i >= end || lower[i] != '=')
        return {};
    ++i;
    while (i < end && (lower[i] == ' ' || lower[i] == '\t' || lower[i] == '"' || lower[i] == '\''))
        ++i;
    const qsizetype start = i;
    while (i < end && isNameChar(lower[i]))
        ++i;
    return lower.mid(start, i - start);
}

QByteArray charsetIn(const QByteArray& lower, qsizetype from, qsizetype end)
{
    for (qsizetype at = lower.indexOf("charset", from); at >= 0 && at < end; at = lower.indexOf("charset", at + 7)) {
        const QByteArray value = charsetValueAt(lower, at, end);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

QString BytesToText(const QByteArray& bytes, const QString& charset)
{
    const QByteArray name = charset.trimmed().toLower().toLatin1();
    if (name.isEmpty() || isCodePage936(name))
        return AnsiCodec::fromAnsi(bytes);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return AnsiCodec::fromAnsi(bytes);
    return decoder.decode(bytes);
}

QByteArray DeclaredCharset(const QByteArray& contentType, const QByteArray& page)
{
    const QByteArray header = contentType.toLower();
    QByteArray name = charsetIn(header, 0, header.size());
    if (!name.isEmpty())
        return name;
    const QByteArray head = page.left(MetaScanLength).toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0; meta = head.indexOf("<meta", meta + 5)) {
        qsizetype end = head.indexOf('>', meta);
        if (end < 0)
            end = head.size();
        name = charsetIn(head, meta, end);
        // A page read byte by byte to find its meta element cannot be UTF-16;
        // browsers take such a declaration as UTF-8.
        if (name.startsWith("utf-16"))
            return "utf-8";
        if (!name.isEmpty())
            return name;
    }
    return {};
}

QString PageText(const QByteArray& page, const QByteArray& contentType)
{
    return BytesToText(page, QString::fromLatin1(DeclaredCharset(contentType, page)));
}

} // namespace mipo::platform
