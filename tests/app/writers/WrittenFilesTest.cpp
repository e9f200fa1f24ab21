// Every place that writes a file, against one table of what may stand at
// its path: a file is written only where nothing stands or over a regular
// file (through a link, the file it leads to); anything else is left as it
// was, and the place says why it wrote nothing.
#include "app/library/LoadList.h"
#include "app/player/qorPlayer.h"
#include "app/settings/XdgAssociations.h"
#include "collections/CollectionWriter.h"
#include "collections/ProjectData.h"
#include "platform/DownloadFile.h"
#include "platform/Registry.h"
#include "support/FileCases.h"
#include "support/FlvTestFiles.h"
#include "web/qorFlv.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using namespace mipo;

namespace {

const QString CrLf = QStringLiteral("\r\n");

QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Writer {
    const char* what;
    QString name;   // the file's name in a row's folder
    QByteArray old; // what a file already there holds
    // Writes to the path; true when it says it wrote.
    std::function<bool(const QString& path)> write;
    // Whether the bytes are what it writes.
    std::function<bool(const QByteArray& bytes)> wrote;
};

// The inputs some writers read, in a folder of their own.
class Inputs {
public:
    Inputs()
    {
        FlvTestFiles::write(flv(1), FlvTestFiles::segment(1.0, {0, 40}));
        FlvTestFiles::write(flv(2), FlvTestFiles::segment(1.0, {0, 40}));
        QFile item(this->item());
        item.open(QIODevice::WriteOnly);
        item.write("FWS game bytes");
    }
    QString flv(int n) const { return dir_.filePath(QStringLiteral("part%1.flv").arg(n)); }
    QString item() const { return dir_.filePath(QStringLiteral("game.swf")); }
    QString home() const { return dir_.filePath(QStringLiteral("home")); }

private:
    QTemporaryDir dir_;
};

collections::AlbumInfo album(const QString& name, const Inputs& inputs)
{
    collections::AlbumInfo album;
    album.name = name;
    album.author = QStringLiteral("小明");
    album.items << QStringLiteral("坦克||%1||介绍||").arg(inputs.item());
    return album;
}

QString listText(const QString& entry)
{
    return app::LoadList::Marker() + CrLf + CrLf + entry + CrLf;
}

QString folderOf(const QString& path, const QString& name)
{
    return path.left(path.size() - name.size() - 1);
}

app::XdgAssociations::MimeCacheUpdate noCacheUpdate()
{
    return [](const QString&) { return true; };
}

std::vector<Writer> writers(const Inputs& inputs)
{
    const QByteArray oldList = "\xFF\xFE" + utf16le(listText(QStringLiteral("旧|*|/old.flv")));
    const QString entry = QStringLiteral("新|*|/games/新.swf");
    const auto holdsEntry = [entry](const QByteArray& bytes) { return bytes.startsWith("\xFF\xFE") && bytes.contains(utf16le(entry)); };
    const QString desktopEntry = QStringLiteral("applications/") + app::XdgAssociations::desktopId();
    return {
        {"the load list, an entry appended", QStringLiteral("addFileList.mil"), oldList,
         [](const QString& path) { return app::LoadList(path).append(QStringLiteral("新"), QStringLiteral("/games/新.swf")); },
         holdsEntry},
        {"the load list, rewritten", QStringLiteral("addFileList.mil"), oldList,
         [entry](const QString& path) { return app::LoadList(path).rewrite(listText(entry)); }, holdsEntry},
        {"the settings file", QStringLiteral("registry"), "mipoview registry 1\n",
         [](const QString& path) {
             return platform::Registry(path).RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\XZML"), QStringLiteral("/下载"))
                 == platform::RegStatus::Ok;
         },
         [](const QByteArray& bytes) { return bytes.contains(QStringLiteral("/下载").toUtf8()); }},
        {"a project", QStringLiteral("album.pmi"), collections::ProjectData::encode(album(QStringLiteral("旧合集"), inputs)),
         [&inputs](const QString& path) { return collections::ProjectData::Save(path, album(QStringLiteral("新合集"), inputs)).ok; },
         [](const QByteArray& bytes) {
             const auto decoded = collections::ProjectData::decode(bytes);
             return decoded && decoded->name == QStringLiteral("新合集");
         }},
        {"a collection", QStringLiteral("album.mip"), "old collection",
         [&inputs](const QString& path) { return collections::CollectionWriter::Write(album(QStringLiteral("新合集"), inputs), path).ok; },
         [](const QByteArray& bytes) { return bytes.contains("FWS game bytes"); }},
        {"the desktop's default applications", QStringLiteral("mimeapps.list"), "[Default Applications]\n",
         [&inputs](const QString& path) {
             app::XdgAssociations xdg(inputs.home() + QStringLiteral("/data"), folderOf(path, QStringLiteral("mimeapps.list")),
                                      QStringLiteral("/usr/bin/mipoview"), noCacheUpdate());
             return xdg.associate(QStringLiteral(".flv"));
         },
         [](const QByteArray& bytes) { return bytes.contains("video/x-flv=mipoview.desktop"); }},
        {"the desktop entry", desktopEntry, "[Desktop Entry]\nName=old\n",
         [&inputs, desktopEntry](const QString& path) {
             app::XdgAssociations xdg(folderOf(path, desktopEntry), inputs.home() + QStringLiteral("/config"),
                                      QStringLiteral("/usr/bin/mipoview"), noCacheUpdate());
             return xdg.associate(QStringLiteral(".flv"));
         },
         [](const QByteArray& bytes) { return bytes.contains("Exec=/usr/bin/mipoview %f"); }},
        {"a joined video", QStringLiteral("joined.flv"), "old video",
         [&inputs](const QString& path) { return bool(web::qorFlv::JoinFlvFiles({inputs.flv(1), inputs.flv(2)}, path)); },
         [](const QByteArray& bytes) { return bytes.startsWith("FLV"); }},
        {"a download's file", QStringLiteral("clip.flv_mipo"), "old download",
         [](const QString& path) { return platform::MakeEmptyFile(path) == platform::FileMaking::Made; },
         [](const QByteArray& bytes) { return bytes.isEmpty(); }},
    };
}

bool isFifo(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

TEST(WrittenFiles, EveryWriterWritesOnlyWhereNothingOrARegularFileStands)
{
    const Inputs inputs;
    for (const Writer& writer : writers(inputs)) {
        SCOPED_TRACE(writer.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const WriteCases cases(dir.path(), writer.name, writer.old);
        for (const WriteCases::Row& row : cases.rows()) {
            SCOPED_TRACE(row.what);
            if (row.path.isEmpty()) {
                EXPECT_NE(::geteuid(), 0u) << "not made";
                continue;
            }
            const QString folder = WriteCases::rowFolder(row, writer.name);
            std::map<std::string, std::string> before = folderState(folder);
            bool wrote = false;
            bool waited = false;
            {
                // A writer that opens the FIFO after all ends, late, and fails.
                const QString fifo = isFifo(row.path) ? QFileInfo(row.path).canonicalFilePath() : QString();
                std::optional<FifoReaderLater> reader;
                std::optional<FifoWriterLater> writerLater;
                if (!fifo.isEmpty()) {
                    reader.emplace(fifo, std::chrono::seconds(5));
                    writerLater.emplace(fifo, std::chrono::seconds(5));
                }
                {
                    const PermissionsApply modes;
                    wrote = writer.write(row.path);
                }
                waited = (reader && reader->stop()) | (writerLater && writerLater->stop());
            }
            EXPECT_FALSE(waited) << "the FIFO was opened";
            std::map<std::string, std::string> after = folderState(folder);
            if (row.written.isEmpty()) {
                EXPECT_FALSE(wrote);
                EXPECT_EQ(folderChanges(before, after), "");
                continue;
            }
            EXPECT_TRUE(wrote);
            EXPECT_TRUE(writer.wrote(bytesOf(row.written)));
            // Nothing else changed: a link stays the link it was, and nothing is left beside the file.
            const std::string key = row.written.mid(folder.size()).toStdString();
            before.erase(key);
            after.erase(key);
            EXPECT_EQ(folderChanges(before, after), "");
        }
    }
}
