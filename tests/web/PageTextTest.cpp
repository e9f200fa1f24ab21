/*
 * Tests how the platform reads page text. DeclaredCharset takes the character set from the
 * Content-Type header first and from a meta tag only when the header names none, and returns it
 * lowered. BytesToText decodes with the named set, falling back to code page 936 when the name is
 * empty or unknown.
 */
#include "platform/PageText.h"

#include <gtest/gtest.h>

using namespace mipo::platform;

// Header beats meta (Big5 over gbk). A utf-16le meta reads as utf-8. Text outside a meta tag, and
// an empty value, give nothing. An empty header value falls through to the meta tag.
TEST(PageText, DeclaredCharacterSetFromHeaderThenMeta)
{
    const struct {
        const char* contentType;
        const char* page;
        const char* charset;
    } cases[] = {
        {"text/html; charset=UTF-8", "", "utf-8"},
        {"text/html;Charset=\"Big5\"", "<meta charset=gbk>", "big5"},
        {"text/html", "<html><head><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=gb2312'>", "gb2312"},
        {"", "<meta name=\"keywords\" content=\"x\"><meta charset = 'utf-8' />", "utf-8"},
        {"", "<meta charset=\"utf-16le\">", "utf-8"},
        {"", "<html><body>charset=utf-8</body></html>", ""},
        {"", "<meta charset=>", ""},
        {"text/html; charset=", "<meta charset=shift_jis>", "shift_jis"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeclaredCharset(c.contentType, c.page), QByteArray(c.charset)) << c.contentType << " | " << c.page;
}

TEST(PageText, NamedSetsDecodeAndUnknownOnesFallBackToCodePage936)
{
    const QString text = QStringLiteral("合集");
    // The same bytes decode alike whether GB2312 is named, an unknown name is given, or no name at
    // all, which shows the code page 936 fallback.
    EXPECT_EQ(BytesToText(QByteArray("\xBA\xCF\xBC\xAF"), QStringLiteral("GB2312")), text);
    EXPECT_EQ(BytesToText(QByteArray("\xBA\xCF\xBC\xAF"), QStringLiteral("no-such-set")), text);
    EXPECT_EQ(BytesToText(QByteArray("\xBA\xCF\xBC\xAF"), QString()), text);
    // A name with surrounding spaces and capitals is still found.
    EXPECT_EQ(BytesToText(text.toUtf8(), QStringLiteral(" UTF-8 ")), text);
    EXPECT_EQ(BytesToText(QByteArray("\xA6\x58\xB6\xB0"), QStringLiteral("big5")), text);
}
