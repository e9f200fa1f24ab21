#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The program's block cipher: a DES variant on 8-byte blocks, electronic
// codebook, zero padding that is kept, the key taken from the first eight
// code page 936 bytes of a key text. It differs from DES in the last entry of
// the expansion table and in how the halves enter the first round and leave
// the last, so standard DES can neither read nor write what it makes.
// Collection files, project files and three service replies depend on it
// bit for bit.
class qorCLS {
public:
    // Every object shares the one constant copy of the tables; nothing else is kept.
    qorCLS() = default;

    // Pads sCode in place with zero bytes to a multiple of 8 and replaces
    // bReturn with the cipher (or plain) bytes. An empty sCode leaves bReturn empty.
    void qorEncode(QByteArray& sCode, const QString& skey, QByteArray& bReturn) const;
    void qorDecode(QByteArray& sCode, const QString& skey, QByteArray& bReturn) const;

    // Three characters per byte: two upper-case hex digits and a random noise digit.
    QString BinArrayToHex(const QByteArray& Bin) const;
    // Length / 3 bytes from the first two characters of every group; reading a
    // pair stops at its first character that is not a hex digit.
    QByteArray HexToBinArray(const QString& sHex) const;

    QString qorEnString(const QString& EnString, const QString& Key) const;
    // The result keeps the 0 to 7 U+0000 characters of the padding.
    QString qorDeString(const QString& DeString, const QString& Key) const;

    // The fifteen constant tables, positions counted from 0.
    struct Tables {
        std::array<uint8_t, 64> IP, FP;
        std::array<uint8_t, 48> E;
        std::array<uint8_t, 32> P;
        uint8_t S[8][4][16]; // S1..S8, [row][column]
        std::array<uint8_t, 56> PC1;
        std::array<uint8_t, 48> PC2;
        std::array<uint8_t, 17> Shifts;
    };
    static const Tables& tables();

    // The sixteen 48-bit round keys of a key text, K1 first, bit 0 of the
    // standard's numbering in bit 47 of each value.
    using RoundKeys = std::array<uint64_t, 16>;
    static RoundKeys MakeRoundKeys(const QString& keyText);
    static RoundKeys MakeRoundKeys(const std::array<uint8_t, 8>& keyBytes);

    // Test hook: the same core run as plain DES (expansion entry 47 back to 0,
    // the standard's arrangement of halves), so that every table and the key
    // schedule can be checked against an independent DES.
    static uint64_t standardDesEncryptBlock(uint64_t block, const std::array<uint8_t, 8>& keyBytes);
};
