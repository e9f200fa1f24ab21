#include "platform/MediaFile.h"
#include "support/FlvTestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

using FlvTestFiles::header;
using FlvTestFiles::tag;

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
        {"the signature alone", "FLV", MediaFileState::Cut},
        {"inside the header", header().left(7), MediaFileState::Cut},
        {"the header alone", header().left(9), MediaFileState::Cut},
        {"the header and its back pointer", header(), MediaFileState::Cut},
        {"inside the script tag", header() + kScript.left(100), MediaFileState::Cut},
        {"after the script tag", header() + kScript, MediaFileState::Cut},
        {"inside the first picture", header() + kScript + kSorensonPicture.left(150), MediaFileState::Cut},
        {"a whole picture", header() + kScript + kSorensonPicture, MediaFileState::Ok},
        {"a whole sound frame and a cut picture", header() + kScript + kMp3Sound + kSorensonPicture.left(20), MediaFileState::Ok},
        {"a whole picture without its back pointer", header() + kSorensonPicture.left(kSorensonPicture.size() - 4),
         MediaFileState::Ok},
        {"a header longer than nine bytes", header(0x05, 13) + kSorensonPicture, MediaFileState::Ok},
        {"empty tags", header() + tag(9, {}) + tag(8, {}), MediaFileState::Cut},
        {"H.264 and AAC set up, no frame", header() + kScript + kAvcSetUp + kAacSetUp + kAvcPicture.left(100),
         MediaFileState::Cut},
        {"an H.264 picture", header() + kAvcSetUp + kAvcPicture, MediaFileState::Ok},
        {"an AAC sound frame", header(0x04) + kAacSetUp + kAacSound, MediaFileState::Ok},
        {"a tag longer than the file", header() + tag(9, QByteArray(50, 'p')).left(30) + QByteArray(20, 'x'),
         MediaFileState::Cut},
        {"an MP3 file", QByteArray("ID3\x03", 4) + QByteArray(20, 0), MediaFileState::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(dir.filePath("v.flv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(checkMediaFile(file.fileName()), c.state);
    }
    EXPECT_EQ(mediaFileText(MediaFileState::Cut), unplayableFileText());
}

// Whether an FLV video is expected to show pictures comes from its header.
TEST(MediaFile, TheFlvHeaderTellsWhetherPicturesAreAnnounced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QByteArray bytes;
        bool pictures;
    } cases[] = {
        {header(0x05), true}, {header(0x01), true}, {header(0x04), false}, {"FLV\x01", false}, {"ID3\x03\x05", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        QFile file(dir.filePath("v.flv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(flvAnnouncesPictures(file.fileName()), c.pictures);
    }
}
