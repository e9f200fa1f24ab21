#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

using mipo::platform::AnsiCodec;

namespace {

struct Case {
    const char16_t* text;
    QByteArray bytes;
};

QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

TEST(AnsiCodec, KnownCharactersBothWays)
{
    const Case cases[] = {
        {u"合", QByteArray("\xBA\xCF")},
        {u"€", QByteArray("\x80")},
        {u"·", QByteArray("\xA1\xA4")},
        {u"—", QByteArray("\xA1\xAA")},
        {u"1234567合", QByteArray("1234567\xBA\xCF")},
        {u"合集文件", QByteArray("\xBA\xCF\xBC\xAF\xCE\xC4\xBC\xFE")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiCodec::toAnsi(str(c.text)), c.bytes) << QString(str(c.text)).toStdString();
        EXPECT_EQ(AnsiCodec::fromAnsi(c.bytes), str(c.text)) << c.bytes.toHex().toStdString();
    }
}

TEST(AnsiCodec, NulPassesBothWays)
{
    const QString text = QString("a") + QChar(0) + QString("b") + QChar(0);
    const QByteArray bytes("a\0b\0", 4);
    EXPECT_EQ(AnsiCodec::toAnsi(text), bytes);
    EXPECT_EQ(AnsiCodec::fromAnsi(bytes), text);
}

TEST(AnsiCodec, UnmappableCharactersBecomeQuestionMarksEveryTime)
{
    // Thai, an emoji (a surrogate pair) and a lone surrogate are not in the code page.
    const QString text = QString::fromUtf16(u"x\u0E01y\U0001F600z") + QChar(0xD800) + "w";
    EXPECT_EQ(AnsiCodec::toAnsi(text), QByteArray("x?y?z?w"));
    EXPECT_EQ(AnsiCodec::toAnsi(text), AnsiCodec::toAnsi(text));
}

TEST(AnsiCodec, BadBytesAreReplacedAndDecodingGoesOn)
{
    const QChar bad(0xFFFD);
    // 0xFF is never valid; a lead byte with a bad trail byte; a lead byte at the end.
    EXPECT_EQ(AnsiCodec::fromAnsi(QByteArray("a\xFF"
                                             "b")),
              QString("a") + bad + "b");
    EXPECT_EQ(AnsiCodec::fromAnsi(QByteArray("\xBA\x0A"
                                             "c")),
              QString(bad) + "\nc");
    EXPECT_EQ(AnsiCodec::fromAnsi(QByteArray("ok\xBA")), QString("ok") + bad);
    // Windows has no character at A8BF; the rest still comes through.
    const QString decoded = AnsiCodec::fromAnsi(QByteArray("\xA8\xBF"
                                                           "\xBA\xCF"));
    EXPECT_TRUE(decoded.endsWith(QString::fromUtf16(u"合")));
}

TEST(AnsiCodec, EmptyStaysEmpty)
{
    EXPECT_TRUE(AnsiCodec::toAnsi(QString()).isEmpty());
    EXPECT_TRUE(AnsiCodec::fromAnsi(QByteArray()).isEmpty());
}
