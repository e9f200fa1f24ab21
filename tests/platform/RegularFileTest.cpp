#include "platform/MediaFile.h"
#include "platform/RegularFile.h"
#include "support/FileCases.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mipo::platform;

// Every place that opens a path the user gave takes its cause from here:
// nothing there, a folder, something that is no regular file, one that
// cannot be read. A file whose bytes are damaged is a file to read; its
// reader judges the bytes.
TEST(RegularFile, EachPathIsToldForWhatStandsThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FileCases files(dir.path(), QStringLiteral(".bin"), "good bytes", "\x01\x02");
    std::vector<FileCases::Row> rows = files.rows();
    for (const FileCases::Row& row : rows)
        ASSERT_FALSE(row.path.isEmpty()) << row.what << " not made";
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    rows.push_back({"a path through a file", plain.fileName() + QStringLiteral("/x.bin"), FileProblem::Missing});
    rows.push_back({"no path at all", QString(), FileProblem::Missing});
    const PermissionsApply modes;
    for (const FileCases::Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(regularFileProblem(row.path), row.problem);
        QFile file;
        struct stat st { };
        FileProblem problem = FileProblem::Unreadable;
        EXPECT_EQ(openRegularFile(file, row.path, &st, &problem), row.problem == FileProblem::None);
        EXPECT_EQ(problem, row.problem);
        EXPECT_EQ(file.isOpen(), row.problem == FileProblem::None);
        if (file.isOpen()) {
            EXPECT_EQ(file.readAll(), row.damaged ? QByteArray("\x01\x02") : QByteArray("good bytes"));
            EXPECT_TRUE(S_ISREG(st.st_mode));
        }
    }
}

// Only the system's refusal of permission makes a file unreadable; its
// other errors (a failing disk, too many files open, no memory left) are a
// cause of their own, which the player and the boxes say as "an error while
// reading": the file itself may well be fine, and nobody has to grant
// anything.
TEST(RegularFile, OnlyARefusedPermissionIsCalledUnreadable)
{
    const QString failed = QStringLiteral("读取这个文件时出错。");
    const struct {
        int error;
        FileProblem problem;
    } errors[] = {
        {ENOENT, FileProblem::Missing},       {ENOTDIR, FileProblem::Missing},      {ELOOP, FileProblem::Missing},
        {ENAMETOOLONG, FileProblem::Missing}, {EACCES, FileProblem::Unreadable},    {EPERM, FileProblem::Unreadable},
        {EIO, FileProblem::OpenFailed},       {EMFILE, FileProblem::OpenFailed},    {ENFILE, FileProblem::OpenFailed},
        {ENOMEM, FileProblem::OpenFailed},    {EOVERFLOW, FileProblem::OpenFailed}, {ESTALE, FileProblem::OpenFailed},
        {EINTR, FileProblem::OpenFailed},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(std::strerror(e.error));
        EXPECT_EQ(fileProblemOf(e.error), e.problem);
    }
    EXPECT_EQ(fileProblemText(FileProblem::OpenFailed), failed);
    EXPECT_EQ(fileProblemCause(FileProblem::OpenFailed), QStringLiteral("open failed"));

    // As it happens: a program with too many files open.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("good.bin"));
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly) && good.write("bytes") == 5);
    good.close();
    QFile file;
    FileProblem problem = FileProblem::None;
    bool opened = true, full = false;
    {
        const NoDescriptorLeft none;
        full = none.full();
        opened = openRegularFile(file, path, nullptr, &problem);
    }
    ASSERT_TRUE(full);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(problem, FileProblem::OpenFailed);
    EXPECT_EQ(regularFileProblem(path), FileProblem::None);
}
