/*
 * Helpers shared by the collection tests: a seeded byte pattern for input files, a whole-file
 * reader, a hand assembly of collection bytes, and a fixture that writes a project's input files
 * into its temporary folder. project builds an AlbumInfo whose avatar, album picture, item and
 * thumbnail paths all point at files written through write, so each file's content is pattern
 * output for a known seed.
 */
#include "CollectionFixture.h"

#include "cipher/qorCLS.h"
#include "collections/CipherKeys.h"
#include "collections/MipBytes.h"

#include <QDir>
#include <QFile>

namespace mipo::collections::test {

QByteArray pattern(int64_t size, int seed)
{
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    // A 32-bit xorshift state, started at a different point for each seed; each byte takes the low
    // 8 bits of the state after one step.
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed) * 7919u;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unopenable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray HandBuilt::bytes() const
{
    QByteArray plain;
    // Header, then record table, each value appended as a 32-bit little-endian integer.
    for (const int32_t v : header)
        appendLong(plain, v);
    for (const auto& [start, end] : ranges) {
        appendLong(plain, start);
        appendLong(plain, end);
    }
    const qorCLS cipher;
    // The index goes through three steps: plain bytes to triplet hex, that text enciphered with
    // IndexBlockKey, then the result's groups back to bytes. The block is therefore three times
    // the plain size, 80 bytes becoming 240.
    const QByteArray block = cipher.HexToBinArray(cipher.qorEnString(cipher.BinArrayToHex(plain), IndexBlockKey));
    const QByteArray album = cipher.HexToBinArray(cipher.qorEnString(albumText, AlbumInfoKey));
    QByteArray file;
    appendLong(file, static_cast<int32_t>(plain.size()));
    appendLong(file, static_cast<int32_t>(block.size()));
    // Layout: plain size, block size, index block, enciphered album text, then the areas exactly
    // as given.
    return file + block + album + areas;
}

QString CollectionFixture::write(const QString& name, const QByteArray& bytes) const
{
    const QString p = path(name);
    QFile file(p);
    // EXPECT rather than ASSERT, so a failed write is reported but the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << p.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return p;
}

QString CollectionFixture::workFolder() const
{
    const QString p = path(QStringLiteral("work"));
    // mkpath also succeeds when the folder exists, so repeated calls give the same folder.
    QDir().mkpath(p);
    return p;
}

AlbumInfo CollectionFixture::project(const std::vector<int64_t>& itemSizes, const std::vector<int64_t>& thumbSizes,
                                     int64_t avatarSize, int64_t albumPictureSize)
{
    AlbumInfo album;
    album.name = QStringLiteral("经典小游戏合集");
    album.author = QStringLiteral("小明");
    album.url = QStringLiteral("http://example.invalid/小明");
    album.urlLabel = QStringLiteral("我的主页");
    album.introduction = QStringLiteral("第一行\r\n第二行");
    if (avatarSize > 0)
        album.avatarFile = write(QStringLiteral("头像.jpg"), pattern(avatarSize, 1));
    if (albumPictureSize > 0)
        album.albumThumbFile = write(QStringLiteral("专辑.jpg"), pattern(albumPictureSize, 2));
    // thumbSizes is indexed alongside itemSizes, so it needs at least as many entries.
    for (size_t i = 0; i < itemSizes.size(); ++i) {
        // Seeds of 100 + i for items and 200 + i for thumbnails keep all inputs distinct; item
        // 149, for example, is pattern(size, 249).
        const QString file = write(QStringLiteral("单曲%1.swf").arg(i), pattern(itemSizes[i], 100 + static_cast<int>(i)));
        const QString thumb = thumbSizes[i] > 0
            ? write(QStringLiteral("缩略图%1.bmp").arg(i), pattern(thumbSizes[i], 200 + static_cast<int>(i)))
            : QString();
        // With no thumbnail the record ends in "||".
        album.items << QStringLiteral("D:\\游戏\\坦克%1||%2||介绍%1||%3").arg(i).arg(file, thumb);
    }
    return album;
}

} // namespace mipo::collections::test
