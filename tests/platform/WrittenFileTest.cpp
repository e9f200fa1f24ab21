#include "platform/WrittenFile.h"
#include "platform/RaceWindow.h"
#include "platform/RegularFile.h"
#include "support/FileCases.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <sys/xattr.h>

using namespace mipo::platform;

namespace {

// One way of writing: what it makes of the row's old bytes, and what it
// refuses beyond what every way refuses.
struct Way {
    const char* what;
    std::function<WriteFailure(const QString& path)> write;
    std::function<QByteArray(const QByteArray& old)> result;
    // What it says of a row in place of the row's own cause; nothing to keep the row's.
    std::function<std::optional<FileProblem>(const WriteCases::Row& row)> refuses = [](const WriteCases::Row&) {
        return std::nullopt;
    };
};

WriteFailure byDescriptor(const QString& path, WriteMode mode)
{
    WriteFailure failure;
    const int fd = openForWriting(path, mode, &failure);
    if (fd >= 0) {
        EXPECT_EQ(::write(fd, "new", 3), 3);
        ::close(fd);
    }
    return failure;
}

const QByteArray Old = "old bytes";

std::vector<Way> ways()
{
    const auto takesOnlyANewPlace = [](const WriteCases::Row& row) -> std::optional<FileProblem> {
        if (row.problem == FileProblem::Unwritable || (row.written == row.path && !QFileInfo::exists(row.path)))
            return std::nullopt;
        return FileProblem::Taken;
    };
    return {
        {"a whole file",
         [](const QString& path) {
             WriteFailure failure;
             writeWholeFile(path, "new", &failure);
             return failure;
         },
         [](const QByteArray&) { return QByteArray("new"); }},
        {"appended", [](const QString& path) { return byDescriptor(path, WriteMode::Append); },
         [](const QByteArray& old) { return old + "new"; }},
        {"emptied first", [](const QString& path) { return byDescriptor(path, WriteMode::Empty); },
         [](const QByteArray&) { return QByteArray("new"); }},
        {"a new file only", [](const QString& path) { return byDescriptor(path, WriteMode::New); },
         [](const QByteArray&) { return QByteArray("new"); }, takesOnlyANewPlace},
        {"a work file of the program's own", [](const QString& path) { return byDescriptor(path, WriteMode::OwnEmpty); },
         [](const QByteArray&) { return QByteArray("new"); },
         [](const WriteCases::Row& row) -> std::optional<FileProblem> {
             if (!row.written.isEmpty() && row.written != row.path)
                 return FileProblem::NotAFile; // a link, even to a regular file
             return std::nullopt;
         }},
    };
}

} // namespace

// The rule every writer follows, row by row: what is on disk afterwards,
// why nothing was written, and that no FIFO was ever opened.
TEST(WrittenFile, EachWayWritesOnlyWhereNothingOrARegularFileStands)
{
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const WriteCases cases(dir.path(), QStringLiteral("file.txt"), Old, WriteCases::WithLockedFolderFiles);
        for (const WriteCases::Row& row : cases.rows()) {
            SCOPED_TRACE(row.what);
            if (row.path.isEmpty()) {
                EXPECT_NE(::geteuid(), 0u) << "not made";
                continue;
            }
            const QString folder = WriteCases::rowFolder(row, QStringLiteral("file.txt"));
            const std::optional<FileProblem> refused = way.refuses(row);
            const FileProblem expected = refused.value_or(row.problem);
            const bool hadOld = QFileInfo::exists(row.written);
            std::map<std::string, std::string> before = folderState(folder);
            WriteFailure failure;
            bool waited = false;
            {
                const QString fifo = isFifo(row.path) ? QFileInfo(row.path).canonicalFilePath() : QString();
                std::optional<FifoReaderLater> reader;
                if (!fifo.isEmpty())
                    reader.emplace(fifo);
                {
                    const PermissionsApply modes;
                    failure = way.write(row.path);
                }
                waited = reader && reader->stop();
            }
            EXPECT_FALSE(waited) << "the FIFO was opened";
            EXPECT_EQ(failure.problem, expected) << writeFailureText(failure).toStdString();
            std::map<std::string, std::string> after = folderState(folder);
            if (expected == FileProblem::None) {
                EXPECT_EQ(bytesOf(row.written), way.result(hadOld ? Old : QByteArray()));
                const std::string key = row.written.mid(folder.size()).toStdString();
                before.erase(key);
                after.erase(key);
            }
            EXPECT_EQ(folderChanges(before, after), "");
        }
    }
}

TEST(WrittenFile, TheTargetIsWhatStandsThereOrTheFileALinkLeadsTo)
{
    QTemporaryDir dir;
    const WriteCases cases(dir.path(), QStringLiteral("file.txt"), Old);
    for (const WriteCases::Row& row : cases.rows()) {
        SCOPED_TRACE(row.what);
        if (row.path.isEmpty())
            continue;
        const WriteTarget target = writeTarget(row.path);
        // Only the locked folder's refusal waits for the write itself.
        const FileProblem found = row.problem == FileProblem::Unwritable ? FileProblem::None : row.problem;
        EXPECT_EQ(target.failure.problem, found);
        EXPECT_EQ(target.exists, !row.written.isEmpty() && QFileInfo::exists(row.written));
        if (!row.written.isEmpty()) {
            EXPECT_EQ(target.path, row.written == row.path ? row.path : QFileInfo(row.written).canonicalFilePath());
        }
    }
    EXPECT_EQ(writeTarget(dir.filePath(QStringLiteral("no/such/folder/x"))).failure.problem, FileProblem::NoFolder);
    EXPECT_EQ(writeTarget(QString()).failure.problem, FileProblem::NoFolder);
}

// A file the user may not write is not replaced, though its folder would
// let the program; one it may write keeps its mode.
TEST(WrittenFile, AReplacedFileKeepsItsModeAndOneThatMayNotBeWrittenStays)
{
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("read-only"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    for (const auto& [path, mode] : {std::pair{readOnly, 0444}, std::pair{shared, 0640}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Old);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
    const PermissionsApply modes;
    WriteFailure failure;
    EXPECT_FALSE(writeWholeFile(readOnly, "new", &failure));
    EXPECT_EQ(failure.problem, FileProblem::Unwritable);
    EXPECT_EQ(bytesOf(readOnly), Old);
    EXPECT_TRUE(writeWholeFile(shared, "new", &failure));
    EXPECT_EQ(bytesOf(shared), "new");
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("read-only"), QStringLiteral("shared")}));
}

// What stands at the target is looked at again when the file takes its
// name: a FIFO or a link that came while the file was written is left as
// it is, and the file written goes.
TEST(WrittenFile, WhatCameWhileTheFileWasWrittenIsNotReplaced)
{
    const struct {
        const char* what;
        bool oldFile; // a file stood there when the write began
        std::function<bool(const QString& path)> comes;
        FileProblem problem;
        std::string after;
    } cases[] = {
        {"a FIFO in place of nothing", false,
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }, FileProblem::NotAFile,
         "FIFO"},
        {"a FIFO in place of the file", true,
         [](const QString& path) { return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; },
         FileProblem::NotAFile, "FIFO"},
        {"a folder in place of the file", true, [](const QString& path) { return QFile::remove(path) && QDir().mkdir(path); },
         FileProblem::Folder, "folder"},
        {"a link to a file in place of nothing", false,
         [](const QString& path) {
             QFile other(path + QStringLiteral(".other"));
             return other.open(QIODevice::WriteOnly) && QFile::link(other.fileName(), path);
         },
         FileProblem::Taken, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        if (c.oldFile) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ReplacingFile file(path, ReplacingFile::Access::Shared);
        ASSERT_TRUE(file.open());
        file.device().write("new");
        ASSERT_TRUE(c.comes(path));
        const std::map<std::string, std::string> before = folderState(dir.path());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failure().problem, c.problem);
        EXPECT_TRUE(file.errorText().contains(path)) << file.errorText().toStdString();
        EXPECT_EQ(folderChanges(before, folderState(dir.path())), "");
        if (!c.after.empty()) {
            EXPECT_EQ(folderState(dir.path()).at("/file.txt").substr(0, c.after.size()), c.after);
        }
    }
}

// A whole-file write leaves nothing beside the file, written with or without
// a name on the way: a name so long that the leftover's ending does not fit
// is cut on whole characters, and a dead writer's leftover is removed. What
// is no regular file under a leftover's name is neither opened nor removed.
TEST(WrittenFile, AWholeFileWriteLeavesNothingBesideTheFile)
{
    // 250 bytes: a leftover's ending after the whole name would pass the file system's limit.
    const QString longName = QString(82, QChar(u'长')) + QStringLiteral(".txt");
    ASSERT_EQ(QFile::encodeName(longName).size(), 250);
    const struct {
        const char* what;
        QString name;
        QString leftover; // a dead writer's, or what stands under such a name
        bool fifo;
    } cases[] = {
        {"a short name", QStringLiteral("file.txt"), QStringLiteral("file.txt.mipowrite-abc123"), false},
        {"a long name", longName, QString(79, QChar(u'长')) + QStringLiteral(".mipowrite-abc123"), false},
        {"a FIFO named like a leftover", QStringLiteral("file.txt"), QStringLiteral("file.txt.mipowrite-abc123"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool named : {false, true}) {
            SCOPED_TRACE(named ? "file system without unnamed files" : "unnamed file");
            QTemporaryDir dir;
            const QString path = dir.filePath(c.name);
            const QString leftover = dir.filePath(c.leftover);
            if (c.fifo) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(leftover).constData(), 0600), 0);
            } else {
                QFile dead(leftover);
                ASSERT_TRUE(dead.open(QIODevice::WriteOnly));
            }
            FileOpens opens(leftover);
            ASSERT_TRUE(opens.watching());
            ReplacingFile::setNamedOnly(named);
            WriteFailure failure;
            const bool written = writeWholeFile(path, "new", &failure);
            ReplacingFile::setNamedOnly(false);
            EXPECT_TRUE(written) << writeFailureText(failure).toStdString();
            EXPECT_EQ(bytesOf(path), "new");
            const QStringList left =
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            const QStringList kept = c.fifo ? QStringList{c.name, c.leftover} : QStringList{c.name};
            EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(), kept.join(QLatin1Char(' ')).toStdString());
            if (c.fifo) {
                EXPECT_TRUE(isFifo(leftover));
                EXPECT_EQ(opens.opens(), 0);
            }
        }
    }
}

namespace {

// Runs `what` in a child process that leads a session of its own without a
// terminal, as a program started from the desktop does: there, a terminal
// opened without O_NOCTTY becomes the process's controlling terminal.
// Answers what `what` answered, or -1 when the child did not end by itself.
int inOwnSession(const std::function<int()>& what)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::_exit(what());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool hasTerminal()
{
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0)
        ::close(tty);
    return tty >= 0;
}

} // namespace

// Something put at a path between the look at it and the open is found by
// the open itself: a FIFO is not waited on, a link a work file may not
// follow is not followed, and a terminal does not become the program's own.
// Each row guards one of the open's flags.
TEST(WrittenFile, WhatTakesAFilesPlaceBetweenTheLookAndTheOpenIsNotOpened)
{
    const auto write = [](WriteMode mode) {
        return [mode](const QString& path) {
            WriteFailure failure;
            const int fd = openForWriting(path, mode, &failure);
            if (fd >= 0)
                ::close(fd);
            return failure.problem;
        };
    };
    const auto read = [](const QString& path) {
        QFile file;
        FileProblem problem = FileProblem::None;
        openRegularFile(file, path, nullptr, &problem);
        return problem;
    };
    enum class Comes { Fifo, LinkToAnotherFile, Terminal };
    const struct {
        const char* what;
        std::function<FileProblem(const QString& path)> open;
        Comes comes;
    } cases[] = {
        {"a write meets a FIFO", write(WriteMode::Empty), Comes::Fifo},
        {"a read meets a FIFO", read, Comes::Fifo},
        {"a work file meets a link to another file", write(WriteMode::OwnEmpty), Comes::LinkToAnotherFile},
        // The system never makes a terminal opened only to write the
        // controlling one: the updater's mode is set through a file opened to read.
        {"making a program runnable meets a terminal",
         [](const QString& path) {
             WriteFailure failure;
             letOwnerRun(path, &failure);
             return failure.problem;
         },
         Comes::Terminal},
        {"a read meets a terminal", read, Comes::Terminal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The file looked at; a terminal comes through its folder, which
        // turns into a link to the terminals' folder, named as the terminal is.
        const QString folder = dir.filePath(QStringLiteral("d"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString other = dir.filePath(QStringLiteral("other"));
        ASSERT_TRUE(write(WriteMode::New)(other) == FileProblem::None);
        ASSERT_EQ(::truncate(QFile::encodeName(other).constData(), 5), 0);
        if (c.comes == Comes::Terminal) {
            const int answer = inOwnSession([&] {
                const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
                if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || hasTerminal())
                    return 10;
                const QString path = folder + QLatin1Char('/') + QFileInfo(QFile::decodeName(::ptsname(master))).fileName();
                if (write(WriteMode::New)(path) != FileProblem::None)
                    return 11;
                bool came = false;
                const ScopedRaceWindow race([&](const QByteArray&) {
                    came = !came && QDir().rename(folder, folder + QStringLiteral("-was"))
                        && QFile::link(QStringLiteral("/dev/pts"), folder);
                });
                const FileProblem problem = c.open(path);
                if (!came)
                    return 12;
                if (hasTerminal())
                    return 1;
                return problem == FileProblem::NotAFile ? 0 : 2;
            });
            EXPECT_EQ(answer, 0) << "1: the terminal became the program's own; 2: it was not refused";
            continue;
        }
        const QString path = folder + QStringLiteral("/file");
        ASSERT_TRUE(write(WriteMode::New)(path) == FileProblem::None);
        std::optional<FifoReaderLater> reader;
        std::optional<FifoWriterLater> writer;
        bool came = false;
        FileProblem problem = FileProblem::None;
        {
            const ScopedRaceWindow race([&](const QByteArray&) {
                if (std::exchange(came, true))
                    return;
                const QByteArray name = QFile::encodeName(path);
                ::unlink(name.constData());
                if (c.comes == Comes::LinkToAnotherFile) {
                    ASSERT_TRUE(QFile::link(other, path));
                    return;
                }
                ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
                reader.emplace(path);
                writer.emplace(path);
            });
            problem = c.open(path);
        }
        ASSERT_TRUE(came);
        EXPECT_EQ(problem, FileProblem::NotAFile);
        EXPECT_FALSE((reader && reader->stop()) | (writer && writer->stop())) << "the FIFO was waited on";
        EXPECT_EQ(QFileInfo(other).size(), 5) << "the file the link leads to was written";
        EXPECT_TRUE(c.comes == Comes::Fifo ? isFifo(path) : QFileInfo(path).isSymLink());
    }
}

// A finished file takes its name only if what stands at its temporary name
// right before is the file written: a FIFO, a link or a folder put there
// meanwhile stays where it is, the target stays as it was, and the
// temporary name is said with what stands there.
TEST(WrittenFile, OnlyTheFileWrittenTakesTheName)
{
    const struct {
        const char* what;
        std::function<bool(const QByteArray& name)> comes;
        FileProblem problem;
    } cases[] = {
        {"a FIFO", [](const QByteArray& name) { return ::unlink(name) == 0 && ::mkfifo(name, 0644) == 0; }, FileProblem::NotAFile},
        {"a link to another file",
         [](const QByteArray& name) {
             QFile other(QFile::decodeName(name) + QStringLiteral(".other"));
             return other.open(QIODevice::WriteOnly) && ::unlink(name) == 0 && QFile::link(other.fileName(), QFile::decodeName(name));
         },
         FileProblem::NotAFile},
        {"a folder", [](const QByteArray& name) { return ::unlink(name) == 0 && ::mkdir(name, 0755) == 0; }, FileProblem::Folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool named : {false, true}) {
            SCOPED_TRACE(named ? "file system without unnamed files" : "unnamed file");
            for (const bool oldFile : {false, true}) {
                SCOPED_TRACE(oldFile ? "over a file" : "where nothing stands");
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("file.txt"));
                if (oldFile) {
                    ASSERT_TRUE(writeWholeFile(path, Old));
                }
                bool armed = false;
                QString swapped;
                std::map<std::string, std::string> before;
                ReplacingFile::setNamedOnly(named);
                {
                    const ScopedRaceWindow race([&](const QByteArray& name) {
                        if (!armed || !name.contains(".mipowrite-"))
                            return;
                        armed = false;
                        ASSERT_TRUE(c.comes(name));
                        swapped = QFile::decodeName(name);
                        before = folderState(dir.path());
                    });
                    ReplacingFile file(path, ReplacingFile::Access::Shared);
                    ASSERT_TRUE(file.open());
                    file.device().write("new");
                    armed = true;
                    EXPECT_FALSE(file.commit());
                    ASSERT_FALSE(swapped.isEmpty());
                    EXPECT_EQ(file.failure().problem, c.problem);
                    EXPECT_EQ(file.failedPath(), swapped);
                    EXPECT_TRUE(file.errorText().contains(swapped)) << file.errorText().toStdString();
                }
                ReplacingFile::setNamedOnly(false);
                EXPECT_EQ(folderChanges(before, folderState(dir.path())), "");
                EXPECT_EQ(bytesOf(path), oldFile ? Old : QByteArray());
            }
        }
    }
}

// Two copies of the program write one file at once, on a file system
// without unnamed files: the second one's sweep of dead leftovers comes
// right after the first one made its temporary file, before the lock, and
// both writes still end whole.
TEST(WrittenFile, ASweepOfDeadLeftoversLeavesALiveWriteAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.txt"));
    ReplacingFile::setNamedOnly(true);
    {
        std::optional<ReplacingFile> second;
        bool armed = true;
        const ScopedRaceWindow race([&](const QByteArray& name) {
            if (!std::exchange(armed, false) || !name.contains(".mipowrite-"))
                return;
            second.emplace(path, ReplacingFile::Access::Shared);
            EXPECT_TRUE(second->open()) << second->errorText().toStdString();
        });
        ReplacingFile first(path, ReplacingFile::Access::Shared);
        ASSERT_TRUE(first.open()) << first.errorText().toStdString();
        ASSERT_TRUE(second && second->device().isOpen());
        first.device().write("first");
        second->device().write("second");
        EXPECT_TRUE(first.commit()) << first.errorText().toStdString();
        EXPECT_EQ(bytesOf(path), "first");
        EXPECT_TRUE(second->commit()) << second->errorText().toStdString();
        EXPECT_EQ(bytesOf(path), "second");
    }
    ReplacingFile::setNamedOnly(false);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("file.txt")});
}

namespace {

// An access control list as the system keeps it: the owner, the user 4321,
// the group, the mask and the others.
QByteArray accessList()
{
    QByteArray list;
    const auto add = [&list](auto value) { list.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(std::uint32_t(2));
    for (const auto& [tag, permissions, id] : {std::tuple{0x01, 7, ~0u}, std::tuple{0x02, 6, 4321u}, std::tuple{0x04, 5, ~0u},
                                               std::tuple{0x10, 7, ~0u}, std::tuple{0x20, 5, ~0u}}) {
        add(std::uint16_t(tag));
        add(std::uint16_t(permissions));
        add(std::uint32_t(id));
    }
    return list;
}

QByteArray attribute(const QString& path, const char* name)
{
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

} // namespace

// A file replaced keeps what it was given besides its bytes (as root, the
// owner and group of someone else's too), but a program replaced is no
// longer set to run as its owner or group.
TEST(WrittenFile, AReplacedFileKeepsItsOwnerAndAttributesButNotToRunAsThem)
{
    const bool root = ::geteuid() == 0;
    for (const bool someoneElses : {false, true}) {
        SCOPED_TRACE(someoneElses ? "someone else's program" : "one's own program");
        if (someoneElses && !root)
            continue;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program"));
        const QByteArray name = QFile::encodeName(path);
        ASSERT_TRUE(writeWholeFile(path, Old));
        if (someoneElses) {
            ASSERT_EQ(::chown(name.constData(), 4321, 8765), 0);
        }
        ASSERT_EQ(::chmod(name.constData(), 06755), 0);
        const bool attributes = ::setxattr(name.constData(), "user.mipoview.test", "kept", 4, 0) == 0;
        const bool list =
            ::setxattr(name.constData(), "system.posix_acl_access", accessList().constData(), size_t(accessList().size()), 0) == 0;
        struct stat old { }, now{};
        ASSERT_EQ(::stat(name.constData(), &old), 0);
        ASSERT_EQ(old.st_mode & 06000, 06000u);
        const QByteArray oldList = attribute(path, "system.posix_acl_access");

        WriteFailure failure;
        ASSERT_TRUE(writeWholeFile(path, "new", &failure)) << writeFailureText(failure).toStdString();
        ASSERT_EQ(::stat(name.constData(), &now), 0);
        EXPECT_NE(now.st_ino, old.st_ino) << "replaced";
        EXPECT_EQ(now.st_mode & 07777, old.st_mode & 0777);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_gid, old.st_gid);
        if (attributes) {
            EXPECT_EQ(attribute(path, "user.mipoview.test"), "kept");
        }
        if (list) {
            EXPECT_EQ(attribute(path, "system.posix_acl_access").toHex().toStdString(), oldList.toHex().toStdString());
        }
        EXPECT_EQ(bytesOf(path), "new");
    }
}

// The updater is made runnable only where a regular file stands (or one a
// link leads to); anything else keeps its mode.
TEST(WrittenFile, OnlyARegularFileIsLetRun)
{
    QTemporaryDir dir;
    const WriteCases cases(dir.path(), QStringLiteral("updater"), Old);
    for (const WriteCases::Row& row : cases.rows()) {
        SCOPED_TRACE(row.what);
        if (row.path.isEmpty())
            continue;
        const QByteArray name = QFile::encodeName(row.path);
        struct stat before { }, after{};
        const bool there = ::stat(name.constData(), &before) == 0;
        const std::map<std::string, std::string> state = folderState(WriteCases::rowFolder(row, QStringLiteral("updater")));
        WriteFailure failure;
        bool ran = false;
        {
            const PermissionsApply modes;
            ran = letOwnerRun(row.path, &failure);
        }
        const bool regular = there && S_ISREG(before.st_mode);
        EXPECT_EQ(ran, regular) << writeFailureText(failure).toStdString();
        if (there) {
            ASSERT_EQ(::stat(name.constData(), &after), 0);
            EXPECT_EQ(after.st_mode, regular ? before.st_mode | S_IXUSR : before.st_mode);
        }
        if (!regular) {
            EXPECT_EQ(folderChanges(state, folderState(WriteCases::rowFolder(row, QStringLiteral("updater")))), "");
        }
    }
}
