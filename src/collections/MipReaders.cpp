/*
 * Opens a collection through CollectionFile for two callers: LoadMipInfo gathers the pictures and
 * album text that the panel and strip display, and PlayMipItem checks one item and copies it to a
 * work file for playback. Each call opens the file afresh and reports a failure as a user message
 * plus a plain cause for the trace. PlayMipItem shares the caller's ItemCacheKeys across calls, so
 * a later call for the same position can skip extraction when neither the collection nor the work
 * file has changed.
 */
#include "collections/MipReaders.h"

#include "collections/AlbumInfo.h"
#include "collections/CollectionFile.h"
#include "collections/ItemEntry.h"

#include <QFileInfo>
#include <optional>

namespace mipo::collections {
namespace {

const QString NoWorkFolderMessage = QStringLiteral("无法创建临时文件夹，不能打开合集！");

// Pictures are read whole for the album panel and the strip; one larger than
// this, or one past the budget of all together, is left out, so that a file
// claiming huge pictures costs no more memory or time than a real one.
constexpr int64_t MaxPictureSize = 16 << 20;
// With 16 MiB per picture and 64 MiB in all, four maximal pictures use up the budget and any later
// picture comes back empty.
constexpr int64_t PictureBudget = 64 << 20;

// The extension of an extracted item comes from text inside the file, so it
// must not be able to name anything but a plain three-character suffix.
bool isSafeExtension(const QString& ext)
{
    // The suffix comes from right(3), so an item path shorter than three characters gives a
    // shorter suffix and is refused here.
    if (ext.size() != 3)
        return false;
    for (const QChar c : ext) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits pass; a dot, slash, backslash or any non-ASCII character
        // fails, so the suffix cannot add a path part to the work file's name.
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
            return false;
    }
    return true;
}

} // namespace

MipInfo LoadMipInfo(const QString& path)
{
    MipInfo info;
    CollectionFile file;
    // On failure only message and cause are set: ok stays false and every other field keeps its
    // default.
    if (!file.open(path)) {
        info.message = file.errorText();
        info.cause = CollectionFile::causeText(file.failure());
        return info;
    }
    const CollectionIndex& index = file.index();
    info.ok = true;
    info.itemCount = index.itemCount();
    // The item count comes from the index, not the album text, so the strip gets one element per
    // stored item even when the text has fewer records.
    info.items.resize(static_cast<size_t>(info.itemCount));

    // A picture that cannot be read, lies past the end of the file or is too
    // large is left out.
    int64_t budget = PictureBudget;
    auto picture = [&](int entry) {
        const int64_t length = index.length(entry);
        // The size tests come first, and the budget is charged only for a picture actually read: a
        // 20 MiB picture is skipped without using any of it.
        if (length > MaxPictureSize || length > budget || !file.inside(entry))
            return QByteArray();
        budget -= length;
        return file.read(entry);
    };
    info.avatar = picture(CollectionIndex::avatarEntry());
    info.albumPicture = picture(CollectionIndex::albumPictureEntry());
    for (int i = 0; i < info.itemCount; ++i)
        info.items[i].thumbnail = picture(index.thumbnailEntry(i));

    const std::optional<AlbumInfo> album = AlbumInfo::split(file.albumInfoText());
    // Without album text the pictures are still shown: ok stays true and hasAlbumText stays false.
    if (!album)
        return info;
    info.hasAlbumText = true;
    info.albumName = album->name;
    info.authorNickname = album->author;
    info.authorUrl = album->url;
    info.urlLabel = album->urlLabel;
    info.introduction = album->introduction;
    // Titles fill only the positions that both the text and the index have. Extra records are
    // ignored, and positions without a record keep hasTitle false.
    for (qsizetype i = 0; i < album->items.size() && i < info.itemCount; ++i) {
        info.items[i].hasTitle = true;
        info.items[i].title = ItemEntry::split(album->items[i]).stripTitle();
    }
    return info;
}

MipItemPlay PlayMipItem(const QString& path, int itemNumber, ItemCacheKeys& cache, const QString& workFolder)
{
    MipItemPlay play;
    // itemNumber counts from 1, so item 1 gives k 0, and item 0 gives k -1, which is refused below
    // as NoSuchItem.
    play.itemIndex = itemNumber - 1;
    const int k = play.itemIndex;

    CollectionFile file;
    if (!file.open(path)) {
        play.message = file.errorText();
        play.cause = CollectionFile::causeText(file.failure());
        return play;
    }
    const CollectionIndex& index = file.index();
    if (k < 0 || k >= index.itemCount()) {
        play.status = MipItemPlay::Status::NoSuchItem;
        play.message = QStringLiteral("合集中没有第%1个单曲！").arg(itemNumber);
        play.cause = QStringLiteral("no such item");
        return play;
    }

    QString itemPath;
    // Without a readable record itemPath stays empty, and the extension check below then refuses
    // the item with the default Damaged status.
    if (const std::optional<AlbumInfo> album = AlbumInfo::split(file.albumInfoText()); album && k < album->items.size()) {
        const ItemEntry entry = ItemEntry::split(album->items[k]);
        itemPath = entry.file;
        // fieldCount 3 or more means the record reached its introduction field, even when that
        // field is empty.
        if (entry.fieldCount >= 3) {
            play.hasIntroduction = true;
            play.introduction = entry.introduction;
        }
    }

    const int64_t length = index.length(index.itemEntry(k));
    // This is tested before inside(), so a zero-length entry is reported as empty rather than as
    // incomplete.
    if (length <= 0) {
        play.status = MipItemPlay::Status::EmptyItem;
        play.message = QStringLiteral("该单曲文件是空的，无法播放！");
        play.cause = QStringLiteral("empty item");
        return play;
    }
    if (!file.inside(index.itemEntry(k))) {
        play.status = MipItemPlay::Status::Incomplete;
        play.message = IncompleteItemMessage;
        play.cause = QStringLiteral("cut short before the item's end");
        return play;
    }
    // A path ending "song.mp3  " loses its trailing spaces and gives "mp3".
    const QString ext = trimSpaces(itemPath).right(3);
    if (!isSafeExtension(ext)) {
        play.message = CollectionFile::DamagedMessage;
        play.cause = QStringLiteral("item type unfit for a file name");
        return play;
    }
    if (workFolder.isEmpty()) {
        play.status = MipItemPlay::Status::WriteFailed;
        play.message = NoWorkFolderMessage;
        play.cause = QStringLiteral("no work folder");
        return play;
    }

    // The name depends only on k: k 2 is written to qorMipFile_3.<ext> for any collection, so only
    // the cache key below tells collections apart.
    play.extractedFile = workFolder + QStringLiteral("/qorMipFile_%1.%2").arg(k + 1).arg(ext);
    const QFileInfo source(path);
    ItemCacheKeys::Key key{source.canonicalFilePath(), file.size(), file.inode(),      file.modifiedNs(),
                           file.albumInfoText(),       length,      play.extractedFile};
    const QFileInfo extracted(play.extractedFile);
    // A matching key is not enough: the work file must still be a regular file of the item's exact
    // length, so a deleted or truncated copy is extracted again.
    if (cache.matches(k, key) && extracted.isFile() && extracted.size() == length) {
        play.status = MipItemPlay::Status::Ready;
        play.reused = true;
        return play;
    }

    // The slot is forgotten before extraction starts, so a failure midway leaves no slot naming a
    // partly written file.
    cache.forget(k);
    QString error;
    if (!file.extract(index.itemEntry(k), play.extractedFile, &error)) {
        play.status = MipItemPlay::Status::WriteFailed;
        play.message = QStringLiteral("单曲文件解压失败：%1").arg(error);
        play.cause = QStringLiteral("not extracted: %1").arg(error);
        return play;
    }
    // The slot is recorded only after extraction succeeded; reused stays false for this fresh
    // copy.
    cache.record(k, std::move(key));
    play.status = MipItemPlay::Status::Ready;
    return play;
}

} // namespace mipo::collections
