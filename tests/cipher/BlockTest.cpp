/*
 * Tests the qorCLS block cipher. Its core run as plain DES is checked against OpenSSL on random
 * keys and blocks, and the variant's output for one fixed block is pinned. The tests also check
 * the zero padding that qorEncode and qorDecode add to their input in place, that equal blocks
 * encode alike, and that encoding and decoding undo each other in either order.
 */
#include "cipher/qorCLS.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <openssl/des.h>

namespace {

// Reads the bytes big-endian, first byte highest, so bytes 01 02 give 0x0102; bytes beyond the
// eighth shift the first ones out of the top.
uint64_t toInt(const QByteArray& b)
{
    uint64_t v = 0;
    for (char c : b)
        v = (v << 8) | static_cast<uint8_t>(c);
    return v;
}

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// The core run as plain DES must agree with OpenSSL everywhere: this pins the
// permutations, the key schedule and every S-box entry.
TEST(BlockCipher, StandardFormMatchesOpenSsl)
{
    // A fixed seed makes the pair index reported on failure reproducible.
    QRandomGenerator rng(20261212);
    for (int i = 0; i < 4000; ++i) {
        std::array<uint8_t, 8> key;
        DES_cblock k, in, out;
        for (int j = 0; j < 8; ++j) {
            key[j] = k[j] = static_cast<uint8_t>(rng.bounded(256));
            in[j] = static_cast<uint8_t>(rng.bounded(256));
        }
        DES_key_schedule ks;
        // The unchecked form schedules random bytes as given, whatever their parity bits.
        DES_set_key_unchecked(&k, &ks);
        DES_ecb_encrypt(&in, &out, &ks, DES_ENCRYPT);
        // Packs OpenSSL's input and output big-endian, the form standardDesEncryptBlock takes and
        // returns.
        uint64_t block = 0, expected = 0;
        for (int j = 0; j < 8; ++j) {
            block = (block << 8) | in[j];
            expected = (expected << 8) | out[j];
        }
        ASSERT_EQ(qorCLS::standardDesEncryptBlock(block, key), expected) << "pair " << i;
    }
}

TEST(BlockCipher, VariantDiffersFromDesAsDefined)
{
    const QByteArray block = fromHex("5170A5733EC32431");
    std::array<uint8_t, 8> key{'7', '1', '9', '4', '0', '3', '8', '5'};
    EXPECT_EQ(qorCLS::standardDesEncryptBlock(toInt(block), key), 0x3D64B2350EBA0974ull);

    qorCLS c;
    QByteArray in = block, out;
    // The same block and key give a different result than the plain DES value above, which shows
    // the variant is not plain DES.
    c.qorEncode(in, "71940385", out);
    EXPECT_EQ(out.toHex().toUpper(), QByteArray("3E98713A0D7506B8"));
    QByteArray back;
    c.qorDecode(out, "71940385", back);
    EXPECT_EQ(back, block);
}

TEST(BlockCipher, PaddingIsAddedInPlaceAndKept)
{
    qorCLS c;
    for (int n : {0, 5, 12, 16, 40000}) {
        QByteArray plain(n, '\0');
        for (int i = 0; i < n; ++i)
            plain[i] = static_cast<char>(i * 7 + 1);
        const QByteArray original = plain;
        // Starts non-empty, so the size check below shows the output is replaced rather than
        // appended to.
        QByteArray cipher = "old content";
        c.qorEncode(plain, "20061226", cipher);
        // Rounds up to a multiple of eight: 5 gives 8, 12 gives 16, while 0 and 40000 stay as they
        // are.
        const int padded = (n + 7) / 8 * 8;
        ASSERT_EQ(plain.size(), padded) << n;
        EXPECT_EQ(plain.left(n), original);
        EXPECT_EQ(plain.mid(n), QByteArray(padded - n, '\0'));
        ASSERT_EQ(cipher.size(), padded) << n;
        QByteArray back;
        c.qorDecode(cipher, "20061226", back);
        EXPECT_EQ(back, plain) << n; // padding is never removed
    }
}

TEST(BlockCipher, ElectronicCodebookAndBothDirectionsUndoEachOther)
{
    qorCLS c;
    QByteArray twoBlocks = fromHex("0123456789ABCDEF0123456789ABCDEF");
    QByteArray out;
    c.qorEncode(twoBlocks, "k", out);
    EXPECT_EQ(out.left(8), out.mid(8)); // equal blocks give equal cipher blocks

    QRandomGenerator rng(7);
    for (int i = 0; i < 200; ++i) {
        QByteArray block(8, '\0');
        for (auto& b : block)
            b = static_cast<char>(rng.bounded(256));
        const QString key = QString::number(rng.bounded(100000000));
        QByteArray a = block, enc, dec;
        c.qorEncode(a, key, enc);
        c.qorDecode(enc, key, dec);
        EXPECT_EQ(dec, block);
        // Decoding first and then encoding must also restore the block.
        QByteArray b2 = block, dec2, enc2;
        c.qorDecode(b2, key, dec2);
        c.qorEncode(dec2, key, enc2);
        EXPECT_EQ(enc2, block);
    }
}

TEST(BlockCipher, DecodePadsAShortInput)
{
    qorCLS c;
    // Twelve bytes are padded in place to sixteen, as qorEncode does.
    QByteArray in(12, 'x'), out;
    c.qorDecode(in, "1", out);
    EXPECT_EQ(in.size(), 16);
    EXPECT_EQ(out.size(), 16);
}
