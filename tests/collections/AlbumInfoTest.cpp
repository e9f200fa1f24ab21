/*
 * Checks the album text format. AlbumInfo::join writes seven fields, each followed by "|*|", then
 * the item records joined by "|#|". AlbumInfo::split reads that text back and records how many
 * fields it found. ItemEntry splits one record on "||" into name, file, introduction and
 * thumbnail, with no escaping. trimSpaces removes only space characters.
 */
#include "collections/AlbumInfo.h"
#include "collections/ItemEntry.h"

#include <gtest/gtest.h>

using namespace mipo::collections;

TEST(AlbumInfo, JoinsEveryFieldAndSplitsBackUnchanged)
{
    AlbumInfo album;
    // Leading and trailing blanks in the name survive both join and split.
    album.name = QStringLiteral(" 合集 ");
    album.author = QStringLiteral("作者");
    album.url = QStringLiteral("http://a.invalid/");
    album.urlLabel = QString();
    album.introduction = QStringLiteral("第一行\r\n第二行");
    album.avatarFile = QStringLiteral("C:\\a.jpg");
    album.albumThumbFile = QString();
    // The second record is the blank item: six bars with nothing between them.
    album.items = {QStringLiteral("甲||C:\\a.swf||介绍||"), QStringLiteral("||||||")};

    const QString text = album.join();
    EXPECT_EQ(text,
              QStringLiteral(" 合集 |*|作者|*|http://a.invalid/|*||*|第一行\r\n第二行|*|C:\\a.jpg|*||*|"
                             "甲||C:\\a.swf||介绍|||#|||||||"));
    const auto back = AlbumInfo::split(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, album.name);
    EXPECT_EQ(back->introduction, album.introduction);
    EXPECT_EQ(back->avatarFile, album.avatarFile);
    EXPECT_EQ(back->items, album.items);
    // Eight fields: the seven that precede a separator, plus the item list as the last.
    EXPECT_EQ(back->fieldCount, 8);
}

TEST(AlbumInfo, ProjectWithoutItemsEndsInTheSeparatorAndReadsBackWithNoRecord)
{
    AlbumInfo album;
    album.name = QStringLiteral("n");
    // Seven "|*|" separators with six empty fields between them; an empty item list adds nothing
    // after the last one.
    EXPECT_EQ(album.join(), QStringLiteral("n|*||*||*||*||*||*||*|"));
    const auto back = AlbumInfo::split(album.join());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->items.isEmpty());
}

TEST(AlbumInfo, TextsThatAreNotAlbums)
{
    EXPECT_FALSE(AlbumInfo::split(QString()));
    // Text without any "|*|" separator is not an album.
    EXPECT_FALSE(AlbumInfo::split(QStringLiteral("just some text")));
    // Two fields are enough; the rest stays empty.
    const auto two = AlbumInfo::split(QStringLiteral("名|*|作者"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->fieldCount, 2);
    EXPECT_EQ(two->author, QStringLiteral("作者"));
    EXPECT_TRUE(two->items.isEmpty());
}

TEST(ItemEntry, SplitsRecordsAsTheEditorWritesThem)
{
    struct Case {
        QString record;
        QString name, file, introduction, thumbnail;
        int fields;
        QString title;
    };
    // stripTitle keeps only what follows the last backslash of the name, so "D:\\games\\tank"
    // gives "tank", and a name without one comes back whole.
    const Case cases[] = {
        {QStringLiteral("坦克||C:\\t.swf||好玩||C:\\t.bmp"), QStringLiteral("坦克"), QStringLiteral("C:\\t.swf"),
         QStringLiteral("好玩"), QStringLiteral("C:\\t.bmp"), 4, QStringLiteral("坦克")},
        // the blank item
        {QStringLiteral("||||||"), {}, {}, {}, {}, 4, {}},
        // batch import: no introduction, no thumbnail
        {QStringLiteral("D:\\games\\tank||D:\\games\\tank.swf||||"),
         QStringLiteral("D:\\games\\tank"),
         QStringLiteral("D:\\games\\tank.swf"),
         {},
         {},
         4,
         QStringLiteral("tank")},
        // nothing is escaped: a "||" in the name shifts the path into the introduction
        {QStringLiteral("a||b||C:\\x.swf||intro||"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C:\\x.swf"),
         QStringLiteral("intro"), 5, QStringLiteral("a")},
        {QStringLiteral("only a name"), QStringLiteral("only a name"), {}, {}, {}, 1, QStringLiteral("only a name")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        const ItemEntry e = ItemEntry::split(c.record);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.file, c.file);
        EXPECT_EQ(e.introduction, c.introduction);
        EXPECT_EQ(e.thumbnail, c.thumbnail);
        EXPECT_EQ(e.fieldCount, c.fields);
        EXPECT_EQ(e.stripTitle(), c.title);
    }
    // Joining the four fields with "||" restores the record exactly.
    EXPECT_EQ(ItemEntry::split(QStringLiteral("坦克||C:\\t.swf||好玩||C:\\t.bmp")).join(),
              QStringLiteral("坦克||C:\\t.swf||好玩||C:\\t.bmp"));
}

TEST(ItemEntry, TrimSpacesLeavesOtherWhiteSpace)
{
    EXPECT_EQ(trimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // A value of nothing but spaces comes back as empty text.
    EXPECT_EQ(trimSpaces(QStringLiteral("   ")), QString());
    // Tabs and line breaks are not spaces, so a value framed by them comes back unchanged.
    EXPECT_EQ(trimSpaces(QStringLiteral("\ta\r\n")), QStringLiteral("\ta\r\n"));
}
