#include "collections/CollectionWriter.h"

#include "cipher/qorCLS.h"
#include "collections/CipherKeys.h"
#include "collections/CollectionIndex.h"
#include "collections/ItemEntry.h"
#include "collections/MipBytes.h"
#include "collections/ReplacingFile.h"
#include "collections/StreamCopy.h"
#include "collections/TextCipher.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace mipo::collections {
namespace {

// One input of the collection, opened up front so that a file that vanishes
// or changes between the check and the copy is noticed.
struct Source {
    QString path;
    std::unique_ptr<QFile> file; // null for an absent picture
    int64_t size = 0;
};

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

CollectionWriter::Result failure(const QString& message)
{
    return {false, message};
}

class ProgressSteps {
public:
    ProgressSteps(const CollectionWriter::Progress& report, int maximum) : report_(report), maximum_(maximum)
    {
        if (report_)
            report_(0, maximum_);
    }
    void advance()
    {
        ++value_;
        if (report_)
            report_(value_, maximum_);
    }
    void finish()
    {
        value_ = maximum_;
        if (report_)
            report_(value_, maximum_);
    }

private:
    const CollectionWriter::Progress& report_;
    int maximum_;
    int value_ = 0;
};

} // namespace

QString CollectionWriter::CheckProject(const AlbumInfo& project)
{
    if (trimSpaces(project.name).isEmpty())
        return QStringLiteral("合集名称不能为空！");
    if (project.items.isEmpty())
        return QStringLiteral("生成合集至少要添加一个单曲！");
    for (const QString& record : project.items) {
        const ItemEntry entry = ItemEntry::split(record);
        if (entry.fieldCount < 2 || trimSpaces(entry.name).isEmpty() || trimSpaces(entry.file).isEmpty())
            return QStringLiteral("部分单曲信息没有补完整，请把信息补充完整后再生成！");
    }
    return {};
}

CollectionWriter::Result CollectionWriter::Write(const AlbumInfo& project, const QString& target, const Progress& progress)
{
    if (const QString refusal = CheckProject(project); !refusal.isEmpty())
        return failure(refusal);
    const int n = static_cast<int>(project.items.size());
    ProgressSteps steps(progress, progressMaximum(n));

    const QByteArray albumBytes = encipherText(project.join(), AlbumInfoKey);
    steps.advance();

    // Pictures, in the order of the picture area: avatar, album picture, thumbnails.
    std::vector<Source> pictures;
    auto addPicture = [&](const QString& path, bool present) -> QString {
        Source source{path, nullptr, 0};
        if (present) {
            source.file = std::make_unique<QFile>(path);
            if (!QFileInfo(path).isFile() || !source.file->open(QIODevice::ReadOnly))
                return QStringLiteral("图片文件无法读取，请检查：%1").arg(path);
            source.size = source.file->size();
            if (source.size == 0)
                source.file.reset();
        }
        pictures.push_back(std::move(source));
        return {};
    };
    if (QString e = addPicture(project.avatarFile, !project.avatarFile.isEmpty()); !e.isEmpty())
        return failure(e);
    steps.advance();
    if (QString e = addPicture(project.albumThumbFile, !project.albumThumbFile.isEmpty()); !e.isEmpty())
        return failure(e);
    steps.advance();
    std::vector<ItemEntry> entries;
    for (const QString& record : project.items) {
        entries.push_back(ItemEntry::split(record));
        const QString thumbnail = trimSpaces(entries.back().thumbnail);
        if (QString e = addPicture(thumbnail, !thumbnail.isEmpty()); !e.isEmpty())
            return failure(e);
        steps.advance();
    }

    steps.advance();
    std::vector<Source> items;
    for (const ItemEntry& entry : entries) {
        const QString path = trimSpaces(entry.file);
        Source source{path, std::make_unique<QFile>(path), 0};
        if (path.isEmpty() || !QFileInfo(path).isFile() || !source.file->open(QIODevice::ReadOnly))
            return failure(QStringLiteral("单项文件不存在，请检查！") + (path.isEmpty() ? QString() : QStringLiteral("\n") + path));
        source.size = source.file->size();
        if (source.size == 0)
            return failure(QStringLiteral("单项文件是空文件，不能放进合集：%1").arg(path));
        items.push_back(std::move(source));
        steps.advance();
    }

    // Writing over one of our own inputs would destroy it half-way through.
    for (const auto* list : {&pictures, &items})
        for (const Source& source : *list)
            if (source.file && sameFile(source.path, target))
                return failure(QStringLiteral("生成的合集文件不能覆盖它自己的图片或单项文件：%1").arg(target));

    CollectionIndex::Sizes sizes;
    sizes.albumInfo = albumBytes.size();
    sizes.avatar = pictures[0].size;
    sizes.albumPicture = pictures[1].size;
    for (int i = 0; i < n; ++i) {
        sizes.thumbnails.push_back(pictures[2 + i].size);
        sizes.items.push_back(items[i].size);
    }
    const std::optional<CollectionIndex> index = CollectionIndex::build(sizes);
    if (!index)
        return failure(QStringLiteral("合集内容超过了mip文件能容纳的大小（约2GB），无法生成！"));

    QByteArray indexText = index->indexText().toLatin1();
    QByteArray indexBlock;
    qorCLS().qorEncode(indexText, IndexBlockKey, indexBlock);
    QByteArray head;
    head.reserve(CollectionIndex::PrefixSize + indexBlock.size() + albumBytes.size());
    appendLong(head, static_cast<int32_t>(index->plainSize()));
    appendLong(head, static_cast<int32_t>(indexBlock.size()));
    head += indexBlock;
    head += albumBytes;
    steps.advance();

    ReplacingFile replacing(target, ReplacingFile::Access::Shared);
    if (!replacing.open())
        return failure(QStringLiteral("无法写入合集文件：%1").arg(replacing.errorText()));
    QFile& out = replacing.device();
    if (out.write(head) != head.size())
        return failure(QStringLiteral("无法写入合集文件：%1\n%2").arg(target, out.errorString()));
    QString error;
    for (Source& picture : pictures)
        if (picture.file && !streamCopy(*picture.file, 0, picture.size, out, &error))
            return failure(QStringLiteral("合集文件生成失败：%1").arg(error));
    steps.advance();
    for (Source& item : items) {
        if (!streamCopy(*item.file, 0, item.size, out, &error))
            return failure(QStringLiteral("合集文件生成失败：%1").arg(error));
        steps.advance();
    }
    // A source that grew while we copied would leave bytes the index does not describe.
    for (const auto* list : {&pictures, &items})
        for (const Source& source : *list)
            if (source.file && source.file->size() != source.size)
                return failure(QStringLiteral("合集文件生成失败：%1 在生成时被修改了").arg(source.path));
    if (out.pos() != index->fileSize())
        return failure(QStringLiteral("无法写入合集文件：%1").arg(target));
    if (!replacing.commit())
        return failure(QStringLiteral("无法写入合集文件：%1").arg(replacing.errorText()));
    steps.finish();
    return {true, SuccessMessage};
}

} // namespace mipo::collections
