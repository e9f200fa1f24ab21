// The download button's widget-free steps: file types, names, default paths,
// segment existence and the exact list texts the queue receives.
#include "web/DownloadList.h"
#include "web/DownloadListBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::web;

TEST(DownloadListBuilderTest, TypeAndDefaultNameOfAnAddress)
{
    const struct {
        const char* address;
        const char* ext;
        int index;
        const char* defaultName; // for the name "视频"
    } cases[] = {
        {"http://v.example/a/A.FLV?x=1", "flv", 1, "视频"},
        {"http://v.example/a/b.f4v", "f4v", 2, "视频"},
        {"http://v.example/a/b.Mp4#t=3", "mp4", 3, "视频"},
        {"http://v.example/g/game.swf", "swf", 4, "视频"},
        {"http://v.example/pack.rar", "rar", 5, "视频"},
        {"http://v.example/a/b.hlv", "hlv", 6, "视频.hlv"},
        // Only the file part of the path has an extension.
        {"http://v.example.com", "", 6, "视频"},
        {"http://v.example.com/", "", 6, "视频"},
        {"http://v.example.com/get?f=a.flv", "", 6, "视频"},
        {"http://v.example/v1.2/stream", "", 6, "视频"},
        // No name could carry these.
        {"http://v.example/a.abcdefghijklmnop", "abcdefghijklmnop", 6, "视频.abcdefghijklmnop"},
        {"http://v.example/a.abcdefghijklmnopq", "", 6, "视频"},
        {"http://v.example/a.f*v", "", 6, "视频"},
    };
    for (const auto& c : cases) {
        const QString ext = AddressExtension(QString::fromUtf8(c.address));
        EXPECT_EQ(ext, QString::fromUtf8(c.ext)) << c.address;
        EXPECT_EQ(FileTypeIndex(ext), c.index) << c.address;
        EXPECT_EQ(DefaultName(QStringLiteral("视频"), ext), QString::fromUtf8(c.defaultName)) << c.address;
    }
    EXPECT_EQ(AddressExtension(QStringLiteral("http://v.example/a.") + QString(300, u'x')), QString());
    EXPECT_EQ(DefaultPath(QStringLiteral("/d"), QStringLiteral("视频"), QStringLiteral("hlv")), QStringLiteral("/d/视频.hlv"));
    EXPECT_EQ(DefaultPath(QStringLiteral("/d"), QStringLiteral("视频"), QString()), QStringLiteral("/d/视频"));
}

TEST(DownloadListBuilderTest, HostileNamesStayInsideTheFolder)
{
    const struct {
        const char* name;
        const char* cleaned;
    } cases[] = {
        {"普通视频", "普通视频"},
        {"../../.bashrc", "bashrc"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"line\r\nbreak\ttab", "linebreaktab"},
        {"...", ""},
        {"/\\", ""},
        {"v1.0 final", "v1.0 final"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.cleaned)) << c.name;
}

TEST(DownloadListBuilderTest, TheFileNameOfAnAddressIsReadAsABrowserShowsIt)
{
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"http://v.example/a/clip.flv?x=1.mp4#t", "clip"},
        {"http://v.example/a/clip.part.flv", "clip.part"},
        {"http://v.example/get", "get"},
        {"http://v.example/%E8%A7%86%E9%A2%91.flv", "视频"},
        // Sites of this language escape their names in code page 936 as often.
        {"http://v.example/%CA%D3%C6%B5.flv", "视频"},
        {"http://v.example/.flv", ""},
        {"http://v.example/dir/", ""},
        {"http://v.example", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressFileName(QString::fromUtf8(c.address)), QString::fromUtf8(c.name)) << c.address;
}

// A page's title can be longer than a file name may be (255 bytes): the
// save name is cut at its end, on a whole character, to leave room for every
// ending the download adds, and each name made of it can be written. A
// title that leaves nothing gives way to the address's own name, and that to
// the untitled name of the type: there is always a name to save under.
TEST(DownloadListBuilderTest, SaveNamesLeaveRoomForEveryEndingOnAWholeCharacter)
{
    const QString han = QStringLiteral("汉");                  // 3 bytes
    const QString emoji = QString::fromUcs4(U"\U0001F600", 1); // 4 bytes, a surrogate pair
    const QString accented = QStringLiteral("e\u0301");        // 3 bytes, one letter
    const QString flv = QStringLiteral("http://v.example/a/clip.flv");
    const struct {
        const char* what;
        QString title;
        QString address;
        int count;
        QString name;
    } cases[] = {
        {"short", QStringLiteral("普通视频"), flv, 1, QStringLiteral("普通视频")},
        // 255 - ".flv_mipo": 246 bytes; a segment set leaves room for "_NN".
        {"300 ASCII", QString(300, u'a'), flv, 1, QString(246, u'a')},
        {"300 ASCII, segments", QString(300, u'a'), flv, 12, QString(243, u'a')},
        {"90 Chinese", han.repeated(90), flv, 1, han.repeated(82)},
        {"90 Chinese, segments", han.repeated(90), flv, 2, han.repeated(81)},
        {"a character would be split", QStringLiteral("a") + han.repeated(90), flv, 1, QStringLiteral("a") + han.repeated(81)},
        {"surrogate pairs", emoji.repeated(70), flv, 1, emoji.repeated(61)},
        {"a letter with its accent", QStringLiteral("a") + accented.repeated(90), flv, 1,
         QStringLiteral("a") + accented.repeated(81)},
        // The commas the list turns full width count three bytes each.
        {"commas", QString(300, u','), flv, 1, QStringLiteral("，").repeated(82)},
        {"cleaned first", QStringLiteral("../") + QString(300, u'/') + QString(300, u'b'), flv, 1, QString(246, u'b')},
        {"no extension", QString(300, u'a'), QStringLiteral("http://v.example/get"), 1, QString(250, u'a')},
        {"a longer extension", QString(300, u'a'), QStringLiteral("http://v.example/a.mpeg4"), 1, QString(244, u'a')},
        {"segment 100", QString(300, u'a'), flv, 100, QString(242, u'a')},
        // An extension no name could carry is left out, not the name.
        {"an address's extension too long", QStringLiteral("片名"), QStringLiteral("http://v.example/a.") + QString(300, u'x'), 1,
         QStringLiteral("片名")},
        // Nothing left of the title: the address names the file.
        {"dots", QStringLiteral(".."), flv, 1, QStringLiteral("clip")},
        {"one dot", QStringLiteral("."), flv, 2, QStringLiteral("clip")},
        {"spaces", QStringLiteral("   "), flv, 1, QStringLiteral("clip")},
        {"only refused characters", QStringLiteral("/:*?\"<>|\\"), flv, 1, QStringLiteral("clip")},
        {"one character wider than the room", QStringLiteral("a") + QString(300, QChar(0x0301)), flv, 1, QStringLiteral("clip")},
        {"the address's name cleaned", QStringLiteral(".."), QStringLiteral("http://v.example/%2E%2E%2Fetc.flv"), 1,
         QStringLiteral("etc")},
        {"the address's name cut", QStringLiteral(".."),
         QStringLiteral("http://v.example/") + QString(300, u'c') + QStringLiteral(".flv"), 1, QString(246, u'c')},
        // Neither names it: the untitled name of the type.
        {"untitled video", QStringLiteral(".."), QStringLiteral("http://v.example/.flv"), 3, QStringLiteral("未命名视频")},
        {"untitled game", QString(), QStringLiteral("http://v.example/..swf"), 1, QStringLiteral("未命名游戏")},
        {"untitled archive", QStringLiteral(" "), QStringLiteral("http://v.example/%20.rar"), 1,
         QStringLiteral("未命名压缩文件")},
        {"untitled file", QStringLiteral(".."), QStringLiteral("http://v.example/"), 1, QStringLiteral("未命名文件")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString extension = AddressExtension(c.address);
        const QString name = SaveName(c.title, c.address, c.count);
        EXPECT_EQ(name.toStdString(), c.name.toStdString()) << name.size() << " characters";
        // The file, or the last segment, as it arrives.
        const QString dot = extension.isEmpty() ? QString() : u'.' + extension;
        const QString target =
            c.count > 1 ? SegmentTarget(dir.filePath(name + QStringLiteral("_01") + dot), c.count) : dir.filePath(name + dot);
        EXPECT_TRUE(FitsWhileArriving(target, 1));
        QFile file(target + DownloadTempSuffix);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.remove();
    }
}

// A name typed in the save dialog may be longer than the download can write
// while the file arrives under it.
TEST(DownloadListBuilderTest, ANameFitsWhenItsFileFitsAsItArrives)
{
    const struct {
        QString target;
        int count;
        bool fits;
    } cases[] = {
        {QStringLiteral("/d/") + QString(246, u'x') + QStringLiteral(".flv"), 1, true},
        {QStringLiteral("/d/") + QString(247, u'x') + QStringLiteral(".flv"), 1, false},
        {QStringLiteral("/d/") + QString(250, u'x'), 1, true},
        {QStringLiteral("/d/") + QString(82, u'汉') + QStringLiteral(".flv"), 1, true},
        {QStringLiteral("/d/") + QString(83, u'汉') + QStringLiteral(".flv"), 1, false},
        // A set named after segment 01, or as the dialog answered.
        {QStringLiteral("/d/") + QString(243, u'x') + QStringLiteral("_01.flv"), 99, true},
        {QStringLiteral("/d/") + QString(243, u'x') + QStringLiteral("_01.flv"), 100, false},
        {QStringLiteral("/d/") + QString(243, u'x') + QStringLiteral(".flv"), 2, true},
        {QStringLiteral("/d/") + QString(246, u'x') + QStringLiteral(".flv"), 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitsWhileArriving(c.target, c.count), c.fits) << c.target.size() << " characters, " << c.count;
}

TEST(DownloadListBuilderTest, ListTextsAreExact)
{
    EXPECT_EQ(SingleFileList(QStringLiteral("http://v.example/a.flv?k=1,2"), QStringLiteral("/d/片,段.flv")),
              QStringLiteral("http://v.example/a.flv?k=1%2C2,/d/片，段.flv,0"));
    EXPECT_EQ(SingleFileList(QStringLiteral("u"), QStringLiteral("/d/a.flv"), true), QStringLiteral("u,/d/a.flv,2"));

    // Three segments saved under the default name.
    const QStringList three{QStringLiteral("http://v/1"), QStringLiteral("http://v/2"), QStringLiteral("http://v/3")};
    EXPECT_EQ(SegmentSetList(three, QStringLiteral("/home/u/下载/视频_01.flv")),
              QStringLiteral("http://v/1,/home/u/下载/视频_01.flv,0,http://v/2,/home/u/下载/视频_02.flv,0,"
                             "http://v/3,/home/u/下载/视频_03.flv,0,"));

    // Twelve, numbered 01 to 12; read back as twelve triples.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("http://v/%1.flv").arg(i);
    const QString list = SegmentSetList(twelve, QStringLiteral("/d/a,b_01.flv"));
    QString expected;
    for (int i = 1; i <= 12; ++i)
        expected += QStringLiteral("http://v/%1.flv,/d/a，b_%2.flv,0,").arg(i).arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(list, expected);
    EXPECT_EQ(ReadDownloadList(list).size(), 12);

    // Without an extension the segments have none either.
    EXPECT_EQ(SegmentSetList({QStringLiteral("u")}, QStringLiteral("/d.x/name_01")), QStringLiteral("u,/d.x/name_01,0,"));
}

TEST(DownloadListBuilderTest, AllSegmentsExistOnlyWhenEveryOneDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("v_01.flv"));
    auto touch = [&](int i) {
        QFile f(SegmentTarget(first, i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_FALSE(AllSegmentsExist(first, 3));
    touch(1);
    touch(3);
    EXPECT_FALSE(AllSegmentsExist(first, 3)) << "segment 02 is missing";
    touch(2);
    EXPECT_TRUE(AllSegmentsExist(first, 3));
    EXPECT_FALSE(AllSegmentsExist(first, 4));
}
