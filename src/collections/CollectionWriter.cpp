#include "collections/CollectionWriter.h"

#include "cipher/qorCLS.h"
#include "collections/CipherKeys.h"
#include "collections/CollectionIndex.h"
#include "collections/ErrorText.h"
#include "collections/ItemEntry.h"
#include "collections/MipBytes.h"
#include "platform/WrittenFile.h"
#include "collections/StreamCopy.h"
#include "collections/TextCipher.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <sys/stat.h>
#include <vector>

namespace mipo::collections {
namespace {

// One input of the collection. Every input is checked and measured before
// anything is written, but opened only while it is copied: a project may have
// more pictures and items than a process may hold open at once. The file's
// identity and size are kept so that one replaced or changed in between is
// noticed rather than copied.
struct Source {
    QString path;
    bool present = false; // false for an absent or empty picture
    int64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;

    bool measure(platform::FileProblem* problem = nullptr)
    {
        QFile file;
        struct stat st { };
        if (!platform::openRegularFile(file, path, &st, problem))
            return false;
        size = st.st_size;
        device = st.st_dev;
        inode = st.st_ino;
        present = size > 0;
        return true;
    }

    bool isFile(const QString& other) const
    {
        struct stat st { };
        return present && ::stat(QFile::encodeName(other).constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
    }

    // Appends the whole file to `out`; empty on success, else the reason.
    QString copyTo(QFile& out) const
    {
        if (!present)
            return {};
        const QString changed = QStringLiteral("合集文件生成失败：%1 在生成时被修改了").arg(path);
        QFile file;
        struct stat st { };
        if (!platform::openRegularFile(file, path, &st) || st.st_dev != device || st.st_ino != inode || st.st_size != size)
            return changed;
        QString error;
        if (!streamCopy(file, 0, size, out, &error))
            return QStringLiteral("合集文件生成失败：%1\n%2").arg(path, error);
        // A source that grew while we copied would leave bytes the index does not describe.
        if (::fstat(file.handle(), &st) != 0 || st.st_size != size)
            return changed;
        return {};
    }
};

CollectionWriter::Result failure(const platform::NamedText& said)
{
    return {false, said.text(), said};
}

CollectionWriter::Result targetFailure(const platform::NamedText& said)
{
    return {false, said.text(), said, true};
}

// Why an item's file cannot go into the collection, by what stands at its path.
QString itemRefusal(platform::FileProblem problem)
{
    static const platform::ReadProblemWords words{
        .missing = QStringLiteral("单项文件不存在，请检查！"),
        .folder = QStringLiteral("单项文件是文件夹，请检查！"),
        .notAFile = QStringLiteral("单项文件不是普通文件，请检查！"),
        .unreadable = QStringLiteral("没有权限读取单项文件，请检查！"),
        .openFailed = QStringLiteral("读取单项文件时出错，请检查！"),
    };
    return words.of(problem);
}

class ProgressSteps {
public:
    ProgressSteps(const CollectionWriter::Progress& report, int maximum)
        : report_(report)
        , maximum_(maximum)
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
    if (const QString refusal = project.codePageProblem(); !refusal.isEmpty())
        return failure(refusal);
    const int n = static_cast<int>(project.items.size());
    ProgressSteps steps(progress, progressMaximum(n));

    const QByteArray albumBytes = encipherText(project.join(), AlbumInfoKey);
    // Beyond these the readers refuse the file, so it is not written at all.
    if (n > CollectionIndex::MaxItems)
        return failure(QStringLiteral("一个合集最多只能放%1个单曲，无法生成！").arg(CollectionIndex::MaxItems));
    if (albumBytes.size() > CollectionIndex::MaxAlbumInfoSize)
        return failure(QStringLiteral("合集的名称、介绍和单曲信息文字太多，无法生成！"));
    steps.advance();

    // Pictures, in the order of the picture area: avatar, album picture, thumbnails.
    std::vector<Source> pictures;
    auto addPicture = [&](const QString& path, bool present) -> platform::NamedText {
        Source source{path};
        if (present && !source.measure())
            return platform::NamedText::fill(QStringLiteral("图片文件无法读取，请检查：%1"), {path});
        pictures.push_back(std::move(source));
        return {};
    };
    if (const platform::NamedText e = addPicture(project.avatarFile, !project.avatarFile.isEmpty()); !e.text().isEmpty())
        return failure(e);
    steps.advance();
    if (const platform::NamedText e = addPicture(project.albumThumbFile, !project.albumThumbFile.isEmpty()); !e.text().isEmpty())
        return failure(e);
    steps.advance();
    std::vector<ItemEntry> entries;
    for (const QString& record : project.items) {
        entries.push_back(ItemEntry::split(record));
        const QString thumbnail = trimSpaces(entries.back().thumbnail);
        if (const platform::NamedText e = addPicture(thumbnail, !thumbnail.isEmpty()); !e.text().isEmpty())
            return failure(e);
        steps.advance();
    }

    steps.advance();
    std::vector<Source> items;
    for (const ItemEntry& entry : entries) {
        Source source{trimSpaces(entry.file)};
        platform::FileProblem problem = platform::FileProblem::Missing;
        if (source.path.isEmpty() || !source.measure(&problem))
            return failure(source.path.isEmpty()
                               ? platform::NamedText(itemRefusal(problem))
                               : platform::NamedText(itemRefusal(problem) + QStringLiteral("\n")).name(source.path));
        if (source.size == 0)
            return failure(platform::NamedText::fill(QStringLiteral("单项文件是空文件，不能放进合集：%1"), {source.path}));
        items.push_back(std::move(source));
        steps.advance();
    }

    // Writing over one of our own inputs would destroy it half-way through.
    for (const auto* list : {&pictures, &items})
        for (const Source& source : *list)
            if (source.isFile(target))
                return targetFailure(
                    platform::NamedText::fill(QStringLiteral("生成的合集文件不能覆盖它自己的图片或单项文件：%1"), {target}));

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

    // The user may have no project to build it again from.
    platform::ReplacingFile replacing(target, platform::ReplacingFile::Access::Shared, platform::ReplacingFile::Flush::Durable);
    // What stands at the target is said as it is: a folder, a FIFO or a device there is left alone.
    const auto cannotWrite = [&] {
        return targetFailure(platform::NamedText(QStringLiteral("无法写入合集文件："))
                                 .name(replacing.failedPath())
                                 .say(QStringLiteral("（%1）").arg(platform::writeFailureText(replacing.failure()))));
    };
    if (!replacing.open())
        return cannotWrite();
    QFile& out = replacing.device();
    if (out.write(head) != head.size())
        return targetFailure(platform::NamedText(QStringLiteral("无法写入合集文件："))
                                 .name(target)
                                 .say(QStringLiteral("\n") + fileErrorText(out)));
    for (const Source& picture : pictures)
        if (const QString e = picture.copyTo(out); !e.isEmpty())
            return failure(e);
    steps.advance();
    for (const Source& item : items) {
        if (const QString e = item.copyTo(out); !e.isEmpty())
            return failure(e);
        steps.advance();
    }
    if (out.pos() != index->fileSize())
        return targetFailure(platform::NamedText::fill(QStringLiteral("无法写入合集文件：%1"), {target}));
    if (!replacing.commit())
        return cannotWrite();
    steps.finish();
    return {true, SuccessMessage, SuccessMessage};
}

} // namespace mipo::collections
