#include "collections/CollectionFile.h"

#include "cipher/qorCLS.h"
#include "collections/CipherKeys.h"
#include "collections/MipBytes.h"
#include "platform/WrittenFile.h"
#include "collections/StreamCopy.h"
#include "collections/TextCipher.h"
#include "platform/RegularFile.h"

#include <sys/stat.h>

namespace mipo::collections {

const platform::ReadProblemWords& CollectionFile::refusalWords()
{
    static const platform::ReadProblemWords words{
        .missing = MissingMessage,
        .folder = FolderMessage,
        .notAFile = NotAFileMessage,
        .unreadable = UnreadableMessage,
        .openFailed = OpenFailedMessage,
    };
    return words;
}

bool CollectionFile::refused(Failure failure)
{
    failure_ = failure;
    error_ = failure.problem() != platform::FileProblem::None ? refusalWords().of(failure.problem()) : DamagedMessage;
    index_.reset();
    albumInfoText_.clear();
    return false;
}

QString CollectionFile::causeText(Failure failure)
{
    switch (failure.own()) {
    case Damage::None: return platform::fileProblemCause(failure.problem());
    case Damage::ReadFailed: return QStringLiteral("read failed");
    case Damage::Empty: return QStringLiteral("empty");
    case Damage::IndexUnreadable: return QStringLiteral("index unreadable");
    case Damage::AlbumTextCut: return QStringLiteral("cut short inside its album text");
    }
    return {};
}

bool CollectionFile::readExactly(int64_t offset, int64_t length, QByteArray& out)
{
    if (offset < 0 || length < 0 || offset + length > size_ || !file_.seek(offset))
        return false;
    out = file_.read(length);
    return out.size() == length;
}

bool CollectionFile::open(const QString& path)
{
    path_ = path;
    index_.reset();
    albumInfoText_.clear();
    struct stat st { };
    platform::FileProblem problem = platform::FileProblem::None;
    if (!platform::openRegularFile(file_, path, &st, &problem))
        return refused(problem);
    size_ = st.st_size;
    inode_ = static_cast<int64_t>(st.st_ino);
    modifiedNs_ = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;

    if (size_ == 0)
        return refused(Damage::Empty);
    QByteArray prefix;
    if (!readExactly(0, CollectionIndex::PrefixSize, prefix))
        return refused(size_ < CollectionIndex::PrefixSize ? Damage::IndexUnreadable : Damage::ReadFailed);
    const int64_t plainSize = BytesToLong(prefix, 0);
    const int64_t blockSize = BytesToLong(prefix, 4);
    // The index block is the hex text of the plain index enciphered as it
    // stands, so it is always exactly three times as long; checking that and
    // the size of the largest index first keeps a lying size from costing
    // more than a collection can hold.
    if (plainSize < 64 || plainSize > CollectionIndex::MaxPlainSize || blockSize != 3 * plainSize
        || CollectionIndex::PrefixSize + blockSize > size_)
        return refused(Damage::IndexUnreadable);

    QByteArray block;
    if (!readExactly(CollectionIndex::PrefixSize, blockSize, block))
        return refused(Damage::ReadFailed);
    QByteArray indexText;
    qorCLS().qorDecode(block, IndexBlockKey, indexText);
    index_ = CollectionIndex::fromIndexText(indexText);
    if (!index_ || index_->plainSize() != plainSize)
        return refused(Damage::IndexUnreadable);

    // A file cut short, or one whose last ranges run past its end, still
    // shows what lies inside it; only without its album text is nothing of
    // it left to show. The index bounds the album text's size.
    QByteArray albumBytes;
    if (index_->albumInfoOffset() + index_->albumInfoSize() > size_)
        return refused(Damage::AlbumTextCut);
    if (!readExactly(index_->albumInfoOffset(), index_->albumInfoSize(), albumBytes))
        return refused(Damage::ReadFailed);
    albumInfoText_ = decipherText(albumBytes, AlbumInfoKey);
    error_.clear();
    failure_ = {};
    return true;
}

bool CollectionFile::inside(int entry) const
{
    if (!index_)
        return false;
    const int64_t length = index_->length(entry);
    return length > 0 && index_->offset(entry) + length <= size_;
}

QByteArray CollectionFile::read(int entry)
{
    QByteArray bytes;
    if (!index_ || index_->length(entry) <= 0 || !readExactly(index_->offset(entry), index_->length(entry), bytes))
        return {};
    return bytes;
}

bool CollectionFile::extract(int entry, const QString& target, QString* error)
{
    const int64_t length = index_ ? index_->length(entry) : 0;
    if (!inside(entry)) {
        if (error)
            *error = length <= 0 ? QStringLiteral("合集中没有这个文件") : QStringLiteral("文件不在合集文件中，合集文件不完整");
        return false;
    }
    platform::ReplacingFile out(target, platform::ReplacingFile::Access::Private, platform::ReplacingFile::Flush::Later);
    if (!out.open()) {
        if (error)
            *error = out.errorText();
        return false;
    }
    if (!streamCopy(file_, index_->offset(entry), length, out.device(), error))
        return false; // the temporary file goes with `out`; the target is untouched
    if (!out.commit()) {
        if (error)
            *error = out.errorText();
        return false;
    }
    return true;
}

} // namespace mipo::collections
