/*
 * Implements a DES-style 64-bit block cipher, with ANSI text going in and hex-like text coming
 * out. The key text gives up to eight ANSI bytes, which MakeRoundKeys turns into sixteen 48-bit
 * round keys. runBlocks pads the input to whole blocks and runs sixteen Feistel rounds on each
 * block, using byte-indexed tables built once from kTables. qorEnString writes each cipher byte as
 * two hex digits plus a random filler character, and qorDeString reads those triples back before
 * decoding. standardDesEncryptBlock runs the same tables with the standard expansion and the final
 * half exchange.
 */
#include "cipher/qorCLS.h"

#include "platform/AnsiCodec.h"
#include "platform/Random.h"

#include <bit>

using mipo::platform::AnsiCodec;
using mipo::platform::Random;

namespace {

// The tables as FIPS 46-3 prints them, positions counted from 1 there and
// from 0 here, except the last expansion entry: this cipher feeds bit 30 of
// the right half into the last S-box input where the standard feeds bit 0.
constexpr qorCLS::Tables kTables = {
    // IP
    {57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3, 61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
     56, 48, 40, 32, 24, 16, 8, 0, 58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22, 14, 6},
    // FP
    {39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29, 36, 4, 44, 12, 52, 20, 60, 28,
     35, 3, 43, 11, 51, 19, 59, 27, 34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25, 32, 0, 40, 8,  48, 16, 56, 24},
    // E
    {31, 0,  1,  2,  3,  4,  3,  4,  5,  6,  7,  8,  7,  8,  9,  10, 11, 12, 11, 12, 13, 14, 15, 16,
     15, 16, 17, 18, 19, 20, 19, 20, 21, 22, 23, 24, 23, 24, 25, 26, 27, 28, 27, 28, 29, 30, 31, 30},
    // P
    {15, 6, 19, 20, 28, 11, 27, 16, 0, 14, 22, 25, 4, 17, 30, 9, 1, 7, 23, 13, 31, 26, 2, 8, 18, 12, 29, 5, 21, 10, 3, 24},
    // S1..S8
    {
        {
            {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
            {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
            {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
            {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
        },
        {
            {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
            {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
            {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
            {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
        },
        {
            {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
            {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
            {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
            {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
        },
        {
            {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
            {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
            {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
            {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
        },
        {
            {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
            {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
            {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
            {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
        },
        {
            {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
            {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
            {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
            {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
        },
        {
            {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
            {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
            {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
            {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
        },
        {
            {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
            {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
            {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
            {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11},
        },
    },
    // PC1
    {56, 48, 40, 32, 24, 16, 8,  0, 57, 49, 41, 33, 25, 17, 9,  1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35,
     62, 54, 46, 38, 30, 22, 14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 60, 52, 44, 36, 28, 20, 12, 4, 27, 19, 11, 3},
    // PC2
    {13, 16, 10, 23, 0,  4,  2,  27, 14, 5,  20, 9,  22, 18, 11, 3,  25, 7,  15, 6,  26, 19, 12, 1,
     40, 51, 30, 36, 46, 54, 29, 39, 50, 44, 32, 47, 43, 48, 38, 55, 33, 52, 45, 41, 49, 35, 28, 31},
    // Shifts (entry 0 unused)
    {0, 1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1},
};

// Bit vectors are held in integers with element 0 in the most significant
// used bit: element e of an n-element vector is bit n - 1 - e.
template <size_t N> uint64_t permute(uint64_t in, int inBits, const std::array<uint8_t, N>& table)
{
    // Output element i copies input element table[i]: each step shifts the output left by one
    // place and appends that bit, so a table entry of 0 copies the input's most significant bit.
    uint64_t out = 0;
    for (size_t i = 0; i < N; ++i)
        out = (out << 1) | ((in >> (inBits - 1 - table[i])) & 1);
    return out;
}

// Precomputed forms of the tables, so that a block costs table look-ups
// instead of bit-by-bit moves. Every result equals the bit-vector form.
struct FastTables {
    uint64_t ip[8][256];
    uint64_t fp[8][256];
    uint32_t sp[8][64]; // S-box j then P, indexed by the 6-bit group b0..b5
    uint64_t pc1[8][256];
    uint64_t pc2[7][256]; // over the 56-bit C followed by D

    FastTables()
    {
        for (int pos = 0; pos < 8; ++pos) {
            for (int v = 0; v < 256; ++v) {
                // Byte pos occupies bits 56-8·pos upward, so pos 0 is the top byte. Each output
                // bit copies exactly one input bit, so permuting each byte alone and ORing the
                // eight results gives the full permutation.
                const uint64_t in = static_cast<uint64_t>(v) << (56 - 8 * pos);
                ip[pos][v] = permute(in, 64, kTables.IP);
                fp[pos][v] = permute(in, 64, kTables.FP);
                pc1[pos][v] = permute(in, 64, kTables.PC1);
                // PC2 reads a 56-bit input, so only seven bytes are used, placed from bit 48
                // downward.
                if (pos < 7)
                    pc2[pos][v] = permute(static_cast<uint64_t>(v) << (48 - 8 * pos), 56, kTables.PC2);
            }
        }
        for (int j = 0; j < 8; ++j) {
            for (int g = 0; g < 64; ++g) {
                // The outer bits b0 and b5 pick the row and the middle four bits pick the column:
                // g = 0b100001 (33) gives row 3 and column 0.
                const int row = ((g >> 4) & 2) | (g & 1);
                const int col = (g >> 1) & 15;
                // The four output bits of S-box j go into nibble j before P is applied. P only
                // moves bits, so ORing the eight sp entries of a round gives P applied to the
                // joined S-box outputs.
                const uint32_t t = static_cast<uint32_t>(kTables.S[j][row][col]) << (28 - 4 * j);
                sp[j][g] = static_cast<uint32_t>(permute(t, 32, kTables.P));
            }
        }
    }
};

const FastTables& fast()
{
    // Built once on first use; initialisation of a function-local static is thread-safe in C++11
    // and later.
    static const FastTables tables;
    return tables;
}

uint64_t applyByteTable(const uint64_t (&table)[8][256], uint64_t v)
{
    uint64_t out = 0;
    // Each byte of v indexes its own table, and the ORs put the permuted word together.
    for (int pos = 0; pos < 8; ++pos)
        out |= table[pos][(v >> (56 - 8 * pos)) & 0xFF];
    return out;
}

// The cipher function. Groups 1 to 7 are windows of six neighbouring
// elements of R; group 8 is elements 27 to 31 and then element 30 (the
// standard takes element 0 there).
using KeyGroups = std::array<std::array<uint8_t, 8>, 16>;

// Each round key cut into the eight six-bit pieces that meet the S-box inputs.
KeyGroups keyGroups(const qorCLS::RoundKeys& keys)
{
    KeyGroups g{};
    for (int r = 0; r < 16; ++r)
        for (int j = 0; j < 8; ++j)
            g[r][j] = static_cast<uint8_t>((keys[r] >> (42 - 6 * j)) & 63);
    return g;
}

template <bool Standard> uint32_t roundFunction(uint32_t r, const std::array<uint8_t, 8>& k, const FastTables& ft)
{
    // Group 8 takes elements 27 to 31 and then one more element. In the standard form that element
    // is 0, brought in by rotating left by 1; here it is element 30, which is bit 1 of r.
    const uint32_t last = Standard ? (std::rotl(r, 1) & 63) : (((r & 0x1F) << 1) | ((r >> 1) & 1));
    // Group 1 wraps round: rotating right by 27 brings element 31 and then elements 0 to 4 into
    // the low six bits. Each later group starts four elements further on, which is why the shifts
    // step down from 23 to 3.
    return ft.sp[0][(std::rotr(r, 27) & 63) ^ k[0]] | ft.sp[1][((r >> 23) & 63) ^ k[1]] | ft.sp[2][((r >> 19) & 63) ^ k[2]]
        | ft.sp[3][((r >> 15) & 63) ^ k[3]] | ft.sp[4][((r >> 11) & 63) ^ k[4]] | ft.sp[5][((r >> 7) & 63) ^ k[5]]
        | ft.sp[6][((r >> 3) & 63) ^ k[6]] | ft.sp[7][last ^ k[7]];
}

uint64_t loadBlock(const char* p)
{
    // Big-endian: p[0] becomes the most significant byte, and storeBlock writes the bytes back in
    // the same order.
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<uint8_t>(p[i]);
    return v;
}

void storeBlock(uint64_t v, char* p)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

enum class Direction { Encode, Decode };

void runBlocks(QByteArray& sCode, const QString& skey, QByteArray& bReturn, Direction dir)
{
    const KeyGroups keys = keyGroups(qorCLS::MakeRoundKeys(skey));
    const qsizetype n = sCode.size();
    // Empty input gives empty output and leaves sCode untouched.
    if (n == 0) {
        bReturn.clear();
        return;
    }
    // The caller's array is padded in place with zero bytes to a multiple of 8, so 13 bytes become
    // 16; the output has the padded length.
    if (n % 8 != 0)
        sCode.append(QByteArray(8 - n % 8, '\0'));
    bReturn = QByteArray(sCode.size(), '\0');

    const FastTables& ft = fast();
    const char* in = sCode.constData();
    char* out = bReturn.data();
    for (qsizetype b = 0; b < sCode.size(); b += 8) {
        const uint64_t u = applyByteTable(ft.ip, loadBlock(in + b));
        uint64_t w;
        if (dir == Direction::Encode) {
            uint32_t l = static_cast<uint32_t>(u >> 32), r = static_cast<uint32_t>(u);
            for (int round = 0; round < 16; ++round) {
                const uint32_t next = l ^ roundFunction<false>(r, keys[round], ft);
                l = r;
                r = next;
            }
            // After the last round the halves are written as l||r without the usual exchange, and
            // the decode branch allows for this by taking the first half as its right half.
            w = (static_cast<uint64_t>(l) << 32) | r; // halves not exchanged
        } else {
            // The first half of the block enters the first round as the right half.
            uint32_t r = static_cast<uint32_t>(u >> 32), l = static_cast<uint32_t>(u);
            for (int round = 0; round < 16; ++round) {
                // Round keys are applied in reverse. After k rounds, (l, r) holds the (r, l) that
                // encoding had after round 16-k, so after sixteen rounds r||l is the original
                // block.
                const uint32_t next = l ^ roundFunction<false>(r, keys[15 - round], ft);
                l = r;
                r = next;
            }
            w = (static_cast<uint64_t>(r) << 32) | l;
        }
        storeBlock(applyByteTable(ft.fp, w), out + b);
    }
}

// Returns the value of one hex digit in either case, or -1 for any other character.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

const qorCLS::Tables& qorCLS::tables()
{
    return kTables;
}

qorCLS::RoundKeys qorCLS::MakeRoundKeys(const QString& keyText)
{
    std::array<uint8_t, 8> bytes{};
    // Only the first eight ANSI bytes count, and a shorter key leaves the rest zero: "abc" gives
    // a, b, c followed by five zero bytes.
    const QByteArray ansi = AnsiCodec::toAnsi(keyText);
    for (int i = 0; i < 8 && i < ansi.size(); ++i)
        bytes[i] = static_cast<uint8_t>(ansi[i]);
    return MakeRoundKeys(bytes);
}

qorCLS::RoundKeys qorCLS::MakeRoundKeys(const std::array<uint8_t, 8>& keyBytes)
{
    uint64_t key = 0;
    for (uint8_t b : keyBytes)
        key = (key << 8) | b;
    const FastTables& ft = fast();
    const uint64_t selection = applyByteTable(ft.pc1, key);
    // PC1 yields 56 bits: C is the upper 28 and D the lower 28.
    uint32_t c = static_cast<uint32_t>(selection >> 28) & 0xFFFFFFF;
    uint32_t d = static_cast<uint32_t>(selection) & 0xFFFFFFF;
    RoundKeys keys{};
    for (int r = 1; r <= 16; ++r) {
        const int s = kTables.Shifts[r];
        // Each half rotates left within 28 bits by the round's shift; with s = 2, bit 27 comes
        // back in at bit 1 and bit 26 at bit 0.
        c = ((c << s) | (c >> (28 - s))) & 0xFFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0xFFFFFFF;
        const uint64_t cd = (static_cast<uint64_t>(c) << 28) | d;
        uint64_t k = 0;
        // PC2 is applied through seven byte tables over the 56-bit C||D.
        for (int pos = 0; pos < 7; ++pos)
            k |= ft.pc2[pos][(cd >> (48 - 8 * pos)) & 0xFF];
        keys[r - 1] = k;
    }
    return keys;
}

uint64_t qorCLS::standardDesEncryptBlock(uint64_t block, const std::array<uint8_t, 8>& keyBytes)
{
    const KeyGroups keys = keyGroups(MakeRoundKeys(keyBytes));
    const FastTables& ft = fast();
    const uint64_t u = applyByteTable(ft.ip, block);
    uint32_t l = static_cast<uint32_t>(u >> 32), r = static_cast<uint32_t>(u);
    for (int round = 0; round < 16; ++round) {
        const uint32_t next = l ^ roundFunction<true>(r, keys[round], ft);
        l = r;
        r = next;
    }
    // Unlike runBlocks, this path exchanges the halves before FP, writing r||l.
    return applyByteTable(ft.fp, (static_cast<uint64_t>(r) << 32) | l);
}

void qorCLS::qorEncode(QByteArray& sCode, const QString& skey, QByteArray& bReturn) const
{
    runBlocks(sCode, skey, bReturn, Direction::Encode);
}

void qorCLS::qorDecode(QByteArray& sCode, const QString& skey, QByteArray& bReturn) const
{
    runBlocks(sCode, skey, bReturn, Direction::Decode);
}

QString qorCLS::BinArrayToHex(const QByteArray& Bin) const
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // Each byte becomes three characters: two hex digits and one random digit that HexToBinArray
    // skips, so 0x4A may come out as "4A7". The same input can therefore give different text on
    // each call.
    QString text(Bin.size() * 3, Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : Bin) {
        const auto b = static_cast<uint8_t>(c);
        *out++ = QChar(digits[b >> 4]);
        *out++ = QChar(digits[b & 15]);
        *out++ = QChar(digits[static_cast<int>(Random::next() * 16) & 15]);
    }
    return text;
}

QByteArray qorCLS::HexToBinArray(const QString& sHex) const
{
    // Only whole triples are read, and one or two trailing characters are dropped: seven
    // characters give two bytes.
    const qsizetype n = sHex.size() / 3;
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i) {
        // A pair is read like a hex number: reading stops at the first
        // character that is not a digit.
        const int hi = hexDigit(sHex[3 * i]);
        // A first character that is not a hex digit leaves the byte at 0.
        if (hi < 0)
            continue;
        const int lo = hexDigit(sHex[3 * i + 1]);
        // A second character that is not a hex digit keeps only the first digit: "4Z" gives 4.
        bytes[i] = static_cast<char>(lo < 0 ? hi : hi * 16 + lo);
    }
    return bytes;
}

QString qorCLS::qorEnString(const QString& EnString, const QString& Key) const
{
    QByteArray plain = AnsiCodec::toAnsi(EnString);
    QByteArray cipher;
    qorEncode(plain, Key, cipher);
    return BinArrayToHex(cipher);
}

QString qorCLS::qorDeString(const QString& DeString, const QString& Key) const
{
    QString compact = DeString;
    // Spaces are removed first, so text with spaces between the triples still lines up.
    compact.remove(QChar(u' '));
    QByteArray cipher = HexToBinArray(compact);
    QByteArray plain;
    qorDecode(cipher, Key, plain);
    // The zero bytes added as padding during encoding are still present in the bytes passed to
    // fromAnsi.
    return AnsiCodec::fromAnsi(plain);
}
