/*
 * Checks CollectionWriter::Write end to end. It covers the bytes of a written collection, the
 * refusal of bad projects and inputs, progress reporting, file modes, and that a failed or killed
 * write leaves any existing target unchanged with no temporary file beside it. Written files are
 * read back through the cipher's own text functions and compared with CollectionIndex's layout and
 * the fixture's seeded patterns. ReplacingFile's named-only switch is process-wide, so every test
 * that sets it turns it off again.
 */
#include "CollectionFixture.h"

#include "cipher/qorCLS.h"
#include "collections/CipherKeys.h"
#include "collections/CollectionIndex.h"
#include "collections/CollectionWriter.h"
#include "collections/MipBytes.h"
#include "collections/MipReaders.h"
#include "platform/WrittenFile.h"
#include "platform/AnsiCodec.h"
#include "support/FileCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace mipo::collections;
using namespace mipo::collections::test;
using mipo::platform::AnsiCodec;

namespace {

class CollectionWriterTest : public CollectionFixture { };

// The plain index of a written file, read back the long way round: raw bytes
// to hex text, the cipher's text decipher, hex pairs to bytes.
QByteArray plainIndexOf(const QByteArray& file)
{
    // Bytes 4..7 hold the index block's length; the block starts at byte 8, after both lengths.
    const int32_t b = BytesToLong(file, 4);
    const qorCLS cipher;
    // The block's bytes become triplet text with fresh noise digits, which the decipher skips. Its
    // output is itself triplet text of the plain index.
    const QString text = cipher.qorDeString(cipher.BinArrayToHex(file.mid(8, b)), IndexBlockKey);
    return cipher.HexToBinArray(text);
}

// The working folder, for a scope.
class WorkingFolder {
public:
    // Relative paths in the album text then resolve inside the fixture folder.
    explicit WorkingFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }
    // Copying is deleted so that only one object ever restores the folder.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    // This is initialised before the constructor body changes folders, so it holds the folder in
    // use beforehand.
    const QString previous_ = QDir::currentPath();
};

} // namespace

TEST_F(CollectionWriterTest, WorkedExampleIsByteExact)
{
    // The album text names the project's files. Named from the folder they
    // are in, they make it as long on every machine, however long the
    // temporary folder's path.
    const WorkingFolder here(dir.path());
    AlbumInfo album = project({20000, 30000}, {500, 0}, 1000, 0);
    album.avatarFile = QDir(dir.path()).relativeFilePath(album.avatarFile);
    // Item records hold absolute paths into the fixture folder; dropping the folder prefix leaves
    // names relative to the working folder set above.
    album.items.replaceInStrings(dir.path() + QLatin1Char('/'), QString());
    ASSERT_FALSE(album.join().contains(dir.path()));
    // Pad the introduction until the album text is 301 bytes in code page 936.
    const qsizetype base = AnsiCodec::toAnsi(album.join()).size();
    ASSERT_LT(base, 301);
    // Each 'x' is one code page byte, so adding 301 - base of them reaches 301 exactly.
    album.introduction += QString(301 - base, QLatin1Char('x'));
    ASSERT_EQ(AnsiCodec::toAnsi(album.join()).size(), 301);

    const QString target = path(QStringLiteral("例子.mip"));
    const auto result = CollectionWriter::Write(album, target);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // The success message is compared in full.
    EXPECT_EQ(result.message, QStringLiteral("Mip绿色合成文件生成成功！"));

    const QByteArray file = readAll(target);
    // 52052 bytes, the same layout as CollectionIndexTest's worked example, which uses the same
    // sizes.
    ASSERT_EQ(file.size(), 52052);
    EXPECT_EQ(BytesToLong(file, 0), 80);
    EXPECT_EQ(BytesToLong(file, 4), 240);

    const QByteArray plain = plainIndexOf(file);
    ASSERT_EQ(plain.size(), 80);
    // The region header, then the six (start, end) pairs, in file order.
    const int32_t expected[] = {33,   80,   81,   384,  385,  1884, 1885, 51884, 1,     1000,
                                1000, 1000, 1001, 1500, 1500, 1500, 1,    20000, 20001, 50000};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(BytesToLong(plain, 4 * i), expected[i]) << "value " << i;

    const qorCLS cipher;
    // 304 bytes at offset 248: the 301 bytes of text padded with 3 NULs.
    const QString albumText = cipher.qorDeString(cipher.BinArrayToHex(file.mid(248, 304)), AlbumInfoKey);
    EXPECT_EQ(albumText, album.join() + QString(3, QChar(0)));
    // The seeds show each part landed in its place: avatar seed 1, thumbnail 0 seed 200, items
    // seeds 100 and 101.
    EXPECT_EQ(file.mid(552, 1000), pattern(1000, 1));
    EXPECT_EQ(file.mid(1552, 500), pattern(500, 200));
    EXPECT_EQ(file.mid(2052, 20000), pattern(20000, 100));
    EXPECT_EQ(file.mid(22052, 30000), pattern(30000, 101));
}

TEST_F(CollectionWriterTest, TheSameProjectTwiceDiffersOnlyInTheIndexBlock)
{
    const AlbumInfo album = project({300, 40}, {0, 20}, 0, 10);
    ASSERT_TRUE(CollectionWriter::Write(album, path(QStringLiteral("a.mip"))).ok);
    ASSERT_TRUE(CollectionWriter::Write(album, path(QStringLiteral("b.mip"))).ok);
    const QByteArray a = readAll(path(QStringLiteral("a.mip")));
    const QByteArray b = readAll(path(QStringLiteral("b.mip")));
    ASSERT_EQ(a.size(), b.size());
    const int32_t block = BytesToLong(a, 4);
    // The plain index is turned into triplet hex before it is enciphered, so fresh noise digits
    // change the block. Everything outside the block must match byte for byte.
    EXPECT_NE(a.mid(8, block), b.mid(8, block)) << "the hex noise digits should differ";
    EXPECT_EQ(a.left(8), b.left(8));
    EXPECT_EQ(a.mid(8 + block), b.mid(8 + block));
    // Deciphered, both blocks give the same plain index.
    EXPECT_EQ(plainIndexOf(a), plainIndexOf(b));
}

TEST_F(CollectionWriterTest, ProjectChecksComeInTheEditorsOrder)
{
    AlbumInfo ok;
    ok.name = QStringLiteral("合集");
    ok.items = {QStringLiteral("甲||C:\\a.swf||||"), QStringLiteral("乙||C:\\b.swf||||")};
    // An empty message means the project passes.
    EXPECT_EQ(CollectionWriter::CheckProject(ok), QString());

    struct Case {
        QString name;
        QStringList items;
        QString message;
    };
    const QString incomplete = QStringLiteral("部分单曲信息没有补完整，请把信息补充完整后再生成！");
    // The checks run in order: a name of only blanks, then no items, then any item whose name or
    // file is blank or whose record has too few fields. The first failing check supplies the
    // message.
    const Case cases[] = {
        {QStringLiteral("   "), ok.items, QStringLiteral("合集名称不能为空！")},
        {QStringLiteral("合集"), {}, QStringLiteral("生成合集至少要添加一个单曲！")},
        {QStringLiteral("合集"), {ok.items[0], QStringLiteral("乙|| ||||")}, incomplete},
        {QStringLiteral("合集"), {QStringLiteral("  ||C:\\a.swf||||"), ok.items[1]}, incomplete},
        {QStringLiteral("合集"), {QStringLiteral("||||||")}, incomplete},
        {QStringLiteral("合集"), {QStringLiteral("just a name")}, incomplete},
    };
    for (const Case& c : cases) {
        AlbumInfo album = ok;
        album.name = c.name;
        album.items = c.items;
        EXPECT_EQ(CollectionWriter::CheckProject(album), c.message) << c.items.join(u'/').toStdString();
        const QString target = path(QStringLiteral("refused.mip"));
        // A refused project writes no file at the target.
        EXPECT_FALSE(CollectionWriter::Write(album, target).ok);
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST_F(CollectionWriterTest, ProgressRunsThreeStepsPerItemPlusSevenAndEndsFull)
{
    std::vector<int> values;
    int maximum = 0;
    const AlbumInfo album = project(std::vector<int64_t>(10, 5), std::vector<int64_t>(10, 3), 4, 4);
    // The callback receives the current step and the maximum.
    const auto result = CollectionWriter::Write(album, path(QStringLiteral("p.mip")), [&](int value, int max) {
        values.push_back(value);
        maximum = max;
    });
    ASSERT_TRUE(result.ok);
    // 3n + 7 with n = 10 items gives 37.
    EXPECT_EQ(maximum, 37);
    ASSERT_EQ(values.size(), 38u); // the start at 0, 36 steps, the final jump to the maximum
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(values[i], i);
    EXPECT_EQ(values.back(), 37);
}

TEST_F(CollectionWriterTest, BadInputsAreRefusedAndAnExistingTargetIsLeftAlone)
{
    // An existing collection whose content must survive every refused case.
    const QString target = write(QStringLiteral("old.mip"), QByteArray("the old collection"));
    const QString fifo = path(QStringLiteral("fifo.swf")), zero = path(QStringLiteral("zero.swf"));
    // A FIFO and a link to /dev/zero both exist but are not regular files. Reading the first waits
    // for a writer; reading the second never ends.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString locked = write(QStringLiteral("locked.swf"), "FWS");
    // No permissions at all: mode 000.
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    struct Case {
        const char* what;
        std::function<void(AlbumInfo&)> spoil;
        QString messageStart;
    };
    const Case cases[] = {
        {"missing item file", [](AlbumInfo& a) { a.items[1] = QStringLiteral("乙||/nonexistent/b.swf||||"); },
         QStringLiteral("单项文件不存在，请检查！")},
        {"item path is a folder", [&](AlbumInfo& a) { a.items[1] = QStringLiteral("乙||%1||||").arg(dir.path()); },
         QStringLiteral("单项文件是文件夹，请检查！")},
        {"item path is a FIFO", [&](AlbumInfo& a) { a.items[1] = QStringLiteral("乙||%1||||").arg(fifo); },
         QStringLiteral("单项文件不是普通文件，请检查！")},
        {"item path is a link to /dev/zero", [&](AlbumInfo& a) { a.items[1] = QStringLiteral("乙||%1||||").arg(zero); },
         QStringLiteral("单项文件不是普通文件，请检查！")},
        {"item file of mode 000", [&](AlbumInfo& a) { a.items[1] = QStringLiteral("乙||%1||||").arg(locked); },
         QStringLiteral("没有权限读取单项文件，请检查！")},
        {"empty item file",
         [&](AlbumInfo& a) { a.items[0] = QStringLiteral("甲||%1||||").arg(write(QStringLiteral("empty.swf"), {})); },
         QStringLiteral("单项文件是空文件")},
        {"missing thumbnail", [](AlbumInfo& a) { a.items[0] += QStringLiteral("/nonexistent/t.bmp"); },
         QStringLiteral("图片文件无法读取")},
        // A path of blanks names a picture, and no such file exists.
        {"avatar of blanks", [](AlbumInfo& a) { a.avatarFile = QStringLiteral("   "); }, QStringLiteral("图片文件无法读取")},
        {"target is an item", [&](AlbumInfo& a) { a.items[0] = QStringLiteral("甲||%1||||").arg(target); },
         QStringLiteral("生成的合集文件不能覆盖")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlbumInfo album = project({10, 20}, {0, 0}, 0, 0);
        c.spoil(album);
        const PermissionsApply modes;
        const auto result = CollectionWriter::Write(album, target);
        EXPECT_FALSE(result.ok);
        // Only the start of each message is checked.
        EXPECT_TRUE(result.message.startsWith(c.messageStart)) << result.message.toStdString();
        // The target still holds its old content after each refused case.
        EXPECT_EQ(readAll(target), QByteArray("the old collection"));
    }
    // A target inside a folder that does not exist is refused.
    const auto intoMissingFolder = CollectionWriter::Write(project({10}, {0}, 0, 0), path(QStringLiteral("no/such/x.mip")));
    EXPECT_FALSE(intoMissingFolder.ok);
    // After all the failures, no file named old.mip followed by a suffix is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("old.mip.*")}, QDir::Files), QStringList());
}

TEST_F(CollectionWriterTest, AnInputThatChangesDuringTheRunFailsTheRunAndKeepsTheOldFile)
{
    const QString target = write(QStringLiteral("old.mip"), QByteArray("the old collection"));
    for (const int64_t newSize : {int64_t(5), int64_t(5000)}) {
        SCOPED_TRACE(newSize);
        const AlbumInfo album = project({1000, 2000}, {0, 0}, 0, 0);
        // Once every input has been measured (after 2n + 4 steps), item 1 is cut short or grows.
        const auto result = CollectionWriter::Write(album, target, [&](int value, int) {
            // With two items this is step 8, by which point both item sizes are known. Item 1 then
            // becomes 5 bytes, shorter than its 2000, or 5000 bytes, longer.
            if (value == 2 * 2 + 4)
                QFile(path(QStringLiteral("单曲1.swf"))).resize(newSize);
        });
        EXPECT_FALSE(result.ok);
        // Either way the old content survives.
        EXPECT_EQ(readAll(target), QByteArray("the old collection"));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("old.mip.*")}, QDir::Files), QStringList());
    }
}

TEST_F(CollectionWriterTest, ANewCollectionGetsTheUsualModeAndAReplacedOneKeepsItsMode)
{
    const AlbumInfo album = project({10}, {0}, 0, 0);
    const QString fresh = path(QStringLiteral("new.mip"));
    ASSERT_TRUE(CollectionWriter::Write(album, fresh).ok);
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    // A new file gets the usual creation mode: 0666 with the umask bits removed.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    // A target whose mode was changed keeps that mode when it is replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0640), 0);
    ASSERT_TRUE(CollectionWriter::Write(album, fresh).ok);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(CollectionWriterTest, EmptyPicturesAreStoredAsAbsentAndAnOldFileIsReplacedWhole)
{
    // The avatar is then set to an empty file, and item 0 gets an empty thumbnail appended after
    // its trailing "||".
    AlbumInfo album = project({7}, {0}, 0, 0);
    album.avatarFile = write(QStringLiteral("empty.jpg"), {});
    album.items[0] += write(QStringLiteral("empty.bmp"), {});
    // A 100,000-byte old file, far longer than the new one, so any leftover tail would show in the
    // size.
    const QString target = write(QStringLiteral("old.mip"), pattern(100000, 9));
    ASSERT_TRUE(CollectionWriter::Write(album, target).ok);

    const QByteArray file = readAll(target);
    const QByteArray plain = plainIndexOf(file);
    // Album text length from its inclusive positions: end minus start plus 1.
    const int32_t l = BytesToLong(plain, 12) - BytesToLong(plain, 8) + 1;
    // PictureEnd (byte 20) equal to the album text end (byte 12) means the picture area is empty.
    EXPECT_EQ(BytesToLong(plain, 20), BytesToLong(plain, 12)) << "no picture area";
    // Entries 0 to 2, the avatar, album picture and thumbnail 0, are each stored as (0, 0).
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_EQ(BytesToLong(plain, 32 + 8 * entry), 0);
        EXPECT_EQ(BytesToLong(plain, 36 + 8 * entry), 0);
    }
    // 8 length bytes, a block of 3 × 64 (32 header + 4 entries × 8), the album text and the 7-byte
    // item.
    EXPECT_EQ(file.size(), 8 + 3 * 64 + l + 7);
    EXPECT_EQ(file.right(7), pattern(7, 100));
}

TEST_F(CollectionWriterTest, ProjectsWithMoreFilesThanMayBeOpenAtOnceAreCompiled)
{
    // Desktop sessions commonly allow 1,024 open files; a collection of
    // hundreds of items with thumbnails has more inputs than that.
    const AlbumInfo album = project(std::vector<int64_t>(150, 3), std::vector<int64_t>(150, 2), 0, 0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    // At most 128 files may be open, fewer than the 300 inputs, so the writer cannot hold every
    // input open at once.
    tight.rlim_cur = std::min<rlim_t>(old.rlim_cur, 128);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const QString target = path(QStringLiteral("many.mip"));
    const auto result = CollectionWriter::Write(album, target);
    ::setrlimit(RLIMIT_NOFILE, &old);
    // The limit was restored just above, before any assert could end the test.
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    const QByteArray file = readAll(target);
    // The last item, 149, has seed 100 + 149 = 249.
    EXPECT_EQ(file.right(3), pattern(3, 249));
    // A table of 2 + 2 × 150 = 302 entries is 16 × 151 bytes, and the album text rounds up to a
    // multiple of 8. Then come 150 thumbnails of 2 bytes and 150 items of 3 bytes, making 150 × 5.
    EXPECT_EQ(file.size(), 8 + 3 * (32 + 16 * 151) + (AnsiCodec::toAnsi(album.join()).size() + 7) / 8 * 8 + 150 * 5);
}

TEST_F(CollectionWriterTest, AWriterKilledPartWayLeavesTheOldFileAndNothingElseForGood)
{
    const QString first = write(QStringLiteral("甲.swf"), pattern(300000, 5));
    const QString second = write(QStringLiteral("乙.swf"), pattern(200000, 6));
    // Runs once with unnamed temporary files and once with named ones. Each run uses a helper
    // program that writes the two inputs and must crash part-way.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "file system without unnamed files" : "unnamed file");
        const QString out = path(named ? QStringLiteral("named") : QStringLiteral("unnamed"));
        QDir().mkpath(out);
        const QString target = out + QStringLiteral("/合集.mip");
        // write takes a name relative to the fixture folder, so the subfolder's name goes in
        // front.
        write(QStringLiteral("%1/合集.mip").arg(QFileInfo(out).fileName()), QByteArray("the old collection"));
        const QStringList onlyTarget{QStringLiteral("合集.mip")};

        QProcess driver;
        driver.start(QStringLiteral(COLLECTION_WRITE_DRIVER),
                     {named ? QStringLiteral("named") : QStringLiteral("unnamed"), target, first, second});
        // The helper gets at most twenty seconds.
        ASSERT_TRUE(driver.waitForFinished(20000));
        ASSERT_EQ(driver.exitStatus(), QProcess::CrashExit) << "the writer must die part-way";
        EXPECT_EQ(readAll(target), QByteArray("the old collection"));
        const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // In named mode the crashed writer's temporary file stays beside the target; in unnamed
        // mode only the target remains.
        if (named)
            EXPECT_EQ(left.size(), 2) << "the dead writer's file is there to be removed: " << left.join(' ').toStdString();
        else
            EXPECT_EQ(left, onlyTarget);

        // The next write to the same target leaves the new file alone.
        mipo::platform::ReplacingFile::setNamedOnly(named);
        AlbumInfo album = project({10}, {0}, 0, 0);
        const auto result = CollectionWriter::Write(album, target);
        mipo::platform::ReplacingFile::setNamedOnly(false);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        // After the next write only the target is left, so the crash's leftover is gone, and the
        // new file loads.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System), onlyTarget);
        EXPECT_TRUE(LoadMipInfo(target).ok);
    }
}

TEST_F(CollectionWriterTest, AWriteGoingOnIsNotTakenForADeadOnesLeftover)
{
    const QString target = path(QStringLiteral("both.mip"));
    // Two replacements of the same target are open at once, both in named mode.
    mipo::platform::ReplacingFile::setNamedOnly(true);
    mipo::platform::ReplacingFile slow(target, mipo::platform::ReplacingFile::Access::Shared);
    ASSERT_TRUE(slow.open());
    slow.device().write("slow");
    mipo::platform::ReplacingFile quick(target, mipo::platform::ReplacingFile::Access::Shared);
    ASSERT_TRUE(quick.open());
    quick.device().write("quick");
    // quick commits while slow's temporary file still exists. slow's commit must still succeed, so
    // quick must not have removed that file as a leftover.
    EXPECT_TRUE(quick.commit()) << quick.errorText().toStdString();
    EXPECT_TRUE(slow.commit()) << slow.errorText().toStdString();
    mipo::platform::ReplacingFile::setNamedOnly(false);
    // The later commit's content is what remains.
    EXPECT_EQ(readAll(target), QByteArray("slow"));
    // No temporary file remains beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("both.mip*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("both.mip")});
}

TEST_F(CollectionWriterTest, ProjectsBeyondWhatACollectionHoldsAreRefusedBeforeAnythingIsWritten)
{
    const QString target = write(QStringLiteral("old.mip"), QByteArray("the old collection"));
    struct Case {
        const char* what;
        std::function<void(AlbumInfo&)> grow;
        QString message;
    };
    // The first case copies item 0 until there is one item more than MaxItems. In the second, each
    // Chinese character takes two bytes in code page 936, so the introduction alone is
    // MaxAlbumInfoSize + 2 bytes.
    const Case cases[] = {
        {"too many items",
         [](AlbumInfo& a) {
             while (a.items.size() <= CollectionIndex::MaxItems)
                 a.items << a.items.front();
         },
         QStringLiteral("一个合集最多只能放1024个单曲，无法生成！")},
        {"too long an album text",
         [](AlbumInfo& a) { a.introduction = QString(CollectionIndex::MaxAlbumInfoSize / 2 + 1, QChar(u'长')); },
         QStringLiteral("合集的名称、介绍和单曲信息文字太多，无法生成！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlbumInfo album = project({10}, {0}, 0, 0);
        c.grow(album);
        const auto result = CollectionWriter::Write(album, target);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        // Both refusals come before the target is touched.
        EXPECT_EQ(readAll(target), QByteArray("the old collection"));
    }
}

TEST_F(CollectionWriterTest, FailuresAreToldInChineseWithNothingButThePathInLatinLetters)
{
    const QString notAFolder = write(QStringLiteral("plain-file"), QByteArray("x"));
    // What is left of a message once the path named in it is taken out.
    auto withoutPath = [](QString message, const QString& path) { return message.remove(path); };
    // A run of two or more Latin letters counts as Latin text.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));

    // A path running through a regular file cannot be created.
    const QString intoFile = notAFolder + QStringLiteral("/x.mip");
    const auto written = CollectionWriter::Write(project({10}, {0}, 0, 0), intoFile);
    ASSERT_FALSE(written.ok);
    EXPECT_FALSE(withoutPath(written.message, intoFile).contains(latin)) << written.message.toStdString();

    const QString mip = path(QStringLiteral("good.mip"));
    ASSERT_TRUE(CollectionWriter::Write(project({10}, {0}, 0, 0), mip).ok);
    ItemCacheKeys cache;
    // notAFolder is given as the folder to write item 1 into; the write fails because it is a
    // file.
    const MipItemPlay played = PlayMipItem(mip, 1, cache, notAFolder);
    ASSERT_EQ(played.status, MipItemPlay::Status::WriteFailed);
    // The message names the file that could not be written, qorMipFile_1.swf in that folder, and
    // the check removes exactly that path.
    EXPECT_FALSE(withoutPath(played.message, notAFolder + QStringLiteral("/qorMipFile_1.swf")).contains(latin))
        << played.message.toStdString();
}
