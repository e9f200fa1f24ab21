#pragma once

#include "platform/FileProblem.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/types.h>

namespace mipo::platform {

// Every file the program writes goes through here, under one rule: a file
// is written only where nothing stands, or over a regular file, also one a
// link leads to (the link stays a link, and the file it leads to is
// written). A folder, a FIFO, a device or a socket, at the path or behind
// its link, is never replaced, emptied, opened or removed, and a link to
// nothing is never followed to make a file where it points: a user's link
// to /dev/zero must not turn the device into a file for every program on
// the machine, and opening a FIFO to write holds the program until someone
// reads it.

// Why nothing was written: a writer's cause, or one of what stands there that
// a reader meets too (a folder, no regular file).
struct WriteFailure {
    FileProblem problem = FileProblem::None;
    int error = 0; // the system's error number, where it gave one
    bool failed() const { return problem != FileProblem::None; }
};

// The cause in the words of the boxes that tell of a file not written or
// not kept ("这是一个文件夹"), without a full stop: each place says it in its
// own sentence. A reader's cause is said there too, for a file that is read
// before it is written anew (the settings).
QString writeFailureText(const WriteFailure& failure);
// The cause in plain words for the trace, with the system's error number.
QString writeFailureCause(const WriteFailure& failure);
// A system error number in the user's words.
QString systemErrorText(int error);

// Where a write to a path goes: the path itself where nothing stands or a
// regular file does, the regular file a link (or a chain of them) leads to,
// or why nothing may be written there.
struct WriteTarget {
    QString path;
    bool exists = false; // a regular file is there, to be replaced or written
    mode_t mode = 0;     // its mode
    // Which file it is, and whose.
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    WriteFailure failure;
    bool ok() const { return !failure.failed(); }
};
WriteTarget writeTarget(const QString& path);

enum class WriteMode {
    Append, // after what the file holds
    Empty,  // the file emptied first
    New,    // only where nothing stands at all (Taken otherwise); never through a link
    // A work file of the program's own, in a folder others may write to:
    // emptied first, and a link there is refused (NotAFile), never followed.
    OwnEmpty,
};

// Opens the file at path for writing; -1, with *failure saying why, when
// the rule forbids it or the system refuses. A file it makes gets newMode
// less the umask. What is opened is checked once more, in case something
// else took the file's place meanwhile.
int openForWriting(const QString& path, WriteMode mode, WriteFailure* failure = nullptr, mode_t newMode = 0666);
// The same in a QFile, which closes the file.
bool openFileForWriting(QFile& file, const QString& path, WriteMode mode, WriteFailure* failure = nullptr, mode_t newMode = 0666);

// Gives `finished`, a file written in the folder of target.path, the
// target's name, as long as nothing or a regular file stands there still:
// what stands there is replaced in one step. False, and `finished` left
// where it is, otherwise.
bool putInPlace(const QString& finished, const WriteTarget& target, WriteFailure* failure = nullptr);

// Whether what stands at `name` is the very file open at fd (not a link to
// it, nor another file put there meanwhile); false, and *failure saying what
// stands there instead, otherwise.
bool namesOpenFile(const QString& name, int fd, WriteFailure* failure = nullptr);

// Writes a file whole or not at all: beside the file it replaces (where a
// link leads, beside the file it leads to) and put in its place only once
// everything is written, so that a half-written file never carries the
// name and a failure leaves the older file as it was. The file is written
// without a name (O_TMPFILE) and named only for the rename, so a writer
// killed part-way leaves nothing behind. Where the file system has no
// unnamed files it is written under a name of the form
// "<target>.mipowrite-XXXXXX" (a target's name too long for that cut short),
// locked while its writer lives; the next write to the same target removes
// such a file once no writer holds it. Only the file written takes the
// target's name: should something else stand at the temporary name by then,
// it is left there and said, under that name.
//
// A file replaced keeps its owner and group (where the user may give the
// file away, as root may), its mode, the user's extended attributes and its
// access control list, but not the set-user-ID and set-group-ID bits. A
// file the user may write in a folder they may not (often reached through a
// link) cannot be replaced: it is written in place once everything is
// written, from a copy kept meanwhile in the temporary folder, so a failure
// before the end leaves it as it was.
class ReplacingFile {
public:
    // A private file stays readable by its owner only (work files); a shared
    // one gets the usual mode of a new file, or keeps the mode of the file
    // it replaces.
    enum class Access { Private, Shared };
    enum class Flush {
        // Files that can be made again (work files are extracted again) are
        // not held up by flushing them.
        Later,
        // The bytes reach the disk before the file takes the name.
        ToDisk,
        // And the folder that names it right after, so that after a crash the
        // name leads to the new file too: what the user keeps and nothing
        // makes again (the settings, a project, a collection).
        Durable,
    };

    ReplacingFile(const QString& target, Access access, Flush flush = Flush::ToDisk);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    QFile& device() { return file_; }
    bool commit();
    // Why open() or commit() failed: the cause, and a sentence for the user
    // naming the file concerned (failedPath: the target, or the temporary
    // name something else took).
    const WriteFailure& failure() const { return failure_; }
    const QString& errorText() const { return error_; }
    const QString& failedPath() const { return failedPath_; }

    // Writes every later file under a name, as on a file system without
    // unnamed files (for tests of that path).
    static void setNamedOnly(bool namedOnly);

private:
    enum class Unnamed { Opened, Refused, Unsupported };

    QString target_;
    Access access_;
    Flush flush_;
    WriteTarget resolved_;
    QFile file_;
    QByteArray temporary_; // the name the file has now, empty while it has none
    bool inPlace_ = false; // a copy elsewhere, written into the target itself at the end
    WriteFailure failure_;
    QString error_;
    QString failedPath_;
    bool committed_ = false;

    bool fail(const QString& what, const WriteFailure& failure);
    bool failAt(const QString& path, const QString& what, const WriteFailure& failure);
    Unnamed openUnnamed(const QByteArray& folder, mode_t mode);
    bool openNamed(mode_t mode);
    bool openCopy();
    bool nameUnnamed();
    bool commitInPlace();
    void keepOwnerAndAttributes(int fd) const;
    void dropName();
    void removeDeadLeftovers() const;
};

// A whole file of these bytes, shared, through ReplacingFile.
bool writeWholeFile(const QString& path, const QByteArray& bytes, WriteFailure* failure = nullptr,
                    ReplacingFile::Flush flush = ReplacingFile::Flush::ToDisk);

// Whether the folder takes a new file: one is made there without a name (on
// a file system without unnamed files, named and removed at once), so that
// nothing is left behind, even by a program killed meanwhile.
bool folderTakesNewFiles(const QString& folder, WriteFailure* failure = nullptr);

// Lets the owner run the regular file at path (or the one its link leads
// to); what is no regular file keeps its mode.
bool letOwnerRun(const QString& path, WriteFailure* failure = nullptr);

} // namespace mipo::platform

namespace mipo::platform {

// What the error of a failed stat, open or rename says about a write.
WriteFailure writeFailureOfError(int error);

} // namespace mipo::platform
