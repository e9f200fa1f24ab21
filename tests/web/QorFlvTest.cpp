#include "platform/WrittenFile.h"
#include "support/FileCases.h"
#include "support/FlvTestFiles.h"
#include "web/DownloadListBuilder.h"
#include "web/qorFlv.h"

#include "support/ScriptedMessageBoxes.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using namespace mipo::web::qorFlv;
using namespace FlvTestFiles;

namespace {

class QorFlv : public testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(write(path, bytes));
        return path;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // The worked pair: 10.5 s with tags at 0 and 40, 20.25 s with tags at 0 and 33.
    QStringList workedPair() { return {file("s_01.flv", segment(10.5, {0, 40})), file("s_02.flv", segment(20.25, {0, 33}))}; }

    // Timestamps of every tag behind the joined header's script tag, in order.
    static std::vector<quint32> timestamps(const QByteArray& joined)
    {
        std::vector<quint32> out;
        for (qsizetype s = 24 + be24(joined, 14); s + 15 <= joined.size();) {
            const auto* u = reinterpret_cast<const uchar*>(joined.constData() + s);
            out.push_back((quint32(u[11]) << 24) | (quint32(u[8]) << 16) | (quint32(u[9]) << 8) | u[10]);
            s += 15 + ((quint32(u[5]) << 16) | (quint32(u[6]) << 8) | u[7]);
        }
        return out;
    }

    QTemporaryDir dir;
    mipo::platform::ScopedScriptedMessageBoxes boxes;
};

struct Amf0Error {
    QString what;
};

// A strict reader of AMF0 script data, as the stricter players read it:
// every value whole, every object and ECMA array closed by its end marker
// (an empty key, then 09). Describes each value as text.
class Amf0Reader {
public:
    explicit Amf0Reader(const QByteArray& data)
        : d_(data)
    {
    }
    bool atEnd() const { return at_ == d_.size(); }

    QString value()
    {
        const auto marker = quint8(take(1));
        switch (marker) {
        case 0: {
            const quint64 bits = take(8);
            double number = 0;
            std::memcpy(&number, &bits, 8);
            return QStringLiteral("number ") + QString::number(number, 'g', 15);
        }
        case 1: return take(1) ? QStringLiteral("true") : QStringLiteral("false");
        case 2: return u'"' + text(take(2)) + u'"';
        case 3: return QStringLiteral("object{") + entries() + u'}';
        case 5: return QStringLiteral("null");
        case 8: {
            const quint64 count = take(4);
            return QStringLiteral("ecma[%1]{").arg(count) + entries() + u'}';
        }
        case 12: return u'"' + text(take(4)) + u'"';
        }
        throw Amf0Error{QStringLiteral("unknown marker %1 at %2").arg(marker).arg(at_ - 1)};
    }

private:
    // Key and value pairs up to the end marker.
    QString entries()
    {
        QStringList out;
        for (;;) {
            const QString key = text(take(2));
            if (key.isEmpty()) {
                if (take(1) != 9)
                    throw Amf0Error{QStringLiteral("an empty key without the end marker at %1").arg(at_ - 1)};
                return out.join(QStringLiteral(", "));
            }
            out << key + QStringLiteral(": ") + value();
        }
    }
    quint64 take(qsizetype bytes)
    {
        if (d_.size() - at_ < bytes)
            throw Amf0Error{QStringLiteral("%1 bytes wanted at %2, %3 there").arg(bytes).arg(at_).arg(d_.size() - at_)};
        quint64 v = 0;
        for (qsizetype i = 0; i < bytes; ++i)
            v = (v << 8) | uchar(d_[at_++]);
        return v;
    }
    QString text(quint64 length)
    {
        if (quint64(d_.size() - at_) < length)
            throw Amf0Error{QStringLiteral("a text of %1 bytes at %2 runs past the data").arg(length).arg(at_)};
        const QString t = QString::fromLatin1(d_.mid(at_, qsizetype(length)));
        at_ += qsizetype(length);
        return t;
    }

    QByteArray d_;
    qsizetype at_ = 0;
};

// The script data of the file's first tag, read strictly, its values
// described one after the other ("|" between them).
std::string firstTagValues(const QByteArray& file)
{
    Amf0Reader amf(file.mid(24, be24(file, 14)));
    QStringList values;
    try {
        while (!amf.atEnd())
            values << amf.value();
    } catch (const Amf0Error& e) {
        values << QStringLiteral("cannot be read: ") + e.what;
    }
    return values.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

TEST(QorFlvText, ConversionsBetweenNumbersBytesAndHex)
{
    EXPECT_EQ(DoubleToHex(1.0), "3FF0000000000000");
    EXPECT_EQ(DoubleToHex(0.0), "0000000000000000");
    EXPECT_EQ(DoubleToHex(30.75), "403EC00000000000");
    EXPECT_EQ(HexToDouble("403EC00000000000"), 30.75);
    // Short texts are filled on the left, long ones cut after 16 digits.
    EXPECT_EQ(HexToDouble("3FF"), HexToDouble("00000000000003FF"));
    EXPECT_GT(HexToDouble("3FF"), 0.0);
    EXPECT_EQ(HexToDouble("3FF0000000000000ABCD"), 1.0);
    // 15 significant digits: 0.1 + 0.2 comes back as 0.3.
    EXPECT_NE(0.1 + 0.2, 0.3);
    EXPECT_EQ(HexToDouble(DoubleToHex(0.1 + 0.2)), 0.3);

    EXPECT_EQ(BytesToHex(QByteArray("\x00\x0F\xAB\xFF", 4)), "000FABFF");
    EXPECT_EQ(HexToBytes("ABC"), QByteArray("\xAB"));
    EXPECT_EQ(HexToBytes("00ff1G"), QByteArray("\x00\xFF\x01", 3));
    EXPECT_EQ(HexToBytes(""), QByteArray());
}

TEST_F(QorFlv, TheWorkedPairJoinsToTheHeaderAndBothSegmentsTags)
{
    const QStringList inputs = workedPair();
    ASSERT_EQ(read(inputs[0]).size(), 97);
    // An older file of that name is replaced, not appended to.
    const QString out = file("s.flv", QByteArray(500, 'x'));
    std::vector<std::pair<qint32, qint32>> progress;
    ASSERT_TRUE(JoinFlvFiles(inputs, out, [&](qint32 max, qint32 value) { progress.emplace_back(max, value); }));

    const QByteArray joined = read(out);
    ASSERT_EQ(joined.size(), 132);
    EXPECT_EQ(BytesToHex(joined.left(68)),
              "464C56010500000009000000001200002800000000000000"
              "02000A6F6E4D65746144617461080000000100086475726174696F6E00"
              "403EC00000000000"
              "000009"
              "00000033");
    // The first appended tag sits right behind the header; the inputs' own
    // onMetaData tags are gone, their one-byte tags follow in order.
    EXPECT_EQ(joined.at(68), '\x09');
    EXPECT_EQ(joined.count("onMetaData"), 1);
    EXPECT_EQ(timestamps(joined), (std::vector<quint32>{0, 40, 40, 73}));
    for (qsizetype s = 68 + 12; s < joined.size(); s += 16)
        EXPECT_EQ(BytesToHex(joined.mid(s, 4)), "0000000C") << s;
    EXPECT_EQ(read(inputs[0]), segment(10.5, {0, 40}));

    // 4 × 2 + 6 steps, one at a time up to 4 × 2, then the maximum.
    ASSERT_FALSE(progress.empty());
    std::vector<qint32> values;
    for (const auto& [max, value] : progress) {
        EXPECT_EQ(max, 14);
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<qint32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 14}));
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(QorFlv, LaterSegmentsCarryIntoTheTimestampExtensionAndFailPast32Bits)
{
    // Base 1 (the first segment's last tag) plus FFFFFF gives 000000 with extension 01.
    const QStringList carry = {file("c_01.flv", segment(1, {0, 1})), file("c_02.flv", segment(1, {0xFFFFFF}))};
    ASSERT_TRUE(JoinFlvFiles(carry, path("c.flv")));
    const QByteArray joined = read(path("c.flv"));
    EXPECT_EQ(timestamps(joined), (std::vector<quint32>{0, 1, 0x1000000}));
    EXPECT_EQ(BytesToHex(joined.mid(68 + 32 + 4, 4)), "00000001");

    // Three segments: the third continues from the second's rebased last tag.
    const QStringList three = {file("t_01.flv", segment(1, {0, 40})), file("t_02.flv", segment(1, {0, 33})),
                               file("t_03.flv", segment(1, {5, 10}))};
    ASSERT_TRUE(JoinFlvFiles(three, path("t.flv")));
    EXPECT_EQ(timestamps(read(path("t.flv"))), (std::vector<quint32>{0, 40, 40, 73, 78, 83}));

    // A sum past 32 bits fails and writes nothing.
    const QStringList over = {file("o_01.flv", segment(1, {0, 0xFFFFFFF0})), file("o_02.flv", segment(1, {0, 0x10}))};
    const JoinResult tooLong = JoinFlvFiles(over, path("o.flv"));
    EXPECT_EQ(tooLong.problem, JoinResult::Problem::TooLong);
    EXPECT_EQ(tooLong.file, over[1]);
    EXPECT_FALSE(QFile::exists(path("o.flv")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("o.flv").size(), 0);
}

TEST_F(QorFlv, AFailedJoinNamesTheFileItConcerns)
{
    const QString good = file("g_01.flv", segment(1, {0, 40}));
    const QString cut = file("g_02.flv", segment(1, {0, 40}).chopped(2));
    const QString missing = path("gone_02.flv");
    const QString noFolder = path("no/such/folder/g.flv");
    const struct {
        QStringList files;
        QString output;
        JoinResult::Problem problem;
        QString file;
        const char* text;
    } cases[] = {
        {{good, missing}, path("g.flv"), JoinResult::Problem::Unreadable, missing, "无法读取“%1”：文件不存在。"},
        {{good, cut}, path("g.flv"), JoinResult::Problem::Damaged, cut, "“%1”已损坏或不完整。"},
        {{good, good}, good, JoinResult::Problem::IsOutput, good, "“%1”既是要合并的视频，又是合并后的文件。"},
        {{good, good}, noFolder, JoinResult::Problem::CannotWrite, noFolder, "无法写入“%1”：所在的文件夹不存在。"},
        {{good, good}, dir.path(), JoinResult::Problem::CannotWrite, dir.path(), "无法写入“%1”：这是一个文件夹。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const JoinResult result = JoinFlvFiles(c.files, c.output);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.file, c.file);
        EXPECT_EQ(JoinProblemText(result).text(), QString::fromUtf8(c.text).arg(c.file));
        EXPECT_EQ(JoinProblemText(result).nameTexts(), QStringList{c.file});
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".mipowrite-").size(), 0);
}

// A segment that is no regular file is named for what it is, as each
// reader of the program says it, and a FIFO among them is never waited on.
TEST_F(QorFlv, ASegmentThatIsNoFileIsNamedForWhatItIs)
{
    const QString good = file("g_01.flv", segment(1, {0, 40}));
    const FileCases segments(dir.path(), QStringLiteral(".flv"), segment(1, {0, 40}), segment(1, {0, 40}).chopped(2));
    using P = mipo::platform::FileProblem;
    const std::map<P, const char*> texts = {
        {P::Missing, "无法读取“%1”：文件不存在。"},         {P::Folder, "无法读取“%1”：这是一个文件夹。"},
        {P::NotAFile, "无法读取“%1”：这不是普通文件。"},    {P::Unreadable, "无法读取“%1”：没有权限读取。"},
    };
    for (const FileCases::Row& row : segments.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty());
        const QString output = path("joined.flv");
        QFile::remove(output);
        JoinResult result;
        bool waited = false;
        {
            std::optional<FifoWriterLater> writer;
            if (isFifo(row.path))
                writer.emplace(row.path);
            const PermissionsApply modes;
            result = JoinFlvFiles({good, row.path}, output);
            waited = writer && writer->stop();
        }
        EXPECT_FALSE(waited) << "the FIFO was waited on";
        if (row.problem == P::None && !row.damaged) {
            EXPECT_TRUE(result) << JoinProblemText(result).text().toStdString();
            continue;
        }
        EXPECT_EQ(result.file, row.path);
        const QString text = row.damaged ? QStringLiteral("“%1”已损坏或不完整。") : QString::fromUtf8(texts.at(row.problem));
        EXPECT_EQ(JoinProblemText(result).text().toStdString(), text.arg(row.path).toStdString());
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

// The joined file takes its name only if it is what stands at its
// temporary name at the end: a FIFO, a link or a folder put there while the
// join ran is left where it is, said there, and the older joined file stays.
TEST_F(QorFlv, OnlyTheJoinedFileTakesItsName)
{
    const struct {
        const char* what;
        std::function<bool(const QByteArray& name)> comes;
        const char* cause;
    } cases[] = {
        {"a FIFO", [](const QByteArray& name) { return ::unlink(name) == 0 && ::mkfifo(name, 0644) == 0; }, "这不是普通文件"},
        {"a link to another file",
         [this](const QByteArray& name) { return ::unlink(name) == 0 && QFile::link(path("other.flv"), QFile::decodeName(name)); },
         "这不是普通文件"},
        {"a folder", [](const QByteArray& name) { return ::unlink(name) == 0 && ::mkdir(name, 0755) == 0; }, "这是一个文件夹"},
    };
    const QStringList segments = workedPair();
    file("other.flv", "another video");
    const QString output = file("s.flv", "older");
    // A file system without unnamed files, so that the joined file has a name while it is written.
    mipo::platform::ReplacingFile::setNamedOnly(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString swapped;
        std::map<std::string, std::string> state;
        const JoinResult result = JoinFlvFiles(segments, output, [&](qint32, qint32) {
            const QStringList now = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& name : now) {
                if (!swapped.isEmpty() || before.contains(name))
                    continue;
                swapped = path(name);
                ASSERT_TRUE(c.comes(QFile::encodeName(swapped)));
                state = folderState(dir.path());
            }
        });
        ASSERT_FALSE(swapped.isEmpty());
        EXPECT_EQ(result.problem, JoinResult::Problem::CannotWrite);
        EXPECT_EQ(JoinProblemText(result).text().toStdString(),
                  QStringLiteral("无法写入“%1”：%2。").arg(swapped, QString::fromUtf8(c.cause)).toStdString());
        EXPECT_EQ(folderChanges(state, folderState(dir.path())), "");
        EXPECT_EQ(read(output), "older");
        QFileInfo(swapped).isDir() ? QDir(swapped).removeRecursively() : QFile::remove(swapped);
    }
    mipo::platform::ReplacingFile::setNamedOnly(false);
}

TEST_F(QorFlv, TheJoinedOnMetaDataIsAWellFormedScriptTagThatOurReadersRead)
{
    const QString out = path("s.flv");
    ASSERT_TRUE(JoinFlvFiles(workedPair(), out));
    const QByteArray joined = read(out);
    ASSERT_GE(joined.size(), 24);
    // Header, PreviousTagSize0, then a script tag at time 0 on stream 0.
    EXPECT_EQ(joined.left(13), QByteArray("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13));
    EXPECT_EQ(joined.at(13), '\x12');
    EXPECT_EQ(joined.mid(17, 7), QByteArray(7, '\0'));
    // The event name and an ECMA array of as many entries as it says, closed
    // by its end marker at the very end of the tag's data.
    EXPECT_EQ(firstTagValues(joined), "\"onMetaData\" | ecma[1]{duration: number 30.75}");
    const quint32 dataSize = be24(joined, 14);
    EXPECT_EQ(be32(joined, 24 + dataSize), 11 + dataSize);
    EXPECT_EQ(joined.at(24 + dataSize + 4), '\x09') << "the first segment's first video tag";

    // Our own readers: the metadata, the tag walk, and a join of the joined file.
    EXPECT_EQ(GetFlvMetaValue(out, "duration"), "30.75");
    EXPECT_EQ(GetFlvMetaValue(out, "number"), "1");
    EXPECT_EQ(GetFlvTagInfo(out, 1)[6], BytesToHex(be(11 + dataSize, 4)));
    ASSERT_TRUE(isJoinable(out));
    const QString more = file("more.flv", segment(1.5, {0, 10}));
    ASSERT_TRUE(JoinFlvFiles({out, more}, path("again.flv")));
    const QByteArray again = read(path("again.flv"));
    EXPECT_EQ(firstTagValues(again), "\"onMetaData\" | ecma[1]{duration: number 32.25}");
    EXPECT_EQ(timestamps(again), (std::vector<quint32>{0, 40, 40, 73, 73, 83}));
    EXPECT_EQ(again.count("onMetaData"), 1);
    EXPECT_TRUE(boxes->shown().empty());
}

// Segments saved under the longest name a page's title gives join beside
// them, although the joined file is written under a longer name first.
TEST_F(QorFlv, SegmentsUnderTheLongestSaveNameJoin)
{
    const struct {
        const char* what;
        QString title;
    } cases[] = {
        {"300 ASCII", QString(300, u'a')},
        {"90 Chinese", QStringLiteral("汉").repeated(90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = mipo::web::SaveName(c.title, QStringLiteral("http://v.example/s1.flv"), 2);
        const QStringList segments = {file(name + QStringLiteral("_01.flv"), segment(1, {0, 40})),
                                      file(name + QStringLiteral("_02.flv"), segment(1, {0, 40}))};
        const std::optional<QString> joined = JoinedTarget(segments[0]);
        ASSERT_TRUE(joined);
        const JoinResult result = JoinFlvFiles(segments, *joined);
        EXPECT_TRUE(result) << JoinProblemText(result).text().toStdString();
        EXPECT_TRUE(QFile::exists(*joined));
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.mipowrite-*")}, QDir::Files | QDir::Hidden).isEmpty())
            << "a temporary file is left";
    }
}

TEST_F(QorFlv, FewerThanTwoFilesAreRefusedForTheCallerToSay)
{
    const QString one = file("a_01.flv", segment(1, {0}));
    for (const QStringList& files : {QStringList{one}, QStringList{}}) {
        const JoinResult result = JoinFlvFiles(files, path("a.flv"));
        EXPECT_EQ(result.problem, JoinResult::Problem::TooFew);
        EXPECT_EQ(JoinProblemText(result).text().toStdString(), "合并文件不得少于两个！");
    }
    // The file work shows nothing of its own: the window that asked says it.
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_FALSE(QFile::exists(path("a.flv")));
}

TEST(QorFlvNames, ASegmentJoinsIntoAFileWithANameThatShows)
{
    const struct {
        const char* segment;
        const char* target; // empty: not a segment
    } cases[] = {
        {"/d/show_01.flv", "/d/show.flv"},
        {"/d/片名_02.FLV", "/d/片名.FLV"},
        {"/d/_01.flv", "/d/合并视频.flv"},
        {"/d/._01.flv", "/d/合并视频.flv"},
        {"/d/.show_01.flv", "/d/show.flv"},
        {"/d/..a.b_01.flv", "/d/a.b.flv"},
        {"/d.x/_01.flv", "/d.x/合并视频.flv"},
        {"/d/show_1.flv", ""},
        {"/d/show.flv", ""},
        {"_01.flv", "合并视频.flv"},
        {"/v/a_01.d/clip", ""},
        {"D:\\v\\_01.flv", "D:\\v\\合并视频.flv"},
        {"D:\\v\\.show_01.flv", "D:\\v\\show.flv"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> target = JoinedTarget(QString::fromUtf8(c.segment));
        EXPECT_EQ(target.value_or(QString()).toStdString(), c.target) << c.segment;
    }
}

TEST_F(QorFlv, TagInfoOfTheFirstTheLastAndMissingTags)
{
    const QString s = file("s.flv", segment(10.5, {0, 40}));
    const FlvTagInfo first = GetFlvTagInfo(s, 1);
    EXPECT_EQ(first, (FlvTagInfo{"00000000", "12", "000025", "000000", "00", "000000", "00000030"}));
    const FlvTagInfo last = GetFlvTagInfo(s, 0);
    EXPECT_EQ(last, (FlvTagInfo{"0000000C", "09", "000001", "000028", "00", "000000", "0000000C"}));
    EXPECT_EQ(last[6], BytesToHex(read(s).right(4)));
    EXPECT_EQ(GetFlvTagInfo(s, 3), last);

    const FlvTagInfo none{};
    EXPECT_EQ(GetFlvTagInfo(s, 4), none);      // beyond the last tag
    EXPECT_EQ(GetFlvTagInfo(s, 100000), none); // far beyond
    EXPECT_EQ(GetFlvTagInfo(path("missing.flv"), 1), none);
    // Cut inside the last tag: its final size leads nowhere, and tag 3 ends past the file.
    const QString cut = file("cut.flv", segment(10.5, {0, 40}).chopped(6));
    EXPECT_EQ(GetFlvTagInfo(cut, 0), none);
    EXPECT_EQ(GetFlvTagInfo(cut, 3), none);
    EXPECT_EQ(GetFlvTagInfo(cut, 1), first);
    // A final size that points before the first slot.
    QByteArray huge = segment(1, {0});
    huge.replace(huge.size() - 4, 4, be(0x7FFFFFF0, 4));
    EXPECT_EQ(GetFlvTagInfo(file("huge.flv", huge), 0), none);
}

TEST_F(QorFlv, MetadataEntriesByNameAndType)
{
    const QString meta = file(
        "meta.flv",
        flv({{18,
              metaData({booleanEntry("hasVideo", true), booleanEntry("stereo", false), stringEntry("encoder", "Lavf58.76.100"),
                        numberEntry("duration", 30.75), objectEntry("keyframes"), numberEntry("width", 320)}),
              0}}));
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"number", "6"},   {"Number", "6"},       {"NUMBER", "6"},  {"hasVideo", "01"},
        {"stereo", "00"},  {"duration", "30.75"}, {"Duration", ""}, {"encoder", "Lavf58.76.100"},
        {"keyframes", ""}, {"width", ""},         {"absent", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFlvMetaValue(meta, QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.name;

    // Texts in the file are code page 936.
    const QString gbk = file("gbk.flv", flv({{18, metaData({stringEntry("title", "\xD6\xD0")}), 0}}));
    EXPECT_EQ(GetFlvMetaValue(gbk, "title"), QStringLiteral("中"));

    EXPECT_EQ(GetFlvMetaValue(path("missing.flv"), "duration"), "");
    EXPECT_EQ(GetFlvMetaValue(path("missing.flv"), "number"), "0");
    // Sizes past the data: a count of many entries, the file cut inside the second.
    QByteArray cut = flv({{18, metaData({numberEntry("a", 1), numberEntry("duration", 2)}), 0}});
    cut.chop(4 + 5);
    const QString cutPath = file("cutmeta.flv", cut);
    EXPECT_EQ(GetFlvMetaValue(cutPath, "a"), "1");
    EXPECT_EQ(GetFlvMetaValue(cutPath, "duration"), "");
}
