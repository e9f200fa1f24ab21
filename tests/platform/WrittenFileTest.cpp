#include "platform/WrittenFile.h"
#include "support/FileCases.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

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
        const WriteCases cases(dir.path(), QStringLiteral("file.txt"), Old);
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
