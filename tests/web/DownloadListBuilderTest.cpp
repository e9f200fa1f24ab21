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
    };
    for (const auto& c : cases) {
        const QString ext = AddressExtension(QString::fromUtf8(c.address));
        EXPECT_EQ(ext, QString::fromUtf8(c.ext)) << c.address;
        EXPECT_EQ(FileTypeIndex(ext), c.index) << c.address;
        EXPECT_EQ(DefaultName(QStringLiteral("视频"), ext), QString::fromUtf8(c.defaultName)) << c.address;
    }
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
