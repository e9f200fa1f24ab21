/*
 * Checks CollectionIndex, which lays out a collection file from the sizes of its parts and reads a
 * plain index back from its triplet hex text. The plain index is an eight-value region header
 * followed by a record table of (start, end) pairs, in this order: avatar, album picture, one
 * thumbnail per item, one payload per item. Each pair is a 1-based inclusive range inside its own
 * area. The tests build indexes, turn them into text, patch single values and check which texts
 * are refused; MipBytes supplies the little-endian 32-bit reads and writes.
 */
#include "collections/CollectionIndex.h"
#include "collections/MipBytes.h"

#include <gtest/gtest.h>
#include <limits>

using namespace mipo::collections;

namespace {

CollectionIndex::Sizes workedExample()
{
    // Two items, a 1,000-byte avatar, no album picture, one 500-byte
    // thumbnail, items of 20,000 and 30,000 bytes, 301 bytes of album text.
    return {1000, 0, {500, 0}, {20000, 30000}, 304};
}

std::vector<RecordRange> ranges(std::initializer_list<std::pair<int32_t, int32_t>> list)
{
    std::vector<RecordRange> out;
    for (const auto& [s, e] : list)
        out.push_back({s, e});
    return out;
}

QByteArray textOf(const CollectionIndex& index)
{
    // Index text holds only hex digits, so Latin-1 keeps one byte per character.
    return index.indexText().toLatin1();
}

// The index text of plain index bytes, with a fixed third digit.
QByteArray hexText(const QByteArray& plain)
{
    // HexByte gives the two upper-case digits, and a fixed '7' fills the third place of each
    // group, which readers skip.
    QByteArray text;
    for (const char b : plain)
        text += HexByte(static_cast<uint8_t>(b)).toLatin1() + '7';
    return text;
}

// The plain index with 32-bit values replaced at the given byte offsets.
QByteArray patched(QByteArray plain, std::initializer_list<std::pair<int, int32_t>> values)
{
    // Little-endian: byte at + i receives bits 8i to 8i + 7 of the value.
    for (const auto& [at, value] : values)
        for (int i = 0; i < 4; ++i)
            plain[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return plain;
}

} // namespace

TEST(CollectionIndex, WorkedExamplePlacesEveryPart)
{
    const auto index = CollectionIndex::build(workedExample());
    ASSERT_TRUE(index);
    // Six entries of 8 bytes each: avatar, album picture, two thumbnails, two items.
    EXPECT_EQ(index->tableSize(), 48);
    // 32 header bytes plus the 48-byte table.
    EXPECT_EQ(index->plainSize(), 80);
    // Three bytes per plain byte, since the triplet groups come back as bytes after the cipher.
    EXPECT_EQ(index->blockSize(), 240);
    EXPECT_EQ(index->pictureAreaSize(), 1500);
    EXPECT_EQ(index->payloadAreaSize(), 50000);
    // Positions count from 1 through header-and-table, album text and areas: table 33..80, album
    // text 81..384 (80 + 304), pictures 385..1884 (384 + 1500), payloads 1885..51884 (1884 +
    // 50000).
    EXPECT_EQ(index->regionHeader(), (std::array<int32_t, 8>{33, 80, 81, 384, 385, 1884, 1885, 51884}));
    // Each range counts within its own area. An absent entry repeats the previous end, so the
    // album picture is (1000, 1000) and thumbnail 1 is (1500, 1500).
    EXPECT_EQ(index->recordTable(), ranges({{1, 1000}, {1000, 1000}, {1001, 1500}, {1500, 1500}, {1, 20000}, {20001, 50000}}));

    // File offsets add up as follows: 8 length bytes + 240 block = 248; + 304 album text = 552 for
    // the avatar; + 1000 = 1552; + 500 = 2052 for item 0; + 20000 = 22052; + 30000 = 52052.
    EXPECT_EQ(index->albumInfoOffset(), 248);
    EXPECT_EQ(index->offset(CollectionIndex::avatarEntry()), 552);
    EXPECT_EQ(index->offset(index->thumbnailEntry(0)), 1552);
    EXPECT_EQ(index->offset(index->itemEntry(0)), 2052);
    EXPECT_EQ(index->offset(index->itemEntry(1)), 22052);
    EXPECT_EQ(index->fileSize(), 52052);

    EXPECT_EQ(index->length(CollectionIndex::avatarEntry()), 1000);
    EXPECT_EQ(index->length(CollectionIndex::albumPictureEntry()), 0);
    EXPECT_EQ(index->length(index->thumbnailEntry(0)), 500);
    EXPECT_EQ(index->length(index->thumbnailEntry(1)), 0);
    EXPECT_EQ(index->length(index->itemEntry(1)), 30000);
}

TEST(CollectionIndex, RangesOfEveryShapeTheWriterMakesReadBackWithTheirSizes)
{
    struct Case {
        const char* what;
        CollectionIndex::Sizes sizes;
        std::vector<RecordRange> table;
    };
    // In the second case the absent avatar is (0, 0), because before the first entry the previous
    // end counts as 0.
    const Case cases[] = {
        {"no pictures at all", {0, 0, {0}, {10}, 8}, ranges({{0, 0}, {0, 0}, {0, 0}, {1, 10}})},
        {"album picture without avatar", {0, 7, {0}, {10}, 8}, ranges({{0, 0}, {1, 7}, {7, 7}, {1, 10}})},
        // A present entry of one byte has start == end, like an absent one;
        // it is told apart by where the entry before it ended.
        {"one-byte pictures and items", {1, 1, {1, 0}, {1, 1}, 8}, ranges({{1, 1}, {2, 2}, {3, 3}, {3, 3}, {1, 1}, {2, 2}})},
    };
    // In the third case thumbnail 0 is (3, 3) and present, since the album picture ended at 2.
    // Thumbnail 1 is also (3, 3) but absent, since thumbnail 0 ended at 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto built = CollectionIndex::build(c.sizes);
        ASSERT_TRUE(built);
        EXPECT_EQ(built->recordTable(), c.table);
        const auto read = CollectionIndex::fromIndexText(textOf(*built));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->recordTable(), c.table);
        EXPECT_EQ(read->length(0), c.sizes.avatar);
        EXPECT_EQ(read->length(1), c.sizes.albumPicture);
        for (int i = 0; i < read->itemCount(); ++i) {
            EXPECT_EQ(read->length(read->thumbnailEntry(i)), c.sizes.thumbnails[i]);
            EXPECT_EQ(read->length(read->itemEntry(i)), c.sizes.items[i]);
        }
    }
}

TEST(CollectionIndex, OlderFilesWithAnEmptyPictureReadItAsAbsent)
{
    // Earlier versions stored a 0-byte thumbnail as (e + 1, e).
    const auto built = CollectionIndex::build({5, 0, {0, 3}, {4, 4}, 8});
    ASSERT_TRUE(built);
    // thumbnail 0 is entry 2, at byte 32 + 16: (5, 5) becomes (6, 5)
    const auto read = CollectionIndex::fromIndexText(hexText(patched(built->plainBytes(), {{48, 6}})));
    ASSERT_TRUE(read);
    // A start one past the previous end, with the end equal to that previous end, reads as length
    // 0.
    EXPECT_EQ(read->length(read->thumbnailEntry(0)), 0);
    EXPECT_EQ(read->length(read->thumbnailEntry(1)), 3);
}

TEST(CollectionIndex, LimitsAreTheFormatsSigned32BitPositions)
{
    const int64_t max = std::numeric_limits<int32_t>::max();
    // Far more items than the old hex conversion allowed, up to what a collection holds.
    const size_t most = CollectionIndex::MaxItems;
    ASSERT_GT(most, 224u);
    // MaxItems items of 1 byte each, all with empty thumbnails.
    CollectionIndex::Sizes many{0, 0, std::vector<int64_t>(most, 0), std::vector<int64_t>(most, 1), 8};
    const auto big = CollectionIndex::build(many);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->itemCount(), int(most));
    EXPECT_TRUE(CollectionIndex::fromIndexText(textOf(*big)));
    // One item more than MaxItems is refused.
    EXPECT_FALSE(CollectionIndex::build({0, 0, std::vector<int64_t>(most + 1, 0), std::vector<int64_t>(most + 1, 1), 8}));
    EXPECT_TRUE(CollectionIndex::build({0, 0, {0}, {1}, CollectionIndex::MaxAlbumInfoSize}));
    // The next size the album text can take, one more whole block of 8, is refused.
    EXPECT_FALSE(CollectionIndex::build({0, 0, {0}, {1}, CollectionIndex::MaxAlbumInfoSize + 8}));

    // The last position, PayloadEnd = 32 + X + L + P + W, must fit.
    const int64_t fixed = 32 + 32 + 8;
    // With one item the table is 4 × 8 = 32 bytes and the album text is 8, so the item may have
    // max - 72 bytes and not one more.
    EXPECT_TRUE(CollectionIndex::build({0, 0, {0}, {max - fixed}, 8}));
    EXPECT_FALSE(CollectionIndex::build({0, 0, {0}, {max - fixed + 1}, 8}));
    // A single thumbnail of max bytes on its own carries the last position past the limit.
    EXPECT_FALSE(CollectionIndex::build({0, 0, {max}, {1}, 8}));

    // Sizes that describe no valid collection are refused as well.
    EXPECT_FALSE(CollectionIndex::build({0, 0, {}, {}, 8})) << "no items";
    EXPECT_FALSE(CollectionIndex::build({0, 0, {0}, {0}, 8})) << "empty item";
    EXPECT_FALSE(CollectionIndex::build({0, 0, {0, 0}, {1}, 8})) << "counts differ";
    EXPECT_FALSE(CollectionIndex::build({-1, 0, {0}, {1}, 8})) << "negative size";
}

TEST(CollectionIndex, IndexTextsThatDoNotDescribeACollectionAreRefused)
{
    const auto good = CollectionIndex::build({3, 0, {2, 0}, {4, 5}, 16});
    ASSERT_TRUE(good);
    const QByteArray text = textOf(*good);
    // The built text reads back as it stands.
    ASSERT_TRUE(CollectionIndex::fromIndexText(text));

    // Two items, L = 16; header 33 80 81 96 97 101 102 110; ranges
    // (1,3) (3,3) (4,5) (5,5) | (1,4) (5,9), the table starting at byte 32.
    auto lie = [&](std::initializer_list<std::pair<int, int32_t>> values) {
        return hexText(patched(good->plainBytes(), values));
    };
    struct Case {
        const char* what;
        QByteArray text;
    };
    // Header value k sits at byte 4k, and entry e's start and end sit at 32 + 8e and 36 + 8e. So
    // byte 48 is thumbnail 0's start and byte 72 is item 1's start.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a multiple of three", text.left(text.size() - 1)},
        {"too short for one item", text.left(3 * 48)},
        {"not hex", QByteArray(text).replace(0, 1, "G")},
        {"TableStart wrong", lie({{0, 34}})},
        {"TableEnd wrong", lie({{4, 81}})},
        {"album text not whole blocks", lie({{12, 95}, {16, 96}, {20, 100}, {24, 101}, {28, 109}})},
        {"album text ends before it starts", lie({{12, 72}, {16, 73}, {20, 77}, {24, 78}, {28, 86}})},
        {"PictureStart wrong", lie({{16, 0}})},
        {"picture area shorter than its ranges", lie({{20, 100}, {24, 101}, {28, 109}})},
        {"PayloadEnd before PictureEnd", lie({{28, 1}})},
        {"payload range past its area", lie({{76, 10}})},
        {"range with a gap", lie({{40, 5}})},
        {"range running backwards", lie({{36, -7}})},
        {"item ranges overlapping", lie({{72, 3}})},
    };
    // Patching nothing only re-encodes with fixed noise digits, so each refusal below comes from
    // its patched values alone.
    ASSERT_TRUE(CollectionIndex::fromIndexText(lie({}))) << "the unchanged index must pass";
    // In "album text not whole blocks" the album end becomes 95, a 15-byte text, and every later
    // header value moves down by one so no other check trips. In "item ranges overlapping", item 1
    // starts at 3, inside item 0's (1, 4).
    for (const Case& c : cases)
        EXPECT_FALSE(CollectionIndex::fromIndexText(c.text)) << c.what;
}

TEST(MipBytes, HexByteAndBytesToLong)
{
    EXPECT_EQ(HexByte(0), QStringLiteral("00"));
    EXPECT_EQ(HexByte(0x0F), QStringLiteral("0F"));
    EXPECT_EQ(HexByte(0xAB), QStringLiteral("AB"));

    const QByteArray bytes("\x01\x02\x03\x04\xFF\xFF\xFF\xFF\x00\x00\x00\x80", 12);
    // Little-endian: bytes 01 02 03 04 give 0x04030201. An offset whose four bytes do not all lie
    // inside the array gives 0.
    EXPECT_EQ(BytesToLong(bytes, 0), 0x04030201);
    EXPECT_EQ(BytesToLong(bytes, 4), -1);
    EXPECT_EQ(BytesToLong(bytes, 8), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(BytesToLong(bytes, 9), 0) << "runs past the end";
    EXPECT_EQ(BytesToLong(bytes, -1), 0);

    QByteArray out;
    appendLong(out, -2);
    // -2 in two's complement, low byte first.
    EXPECT_EQ(out, QByteArray("\xFE\xFF\xFF\xFF", 4));
}
