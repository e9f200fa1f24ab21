/*
 * Stores pictures as BMP files. folder() finds or makes <application data>/pictures. saveBmp
 * encodes the picture once, then tries the names its callback gives until one can be created new.
 * saveGrab and saveAvatar supply the two naming schemes, while saveBmpAs writes to a place the
 * user chose. Failures come back as text for the caller to show.
 */
#include "app/diy/PictureFiles.h"

#include "platform/MadeFolder.h"
#include "platform/Random.h"
#include "platform/WrittenFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>
#include <cerrno>
#include <unistd.h>

namespace mipo::app::PictureFiles {

QString folder(platform::NamedText* error)
{
    // The location is empty when the system reports no writable application data folder.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到保存图片的文件夹。");
        return {};
    }
    const QString path = base + QStringLiteral("/pictures");
    // What stands in the folder's place (a file, a FIFO, a link to nothing) is said for what it is.
    if (const platform::FolderFailure failure = platform::makeFolder(path); failure.failed()) {
        if (error)
            *error = platform::folderNotMade(QStringLiteral("文件夹 "), path, failure).say(QStringLiteral("。"));
        return {};
    }
    return path;
}

namespace {

QByteArray bmpBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes, so the encoded picture ends up in that array and never on
    // disk.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // A null picture or a failed encode yields an empty array, which callers treat as the failure
    // signal.
    return !picture.isNull() && writer.write(picture) ? bytes : QByteArray();
}

platform::NamedText cannotWrite(const QString& path, const platform::WriteFailure& failure)
{
    return platform::NamedText::fill(QStringLiteral("无法写入文件 %1"), {path})
        .say(QStringLiteral("（%1）。").arg(platform::writeFailureText(failure)));
}

} // namespace

QString saveBmp(const QImage& picture, const std::function<QString(int attempt)>& name, platform::NamedText* error)
{
    auto fail = [error](const platform::NamedText& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (picture.isNull())
        return fail(QStringLiteral("没有图片。"));
    // Encoding happens before any file is created, so a picture that cannot be encoded leaves
    // nothing behind.
    const QByteArray bytes = bmpBytes(picture);
    if (bytes.isEmpty())
        return fail(QStringLiteral("无法生成位图。"));
    const QString dir = folder(error);
    // folder() has already filled *error, so nothing is added here.
    if (dir.isEmpty())
        return {};
    // Enough attempts that a folder full of numbered grabs still finds a free name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = dir + QLatin1Char('/') + name(attempt);
        // Only a new file: whatever stands at a name (a file, a link, a FIFO) is passed by, untouched.
        platform::WriteFailure failure;
        QFile file;
        if (!platform::openFileForWriting(file, path, platform::WriteMode::New, &failure)) {
            // A taken name moves on to the next attempt. Any other open failure ends the search at
            // once.
            if (failure.problem == platform::FileProblem::Taken)
                continue;
            return fail(cannotWrite(path, failure));
        }
        // After a short write or a failed flush, the file is closed and unlinked, so no partial
        // picture stays under that name.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.close();
            ::unlink(QFile::encodeName(path).constData());
            // An errno of 0 is replaced by EIO, so the reported failure always carries a cause.
            return fail(cannotWrite(path, {platform::FileProblem::WriteFailed, errno != 0 ? errno : EIO}));
        }
        return path;
    }
    // Reached only after all 1000 names were taken.
    return fail(platform::NamedText::fill(QStringLiteral("文件夹 %1 中没有可用的文件名。"), {dir}));
}

bool saveBmpAs(const QImage& picture, const QString& target, platform::WriteFailure* failure)
{
    const QByteArray bytes = bmpBytes(picture);
    if (bytes.isEmpty()) {
        // A picture that cannot be encoded is reported as a write failure with EINVAL, and nothing
        // is written.
        if (failure)
            *failure = {platform::FileProblem::WriteFailed, EINVAL};
        return false;
    }
    return platform::writeWholeFile(target, bytes, failure);
}

QString saveGrab(const QImage& picture, platform::NamedText* error)
{
    return saveBmp(
        picture,
        [](int attempt) {
            // Reseeded from the clock once per grab; a taken number draws the next one of the sequence.
            if (attempt == 0)
                platform::Random::seedFromClock();
            // A draw of 0.5 gives 50000 + 187, so the file is named "50187.bmp".
            return QString::number(static_cast<int>(platform::Random::next() * 100000) + 187) + QStringLiteral(".bmp");
        },
        error);
}

QString saveAvatar(const QImage& picture, const QDateTime& when, platform::NamedText* error)
{
    // The 14-digit stem makes the names: attempt 0 gives stem.bmp, attempt 1 gives stem_2.bmp,
    // attempt 2 gives stem_3.bmp.
    const QString stem = when.toString(QStringLiteral("yyyyMMddHHmmss"));
    return saveBmp(
        picture,
        [&stem](int attempt) {
            return attempt == 0 ? stem + QStringLiteral(".bmp") : QStringLiteral("%1_%2.bmp").arg(stem).arg(attempt + 1);
        },
        error);
}

} // namespace mipo::app::PictureFiles
