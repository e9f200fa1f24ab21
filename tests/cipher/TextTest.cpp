/*
 * Checks the text cipher's two layers. The first is the triplet hex form: each byte becomes two
 * upper-case hex digits plus a noise digit that readers skip. The second is the string cipher
 * built on it, which pads the text's code page bytes with NULs to a multiple of 8 and turns them
 * into triplet text. Round trips go from BinArrayToHex to HexToBinArray, and from qorEnString to
 * qorDeString with the same key. Deciphering ignores blanks, letter case and the noise digits.
 */
#include "cipher/qorCLS.h"

#include "platform/AnsiCodec.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

using mipo::platform::AnsiCodec;

namespace {

QString nuls(int n)
{
    return QString(n, QChar(0));
}

} // namespace

TEST(TripletHex, ThreeCharactersPerByteWithANoiseDigit)
{
    // Seeding makes the noise digits repeat from run to run; only the first two characters of each
    // group are checked.
    mipo::platform::Random::seed(1);
    qorCLS c;
    const QString text = c.BinArrayToHex(QByteArray("\x0A\x00\xFF", 3));
    ASSERT_EQ(text.size(), 9);
    EXPECT_EQ(text.mid(0, 2), "0A");
    EXPECT_EQ(text.mid(3, 2), "00");
    EXPECT_EQ(text.mid(6, 2), "FF");
    for (QChar ch : text)
        EXPECT_TRUE(QString("0123456789ABCDEF").contains(ch));
    EXPECT_TRUE(c.BinArrayToHex({}).isEmpty());

    // The noise digits vary and are never read back.
    QByteArray bytes(300, '\0');
    // All 256 byte values appear, so every digit pair is read back at least once.
    for (int i = 0; i < 300; ++i)
        bytes[i] = static_cast<char>(i);
    const QString a = c.BinArrayToHex(bytes), b = c.BinArrayToHex(bytes);
    EXPECT_NE(a, b);
    EXPECT_EQ(c.HexToBinArray(a), bytes);
    EXPECT_EQ(c.HexToBinArray(b), bytes);
}

TEST(TripletHex, ReadingStopsAtTheFirstNonDigitOfAPair)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // The byte count is the text length divided by 3, rounded down. Within a group the pair is
    // read as hex digits up to the first non-digit, so "A#1" gives 0x0A and "#A1" gives 0.
    const Case cases[] = {
        {"", {}},
        {"AB", {}}, // under one group
        {"AB7", QByteArray("\xAB")},
        {"ab7cd", QByteArray("\xAB")},  // lower case; a partial group is ignored
        {"ABZ", QByteArray("\xAB")},    // the third character is never read
        {"A#1", QByteArray("\x0A")},    // second not a digit: the first alone
        {"#A1", QByteArray("\x00", 1)}, // first not a digit: 0
        {" A1", QByteArray("\x00", 1)}, // no blanks skipped
        {"-11", QByteArray("\x00", 1)}, // no sign
        {"+F1", QByteArray("\x00", 1)},
        {"0x1", QByteArray("\x00", 1)}, // no prefix
        {"F 1", QByteArray("\x0F")},
        {"12x34y5", QByteArray("\x12\x34")}, // 7 characters: 2 bytes
    };
    qorCLS c;
    for (const auto& cs : cases)
        EXPECT_EQ(c.HexToBinArray(cs.text), cs.bytes) << cs.text.toStdString();
}

TEST(TextCipher, RoundTripKeepsThePaddingAsNuls)
{
    qorCLS c;
    const QString key = "20061226";
    struct Case {
        QString text;
        int nulCount;
    };
    const Case cases[] = {
        {"12345678", 0},
        {"123456789", 7},
        {QString::fromUtf16(u"合集名称|*|作者|*|http://a.b/|*|主页"), 0},
        {"abcdefghijklm", 3},
    };
    for (const auto& cs : cases) {
        const int bytes = AnsiCodec::toAnsi(cs.text).size();
        // Padding to whole 8-byte blocks: 9 bytes get (8 - 1) % 8 = 7 NULs, 13 bytes get 3, and a
        // multiple of 8 gets (8 - 0) % 8 = 0.
        const int expectedNuls = (8 - bytes % 8) % 8;
        const QString cipher = c.qorEnString(cs.text, key);
        // Each padded byte becomes one three-character group, so "123456789" pads to 16 bytes and
        // gives 48 characters.
        EXPECT_EQ(cipher.size(), 3 * (bytes + expectedNuls));
        EXPECT_EQ(c.qorDeString(cipher, key), cs.text + nuls(expectedNuls));
    }
    EXPECT_EQ(c.qorDeString(c.qorEnString("abcdefghijklm", key), key), QString("abcdefghijklm") + nuls(3));
}

TEST(TextCipher, BlanksAndCaseInTheCipherTextDoNotMatter)
{
    qorCLS c;
    const QString cipher = c.qorEnString(QString::fromUtf16(u"版本 1.2 |#| 下载"), "1234");
    QString spaced;
    // A blank goes after every fourth character, so blanks fall both inside groups and between
    // them.
    for (int i = 0; i < cipher.size(); ++i)
        spaced += cipher[i] + QString(i % 4 == 0 ? " " : "");
    const QString expected = c.qorDeString(cipher, "1234");
    EXPECT_EQ(c.qorDeString(spaced, "1234"), expected);
    EXPECT_EQ(c.qorDeString(cipher.toLower(), "1234"), expected);
    // Stored bytes turned back into text decipher alike.
    EXPECT_EQ(c.qorDeString(c.BinArrayToHex(c.HexToBinArray(cipher)), "1234"), expected);
}

TEST(TextCipher, EmptyAndTooShortInputsGiveEmptyText)
{
    qorCLS c;
    EXPECT_TRUE(c.qorEnString("", "k").isEmpty());
    EXPECT_TRUE(c.qorDeString("", "k").isEmpty());
    // "A1" is shorter than one group, and so is "  A 1  " once its blanks are dropped.
    EXPECT_TRUE(c.qorDeString("A1", "k").isEmpty());
    EXPECT_TRUE(c.qorDeString("  A 1  ", "k").isEmpty());
}

TEST(TextCipher, LargeTextsBeyondTheOldLimitsRoundTrip)
{
    qorCLS c;
    QString text;
    for (int i = 0; i < 3500; ++i) // about 44,000 code page bytes
        text += QString::fromUtf16(u"合集第") + QString::number(i) + "|#|";
    ASSERT_GT(AnsiCodec::toAnsi(text).size(), 40000);
    const QString back = c.qorDeString(c.qorEnString(text, "20061226"), "20061226");
    EXPECT_EQ(back.left(text.size()), text);
    // The only difference is the NUL padding, which is fewer than 8 characters.
    EXPECT_LT(back.size() - text.size(), 8);
}
