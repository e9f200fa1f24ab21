/*
 * Checks LoadMipInfo and PlayMipItem on collections written by CollectionWriter and on files
 * assembled byte by byte through HandBuilt. The fixture keeps one ItemCacheKeys for all plays of a
 * test, so that repeated plays show when an extracted work file is reused, and play() extracts
 * into workFolder(). Cases cover the album and item fields read back, multi-block items, many
 * items and long text, the rule for the item's file extension, album text without separators,
 * zero-byte items and the private run folder made under TMPDIR.
 */
#include "CollectionFixture.h"

#include "collections/CollectionFile.h"
#include "collections/CollectionWriter.h"
#include "collections/MipReaders.h"
#include "platform/AnsiCodec.h"
#include "platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

using namespace mipo::collections;
using namespace mipo::collections::test;
using mipo::platform::AnsiCodec;
using mipo::platform::RunFolder;

namespace {

class MipReadersTest : public CollectionFixture {
protected:
    // Shared by every play of one test, so a second play of the same item can report reused.
    ItemCacheKeys cache;

    // A writer failure fails the test but still returns the path, so later checks report what the
    // readers make of it.
    QString compile(const AlbumInfo& album, const QString& name)
    {
        const QString target = path(name);
        const auto result = CollectionWriter::Write(album, target);
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return target;
    }

    // Item numbers passed in count from 1.
    MipItemPlay play(const QString& mip, int itemNumber) { return PlayMipItem(mip, itemNumber, cache, workFolder()); }
};

// l is the album text's ANSI length rounded up to a multiple of 8: 39 bytes give (39 + 7) / 8 * 8
// = 40. The header then puts the album text at 65..64+l, the 3 bytes PIC at 65+l..67+l and the 7
// bytes GAMEDAT at 68+l..74+l, which areas holds back to back.
HandBuilt oneItemFile(const QString& albumText)
{
    // One item of 7 bytes, no avatar, a 3-byte album picture, no thumbnail.
    const auto l = static_cast<int32_t>((AnsiCodec::toAnsi(albumText).size() + 7) / 8 * 8);
    HandBuilt mip;
    mip.albumText = albumText;
    mip.header = {33, 64, 65, 64 + l, 65 + l, 67 + l, 68 + l, 74 + l};
    // In order: avatar, album picture, thumbnail, item.
    mip.ranges = {{0, 0}, {1, 3}, {3, 3}, {1, 7}};
    mip.areas = QByteArray("PICGAMEDAT");
    return mip;
}

} // namespace

TEST_F(MipReadersTest, ReadsAHandBuiltOneItemFile)
{
    // Album fields are split by |*| and the item by ||: a source path whose last part becomes the
    // title, the file whose extension names the work file, and the item's introduction.
    const QString mip = write(QStringLiteral("hand.mip"),
                              oneItemFile(QStringLiteral("老游戏|*|作者|*|http://x.invalid/|*|主页|*|介绍|*||*|C:\\p.jpg|*|"
                                                         "D:\\games\\坦克||C:\\tank.SWF||打坦克||"))
                                  .bytes());
    const MipInfo info = LoadMipInfo(mip);
    ASSERT_TRUE(info.ok) << info.message.toStdString();
    EXPECT_EQ(info.itemCount, 1);
    EXPECT_TRUE(info.hasAlbumText);
    EXPECT_EQ(info.albumName, QStringLiteral("老游戏"));
    EXPECT_EQ(info.authorNickname, QStringLiteral("作者"));
    EXPECT_EQ(info.authorUrl, QStringLiteral("http://x.invalid/"));
    EXPECT_EQ(info.urlLabel, QStringLiteral("主页"));
    EXPECT_EQ(info.introduction, QStringLiteral("介绍"));
    EXPECT_TRUE(info.avatar.isEmpty());
    EXPECT_EQ(info.albumPicture, QByteArray("PIC"));
    ASSERT_EQ(info.items.size(), 1u);
    EXPECT_TRUE(info.items[0].hasTitle);
    EXPECT_EQ(info.items[0].title, QStringLiteral("坦克"));
    EXPECT_TRUE(info.items[0].thumbnail.isEmpty());

    const MipItemPlay item = play(mip, 1);
    ASSERT_EQ(item.status, MipItemPlay::Status::Ready) << item.message.toStdString();
    // itemIndex counts from 0 while the item number passed to play counts from 1.
    EXPECT_EQ(item.itemIndex, 0);
    EXPECT_TRUE(item.hasIntroduction);
    EXPECT_EQ(item.introduction, QStringLiteral("打坦克"));
    // The work file keeps the extension's case as written in the album text, here SWF.
    EXPECT_EQ(item.extractedFile, workFolder() + QStringLiteral("/qorMipFile_1.SWF"));
    EXPECT_EQ(readAll(item.extractedFile), QByteArray("GAMEDAT"));
}

TEST_F(MipReadersTest, RoundTripOfAChineseCollectionWithEveryKindOfEntry)
{
    // Pictures present and absent, 1-byte entries, and an item larger than
    // the copy's block size so that it crosses several blocks.
    const std::vector<int64_t> items{1, 9 * 1024 * 1024 + 3, 2, 1};
    const std::vector<int64_t> thumbs{1, 0, 700, 0};
    AlbumInfo album = project(items, thumbs, 1, 0);
    album.items[2].replace(QStringLiteral(".swf||"), QStringLiteral(".flv||"));
    // The source is renamed too, so the .flv path now in the album text names an existing file for
    // the writer.
    QFile::rename(path(QStringLiteral("单曲2.swf")), path(QStringLiteral("单曲2.flv")));
    const QString mip = compile(album, QStringLiteral("合集.mip"));

    const MipInfo info = LoadMipInfo(mip);
    ASSERT_TRUE(info.ok) << info.message.toStdString();
    EXPECT_EQ(info.albumName, album.name);
    EXPECT_EQ(info.introduction, QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(info.avatar, pattern(1, 1));
    EXPECT_TRUE(info.albumPicture.isEmpty());
    ASSERT_EQ(info.itemCount, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(info.items[i].title, QStringLiteral("坦克%1").arg(i));
        if (thumbs[i] > 0)
            EXPECT_EQ(info.items[i].thumbnail, pattern(thumbs[i], 200 + i));
        else
            EXPECT_TRUE(info.items[i].thumbnail.isEmpty());
        const MipItemPlay item = play(mip, i + 1);
        ASSERT_EQ(item.status, MipItemPlay::Status::Ready) << item.message.toStdString();
        EXPECT_EQ(item.introduction, QStringLiteral("介绍%1").arg(i));
        EXPECT_TRUE(item.extractedFile.endsWith(QStringLiteral("qorMipFile_%1.%2").arg(i + 1).arg(i == 2 ? "flv" : "swf")));
        EXPECT_EQ(readAll(item.extractedFile), pattern(items[i], 100 + i));
    }
}

TEST_F(MipReadersTest, CollectionsBeyondTheOldLimitsReadBack)
{
    // 300 items and an album text far above 10,920 bytes.
    AlbumInfo album = project(std::vector<int64_t>(300, 2), std::vector<int64_t>(300, 0), 0, 0);
    // Twelve thousand characters; far more than the limit named above once encoded.
    album.introduction = QString(12000, QChar(u'长'));
    const QString mip = compile(album, QStringLiteral("big.mip"));
    const MipInfo info = LoadMipInfo(mip);
    ASSERT_TRUE(info.ok) << info.message.toStdString();
    EXPECT_EQ(info.itemCount, 300);
    EXPECT_EQ(info.introduction, album.introduction);
    EXPECT_EQ(info.items[299].title, QStringLiteral("坦克299"));
    const MipItemPlay last = play(mip, 300);
    ASSERT_EQ(last.status, MipItemPlay::Status::Ready);
    // Item 300 carries seed 100 + 299 = 399.
    EXPECT_EQ(readAll(last.extractedFile), pattern(2, 399));
}

TEST_F(MipReadersTest, ExtractedItemsAreReusedOnlyForTheSameVersionOfTheSameFile)
{
    const AlbumInfo album = project({50, 60}, {0, 0}, 0, 0);
    const QString first = compile(album, QStringLiteral("first.mip"));
    // Same album text (same paths), different bytes in item 1.
    write(QStringLiteral("单曲0.swf"), pattern(50, 7));
    // Same album text, hence the same item paths, but item 1 was rewritten with seed 7 before this
    // second write.
    const QString second = compile(album, QStringLiteral("second.mip"));

    auto playAndCheck = [&](const QString& mip, int seed, bool reused) {
        const MipItemPlay item = play(mip, 1);
        ASSERT_EQ(item.status, MipItemPlay::Status::Ready) << item.message.toStdString();
        EXPECT_EQ(item.reused, reused);
        EXPECT_EQ(readAll(item.extractedFile), pattern(50, seed));
    };
    {
        SCOPED_TRACE("first play, then the same again");
        playAndCheck(first, 100, false);
        playAndCheck(first, 100, true);
    }
    {
        SCOPED_TRACE("another collection with the same album text");
        playAndCheck(second, 7, false);
        // The work file now holds the second collection's bytes, so the first is extracted again
        // rather than reused.
        playAndCheck(first, 100, false);
    }
    {
        SCOPED_TRACE("the work file deleted by hand");
        ASSERT_TRUE(QFile::remove(workFolder() + QStringLiteral("/qorMipFile_1.swf")));
        playAndCheck(first, 100, false);
    }
    {
        SCOPED_TRACE("the work file cut short");
        QFile cut(workFolder() + QStringLiteral("/qorMipFile_1.swf"));
        ASSERT_TRUE(cut.resize(10));
        playAndCheck(first, 100, false);
    }
    {
        // Same path and same size, only the bytes differ, so neither path nor size alone may
        // justify reuse.
        SCOPED_TRACE("the collection rewritten in place with the same size");
        QFile::remove(first);
        QFile::copy(second, first);
        playAndCheck(first, 7, false);
    }
    {
        SCOPED_TRACE("a failed extraction is not remembered");
        const QString workFile = workFolder() + QStringLiteral("/qorMipFile_1.swf");
        ASSERT_TRUE(QFile::remove(workFile));
        ASSERT_TRUE(QDir().mkdir(workFile)); // nothing can be renamed over a folder
        EXPECT_EQ(play(first, 1).status, MipItemPlay::Status::WriteFailed);
        ASSERT_TRUE(QDir().rmdir(workFile));
        // Right size but wrong bytes: the failed play above must not have recorded a key that
        // would now let this file pass as reused.
        write(QStringLiteral("work/qorMipFile_1.swf"), pattern(50, 5)); // right size, wrong bytes
        playAndCheck(first, 7, false);
    }
}

TEST_F(MipReadersTest, ItemExtensionMustBeThreeLettersOrDigits)
{
    struct Case {
        QString file;
        QString extension; // empty: refused as damaged
    };
    // From these cases, the last three characters of the item file, once trailing spaces are
    // dropped, must each be an ASCII letter or digit; fewer than three, a path separator or a
    // space among them refuse the item.
    const Case cases[] = {
        {QStringLiteral("C:\\a.swf"), QStringLiteral("swf")},
        {QStringLiteral("C:\\a.jpeg"), QStringLiteral("peg")},
        {QStringLiteral("C:\\a.mp3  "), QStringLiteral("mp3")},
        {QStringLiteral("C:\\a.sw"), {}},
        {QStringLiteral("ab"), {}},
        {QStringLiteral("C:\\x/../"), {}},
        {QStringLiteral("C:\\a.s\u6e38f"), {}},
        {QStringLiteral("C:\\a. ff"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString text = QStringLiteral("a|*|b|*||*||*||*||*||*|名||%1||介绍||").arg(c.file);
        const QString mip = write(QStringLiteral("ext.mip"), oneItemFile(text).bytes());
        const MipItemPlay item = play(mip, 1);
        if (c.extension.isEmpty()) {
            EXPECT_EQ(item.status, MipItemPlay::Status::Damaged);
            EXPECT_EQ(item.message, QStringLiteral("合集文件已经破坏，无法打开！"));
        } else {
            ASSERT_EQ(item.status, MipItemPlay::Status::Ready);
            EXPECT_EQ(QFileInfo(item.extractedFile).fileName(), QStringLiteral("qorMipFile_1.") + c.extension);
        }
    }
}

// Without separators the text gives no album fields and no titles, yet the index still gives one
// item and its picture.
TEST_F(MipReadersTest, AlbumTextThatIsNotAnAlbumKeepsThePanelAndRefusesToPlay)
{
    const QString mip = write(QStringLiteral("odd.mip"), oneItemFile(QStringLiteral("no separators here")).bytes());
    const MipInfo info = LoadMipInfo(mip);
    ASSERT_TRUE(info.ok);
    EXPECT_FALSE(info.hasAlbumText);
    EXPECT_EQ(info.itemCount, 1);
    EXPECT_FALSE(info.items[0].hasTitle);
    EXPECT_FALSE(info.albumPicture.isEmpty());

    const MipItemPlay item = play(mip, 1);
    EXPECT_EQ(item.status, MipItemPlay::Status::Damaged);
    EXPECT_FALSE(item.hasIntroduction);

    // Numbers outside 1..itemCount are NoSuchItem, not Damaged.
    EXPECT_EQ(play(mip, 0).status, MipItemPlay::Status::NoSuchItem);
    EXPECT_EQ(play(mip, 2).status, MipItemPlay::Status::NoSuchItem);
}

TEST_F(MipReadersTest, EmptyItemOfAnOlderFileIsNotPlayed)
{
    HandBuilt mip = oneItemFile(QStringLiteral("a|*|b|*||*||*||*||*||*|名||C:\\a.swf||介绍||"));
    // (1, 0): a 0-byte item as earlier versions stored it
    mip.ranges[3] = {1, 0};
    // The payload area now ends where the pictures end, leaving it empty to match the zero-length
    // item.
    mip.header[7] = mip.header[5];
    // Only the 3 picture bytes remain, since the item has none.
    mip.areas = "PIC";
    const MipItemPlay item = play(write(QStringLiteral("empty.mip"), mip.bytes()), 1);
    EXPECT_EQ(item.status, MipItemPlay::Status::EmptyItem);
    EXPECT_FALSE(item.message.isEmpty());
}

TEST_F(MipReadersTest, ItemsGoToTheRunFolderInsideThePrivateTemporaryFolder)
{
    const QString mip = compile(project({9}, {4}, 0, 0), QStringLiteral("private.mip"));
    QTemporaryDir tmp;
    // TMPDIR is set only while RunFolder is built and restored right after, so only that
    // construction sees the temporary folder.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const RunFolder run;
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    const MipInfo info = LoadMipInfo(mip);
    const MipItemPlay item = PlayMipItem(mip, 1, cache, run.path());

    // The run folder must sit in <TMPDIR>/mipoview-<uid>, one folder per user.
    const QString folder = QDir(tmp.path()).canonicalPath() + QStringLiteral("/mipoview-") + QString::number(getuid());
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.items[0].thumbnail, pattern(4, 200));
    ASSERT_EQ(item.status, MipItemPlay::Status::Ready);
    EXPECT_EQ(QFileInfo(item.extractedFile).canonicalPath(), QFileInfo(run.path()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(run.path()).canonicalPath(), folder);
    // Neither folder may be readable by group or others, nor writable by others.
    for (const QString& f : {folder, run.path()})
        EXPECT_EQ(QFileInfo(f).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                  QFileDevice::Permissions());

    // A program that could not make its folder writes nowhere else.
    const MipItemPlay nowhere = PlayMipItem(mip, 1, cache, QString());
    // An empty work path gives WriteFailed with this message instead of extracting anywhere.
    EXPECT_EQ(nowhere.status, MipItemPlay::Status::WriteFailed);
    EXPECT_EQ(nowhere.message, QStringLiteral("无法创建临时文件夹，不能打开合集！"));
}
