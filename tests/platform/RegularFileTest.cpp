#include "platform/RegularFile.h"
#include "support/FileCases.h"

#include <QTemporaryDir>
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
