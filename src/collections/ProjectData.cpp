/*
 * Reads and writes the project file as the album's joined text enciphered with the project key.
 * Save refuses text the code page cannot hold before anything is written, then hands the bytes to
 * a whole-file write that flushes durably. Open first makes sure a regular file stands at the
 * path, then caps its size and decodes it, turning each failure into a message for the user.
 */
#include "collections/ProjectData.h"

#include "collections/CipherKeys.h"
#include "collections/CollectionFile.h"
#include "collections/ItemEntry.h"
#include "collections/TextCipher.h"

#include "platform/WrittenFile.h"

#include <QFile>

namespace mipo::collections {

QByteArray ProjectData::encode(const AlbumInfo& album)
{
    return encipherText(album.join(), ProjectKey);
}

std::optional<AlbumInfo> ProjectData::decode(const QByteArray& bytes)
{
    // The cipher works in whole blocks of 8, so any other length is a cut file.
    if (bytes.isEmpty() || bytes.size() % 8 != 0)
        return std::nullopt;
    return AlbumInfo::split(decipherText(bytes, ProjectKey));
}

ProjectData::SaveResult ProjectData::Save(const QString& path, const AlbumInfo& album)
{
    if (const QString refusal = album.codePageProblem(); !refusal.isEmpty())
        return {false, refusal, {}};
    platform::WriteFailure failure;
    // The error detail reaches the caller only here; a code-page refusal carries its reason as the
    // message itself.
    if (!platform::writeWholeFile(path, encode(album), &failure, platform::ReplacingFile::Flush::Durable))
        return {false, SaveFailedMessage, platform::writeFailureText(failure)};
    return {true, SavedMessage, {}};
}

ProjectData::OpenResult ProjectData::Open(const QString& path)
{
    OpenResult result;
    QFile file;
    if (!platform::openRegularFile(file, path, nullptr, &result.problem)) {
        // As a collection's box says it, but a project that is gone in the page's own words.
        result.message =
            result.problem == platform::FileProblem::Missing ? MissingMessage : CollectionFile::refusalWords().of(result.problem);
        return result;
    }
    // Set before the size and decode checks, so either early return carries the damaged message
    // without repeating it.
    result.message = CollectionFile::DamagedMessage;
    if (file.size() > MaxFileSize)
        return result;
    const std::optional<AlbumInfo> album = decode(file.readAll());
    if (!album)
        return result;
    result.ok = true;
    result.message.clear();
    result.album = *album;
    return result;
}

QString ProjectData::listEntryText(int i, const QString& record)
{
    QString name = ItemEntry::split(record).stripTitle();
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    // The number is i + 1, padded with '0' to at least two digits, and the name is cut at its
    // first '.': i = 4 with the name "song.mp3" gives "05、song", and i = 99 gives "100、…".
    return QStringLiteral("%1、%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(name);
}

} // namespace mipo::collections
