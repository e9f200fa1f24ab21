#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mipo::collections {

// One entry of the record table: first and last byte of a picture or item
// file, 1-based and inclusive, inside its area.
struct RecordRange {
    int32_t start = 0;
    int32_t end = 0;
    friend bool operator==(const RecordRange&, const RecordRange&) = default;
};

// The index of a collection file and the arithmetic that places every part.
// File layout: 8-byte prefix (plain index size A, index block size B), the
// index block (B bytes), the enciphered album text (L), the picture area (P)
// and the payload area (W), back to back. The plain index is a 32-byte region
// header followed by a record table of 2 × (n + 1) ranges: avatar, album
// picture, n thumbnails, n item files. Ranges in each area follow each other
// without gaps, so an entry is absent when it starts where the one before
// ended and present when it starts one byte later.
class CollectionIndex {
public:
    static constexpr int64_t PrefixSize = 8;
    static constexpr int64_t HeaderSize = 32;
    // The most a collection holds: far more than the editor is ever asked to
    // put in one, and little enough that any file, however large it claims
    // to be, is read and deciphered in milliseconds.
    static constexpr int MaxItems = 1024;
    static constexpr int64_t MaxAlbumInfoSize = 1 << 20; // enciphered bytes, a multiple of 8
    static constexpr int64_t MaxPlainSize = HeaderSize + 16 * (int64_t(MaxItems) + 1);

    // Byte sizes; 0 marks an absent picture. Item files must not be empty.
    struct Sizes {
        int64_t avatar = 0;
        int64_t albumPicture = 0;
        std::vector<int64_t> thumbnails; // one per item
        std::vector<int64_t> items;
        int64_t albumInfo = 0; // the enciphered album text
    };

    // No value when the sizes make no collection (no items, an empty or
    // negative size, thumbnails and items of different counts), exceed what
    // a collection holds, or when some position would not fit the format's
    // signed 32-bit integers.
    static std::optional<CollectionIndex> build(const Sizes& sizes);

    // Reads the deciphered index text: three characters per byte of which the
    // first two are hex digits. No value when the text is not a consistent
    // index of at least one item; nothing in it is trusted beyond that.
    static std::optional<CollectionIndex> fromIndexText(const QByteArray& text);

    int itemCount() const { return n_; }
    int64_t tableSize() const { return 16 * (int64_t(n_) + 1); }   // X
    int64_t plainSize() const { return HeaderSize + tableSize(); } // A
    int64_t blockSize() const { return 3 * plainSize(); }          // B
    int64_t albumInfoSize() const { return albumInfoSize_; }       // L
    int64_t pictureAreaSize() const { return pictureAreaSize_; }   // P
    int64_t payloadAreaSize() const { return payloadAreaSize_; }   // W
    int64_t albumInfoOffset() const { return PrefixSize + blockSize(); }
    int64_t pictureAreaOffset() const { return albumInfoOffset() + albumInfoSize_; }
    int64_t payloadAreaOffset() const { return pictureAreaOffset() + pictureAreaSize_; }
    int64_t fileSize() const { return payloadAreaOffset() + payloadAreaSize_; }

    // TableStart, TableEnd, AlbumInfoStart, AlbumInfoEnd, PictureStart,
    // PictureEnd, PayloadStart, PayloadEnd: 1-based positions in the stream
    // of the plain index followed by the other parts.
    std::array<int32_t, 8> regionHeader() const;
    const std::vector<RecordRange>& recordTable() const { return table_; }

    static constexpr int avatarEntry() { return 0; }
    static constexpr int albumPictureEntry() { return 1; }
    int thumbnailEntry(int item) const { return 2 + item; }
    int itemEntry(int item) const { return n_ + 2 + item; }

    // Size in bytes of an entry, 0 when absent.
    int64_t length(int entry) const;
    // 0-based file offset of an entry's first byte.
    int64_t offset(int entry) const;

    // The plain index: region header and record table, little-endian.
    QByteArray plainBytes() const;
    // Its hex text, three characters per byte, the third a random digit.
    QString indexText() const;

private:
    int n_ = 0;
    int64_t albumInfoSize_ = 0;
    int64_t pictureAreaSize_ = 0;
    int64_t payloadAreaSize_ = 0;
    std::vector<RecordRange> table_;

    int64_t previousEnd(int entry) const;
};

} // namespace mipo::collections
