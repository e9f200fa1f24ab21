#pragma once

#include "collections/ItemCacheKeys.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace mipo::collections {

// One element of the item strip after the author element.
struct MipStripItem {
    // False when the album text has no record for this item: the strip keeps
    // its placeholder title.
    bool hasTitle = false;
    QString title;        // the item name after its last "\"
    QByteArray thumbnail; // the picture's bytes; empty when the item has no thumbnail
};

// What the album panel and the item strip show of a collection.
struct MipInfo {
    bool ok = false;
    QString message; // why the collection cannot be shown, when !ok
    QString cause;   // the same in plain words for the trace
    int itemCount = 0;
    // The pictures' bytes, empty when the collection has none.
    QByteArray avatar;
    QByteArray albumPicture;
    // False when the album text is not an album (fewer than two fields): the
    // panel's texts and the strip's titles keep what they had.
    bool hasAlbumText = false;
    QString albumName;
    QString authorNickname; // also the title of strip element 0
    QString authorUrl;
    QString urlLabel;
    QString introduction;
    std::vector<MipStripItem> items; // itemCount elements, in strip order
};

inline const QString IncompleteItemMessage = QStringLiteral("合集文件不完整，这个单曲无法播放！");

// Reads a collection for the album panel and the item strip, pictures and all.
// A collection cut short shows what lies inside the file.
MipInfo LoadMipInfo(const QString& path);

// The outcome of extracting an item for playback.
struct MipItemPlay {
    // Incomplete: the item lies past the end of a collection cut short.
    enum class Status { Ready, Damaged, NoSuchItem, EmptyItem, Incomplete, WriteFailed };
    Status status = Status::Damaged;
    QString message;    // for the user, when not Ready
    QString cause;      // the same in plain words for the trace
    int itemIndex = -1; // the item number given, counted from 0
    // The item's introduction, when the album text has a record with one.
    bool hasIntroduction = false;
    QString introduction;
    QString extractedFile; // "qorMipFile_<k>.<ext>" in workFolder, for the player
    bool reused = false;   // the file from an earlier extraction was still good
};

// Extracts item itemNumber (1-based, as the strip numbers it) of a
// collection to its work file in workFolder, reusing the file when the same
// collection's item was extracted there before and the file is still whole.
// The work file's name depends on the item number only, so workFolder must
// be the running program's own (platform::RunFolder): in a folder shared
// with another run, that run's item could be played in place of this one.
// An empty workFolder (none could be made) fails with WriteFailed.
MipItemPlay PlayMipItem(const QString& path, int itemNumber, ItemCacheKeys& cache, const QString& workFolder);

} // namespace mipo::collections
