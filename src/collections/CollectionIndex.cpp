/*
 * Lays out, parses and writes a collection's index: a header of eight 1-based inclusive file
 * positions framing the table, album text, picture area and item area, then one range per picture
 * and item. build places ranges from sizes, and fromIndexText rejects any text whose header or
 * ranges do not chain. regionHeader and plainBytes write the same layout back. length and offset
 * turn a range into bytes using the previous end in its area.
 */
#include "collections/CollectionIndex.h"

#include "cipher/qorCLS.h"
#include "collections/MipBytes.h"

#include <limits>

namespace mipo::collections {
namespace {

constexpr int64_t MaxPosition = std::numeric_limits<int32_t>::max();

// Accepts either letter case; -1 makes fromIndexText reject the whole text.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Lays out ranges for one area; returns the area's size.
int64_t placeRanges(const std::vector<int64_t>& sizes, std::vector<RecordRange>& table)
{
    int64_t end = 0;
    for (const int64_t size : sizes) {
        // Positions are 1-based and inclusive within the area: sizes {3, 0, 5} give {1,3}, {3,3},
        // {4,8} and an area of 8, an empty entry repeating the previous end.
        if (size > 0)
            table.push_back({static_cast<int32_t>(end + 1), static_cast<int32_t>(end + size)});
        else
            table.push_back({static_cast<int32_t>(end), static_cast<int32_t>(end)});
        end += size;
    }
    return end;
}

// Checks that the ranges from `first` on follow each other as the writer lays
// them out and returns where the last one ends, or -1. A range that starts
// after the previous end but ends right there is a picture of 0 bytes as
// older writers stored it; it reads as absent.
int64_t checkArea(const std::vector<RecordRange>& table, size_t first, size_t count)
{
    int64_t end = 0;
    for (size_t i = first; i < first + count; ++i) {
        const RecordRange r = table[i];
        // After an end of 3, {3,3} is absent and {4,8} is present.
        const bool absent = r.start == end && r.end == end;
        const bool present = r.start == end + 1 && r.end >= end;
        if (!absent && !present)
            return -1;
        end = r.end;
    }
    return end;
}

} // namespace

std::optional<CollectionIndex> CollectionIndex::build(const Sizes& sizes)
{
    const size_t n = sizes.items.size();
    if (n == 0 || sizes.thumbnails.size() != n || sizes.albumInfo <= 0 || sizes.avatar < 0 || sizes.albumPicture < 0)
        return std::nullopt;
    // Everything is added in 64 bits and checked once at the end; sizes are
    // file sizes, far below where 64-bit sums could wrap.
    int64_t total = sizes.albumInfo + sizes.avatar + sizes.albumPicture;
    for (size_t i = 0; i < n; ++i) {
        if (sizes.thumbnails[i] < 0 || sizes.items[i] <= 0)
            return std::nullopt;
        total += sizes.thumbnails[i] + sizes.items[i];
    }
    if (n > static_cast<size_t>(MaxItems) || sizes.albumInfo > MaxAlbumInfoSize)
        return std::nullopt;

    CollectionIndex index;
    index.n_ = static_cast<int>(n);
    if (index.blockSize() > MaxPosition || HeaderSize + index.tableSize() + total > MaxPosition)
        return std::nullopt;

    // Pictures are the avatar, the album picture, then one thumbnail per item; the items form a
    // second area whose positions restart from 0.
    std::vector<int64_t> pictures{sizes.avatar, sizes.albumPicture};
    pictures.insert(pictures.end(), sizes.thumbnails.begin(), sizes.thumbnails.end());
    index.table_.reserve(2 * (n + 1));
    index.albumInfoSize_ = sizes.albumInfo;
    index.pictureAreaSize_ = placeRanges(pictures, index.table_);
    index.payloadAreaSize_ = placeRanges(sizes.items, index.table_);
    return index;
}

std::optional<CollectionIndex> CollectionIndex::fromIndexText(const QByteArray& text)
{
    if (text.size() % 3 != 0)
        return std::nullopt;
    const qsizetype plain = text.size() / 3;
    // The table holds two ranges of 8 bytes each per n + 1, so 16 bytes per n + 1; requiring at
    // least 32 table bytes means at least one item.
    if (plain < HeaderSize + 32 || (plain - HeaderSize) % 16 != 0)
        return std::nullopt;

    QByteArray bytes(plain, '\0');
    for (qsizetype i = 0; i < plain; ++i) {
        // The third character of each group is the noise digit and is ignored.
        const int hi = hexValue(text[3 * i]);
        const int lo = hexValue(text[3 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }

    CollectionIndex index;
    // With 48 table bytes, n is 2, giving 6 ranges: avatar, album picture, two thumbnails and two
    // items.
    const int64_t n = (plain - HeaderSize) / 16 - 1;
    if (n > MaxItems)
        return std::nullopt;
    index.n_ = static_cast<int>(n);
    const size_t entries = 2 * (static_cast<size_t>(n) + 1);
    index.table_.resize(entries);
    for (size_t i = 0; i < entries; ++i) {
        const qsizetype at = HeaderSize + 8 * static_cast<qsizetype>(i);
        index.table_[i] = {BytesToLong(bytes, at), BytesToLong(bytes, at + 4)};
    }

    int64_t h[8];
    for (int i = 0; i < 8; ++i)
        h[i] = BytesToLong(bytes, 4 * i);
    const int64_t x = index.tableSize();
    index.albumInfoSize_ = h[3] - h[2] + 1;
    index.pictureAreaSize_ = h[5] - h[3];
    index.payloadAreaSize_ = h[7] - h[5];
    // Each region must start one past the previous region's end. The album text must be a whole
    // number of 8-byte cipher blocks.
    if (h[0] != HeaderSize + 1 || h[1] != HeaderSize + x || h[2] != HeaderSize + x + 1 || h[4] != h[3] + 1 || h[6] != h[5] + 1
        || index.albumInfoSize_ <= 0 || index.albumInfoSize_ > MaxAlbumInfoSize || index.albumInfoSize_ % 8 != 0
        || index.pictureAreaSize_ < 0 || index.payloadAreaSize_ < 0)
        return std::nullopt;

    const int64_t pictures = checkArea(index.table_, 0, static_cast<size_t>(n) + 2);
    const int64_t payload = checkArea(index.table_, static_cast<size_t>(n) + 2, static_cast<size_t>(n));
    // Ranges may end short of their area's size, but never past it.
    if (pictures < 0 || pictures > index.pictureAreaSize_ || payload < 0 || payload > index.payloadAreaSize_)
        return std::nullopt;
    return index;
}

std::array<int32_t, 8> CollectionIndex::regionHeader() const
{
    const int64_t x = tableSize();
    const int64_t albumEnd = HeaderSize + x + albumInfoSize_;
    const int64_t pictureEnd = albumEnd + pictureAreaSize_;
    const int64_t payloadEnd = pictureEnd + payloadAreaSize_;
    return {static_cast<int32_t>(HeaderSize + 1), static_cast<int32_t>(HeaderSize + x), static_cast<int32_t>(HeaderSize + x + 1),
            static_cast<int32_t>(albumEnd),       static_cast<int32_t>(albumEnd + 1),   static_cast<int32_t>(pictureEnd),
            static_cast<int32_t>(pictureEnd + 1), static_cast<int32_t>(payloadEnd)};
}

int64_t CollectionIndex::previousEnd(int entry) const
{
    // The first entry of each area starts at that area's beginning.
    if (entry == avatarEntry() || entry == itemEntry(0))
        return 0;
    return table_[static_cast<size_t>(entry) - 1].end;
}

int64_t CollectionIndex::length(int entry) const
{
    if (entry < 0 || static_cast<size_t>(entry) >= table_.size())
        return 0;
    // With ranges {1,3}, {3,3}, {4,8}, the lengths are 3, 0 and 5; an entry outside the table
    // reads as 0.
    return table_[static_cast<size_t>(entry)].end - previousEnd(entry);
}

int64_t CollectionIndex::offset(int entry) const
{
    // In that example, the third entry lies 3 bytes past its area's start.
    const int64_t area = entry < itemEntry(0) ? pictureAreaOffset() : payloadAreaOffset();
    return area + previousEnd(entry);
}

QByteArray CollectionIndex::plainBytes() const
{
    QByteArray bytes;
    bytes.reserve(plainSize());
    for (const int32_t value : regionHeader())
        appendLong(bytes, value);
    for (const RecordRange& r : table_) {
        appendLong(bytes, r.start);
        appendLong(bytes, r.end);
    }
    return bytes;
}

QString CollectionIndex::indexText() const
{
    // Three characters per byte, with the noise digit; CollectionFile reads this text back only
    // after deciphering the stored block.
    return qorCLS().BinArrayToHex(plainBytes());
}

} // namespace mipo::collections
