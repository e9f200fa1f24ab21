#include "app/diy/PictureFiles.h"

#include "platform/Random.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>

namespace mipo::app::PictureFiles {

QString folder(platform::NamedText* error)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到保存图片的文件夹。");
        return {};
    }
    const QString path = base + QStringLiteral("/pictures");
    if (!QDir().mkpath(path)) {
        if (error)
            *error = platform::NamedText::fill(QStringLiteral("无法创建文件夹 %1。"), {path});
        return {};
    }
    return path;
}

QString saveBmp(const QImage& picture, const std::function<QString(int attempt)>& name, platform::NamedText* error)
{
    auto fail = [error](const platform::NamedText& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (picture.isNull())
        return fail(QStringLiteral("没有图片。"));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(picture))
            return fail(QStringLiteral("无法生成位图。"));
    }
    const QString dir = folder(error);
    if (dir.isEmpty())
        return {};
    // Enough attempts that a folder full of numbered grabs still finds a free name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QFile file(dir + QLatin1Char('/') + name(attempt));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return fail(platform::NamedText::fill(QStringLiteral("无法写入文件 %1。"), {file.fileName()}));
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const platform::NamedText why = platform::NamedText::fill(QStringLiteral("无法写入文件 %1。"), {file.fileName()});
            file.close();
            file.remove();
            return fail(why);
        }
        file.close();
        return file.fileName();
    }
    return fail(platform::NamedText::fill(QStringLiteral("文件夹 %1 中没有可用的文件名。"), {dir}));
}

QString saveGrab(const QImage& picture, platform::NamedText* error)
{
    return saveBmp(
        picture,
        [](int attempt) {
            // Reseeded from the clock once per grab; a taken number draws the next one of the sequence.
            if (attempt == 0)
                platform::Random::seedFromClock();
            return QString::number(static_cast<int>(platform::Random::next() * 100000) + 187) + QStringLiteral(".bmp");
        },
        error);
}

QString saveAvatar(const QImage& picture, const QDateTime& when, platform::NamedText* error)
{
    const QString stem = when.toString(QStringLiteral("yyyyMMddHHmmss"));
    return saveBmp(
        picture,
        [&stem](int attempt) {
            return attempt == 0 ? stem + QStringLiteral(".bmp") : QStringLiteral("%1_%2.bmp").arg(stem).arg(attempt + 1);
        },
        error);
}

} // namespace mipo::app::PictureFiles
