#pragma once

#include "collections/CollectionIndex.h"
#include "platform/FileProblem.h"

#include <QFile>
#include <QString>
#include <optional>

namespace mipo::collections {

// An open collection file (.mip): the index and the album text are read and
// checked on open; pictures and items are streamed out on request. The file
// stays open while the object lives. Nothing in the file is trusted: every
// size it claims is checked against the file's real size before anything is
// allocated or read, and an index whose parts do not fit together marks the
// whole file as damaged. A file cut short opens as long as its album text is
// inside it; the pictures and items beyond its end are left out.
class CollectionFile {
public:
    static inline const QString DamagedMessage = QStringLiteral("合集文件已经破坏，无法打开！");
    static inline const QString MissingMessage = QStringLiteral("所选的文件已经不存在！");
    static inline const QString FolderMessage = QStringLiteral("所选的是文件夹，不是合集文件！");
    static inline const QString NotAFileMessage = QStringLiteral("所选的不是普通文件，无法打开！");
    static inline const QString UnreadableMessage = QStringLiteral("没有权限读取所选的文件，无法打开！");
    static inline const QString OpenFailedMessage = QStringLiteral("读取所选的文件时出错，无法打开！");

    // What a file's bytes hold that keeps it from opening, apart from what
    // stands at its path: each is damage to the user.
    enum class Damage {
        None,
        ReadFailed,      // reading it failed part-way (it shrank meanwhile, or the disk failed)
        Empty,           // a file without a byte
        IndexUnreadable, // the index is cut short, lies about its sizes or does not decipher
        AlbumTextCut,    // the file ends inside its album text
    };
    // Why a file did not open: what stands at its path, or its damage.
    using Failure = platform::FileVerdict<Damage>;
    // The box's words for what stands at a path that is no collection to read.
    static const platform::ReadProblemWords& refusalWords();

    // False when the file cannot be opened or is damaged; failure() says
    // why, errorText() says it to the user.
    bool open(const QString& path);

    const CollectionIndex& index() const { return *index_; }
    // The deciphered album text, without the cipher's zero padding.
    const QString& albumInfoText() const { return albumInfoText_; }
    const QString& errorText() const { return error_; }
    Failure failure() const { return failure_; }
    // The failure in plain words for the trace (which the user's message,
    // saying "damaged" for what the bytes hold, does not tell apart).
    static QString causeText(Failure failure);

    const QString& path() const { return path_; }
    int64_t size() const { return size_; }
    // Identify this version of the file: a collection rewritten in place or
    // replaced by another of the same size gets a new inode or time stamp.
    int64_t inode() const { return inode_; }
    int64_t modifiedNs() const { return modifiedNs_; }

    // True when the entry is not empty and all its bytes lie inside the file.
    bool inside(int entry) const;

    // An entry's bytes, for the small ones (pictures); empty when the entry
    // is empty or cannot be read.
    QByteArray read(int entry);

    // Writes an entry's bytes to the work file `target`, through a temporary
    // file beside it that replaces the target only when every byte is
    // written. Work files are re-extracted whenever in doubt, so they are not
    // flushed to the disk.
    bool extract(int entry, const QString& target, QString* error);

private:
    QString path_;
    QFile file_;
    std::optional<CollectionIndex> index_;
    QString albumInfoText_;
    QString error_;
    Failure failure_;
    int64_t size_ = 0;
    int64_t inode_ = 0;
    int64_t modifiedNs_ = 0;

    bool readExactly(int64_t offset, int64_t length, QByteArray& out);
    bool refused(Failure failure);
};

} // namespace mipo::collections
