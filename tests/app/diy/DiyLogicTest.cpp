// The DIY page's rules without a window: numbering, the item name of a file,
// the separator checks and the batch import's listing and grouping.
#include "app/diy/BatchImport.h"
#include "app/diy/ItemLists.h"
#include "app/diy/RecordChecks.h"
#include "collections/AlbumInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::app;

namespace {

// displayNumber takes how many entries stand before the new one and gives its one-based number,
// zero-padded to two digits only: 0 before gives "01", 9 gives "10" and 99 gives "100".
TEST(DiyItemLists, NumbersAreTwoDigitsBelowTenAndPlainAbove)
{
    // Each pair is the count of entries before and the number expected. The padding stops at two
    // digits, so 999 before turns into "1000" and not into a three-digit pad.
    const std::pair<int, const char*> cases[] = {{0, "01"}, {8, "09"}, {9, "10"}, {98, "99"}, {99, "100"}, {999, "1000"}};
    // The count is streamed with any failure so that the message names the case that broke.
    for (const auto& [before, number] : cases)
        EXPECT_EQ(ItemLists::displayNumber(before), QString::fromUtf8(number)) << before;
    // displayEntry numbers index 2 as "03" and joins it to the name with "、". The spaces around
    // the name are kept as given, not trimmed.
    EXPECT_EQ(ItemLists::displayEntry(2, QStringLiteral(" 坦克 ")), QStringLiteral("03、 坦克 "));
}

// renamedEntry keeps the number in front of the entry and replaces the name after it.
TEST(DiyItemLists, RenamingKeepsTheNumberAndTakesANameWithTheSeparatorWhole)
{
    // The text up to the first "、" is the number. Everything after it is replaced by the new name.
    EXPECT_EQ(ItemLists::renamedEntry(QStringLiteral("03、old"), QStringLiteral("new")), QStringLiteral("03、new"));
    // Only the first "、" divides number from name. A name that holds "、" itself, like "a、b" or
    // "x、y", is taken out and put in whole.
    EXPECT_EQ(ItemLists::renamedEntry(QStringLiteral("03、a、b"), QStringLiteral("x、y")), QStringLiteral("03、x、y"));
}

// selectionAfterDelete keeps the deleted index when it is still in range, falls back to the new
// last row when it is not, and gives -1 when nothing remains. For example, deleting row 2 with 2
// remaining gives row 1.
TEST(DiyItemLists, DeleteSelectsTheEntryThatMovedUpOrTheNewLast)
{
    struct Case {
        // deleted is the row removed from the old list, remaining is the count left after it, and
        // selected is the row expected, with -1 for none.
        int deleted, remaining, selected;
    } cases[] = {
        {1, 2, 1},  // B of A, B, C: C moved into its place
        {0, 2, 0},  // the first: the next one
        {2, 2, 1},  // the last: the new last
        {0, 0, -1}, // the only one: nothing
    };
    // The failure message gives the count before the delete, which is remaining plus one.
    for (const Case& c : cases)
        EXPECT_EQ(ItemLists::selectionAfterDelete(c.deleted, c.remaining), c.selected) << c.deleted << " of " << c.remaining + 1;
}

// isListed compares the name and the file with the stored record exactly, with no case folding and
// no trimming.
TEST(DiyItemLists, DuplicateMeansTheSameNameAndTheSameFileExactly)
{
    // record builds one stored record from the name, the file, the introduction and the thumbnail.
    const QStringList records{
        ItemLists::record(QStringLiteral("Tank"), QStringLiteral("/g/tank.swf"), QStringLiteral("i"), QStringLiteral("/t.jpg"))};
    EXPECT_TRUE(ItemLists::isListed(records, QStringLiteral("Tank"), QStringLiteral("/g/tank.swf")));
    // A name that differs only in case is a different item.
    EXPECT_FALSE(ItemLists::isListed(records, QStringLiteral("tank"), QStringLiteral("/g/tank.swf")));
    // A trailing space is not trimmed, so "Tank " does not match "Tank".
    EXPECT_FALSE(ItemLists::isListed(records, QStringLiteral("Tank "), QStringLiteral("/g/tank.swf")));
    // The file path is compared with its case too, so "/g/Tank.swf" is another file.
    EXPECT_FALSE(ItemLists::isListed(records, QStringLiteral("Tank"), QStringLiteral("/g/Tank.swf")));
}

// tipText takes the shown entry and its record. The file is the record's second field, split at
// "||", and it follows the entry after an ideographic space.
TEST(DiyItemLists, TipNamesTheEntryAndItsFile)
{
    EXPECT_EQ(ItemLists::tipText(QStringLiteral("02、B"), QStringLiteral("B||/games/b.flv||||")),
              QStringLiteral("02、B　位置：/games/b.flv"));
}

TEST(DiyItemLists, ItemNameOfAFileIsItsNameUpToTheFirstDot)
{
    // The cases cover both kinds of slash, a name with no extension, a dot in a folder name, which
    // is ignored, and an extension in upper case. The name is cut at the first dot of the file
    // name, so "tank.demo" gives "tank".
    const std::pair<const char*, const char*> cases[] = {
        {"/games/tank.demo.swf", "tank"}, {"D:\\games\\tank.demo.swf", "tank"},
        {"/games/readme", "readme"},      {"/a.b/show_01.flv", "show_01"},
        {"/movie.FLV", "movie"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ItemLists::itemNameOfFile(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
    // Joining to the root does not double the slash.
    EXPECT_EQ(ItemLists::joinPath(QStringLiteral("/"), QStringLiteral("a.swf")), QStringLiteral("/a.swf"));
    EXPECT_EQ(ItemLists::joinPath(QStringLiteral("/g"), QStringLiteral("a.swf")), QStringLiteral("/g/a.swf"));
}

// Which values would come back shifted, and the field each refusal names.
TEST(DiyRecordChecks, AValueThatWouldSplitIntoOtherFieldsIsNamedAndOthersPass)
{
    // field is the index of an item's field: 0 is the name, 1 the file, 2 the introduction and 3
    // the thumbnail, as the expected names show.
    struct Case {
        int field;
        const char* value;
        const char* named; // empty: accepted
    } items[] = {
        {0, "a||b", "名称"},
        {0, "ab|", "名称"}, // its "|" and the separator make "||" one character early
        {0, "|ab", ""},
        {1, "/tmp/a|b.swf", ""}, // Linux file names may hold "|"
        {1, "/tmp/a||b.swf", "文件"},
        {2, "x|*|y", "介绍"},
        {2, "line\r\nline", ""},
        {3, "/t|#|u.jpg", "缩略图"},
        {3, "/t.jpg|#", "缩略图"},
        {3, "/t.jpg|", ""},
    };
    // An accepted value gives an empty problem. A refused one must begin with the field's name in
    // corner quotes, so the message tells which field would shift.
    for (const Case& c : items) {
        const QString problem = RecordChecks::itemValue(c.field, QString::fromUtf8(c.value));
        if (!*c.named)
            EXPECT_TRUE(problem.isEmpty()) << c.value << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QStringLiteral("“%1”").arg(QString::fromUtf8(c.named))))
                << c.value << ": " << problem.toStdString();
    }
    // itemFields checks the four fields together. A file ending in "|" is refused here, although
    // "/tmp/a|b.swf" passes alone, because its "|" runs into the "||" that follows it.
    EXPECT_FALSE(RecordChecks::itemFields(QStringLiteral("a"), QStringLiteral("/b|"), {}, {}).isEmpty());

    // The album's fields are numbered 0 to 6, each with the name its refusal must start with.
    // Values holding "||", "|#|" or a trailing "|" pass, while values holding "|*|" or a trailing
    // "|*" are refused.
    struct AlbumCase {
        int field;
        const char* value;
        const char* named;
    } albums[] = {
        {0, "合集|*|二", "专辑名称"},
        {1, "作者|#|", ""},
        {2, "http://x/|", ""},
        {3, "标签|*", "网址标签"},
        {4, "介绍||介绍", ""},
        {5, "/a|*|b.jpg", "作者头像"},
        {6, "/a.jpg", ""},
        {6, "/a.jpg|*", "专辑介绍图"},
    };
    // This uses the same rule as for the items: an empty problem means accepted, and a refusal
    // begins with the quoted field name.
    for (const AlbumCase& c : albums) {
        const QString problem = RecordChecks::albumValue(c.field, QString::fromUtf8(c.value));
        if (!*c.named)
            EXPECT_TRUE(problem.isEmpty()) << c.value << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QStringLiteral("“%1”").arg(QString::fromUtf8(c.named)))) << c.value;
    }

    // RecordChecks::album walks the items in order. The second item's name holds "|#|", so the
    // message starts with that item's one-based position and the name field.
    mipo::collections::AlbumInfo album;
    album.name = QStringLiteral("合集");
    // fileRecord builds a record from a name and a file only.
    album.items = {ItemLists::fileRecord(QStringLiteral("a"), QStringLiteral("/a.swf")),
                   ItemLists::record(QStringLiteral("b|#|c"), QStringLiteral("/b.swf"), {}, {})};
    EXPECT_TRUE(RecordChecks::album(album).startsWith(QStringLiteral("第2个单曲的“名称”")))
        << RecordChecks::album(album).toStdString();
    // With the offending item removed, nothing is refused and the result is empty.
    album.items.removeLast();
    EXPECT_TRUE(RecordChecks::album(album).isEmpty());
}

// The tail is the part after the last "_", or the whole name when there is none. It counts as
// numbered when it reads as a number: spaces around it, a sign, a decimal point and an exponent
// are allowed, but an empty tail is not. The prefix runs up to the first "_" and the album name up
// to the last.
TEST(DiyBatchImport, TheSeriesTestThePrefixAndTheAlbumName)
{
    struct Case {
        // base is a file name without its extension.
        const char* base;
        bool numbered;
        const char* prefix;
        const char* album;
    } cases[] = {
        {"show_ep_01", true, "show", "show_ep"},
        {"show_final", false, "show", "show"},
        {"2010", true, "2010", "2010"},
        {"trailer", false, "trailer", "trailer"},
        {"show_1", true, "show", "show"},
        {"show_001", true, "show", "show"},
        {"ep_ 2 ", true, "ep", "ep"},
        {"ep_-1.5e3", true, "ep", "ep"},
        {"ep_", false, "ep", "ep"},
        {"a_1", true, "a", "a"},
    };
    for (const Case& c : cases) {
        const QString base = QString::fromUtf8(c.base);
        EXPECT_EQ(BatchImport::isNumbered(base), c.numbered) << c.base;
        EXPECT_EQ(BatchImport::prefixOf(base), QString::fromUtf8(c.prefix)) << c.base;
        EXPECT_EQ(BatchImport::albumNameOf(base), QString::fromUtf8(c.album)) << c.base;
    }
    // listingExtension takes what follows the last dot of the file name, so "tank.demo.swf" gives
    // "swf", unlike itemNameOfFile, which cuts at the first dot. A dot in a folder name gives
    // nothing.
    const std::pair<const char*, const char*> extensions[] = {
        {"/v/ep_01.flv", "flv"}, {"/v/tank.demo.swf", "swf"}, {"/v/readme", ""}, {"/v.d/readme", ""}};
    for (const auto& [file, extension] : extensions)
        EXPECT_EQ(BatchImport::listingExtension(QString::fromUtf8(file)), QString::fromUtf8(extension)) << file;
}

TEST(DiyBatchImport, ListingTakesVisibleFilesOfTheExtensionSortedIgnoringCase)
{
    // The temporary folder and everything made in it go away when the test ends.
    QTemporaryDir dir;
    // The names mix an upper-case extension, a hidden file, a file whose last extension is another
    // one, and a file of another type.
    for (const char* name : {"b.flv", "A.FLV", "c.swf", ".hidden.flv", "a_2.flv", "notes.flv.txt"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        // The test stops here if a file cannot be made, since the listing would then be wrong for
        // no reason of its own.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder named like a listed file is left out.
    QDir(dir.path()).mkdir(QStringLiteral("folder.flv"));
    // A link to a listed file is listed under its own name.
    QFile::link(dir.filePath(QStringLiteral("b.flv")), dir.filePath(QStringLiteral("link.flv")));
    // The extension is matched ignoring case, and the sort ignores case too. "A.FLV" comes before
    // "a_2.flv" because "." sorts before "_". The hidden file, "c.swf", "notes.flv.txt" and the
    // folder are left out.
    EXPECT_EQ(
        BatchImport::listFolder(dir.path(), QStringLiteral("flv")),
        (QStringList{QStringLiteral("A.FLV"), QStringLiteral("a_2.flv"), QStringLiteral("b.flv"), QStringLiteral("link.flv")}));
    // A folder that does not exist gives an empty listing rather than an error.
    EXPECT_TRUE(BatchImport::listFolder(dir.filePath(QStringLiteral("missing")), QStringLiteral("flv")).isEmpty());
}

TEST(DiyBatchImport, LoadingAllTakesTheSeriesByPrefixOrTheWholeListing)
{
    // "EP_02.flv" differs from the ep series only in case.
    const QStringList listing{QStringLiteral("ab.flv"),    QStringLiteral("ab_1.flv"),  QStringLiteral("abc_2.flv"),
                              QStringLiteral("EP_02.flv"), QStringLiteral("ep_01.flv"), QStringLiteral("ep_02.flv"),
                              QStringLiteral("ep_03.flv"), QStringLiteral("intro.flv"), QStringLiteral("trailer.flv")};
    // "ep_01" is numbered, so only names that begin with its prefix "ep" are taken. The comparison
    // keeps case, which leaves "EP_02.flv" out.
    const BatchImport::AllFiles ep = BatchImport::takeAll(QStringLiteral("ep_01"), listing);
    EXPECT_EQ(ep.names, (QStringList{QStringLiteral("ep_01.flv"), QStringLiteral("ep_02.flv"), QStringLiteral("ep_03.flv")}));
    EXPECT_TRUE(ep.namesAlbum);
    EXPECT_EQ(ep.albumName, QStringLiteral("ep"));

    // The prefix is only compared at the start: ab groups abc and ab itself,
    // and the album is named after the last one taken.
    const BatchImport::AllFiles ab = BatchImport::takeAll(QStringLiteral("ab_1"), listing);
    // "ab" also matches "ab.flv" and "abc_2.flv", because only the start of each name is compared.
    EXPECT_EQ(ab.names, (QStringList{QStringLiteral("ab.flv"), QStringLiteral("ab_1.flv"), QStringLiteral("abc_2.flv")}));
    EXPECT_EQ(ab.albumName, QStringLiteral("abc"));

    // A name that is not numbered takes the whole listing, unchanged, and names no album.
    const BatchImport::AllFiles all = BatchImport::takeAll(QStringLiteral("trailer"), listing);
    EXPECT_EQ(all.names, listing);
    EXPECT_FALSE(all.namesAlbum);
}

} // namespace
