/*
 * Checks that project files carry an album through Save and Open unchanged, and that Open refuses
 * files that hold no project. It also checks that Save replaces its target whole or leaves it as
 * it was, and how listEntryText turns an item record into a numbered list label. The size check
 * ties the file format to the cipher: the file is the ANSI form of the joined album text, padded
 * up to whole 8-byte blocks. CollectionFixture supplies the folder, path(), write(), readAll() and
 * pattern() helpers used here.
 */
#include "CollectionFixture.h"

#include "cipher/qorCLS.h"
#include "collections/CipherKeys.h"
#include "collections/ProjectData.h"
#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace mipo::collections;
using namespace mipo::collections::test;

namespace {

class ProjectDataTest : public CollectionFixture { };

// The name has leading and trailing spaces, the introduction holds CRLF, and the paths are
// non-ASCII, so a round trip that trimmed, re-encoded or mangled any of them would fail the join
// comparison. The second item record is nothing but empty fields.
AlbumInfo sampleProject()
{
    AlbumInfo album;
    album.name = QStringLiteral("  我的合集 ");
    album.author = QStringLiteral("作者");
    album.url = QStringLiteral("http://x.invalid/");
    album.urlLabel = QStringLiteral("主页");
    album.introduction = QStringLiteral("第一行\r\n第二行");
    album.avatarFile = QStringLiteral("C:\\头像.jpg");
    album.albumThumbFile = QStringLiteral("C:\\专辑.jpg");
    album.items = {QStringLiteral("C:\\games\\tank.demo.swf||C:\\games\\tank.demo.swf||打坦克||C:\\t.bmp"),
                   QStringLiteral("||||||")};
    return album;
}

} // namespace

TEST_F(ProjectDataTest, SaveAndOpenKeepEveryField)
{
    const AlbumInfo album = sampleProject();
    const QString pmi = path(QStringLiteral("工程.pmi"));
    const auto saved = ProjectData::Save(pmi, album);
    ASSERT_TRUE(saved.ok) << saved.detail.toStdString();
    EXPECT_EQ(saved.message, QStringLiteral("保存成功！"));

    // The file is the raw cipher of the text and nothing else, readable by
    // the cipher's own text functions.
    const QByteArray bytes = readAll(pmi);
    // The length is the ANSI byte count rounded up to a multiple of 8. For example, 13 bytes gives
    // (13 + 7) / 8 * 8 = 16, and 16 bytes stays 16.
    EXPECT_EQ(bytes.size(), (mipo::platform::AnsiCodec::toAnsi(album.join()).size() + 7) / 8 * 8);
    const qorCLS cipher;
    // The check is startsWith rather than equality because the decrypted text may end in block
    // padding.
    EXPECT_TRUE(cipher.qorDeString(cipher.BinArrayToHex(bytes), ProjectKey).startsWith(album.join()));

    const auto opened = ProjectData::Open(pmi);
    ASSERT_TRUE(opened.ok);
    // The last field here is the all-empty second item, so any padding Open failed to strip would
    // end up in it and break the equality.
    EXPECT_EQ(opened.album.join(), album.join()) << "no padding may survive in the last field";
    EXPECT_EQ(opened.album.items, album.items);
    // The label is index + 1 in two digits, then the first field's name cut at the last backslash
    // and the first dot, so tank.demo.swf becomes tank.
    EXPECT_EQ(ProjectData::listEntryText(0, opened.album.items[0]), QStringLiteral("01、tank"));
    // A record with an empty first field gives just the number.
    EXPECT_EQ(ProjectData::listEntryText(1, opened.album.items[1]), QStringLiteral("02、"));
}

TEST_F(ProjectDataTest, ProjectWithoutItemsReopensWithNoItem)
{
    // Texts whose length is and is not a whole number of cipher blocks: the
    // padding once turned into a phantom blank item.
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("abcdefghijk"), QStringLiteral("合集名")}) {
        AlbumInfo album;
        album.name = name;
        const QString pmi = path(QStringLiteral("empty.pmi"));
        ASSERT_TRUE(ProjectData::Save(pmi, album).ok);
        const auto opened = ProjectData::Open(pmi);
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.album.name, name);
        EXPECT_TRUE(opened.album.items.isEmpty())
            << "name " << name.toStdString() << " gave " << opened.album.items.size() << " items";
    }
}

TEST_F(ProjectDataTest, FilesThatHoldNoProjectAreRefused)
{
    const qorCLS cipher;
    // The same album text is enciphered with a different key, so it must be refused as damaged
    // like random bytes.
    const QByteArray otherKey = cipher.HexToBinArray(cipher.qorEnString(sampleProject().join(), QStringLiteral("12345678")));
    const QString damaged = QStringLiteral("合集文件已经破坏，无法打开！");
    struct Case {
        const char* what;
        QString file;
        QString message;
    };
    // A missing path and a folder each get their own message. Every other unreadable input,
    // including a valid encoding cut short by 3 bytes so it is no longer whole 8-byte blocks, gets
    // the damaged message.
    const Case cases[] = {
        {"missing", path(QStringLiteral("missing.pmi")), QStringLiteral("所选合集文件已经不存在！")},
        {"empty", write(QStringLiteral("empty.pmi"), {}), damaged},
        {"random bytes", write(QStringLiteral("random.pmi"), pattern(4000, 5)), damaged},
        {"another key", write(QStringLiteral("other.pmi"), otherKey), damaged},
        {"not whole blocks", write(QStringLiteral("odd.pmi"), ProjectData::encode(sampleProject()).chopped(3)), damaged},
        {"a folder", dir.path(), QStringLiteral("所选的是文件夹，不是合集文件！")},
    };
    for (const Case& c : cases) {
        const auto opened = ProjectData::Open(c.file);
        EXPECT_FALSE(opened.ok) << c.what;
        EXPECT_EQ(opened.message, c.message) << c.what;
    }
}

TEST_F(ProjectDataTest, SavingReplacesTheOldFileWholeOrNotAtAll)
{
    // The old file is 100000 bytes, far longer than the new encoding, so bytes left over from an
    // in-place overwrite would show up past the end.
    const QString pmi = write(QStringLiteral("old.pmi"), pattern(100000, 1));
    AlbumInfo small;
    small.name = QStringLiteral("小");
    ASSERT_TRUE(ProjectData::Save(pmi, small).ok);
    // Comparing the whole file to encode(small) proves the file holds exactly the new encoding,
    // with no tail from the old one.
    EXPECT_EQ(readAll(pmi), ProjectData::encode(small)) << "nothing of the longer old file may remain";

    const auto failed = ProjectData::Save(path(QStringLiteral("no/such/folder/x.pmi")), small);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QStringLiteral("保存失败！"));

    // A target that cannot be replaced keeps what it had.
    const QString folderTarget = path(QStringLiteral("folder.pmi"));
    // A directory standing at the target path can't be replaced by a file. Save must fail and the
    // directory must still be there afterwards.
    ASSERT_TRUE(QDir().mkdir(folderTarget));
    EXPECT_FALSE(ProjectData::Save(folderTarget, small).ok);
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
}

TEST(ProjectListText, NamesAreCutAtTheLastBackslashAndTheFirstDot)
{
    struct Case {
        int index;
        QString record;
        QString text;
    };
    // The number is index + 1, padded to two digits but never cut (120 gives 121). The name comes
    // from the first field only. The cut at the last backslash happens before the search for the
    // first dot, so a.b\c gives c, and .hidden gives an empty name.
    const Case table[] = {
        {0, QStringLiteral("C:\\games\\tank.demo.swf||x||||"), QStringLiteral("01、tank")},
        {8, QStringLiteral("坦克大战||x||||"), QStringLiteral("09、坦克大战")},
        {9, QStringLiteral("a.b\\c||x||||"), QStringLiteral("10、c")},
        {120, QStringLiteral(".hidden||x||||"), QStringLiteral("121、")},
    };
    for (const Case& c : table)
        EXPECT_EQ(ProjectData::listEntryText(c.index, c.record), c.text);
}
