/*
 * Checks that TempFolders::privateFolder creates the per-user folder only when asked, with mode
 * 0700, and narrows an existing folder with wider permissions back to 0700. It must return an
 * empty path, and fill the error text when asked for it, if a symbolic link or a plain file stands
 * at that path. PrivateTempFolder gives each test its own root and the expected per-user path.
 */
#include "platform/TempFolders.h"
#include "support/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using mipo::platform::TempFolders;

namespace {

// Each test in a temporary folder of its own.
class TempFoldersTest : public ::testing::Test {
protected:
    PrivateTempFolder root;
    QString expected = root.perUser();

    // lstat reports the link itself rather than its target, and the mask keeps the permission and
    // special bits. Because st starts zeroed, a failed lstat yields 0.
    static mode_t modeOf(const QString& path)
    {
        struct stat st { };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
};

} // namespace

TEST_F(TempFoldersTest, CreatesAPrivateFolderOnDemandAndNarrowsAWiderOne)
{
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(TempFolders::privateFolder(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // Widening the folder to 0777 means the second call has to narrow an existing folder, not just
    // create a new one.
    ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), 0777), 0);
    EXPECT_EQ(TempFolders::privateFolder(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);
}

TEST_F(TempFoldersTest, RefusesALinkOrAFileInItsPlace)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), expected));
    QString error;
    EXPECT_TRUE(TempFolders::privateFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // After the link is removed, a plain file stands at the same path and must be refused as well.
    ASSERT_TRUE(QFile::remove(expected));
    QFile plain(expected);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_TRUE(TempFolders::privateFolder().isEmpty());
}
