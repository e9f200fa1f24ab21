// Files hold the album text in code page 936: a value with characters
// outside it would come back with "?" in their place, so the project save
// and the collection writer refuse it and write nothing.
#include "CollectionFixture.h"

#include "collections/CollectionWriter.h"
#include "collections/ProjectData.h"

#include <QFileInfo>

using namespace mipo::collections;
using namespace mipo::collections::test;

namespace {

// Each case runs in a fresh temporary folder provided by CollectionFixture.
class CodePageRefusal : public CollectionFixture { };

// Every case makes one change to a two-item project without pictures, then runs both the project
// save and the collection build on it.
TEST_F(CodePageRefusal, SaveAndBuildNameTheValueThatCannotBeStoredAndWriteNothing)
{
    struct Case {
        const char* what;
        void (*change)(AlbumInfo&, const QString& dir);
        const char* named; // empty: stored
    } cases[] = {
        {"emoji in the name", [](AlbumInfo& a, const QString&) { a.name += QStringLiteral("😀"); }, "“专辑名称”"},
        {"ñ in the avatar path", [](AlbumInfo& a, const QString&) { a.avatarFile = QStringLiteral("/home/niño/a.jpg"); },
         "“作者头像”"},
        {"Hangul in the introduction", [](AlbumInfo& a, const QString&) { a.introduction = QStringLiteral("한"); }, "“专辑介绍”"},
        {"ő in an item file",
         [](AlbumInfo& a, const QString& folder) { a.items[1] = QStringLiteral("二||%1/ő.swf||||").arg(folder); },
         "第2个单曲的“文件”"},
        {"é and Chinese are stored", [](AlbumInfo& a, const QString&) { a.author = QStringLiteral("café 作者"); }, ""},
    };
    for (const Case& c : cases) {
        // Two items of 10 and 20 bytes, with no thumbnails, avatar or album picture; the fourth
        // case replaces items[1].
        AlbumInfo album = project({10, 20}, {0, 0}, 0, 0);
        c.change(album, dir.path());
        const QString pmi = path(QStringLiteral("p.pmi"));
        const QString mip = path(QStringLiteral("p.mip"));
        // Removing earlier output means the existence checks below speak for this case alone.
        QFile::remove(pmi);
        QFile::remove(mip);

        const auto saved = ProjectData::Save(pmi, album);
        const auto built = CollectionWriter::Write(album, mip);
        // An empty named string marks a case that must be stored; its first character is then the
        // terminating NUL.
        if (!*c.named) {
            EXPECT_TRUE(saved.ok) << c.what;
            EXPECT_TRUE(built.ok) << c.what << built.message.toStdString();
            continue;
        }
        EXPECT_FALSE(saved.ok) << c.what;
        // The message opens with the field's quoted label; for an item, the label is preceded by
        // the item's position counted from 1.
        EXPECT_TRUE(saved.message.startsWith(QString::fromUtf8(c.named))) << c.what << saved.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pmi)) << c.what;
        EXPECT_FALSE(built.ok) << c.what;
        // The save and the build give the same message, word for word.
        EXPECT_EQ(built.message, saved.message) << c.what;
        EXPECT_FALSE(QFileInfo::exists(mip)) << c.what;
    }
}

} // namespace
