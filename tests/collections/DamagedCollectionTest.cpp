/*
 * Feeds the collection readers files that are cut short, carry lying sizes, point outside
 * themselves, hold foreign bytes, or are no regular file at all, and checks what LoadMipInfo,
 * PlayMipItem, CollectionFile and ProjectData report for each. Most cases start from good(), a
 * two-item collection written by CollectionWriter, and cut or patch its bytes; others set the
 * index header and ranges directly through HandBuilt. expectRefused is the shared check that both
 * readers give the damaged message and write nothing into a fresh work folder. Sparse files, an
 * exhausted descriptor table and a named pipe cover huge claims, system failures and blocking
 * opens.
 */
#include "CollectionFixture.h"

#include "collections/CollectionFile.h"
#include "collections/CollectionIndex.h"
#include "collections/CollectionWriter.h"
#include "collections/MipBytes.h"
#include "collections/MipReaders.h"
#include "collections/ProjectData.h"
#include "support/FileCases.h"

#include <QDir>
#include <QDirIterator>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mipo::collections;
using namespace mipo::collections::test;

namespace {

// Adds to CollectionFixture the common refusal check and the sound two-item file that the damage
// cases are cut and patched from.
class DamagedCollectionTest : public CollectionFixture {
protected:
    // Both readers must refuse the file with the damaged message and leave
    // no work file behind.
    void expectRefused(const QByteArray& bytes, const std::string& what)
    {
        // The label is attached to every failure raised in this call, so a loop over many cases
        // still shows which one failed.
        SCOPED_TRACE(what);
        // The counter gives each call its own work folder, so the isEmpty check at the end sees
        // only what this one case wrote.
        const QString work = path(QStringLiteral("work-") + QString::number(++cases_));
        QDir().mkpath(work);
        const QString mip = write(QStringLiteral("damaged.mip"), bytes);
        const MipInfo info = LoadMipInfo(mip);
        EXPECT_FALSE(info.ok);
        EXPECT_EQ(info.message, QStringLiteral("合集文件已经破坏，无法打开！"));
        ItemCacheKeys cache;
        // Item 1 exists in a sound file, so a refused file must come back as Damaged here rather
        // than as NoSuchItem or Incomplete.
        const MipItemPlay item = PlayMipItem(mip, 1, cache, work);
        EXPECT_EQ(item.status, MipItemPlay::Status::Damaged);
        EXPECT_EQ(item.message, QStringLiteral("合集文件已经破坏，无法打开！"));
        EXPECT_TRUE(QDir(work).isEmpty()) << "something was written for a damaged file";
    }

    // Writes items of 40 and 30 bytes, a 20-byte thumbnail for item 1 only, a 10-byte avatar and a
    // 5-byte album picture; the cut offsets in the first test are derived from exactly these
    // sizes.
    QByteArray good()
    {
        const QString mip = path(QStringLiteral("good.mip"));
        EXPECT_TRUE(CollectionWriter::Write(project({40, 30}, {20, 0}, 10, 5), mip).ok);
        return readAll(mip);
    }

private:
    // Counts expectRefused calls within one test to name the work folders apart.
    int cases_ = 0;
};

// Returns a copy of bytes whose four bytes at offset at hold value in appendLong's encoding;
// offset 0 is the plain index size and offset 4 the index block size, as prefix() in the sparse
// test lays them out.
QByteArray withLong(QByteArray bytes, qsizetype at, int32_t value)
{
    QByteArray four;
    appendLong(four, value);
    return bytes.replace(at, 4, four);
}

} // namespace

TEST_F(DamagedCollectionTest, FileCutAtEveryRegionBoundaryShowsWhatLiesInside)
{
    // The album text starts at 248, after the 8-byte prefix and the 240-byte index block.
    const QByteArray file = good();
    // n = 2: A = 80, B = 240; then the album text, 35 bytes of pictures
    // (avatar 10, album picture 5, thumbnail of item 1 20), 70 of items (40, 30).
    const qsizetype albumStart = 8 + 240;
    // Pictures (35 bytes) and items (70 bytes) end the file, so their starts are counted back from
    // its size and the album text's length is never needed.
    const qsizetype pictureStart = file.size() - 70 - 35;
    const qsizetype payloadStart = file.size() - 70;
    // Without the whole album text nothing of the collection can be shown.
    for (const qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(4), qsizetype(8), qsizetype(9), albumStart - 1, albumStart,
                                albumStart + 8, pictureStart - 1})
        expectRefused(file.left(cut), "cut at " + std::to_string(cut));

    // Every cut here keeps the album text whole, so the panel opens; the flags say which pictures
    // lie wholly inside the cut and the statuses what items 1 and 2 play as.
    struct Case {
        const char* what;
        qsizetype cut;
        bool avatar, albumPicture, thumbnail;
        MipItemPlay::Status first, second;
    };
    using S = MipItemPlay::Status;
    // Traced: pictureStart + 9 holds 9 of the avatar's 10 bytes, so no avatar is shown;
    // payloadStart - 1 leaves the 20-byte thumbnail one byte short while avatar and album picture
    // are whole; payloadStart + 40 completes item 1 alone.
    const Case cases[] = {
        {"after the album text", pictureStart, false, false, false, S::Incomplete, S::Incomplete},
        {"inside the avatar", pictureStart + 9, false, false, false, S::Incomplete, S::Incomplete},
        {"after the avatar", pictureStart + 10, true, false, false, S::Incomplete, S::Incomplete},
        {"inside the thumbnail", payloadStart - 1, true, true, false, S::Incomplete, S::Incomplete},
        {"after the pictures", payloadStart, true, true, true, S::Incomplete, S::Incomplete},
        {"after the first item", payloadStart + 40, true, true, true, S::Ready, S::Incomplete},
        {"one byte short", file.size() - 1, true, true, true, S::Ready, S::Incomplete},
        {"whole", file.size(), true, true, true, S::Ready, S::Ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per cut length keeps the empty-folder check at the end of the loop about this
        // case only.
        const QString work = path(QStringLiteral("work-cut-") + QString::number(c.cut));
        QDir().mkpath(work);
        const QString mip = write(QStringLiteral("cut.mip"), file.left(c.cut));
        const MipInfo info = LoadMipInfo(mip);
        // Asserted because the checks below index into the item list of the opened file.
        ASSERT_TRUE(info.ok) << info.message.toStdString();
        EXPECT_TRUE(info.hasAlbumText);
        EXPECT_EQ(info.albumName, QStringLiteral("经典小游戏合集"));
        ASSERT_EQ(info.items.size(), 2u);
        EXPECT_EQ(info.items[1].title, QStringLiteral("坦克1"));
        // A picture cut anywhere inside comes back empty, never in part, so a present one must
        // equal what good() wrote byte for byte.
        EXPECT_EQ(info.avatar, c.avatar ? pattern(10, 1) : QByteArray());
        EXPECT_EQ(info.albumPicture, c.albumPicture ? pattern(5, 2) : QByteArray());
        EXPECT_EQ(info.items[0].thumbnail, c.thumbnail ? pattern(20, 200) : QByteArray());

        const S expected[] = {c.first, c.second};
        for (int item = 1; item <= 2; ++item) {
            // A fresh cache per play keeps an earlier extraction of the same item from being
            // reused across cuts.
            ItemCacheKeys cache;
            const MipItemPlay played = PlayMipItem(mip, item, cache, work);
            EXPECT_EQ(played.status, expected[item - 1]) << "item " << item;
            // Item 1 holds 40 bytes of seed 100 and item 2 holds 30 bytes of seed 101, hence 99 +
            // item.
            if (played.status == S::Ready)
                EXPECT_EQ(readAll(played.extractedFile), pattern(item == 1 ? 40 : 30, 99 + item));
            else
                EXPECT_EQ(played.message, QStringLiteral("合集文件不完整，这个单曲无法播放！"));
            // The introduction is in the album text, which is whole.
            EXPECT_EQ(played.introduction, QStringLiteral("介绍%1").arg(item - 1));
        }
        // Once item 1 is Ready its extracted file lies in the folder, so only cuts that leave both
        // items incomplete promise an empty one.
        if (c.first != S::Ready) {
            EXPECT_TRUE(QDir(work).isEmpty()) << "nothing is extracted from past the end of the file";
        }
    }
}

TEST_F(DamagedCollectionTest, ItemRangesPastTheEndOfTheFileAreLeftOutAlone)
{
    // One item; L = 40; areas of 5 bytes of pictures and 15 of payload,
    // but the index claims 21 bytes of payload.
    HandBuilt mip;
    // A one-item album text whose item has the title n, the file C:\a.swf and the introduction i.
    mip.albumText = QStringLiteral("a|*|b|*||*||*||*||*||*|n||C:\\a.swf||i||");
    // The last value, 130, ends the payload 21 positions after 110, while only 15 payload bytes
    // follow; the rest of the index is consistent, so the panel still opens with its avatar.
    mip.header = {33, 64, 65, 104, 105, 109, 110, 130};
    mip.ranges = {{1, 5}, {5, 5}, {5, 5}, {1, 21}};
    mip.areas = pattern(20, 3);
    const QString file = write(QStringLiteral("long.mip"), mip.bytes());
    const MipInfo info = LoadMipInfo(file);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.albumName, "a");
    EXPECT_EQ(info.avatar, pattern(20, 3).left(5));
    ItemCacheKeys cache;
    const MipItemPlay played = PlayMipItem(file, 1, cache, workFolder());
    EXPECT_EQ(played.status, MipItemPlay::Status::Incomplete);
    EXPECT_EQ(played.message, QStringLiteral("合集文件不完整，这个单曲无法播放！"));
    EXPECT_TRUE(QDir(workFolder()).isEmpty());
}

// Patches one or both prefix sizes of the good file, whose true values are 80 and 240 = 3 * 80,
// and expects each lie to be refused.
TEST_F(DamagedCollectionTest, LyingPrefixIsRefusedBeforeAnythingIsAllocated)
{
    const QByteArray file = good();
    struct Case {
        const char* what;
        qsizetype at;
        int32_t value;
    };
    // Plain sizes follow 32 + 16 * (n + 1) for n items: 48 means no items and 96 three; 248 is one
    // 8-byte block more than the 240 present.
    const Case cases[] = {
        {"index cipher size far past the end", 4, 0x7FFFFFF8},
        {"index cipher size negative", 4, -240},
        {"index cipher size one block longer", 4, 248},
        {"index cipher size zero", 4, 0},
        {"plain size of no items", 0, 48},
        {"plain size negative", 0, -80},
        {"plain size and cipher size lying together", 0, 96},
        {"huge plain size", 0, 0x7FFFFFF0},
    };
    for (const Case& c : cases)
        expectRefused(withLong(file, c.at, c.value), c.what);
    // 96 and 288 = 3 * 96 agree as a pair, so the refusal has to come from the 240 index bytes
    // that really follow, which were written for two items.
    expectRefused(withLong(withLong(file, 0, 96), 4, 288), "both sizes agree with each other but not with the index");
}

TEST_F(DamagedCollectionTest, IndexThatDoesNotDescribeTheFileIsRefused)
{
    // Builds a one-item file with the shared album text and 20 area bytes, varying only header and
    // ranges, so each case differs from the sound base in one claim.
    auto handBuilt = [&](std::array<int32_t, 8> header, std::vector<std::pair<int32_t, int32_t>> ranges) {
        HandBuilt mip;
        mip.albumText = QStringLiteral("a|*|b|*||*||*||*||*||*|n||C:\\a.swf||i||");
        mip.header = header;
        mip.ranges = std::move(ranges);
        mip.areas = pattern(20, 3);
        return mip.bytes();
    };
    // One item; L = 40 (39 bytes of text); areas: 5 bytes of pictures, 15 of payload.
    const std::array<int32_t, 8> header{33, 64, 65, 104, 105, 109, 110, 124};
    // Avatar, album picture, thumbnail, then the item's range of 15 within the payload area.
    const std::vector<std::pair<int32_t, int32_t>> ranges{{1, 5}, {5, 5}, {5, 5}, {1, 15}};
    // The base must open, so that each refusal below is caused by the one value that case changes.
    ASSERT_TRUE(LoadMipInfo(write(QStringLiteral("base.mip"), handBuilt(header, ranges))).ok)
        << "the base of the table must be sound";

    struct Case {
        const char* what;
        std::array<int32_t, 8> header;
        std::vector<std::pair<int32_t, int32_t>> ranges;
    };
    // Traced: item end 16 passes the 15-byte payload; picture ends of 6 pass the 5-byte picture
    // area; 1000104 puts the album text a million bytes past the file; -2 ends the payload before
    // its start at 110.
    const Case cases[] = {
        {"item range past its area", header, {{1, 5}, {5, 5}, {5, 5}, {1, 16}}},
        {"picture range past its area", header, {{1, 6}, {6, 6}, {6, 6}, {1, 15}}},
        {"album text past the end of the file", {33, 64, 65, 1000104, 1000105, 1000109, 1000110, 1000124}, ranges},
        {"negative picture range", header, {{1, 5}, {5, 5}, {-3, -1}, {1, 15}}},
        {"range far beyond the file", header, {{1, 5}, {5, 5}, {5, 5}, {1, 0x7FFFFFFF}}},
        {"payload end wraps around", {33, 64, 65, 104, 105, 109, 110, -2}, ranges},
    };
    for (const Case& c : cases)
        expectRefused(handBuilt(c.header, c.ranges), c.what);
}

TEST_F(DamagedCollectionTest, HugeClaimsOfASparseFileCostNeitherTimeNorMemory)
{
    // Files of a gigabyte and more that take almost nothing on the disk.
    auto sparse = [&](const QByteArray& head, int64_t size) {
        // Only head is written; resize then extends the file to the claimed size with bytes that
        // were never written.
        const QString file = write(QStringLiteral("sparse.mip"), head);
        EXPECT_TRUE(QFile(file).resize(size));
        return file;
    };
    // Just the 8-byte prefix, so the whole claimed index block lies in the unwritten tail.
    auto prefix = [](int32_t plain, int32_t block) {
        QByteArray bytes;
        appendLong(bytes, plain);
        appendLong(bytes, block);
        return bytes;
    };
    // One item of 10 bytes after an album text of L bytes and P bytes of pictures.
    auto oneItem = [](int32_t l, int32_t p, std::vector<std::pair<int32_t, int32_t>> pictures) {
        // Places an album text of l bytes at 65, p bytes of pictures after it, then 10 bytes of
        // payload, and appends the item range 1..10 after the given picture ranges.
        HandBuilt mip;
        mip.albumText = QStringLiteral("a|*|b|*||*||*||*||*||*|n||C:\\a.swf||i||");
        mip.header = {33, 64, 65, 64 + l, 65 + l, 64 + l + p, 65 + l + p, 74 + l + p};
        mip.ranges = std::move(pictures);
        mip.ranges.push_back({1, 10});
        return mip.bytes();
    };
    // 1 << 30 bytes; the sizes built from it still fit int32_t and int64_t as used below.
    constexpr int32_t GiB = 1 << 30;
    struct Case {
        const char* what;
        QByteArray head;
        int64_t size;
        bool opens;
    };
    // Each file is just long enough for what it claims: the 1.5 GiB block is 3 * 512 MiB plus the
    // 16-byte head, and 2,000 items mean a plain size of 32 + 16 * 2001 = 32048. Only the 1 GiB
    // avatar opens, and even then the avatar must come back empty.
    const Case cases[] = {
        {"an index block of 1.5 GiB", prefix(0x20000000, 0x60000000), 0x60000010, false},
        {"an index of 2,000 items", prefix(32 + 16 * 2001, 3 * (32 + 16 * 2001)), int64_t(GiB), false},
        {"an album text of 512 MiB", oneItem(GiB / 2, 0, {{0, 0}, {0, 0}, {0, 0}}), 8 + 192 + GiB / 2 + 10, false},
        {"an avatar of 1 GiB", oneItem(40, GiB, {{1, GiB}, {GiB, GiB}, {GiB, GiB}}), 8 + 192 + 40 + int64_t(GiB) + 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = sparse(c.head, c.size);
        // ru_maxrss is the peak resident size in kilobytes on Linux, so the difference below
        // bounds what the load added to the peak, here 32 MiB.
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        const MipInfo info = LoadMipInfo(file);
        const auto took = std::chrono::steady_clock::now() - start;
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(info.ok, c.opens) << info.message.toStdString();
        if (!c.opens) {
            EXPECT_EQ(info.message, QStringLiteral("合集文件已经破坏，无法打开！"));
        }
        EXPECT_TRUE(info.avatar.isEmpty());
        // A load must decide within half a second, whatever size the file claims.
        EXPECT_LT(took, std::chrono::milliseconds(500));
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes more at the peak";
    }
}

TEST_F(DamagedCollectionTest, GarbageAndForeignIndexesAreRefused)
{
    // The prefix keeps its true 80 and 240, so only the 240 index bytes at offset 8 are replaced
    // and the sizes alone cannot reveal the damage.
    const QByteArray file = good();
    QByteArray garbage = file;
    garbage.replace(8, 240, pattern(240, 77));
    expectRefused(garbage, "random index block");

    QByteArray zeros = file;
    zeros.replace(8, 240, QByteArray(240, '\0'));
    expectRefused(zeros, "index block of zeros");

    // Zeros give a plain size of 0, which no collection has.
    expectRefused(QByteArray(52052, '\0'), "a file of zeros");
    expectRefused(pattern(5000, 8), "random bytes");
    expectRefused(QByteArray("MZ\x90\x00", 4) + pattern(300, 1), "some other file");
}

// A file that does not open says what stands at its path (nothing, a
// folder) to the user and calls the rest damaged; the trace's cause tells
// them all apart, down to the part of the file that could not be read.
TEST_F(DamagedCollectionTest, ARefusalSaysWhatStandsAtThePathAndTheTraceSaysWhy)
{
    const QByteArray file = good();
    const qsizetype albumStart = 8 + 240; // after the prefix and the index block of a collection of two
    const QString folder = path(QStringLiteral("folder.mip"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A symbolic link to a path with nothing at it must count as missing, the same as a missing
    // file.
    const QString dangling = path(QStringLiteral("dangling.mip"));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(path(QStringLiteral("nowhere.mip"))).constData(), QFile::encodeName(dangling).constData()),
        0);
    using D = CollectionFile::Damage;
    using P = mipo::platform::FileProblem;
    // failure holds either a FileProblem or a Damage; message is what the user is shown and cause
    // what the trace reports.
    const struct {
        const char* what;
        QString file;
        CollectionFile::Failure failure;
        QString message;
        QString cause;
    } cases[] = {
        {"missing", path(QStringLiteral("missing.mip")), P::Missing, CollectionFile::MissingMessage, "missing"},
        {"a link to nothing", dangling, P::Missing, CollectionFile::MissingMessage, "missing"},
        {"a folder", folder, P::Folder, CollectionFile::FolderMessage, "a folder"},
        {"empty", write(QStringLiteral("empty.mip"), {}), D::Empty, CollectionFile::DamagedMessage, "empty"},
        {"shorter than the index's sizes", write(QStringLiteral("short.mip"), file.left(4)), D::IndexUnreadable,
         CollectionFile::DamagedMessage, "index unreadable"},
        {"cut inside the index", write(QStringLiteral("index.mip"), file.left(albumStart - 1)), D::IndexUnreadable,
         CollectionFile::DamagedMessage, "index unreadable"},
        {"random bytes", write(QStringLiteral("random.mip"), pattern(5000, 8)), D::IndexUnreadable,
         CollectionFile::DamagedMessage, "index unreadable"},
        {"cut inside the album text", write(QStringLiteral("album.mip"), file.left(albumStart + 8)), D::AlbumTextCut,
         CollectionFile::DamagedMessage, "cut short inside its album text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionFile reader;
        EXPECT_FALSE(reader.open(c.file));
        EXPECT_EQ(reader.failure(), c.failure);
        EXPECT_EQ(reader.errorText(), c.message);
        EXPECT_EQ(CollectionFile::causeText(reader.failure()), c.cause);
        // The album panel and an item of the strip say the same.
        const MipInfo info = LoadMipInfo(c.file);
        EXPECT_FALSE(info.ok);
        EXPECT_EQ(info.message, c.message);
        ItemCacheKeys cache;
        const MipItemPlay item = PlayMipItem(c.file, 1, cache, workFolder());
        EXPECT_EQ(item.status, MipItemPlay::Status::Damaged);
        EXPECT_EQ(item.message, c.message);
        EXPECT_EQ(item.cause, c.cause);
    }
    EXPECT_TRUE(QDir(workFolder()).isEmpty());
}

// Whatever stands at the path, every reader of a collection and the
// project reader say the same cause, each in its one text: nothing there, a
// folder, no regular file, no permission to read, else damaged.
TEST_F(DamagedCollectionTest, EveryReaderSaysWhatStandsAtThePath)
{
    using P = mipo::platform::FileProblem;
    using F = CollectionFile::Failure;
    // Maps each problem with the path to the failure and text every collection reader must report
    // for it.
    const std::map<P, std::pair<F, QString>> refusals = {
        {P::Missing, {P::Missing, QStringLiteral("所选的文件已经不存在！")}},
        {P::Folder, {P::Folder, QStringLiteral("所选的是文件夹，不是合集文件！")}},
        {P::NotAFile, {P::NotAFile, QStringLiteral("所选的不是普通文件，无法打开！")}},
        {P::Unreadable, {P::Unreadable, QStringLiteral("没有权限读取所选的文件，无法打开！")}},
    };
    const QString damaged = QStringLiteral("合集文件已经破坏，无法打开！");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("mip"))) && QDir().mkpath(path(QStringLiteral("pmi"))));
    // One row per kind of thing at a path, with good() bytes for sound files and 5000 random bytes
    // for damaged ones.
    const FileCases mips(path(QStringLiteral("mip")), QStringLiteral(".mip"), good(), pattern(5000, 8));
    const PermissionsApply modes;
    for (const FileCases::Row& row : mips.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        const bool opens = row.problem == P::None && !row.damaged;
        // Expected failure: for a regular file, none when it opens and IndexUnreadable when its
        // bytes are damaged; for any other row, what refusals maps its problem to.
        const F failure =
            row.problem == P::None ? (opens ? F() : CollectionFile::Damage::IndexUnreadable) : refusals.at(row.problem).first;
        const QString message = row.problem == P::None ? (opens ? QString() : damaged) : refusals.at(row.problem).second;
        CollectionFile reader;
        EXPECT_EQ(reader.open(row.path), opens);
        EXPECT_EQ(reader.failure(), failure);
        EXPECT_EQ(reader.errorText(), message);
        EXPECT_EQ(LoadMipInfo(row.path).message, message);
        ItemCacheKeys cache;
        const MipItemPlay item = PlayMipItem(row.path, 1, cache, workFolder());
        EXPECT_EQ(item.message, message);
        // Only a problem with the path has a cause to compare against fileProblemCause; a damaged
        // regular file is covered by its message.
        if (row.problem != P::None) {
            EXPECT_EQ(item.cause, mipo::platform::fileProblemCause(row.problem));
        }
    }

    // A project names a missing file as the DIY page always did.
    const FileCases projects(path(QStringLiteral("pmi")), QStringLiteral(".pmi"), ProjectData::encode(AlbumInfo{}),
                             QByteArray(16, 'x'));
    for (const FileCases::Row& row : projects.rows()) {
        SCOPED_TRACE(std::string("project: ") + row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        const ProjectData::OpenResult opened = ProjectData::Open(row.path);
        EXPECT_EQ(opened.ok, row.problem == P::None && !row.damaged);
        EXPECT_EQ(opened.problem, row.problem);
        // The project reader words a missing file differently from the collection readers; every
        // other problem uses the same text.
        if (row.problem == P::Missing)
            EXPECT_EQ(opened.message, QStringLiteral("所选合集文件已经不存在！"));
        else if (row.problem != P::None)
            EXPECT_EQ(opened.message, refusals.at(row.problem).second);
        else
            EXPECT_EQ(opened.message, row.damaged ? damaged : QString());
    }

    // A file the system fails to open (here: too many files open) is not
    // called damaged, nor one without permission.
    const QString mip = mips.rows().back().path;
    // The last row of each table is a file that opens, as the final check proves once descriptors
    // are free again.
    const QString pmi = projects.rows().back().path;
    CollectionFile reader;
    ProjectData::OpenResult opened;
    bool full = false;
    {
        // While none lives, the process holds descriptors up to its limit; full() says whether the
        // limit was reached, and both opens happen inside this scope.
        const NoDescriptorLeft none;
        full = none.full();
        reader.open(mip);
        opened = ProjectData::Open(pmi);
    }
    // Checked after the scope so that a failure here does not keep the descriptors taken.
    ASSERT_TRUE(full);
    const QString failed = QStringLiteral("读取所选的文件时出错，无法打开！");
    EXPECT_EQ(reader.errorText(), failed);
    EXPECT_EQ(CollectionFile::causeText(reader.failure()), QStringLiteral("open failed"));
    EXPECT_EQ(opened.message, failed);
    // With descriptors free again, both files open, so a failed open leaves no lasting refusal
    // behind.
    EXPECT_TRUE(reader.open(mip) && ProjectData::Open(pmi).ok);
}

TEST_F(DamagedCollectionTest, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    // Opening a pipe for reading waits for a writer, which would freeze the
    // window for good. Should a reader still wait, a writer is let in so that
    // the test ends and reports it.
    const QString pipe = path(QStringLiteral("pipe.mip"));
    // Mode 0600 lets only this user open the pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Runs read on another thread and waits at most 10 seconds, so a reader that blocks on the
    // pipe fails the test instead of hanging it.
    auto refusedAtOnce = [&](const char* what, std::function<bool()> read) {
        SCOPED_TRACE(what);
        auto done = std::async(std::launch::async, std::move(read));
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << "still waiting on the pipe";
            // A non-blocking open of the write end succeeds only while a reader waits in its open,
            // and releases that reader so done.get() can return.
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_FALSE(done.get());
    };
    refusedAtOnce("album panel", [&] {
        const MipInfo info = LoadMipInfo(pipe);
        EXPECT_EQ(info.message, QStringLiteral("所选的不是普通文件，无法打开！"));
        return info.ok;
    });
    refusedAtOnce("item", [&] {
        ItemCacheKeys cache;
        // The item reader must call a pipe Damaged, so true here means it said something else.
        return PlayMipItem(pipe, 1, cache, workFolder()).status != MipItemPlay::Status::Damaged;
    });
    refusedAtOnce("project", [&] { return ProjectData::Open(pipe).ok; });
    EXPECT_TRUE(QDir(workFolder()).isEmpty());
}
