#pragma once

#include "collections/AlbumInfo.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace mipo::collections::test {

// Bytes that differ from position to position and from seed to seed, so a
// misplaced range cannot pass for the right one.
QByteArray pattern(int64_t size, int seed);
QByteArray readAll(const QString& path);

// A collection file put together by hand, the plain index and both texts
// enciphered through the cipher's own text functions, as earlier versions did.
struct HandBuilt {
    std::array<int32_t, 8> header{};
    std::vector<std::pair<int32_t, int32_t>> ranges; // record table
    QString albumText;
    QByteArray areas; // picture and payload areas, back to back
    QByteArray bytes() const;
};

// A temporary folder to write inputs, collections and work files into.
class CollectionFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const;
    // The work folder for the readers, created on first use.
    QString workFolder() const;
    // A project of n items; item i has a file of itemSizes[i] bytes and a
    // thumbnail when thumbSizes[i] > 0. Sizes of 0 for avatar or album
    // picture leave them out.
    AlbumInfo project(const std::vector<int64_t>& itemSizes, const std::vector<int64_t>& thumbSizes, int64_t avatarSize,
                      int64_t albumPictureSize);
};

} // namespace mipo::collections::test
