#include "platform/MediaFile.h"
#include "support/FileCases.h"
#include "support/FlvTestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace mipo::platform;

namespace {

using FlvTestFiles::header;
using FlvTestFiles::tag;
using FlvTestFiles::write;

const QByteArray kScript = tag(18, QByteArray(300, '\x02'));
const QByteArray kSorensonPicture = tag(9, "\x12" + QByteArray(200, 'p'));
const QByteArray kMp3Sound = tag(8, "\x2f" + QByteArray(200, 's'));
const QByteArray kAvcSetUp = tag(9, QByteArray("\x17\x00", 2) + QByteArray(40, 'c'));
const QByteArray kAvcPicture = tag(9, QByteArray("\x17\x01", 2) + QByteArray(400, 'p'));
const QByteArray kAacSetUp = tag(8, QByteArray("\xaf\x00", 2) + QByteArray(3, 'c'));
const QByteArray kAacSound = tag(8, QByteArray("\xaf\x01", 2) + QByteArray(100, 's'));

} // namespace

// An FLV video is playable once it holds one whole frame of sound or
// picture; one cut before that is not (the media player could not play it
// and, now and then, would not say so either). Files of other kinds are
// left to the player.
TEST(MediaFile, AnFlvVideoCutBeforeItsFirstWholeFrameIsCut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        QByteArray bytes;
        MediaFileState state;
    } cases[] = {
        {"the signature alone", "FLV", MediaFault::Cut},
        {"inside the header", header().left(7), MediaFault::Cut},
        {"the header alone", header().left(9), MediaFault::Cut},
        {"the header and its back pointer", header(), MediaFault::Cut},
        {"inside the script tag", header() + kScript.left(100), MediaFault::Cut},
        {"after the script tag", header() + kScript, MediaFault::Cut},
        {"inside the first picture", header() + kScript + kSorensonPicture.left(150), MediaFault::Cut},
        {"a whole picture", header() + kScript + kSorensonPicture, MediaFileState()},
        {"a whole sound frame and a cut picture", header() + kScript + kMp3Sound + kSorensonPicture.left(20), MediaFileState()},
        {"a whole picture without its back pointer", header() + kSorensonPicture.left(kSorensonPicture.size() - 4),
         MediaFileState()},
        {"a header longer than nine bytes", header(0x05, 13) + kSorensonPicture, MediaFileState()},
        {"empty tags", header() + tag(9, {}) + tag(8, {}), MediaFault::Cut},
        {"H.264 and AAC set up, no frame", header() + kScript + kAvcSetUp + kAacSetUp + kAvcPicture.left(100), MediaFault::Cut},
        {"an H.264 picture", header() + kAvcSetUp + kAvcPicture, MediaFileState()},
        {"an AAC sound frame", header(0x04) + kAacSetUp + kAacSound, MediaFileState()},
        {"a tag longer than the file", header() + tag(9, QByteArray(50, 'p')).left(30) + QByteArray(20, 'x'), MediaFault::Cut},
        {"an MP3 file", QByteArray("ID3\x03", 4) + QByteArray(20, 0), MediaFileState()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("v.flv");
        ASSERT_TRUE(write(file, c.bytes));
        EXPECT_EQ(checkMediaFile(file), c.state);
    }
    EXPECT_EQ(mediaFileText(MediaFault::Cut), unplayableFileText());
}

// Whether an FLV video holds pictures comes from its tags: its header's
// flags say "sound and pictures" in files of sound alone, and nothing in some
// files with pictures. A file that ends inside its first picture holds one.
// "No pictures" leaves the media player to judge the file, so a tag whose
// size runs past the file's end (nothing after it can be found) and a first
// picture past the tags read give that answer.
TEST(MediaFile, TheTagsTellWhetherAnFlvHoldsPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray sounds = kMp3Sound + kMp3Sound + kMp3Sound;
    QByteArray lyingSound = kMp3Sound;
    lyingSound.replace(1, 3, FlvTestFiles::be(0xFFFFFF, 3));
    // The walk reads 1024 tags at most.
    const QByteArray shortSound = tag(8, "\x2f\x00");
    const QByteArray soundsBeforeTheBound = shortSound.repeated(1023);
    const struct {
        const char* what;
        QByteArray bytes;
        bool pictures;
    } cases[] = {
        {"sound alone announced as sound and pictures", header(0x05) + kScript + sounds, false},
        {"AAC alone announced as sound and pictures", header(0x05) + kScript + kAacSetUp + kAacSound, false},
        {"sound alone announced as sound", header(0x04) + kScript + sounds, false},
        {"sound alone cut inside a sound frame", header(0x05) + kScript + sounds.left(sounds.size() - 50), false},
        {"a picture after the sound", header(0x05) + kScript + sounds + kSorensonPicture, true},
        {"a picture in a file announced as sound alone", header(0x04) + kScript + kSorensonPicture + kMp3Sound, true},
        {"an H.264 video", header(0x01) + kAvcSetUp + kAvcPicture, true},
        {"cut inside the first picture", header(0x05) + kScript + kMp3Sound + kSorensonPicture.left(150), true},
        {"cut inside the first picture's tag header", header(0x05) + kScript + kMp3Sound + kSorensonPicture.left(3), true},
        {"a header longer than nine bytes", header(0x05, 13) + kSorensonPicture, true},
        {"the header alone", header(0x05), false},
        {"the signature alone", "FLV\x01", false},
        {"an MP3 file", "ID3\x03\x05", false},
        {"a sound tag whose size runs past the end, a picture after it", header(0x05) + kScript + lyingSound + kSorensonPicture,
         false},
        {"a picture as the last tag read", header(0x05) + soundsBeforeTheBound + kSorensonPicture, true},
        {"a picture past the tags read", header(0x05) + soundsBeforeTheBound + shortSound + kSorensonPicture, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("v.flv");
        ASSERT_TRUE(write(file, c.bytes));
        bool pictures = !c.pictures;
        checkMediaFile(file, &pictures);
        EXPECT_EQ(pictures, c.pictures);
    }
}

// The player area says what stands at a path that is no file to play, for a
// video and a game alike; a file that is there and damaged is one it cannot
// play. The trace has the cause in plain words.
TEST(MediaFile, APathThatIsNoFileToPlayIsSaidForWhatItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using P = FileProblem;
    const std::map<P, std::pair<MediaFileState, QString>> said = {
        {P::Missing, {P::Missing, "无法播放：找不到这个文件。"}},
        {P::Folder, {P::Folder, "无法播放：这是一个文件夹，不是文件。"}},
        {P::NotAFile, {P::NotAFile, "无法播放：这不是普通文件。"}},
        {P::Unreadable, {P::Unreadable, "无法播放：没有权限读取这个文件。"}},
    };
    const struct {
        const char* type;
        std::function<MediaFileState(const QString&)> check;
        QByteArray good;
        QByteArray damaged;
        MediaFileState damagedState;
    } types[] = {
        {".flv", [](const QString& path) { return checkMediaFile(path); }, header() + kSorensonPicture, header() + kScript,
         MediaFault::Cut},
        {".swf", checkGameFile, "FWS\x0a", "<html>", MediaFault::NotAGame},
    };
    for (const auto& type : types) {
        QDir(dir.path()).mkdir(type.type);
        const FileCases files(dir.filePath(type.type), type.type, type.good, type.damaged);
        const PermissionsApply modes;
        for (const FileCases::Row& row : files.rows()) {
            SCOPED_TRACE(std::string(type.type) + ": " + row.what);
            ASSERT_FALSE(row.path.isEmpty()) << "not made";
            const MediaFileState state = type.check(row.path);
            if (row.problem != P::None) {
                EXPECT_EQ(state, said.at(row.problem).first);
                EXPECT_EQ(mediaFileText(state), said.at(row.problem).second);
                EXPECT_EQ(mediaFileCause(state), fileProblemCause(row.problem));
            } else {
                EXPECT_EQ(state, row.damaged ? type.damagedState : MediaFileState());
                EXPECT_EQ(mediaFileText(state),
                          row.damaged ? QStringLiteral("无法播放：文件已损坏，或者不是能播放的格式。") : QString());
            }
        }
    }
}

// The check of a video and the reading of whether it holds pictures share
// one open of the file, made as every check makes it: a FIFO is never
// waited on, and none can take the file's place between them.
TEST(MediaFile, AVideoIsOpenedOnceAndAFifoNeverWaitedOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = header() + kScript + kMp3Sound + kSorensonPicture;
    const FileCases files(dir.path(), QStringLiteral(".flv"), good, header() + kScript);
    for (const FileCases::Row& row : files.rows()) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.path.isEmpty()) << "not made";
        const bool opens = row.problem == FileProblem::None;
        std::optional<FileOpens> seen;
        if (opens)
            seen.emplace(row.path);
        FifoWriterLater writer(row.path);
        MediaFileState state;
        bool pictures = false;
        {
            const PermissionsApply modes;
            state = checkMediaFile(row.path, &pictures);
        }
        EXPECT_FALSE(writer.stop()) << "the check waited for a writer";
        EXPECT_EQ(state, opens ? (row.damaged ? MediaFault::Cut : MediaFileState()) : MediaFileState(row.problem));
        EXPECT_EQ(pictures, opens && !row.damaged);
        if (seen) {
            ASSERT_TRUE(seen->watching());
            EXPECT_EQ(seen->opens(), 1);
        }
    }
}

// The system may fail to open a file for reasons that are nobody's
// permission (too many files open, a failing disk): the player says it could
// not read the file, not that it may not.
TEST(MediaFile, AFileTheSystemFailsToOpenIsNotOneWithoutPermission)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("v.flv"));
    ASSERT_TRUE(write(file, header() + kSorensonPicture));
    MediaFileState state;
    bool full = false;
    {
        const NoDescriptorLeft none;
        full = none.full();
        state = checkMediaFile(file);
    }
    ASSERT_TRUE(full);
    EXPECT_EQ(mediaFileText(state), QStringLiteral("无法播放：读取这个文件时出错。"));
    EXPECT_EQ(mediaFileCause(state), QStringLiteral("open failed"));
    EXPECT_EQ(checkMediaFile(file), MediaFileState());
}
