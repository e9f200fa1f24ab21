/*
 * Tests LoadList, the list file of games kept in a download folder. It covers creating the file as
 * UTF-16LE with a byte order mark, reading and appending in whatever encoding the file already
 * uses, and switching a narrow file to UTF-16 when a name will not fit. It also covers removing
 * whole matching lines, inserting a start file and grouping entries into library rows. The fixture
 * gives each test a fresh temporary folder and LoadList. Its helpers write the same entry text
 * either through AnsiCodec or through rewrite, so several tests run once per encoding.
 */
#include "app/library/LoadList.h"

#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using mipo::app::LibraryRow;
using mipo::app::LoadList;
using mipo::platform::AnsiCodec;

namespace {

// Every line ends in CRLF in both encodings; the expectation at the end of the encoding test
// checks the raw trailing bytes.
const QString kCrLf = QStringLiteral("\r\n");

// The open result is not checked, so a missing file reads as empty bytes.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// ASSERT_TRUE inside a void helper only returns from this helper; the calling test keeps running.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Expected layout: the marker, then a blank line (two CRLFs), then one CRLF-terminated line per
// entry. With no entries this equals what create() writes.
QString listText(const QStringList& entries)
{
    QString text = LoadList::Marker() + kCrLf + kCrLf;
    for (const QString& e : entries)
        text += e + kCrLf;
    return text;
}

// A load list in a temporary download folder, written in either encoding.
class LoadListTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // This relies on declaration order: dir is initialised first, and its path plus a trailing
    // slash names the list file.
    LoadList list = LoadList::inFolder(dir.path() + "/");

    // Encodes the text with AnsiCodec and writes the bytes directly, bypassing LoadList.
    void writeNarrow(const QStringList& entries) { writeBytes(list.path(), AnsiCodec::toAnsi(listText(entries))); }
    // Goes through rewrite, which these tests show produces UTF-16.
    void writeWide(const QStringList& entries) { ASSERT_TRUE(list.rewrite(listText(entries))); }
};

TEST_F(LoadListTest, NewListIsMarkerAndBlankLineInUtf16WithBom)
{
    EXPECT_EQ(list.path(), dir.path() + "/addFileList.mil");
    ASSERT_FALSE(list.exists());
    ASSERT_TRUE(list.create());
    const QByteArray bytes = bytesOf(list.path());
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // That is 2 bytes of byte order mark plus 2 bytes per UTF-16 unit, for the 16-unit marker and
    // two CRLFs (4 units): 2 + 40 = 42.
    EXPECT_EQ(bytes.size(), 2 + 2 * (16 + 4));
    EXPECT_EQ(LoadList::Marker().size(), 16);
    EXPECT_EQ(list.readAll(), LoadList::Marker() + kCrLf + kCrLf);
    EXPECT_TRUE(LoadList::libraryRows(list.readAll()).isEmpty());
}

TEST_F(LoadListTest, ReadsAndAppendsInTheFilesOwnEncoding)
{
    const QString name = QStringLiteral("坦克大战");
    // Each pass overwrites the same file, so both passes expect exactly two entries.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16LE" : "code page 936");
        wide ? writeWide({name + "|*|/g/tank.swf"}) : writeNarrow({name + "|*|/g/tank.swf"});
        ASSERT_TRUE(list.append(QStringLiteral("小鸟"), "/g/bird.flv"));
        EXPECT_EQ(list.isUtf16(), wide);
        const QList<LoadList::Entry> entries = LoadList::entries(list.readAll());
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].name, name);
        EXPECT_EQ(entries[1].name, QStringLiteral("小鸟"));
        EXPECT_EQ(entries[1].path, "/g/bird.flv");
        // CR NUL LF NUL shows the append kept UTF-16LE; the narrow file ends in single-byte CRLF.
        EXPECT_TRUE(bytesOf(list.path()).endsWith(wide ? QByteArray("\r\0\n\0", 4) : QByteArray("\r\n")));
    }
}

TEST_F(LoadListTest, ANarrowListTakingANameItCannotHoldMovesToUtf16)
{
    writeNarrow({QStringLiteral("坦克|*|/g/tank.swf")});
    // Because this name cannot be held in the narrow encoding, append rewrites the whole list as
    // UTF-16, and the existing entry survives the conversion.
    ASSERT_TRUE(list.append(QStringLiteral("Ωmega ☃"), "/g/snow.swf"));
    EXPECT_TRUE(list.isUtf16());
    EXPECT_EQ(list.readAll(), listText({QStringLiteral("坦克|*|/g/tank.swf"), QStringLiteral("Ωmega ☃|*|/g/snow.swf")}));
}

TEST_F(LoadListTest, AppendToAMissingListCreatesItFirst)
{
    ASSERT_TRUE(list.append("a", "/g/a.swf"));
    EXPECT_EQ(list.readAll(), listText({"a|*|/g/a.swf"}));
    EXPECT_TRUE(list.isUtf16());
}

TEST_F(LoadListTest, RemoveTakesWholeLinesOnlyAndEveryDuplicate)
{
    // "xa|*|/g/a.swf" ends with the removed line's text; it must survive intact.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16LE" : "code page 936");
        // The list holds the removed line twice, plus a line that ends with its text; both copies
        // go and the lookalike stays.
        const QStringList entries = {"a|*|/g/a.swf", "xa|*|/g/a.swf", "b|*|/g/b.flv", "a|*|/g/a.swf"};
        wide ? writeWide(entries) : writeNarrow(entries);
        ASSERT_TRUE(list.remove("a", "/g/a.swf"));
        EXPECT_EQ(list.readAll(), listText({"xa|*|/g/a.swf", "b|*|/g/b.flv"}));
        // Even the narrow pass ends up as UTF-16, because remove rewrites the file.
        EXPECT_TRUE(list.isUtf16()); // rewrites keep every character
    }
}

TEST_F(LoadListTest, RemoveKeepsCharactersOutsideTheNarrowCodePage)
{
    const QString name = QStringLiteral("Ωmega ☃");
    writeWide({name + "|*|/g/snow.swf", "b|*|/g/b.swf"});
    ASSERT_TRUE(list.remove("b", "/g/b.swf"));
    EXPECT_EQ(LoadList::entries(list.readAll()).first().name, name);
    // Only the list remains in the folder, hidden files included, so remove leaves no temporary
    // files behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"addFileList.mil"});
}

TEST_F(LoadListTest, StartFileIsInsertedOnceAtLineThreeByItsAbsolutePath)
{
    QDir(dir.path()).mkpath("g");
    QDir(dir.path()).mkpath("rel");
    // The old path ends with the game path, so a substring search would wrongly treat the start
    // file as already listed.
    const QString game = dir.filePath("g/a.swf"), old = "/old" + game;
    writeBytes(game, QByteArray("FWS\x0a") + QByteArray(20, '\0'));
    writeNarrow({"old|*|" + old}); // holds the start path as a substring of another path
    EXPECT_TRUE(list.insertStartFile(game));
    EXPECT_FALSE(list.insertStartFile(game));
    // The start file goes in as the first entry, ahead of the existing ones, named by its file
    // name without extension.
    EXPECT_EQ(list.readAll(), listText({"a|*|" + game, "old|*|" + old}));

    writeBytes(dir.filePath("rel/My.Game.SWF"), "CWS\x0a");
    const QString cwd = QDir::currentPath();
    // The relative path is resolved against the current directory, which is switched here and
    // restored afterwards.
    QDir::setCurrent(dir.path());
    EXPECT_TRUE(list.insertStartFile("rel/My.Game.SWF"));
    QDir::setCurrent(cwd);
    // Only the last extension is dropped, whatever its case, and the stored path is absolute.
    EXPECT_EQ(LoadList::entries(list.readAll()).first().line(), "My.Game|*|" + dir.path() + "/rel/My.Game.SWF");
}

TEST_F(LoadListTest, StartFileCasesThatChangeNothing)
{
    // A .txt file is not a playable type, so nothing is inserted and no list is created.
    EXPECT_FALSE(list.insertStartFile("/g/readme.txt"));
    EXPECT_FALSE(list.exists());
    writeNarrow({});
    QByteArray bytes = bytesOf(list.path());
    // The line after the marker is no longer blank; the insert is then refused and the file keeps
    // its exact bytes.
    bytes.replace("\r\n\r\n", "\r\nnot empty\r\n");
    writeBytes(list.path(), bytes);
    const QString game = dir.filePath("a.swf");
    writeBytes(game, "ZWS\x0a");
    EXPECT_FALSE(list.insertStartFile(game));
    EXPECT_EQ(bytesOf(list.path()), bytes);
}

// Only a file that is there, is a file, and is of a type the program plays is
// kept: anything else named on the command line would stay listed for good.
TEST_F(LoadListTest, StartFilesThatAreNotPlayableFilesAreNotRecorded)
{
    QDir(dir.path()).mkpath("folder.swf");
    QDir(dir.path()).mkpath("folder.flv");
    writeBytes(dir.filePath("notes.swf"), "just some text\n");
    writeBytes(dir.filePath("empty.swf"), {});
    writeBytes(dir.filePath("good.swf"), "FWS\x0a");
    writeBytes(dir.filePath("good.flv"), "FLV\x01");
    writeBytes(dir.filePath("good.mip"), "collection");
    const struct {
        const char* name;
        bool recorded;
    } cases[] = {
        {"missing.swf", false}, {"missing.flv", false}, {"missing.mip", false}, {"folder.swf", false}, {"folder.flv", false},
        {"notes.swf", false},   {"empty.swf", false},   {"good.swf", true},     {"good.flv", true},    {"good.mip", true},
    };
    // Each case starts from an empty list. Folders, text and empty files are refused despite a
    // playable extension, while the .mip file is accepted with arbitrary text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeNarrow({});
        const QString path = dir.filePath(c.name);
        EXPECT_EQ(list.insertStartFile(path), c.recorded);
        EXPECT_EQ(LoadList::entries(list.readAll()).size(), c.recorded ? 1 : 0);
    }
}

TEST_F(LoadListTest, LibraryRowsGroupByTypeWithTheirSeparators)
{
    struct Case {
        const char* what;
        QStringList entries;
        QStringList rows; // "text:picture", separators as "-text"
    };
    // Separators appear in the order MIP, FLV, SWF, each followed by its files; the picture
    // numbers are 1, 2 and 3 respectively.
    const Case cases[] = {
        {"marker only", {}, {}},
        {"one swf", {"g|*|/x/g.swf"}, {"-SWF文件", "g:3"}},
        {"types in mip, flv, swf order, file order kept, case ignored",
         {"s1|*|/x/s1.SWF", "v|*|/x/v.flv", "m|*|/x/m.Mip", "s2|*|/x/s2.swf"},
         {"-MIP文件", "m:1", "-FLV文件", "v:2", "-SWF文件", "s1:3", "s2:3"}},
        {"a .flv inside a name shows an empty FLV group", {"a.flv.x|*|/x/a.swf"}, {"-FLV文件", "-SWF文件", "a.flv.x:3"}},
        {"lines without the mark and other types give no rows",
         {"junk line", "t|*|/x/t.txt", "g|*|/x/g.swf"},
         {"-SWF文件", "g:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList got;
        for (const LibraryRow& row : LoadList::libraryRows(listText(c.entries)))
            got << (row.separator ? "-" + row.text : row.text + ":" + QString::number(row.picture));
        EXPECT_EQ(got, c.rows);
    }
    // Index 1 skips the SWF separator at index 0.
    const LibraryRow row = LoadList::libraryRows(listText({"g|*|/x/g.swf"})).at(1);
    EXPECT_EQ(row.itemData(), QStringLiteral("g  位置：/x/g.swf"));
}

TEST(LoadListNames, LoadCommandCutsAtFirstDotStartFileDropsExtension)
{
    // nameFromChosenFile cuts at the first dot of the file name for both slash styles;
    // nameFromStartFile drops only the last extension.
    EXPECT_EQ(LoadList::nameFromChosenFile("/d/a.b.swf"), "a");
    EXPECT_EQ(LoadList::nameFromChosenFile("D:\\g\\a.b.swf"), "a");
    EXPECT_EQ(LoadList::nameFromStartFile("/d/a.b.swf"), "a.b");
}

} // namespace
