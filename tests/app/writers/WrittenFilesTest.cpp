// Every place that writes a file, against one table of what may stand at
// its path: a file is written only where nothing stands or over a regular
// file (through a link, the file it leads to); anything else is left as it
// was, and the place says why it wrote nothing.
#include "app/diy/PictureFiles.h"
#include "app/library/LoadList.h"
#include "app/player/qorPlayer.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/XdgAssociations.h"
#include "collections/CollectionWriter.h"
#include "collections/ProjectData.h"
#include "platform/Registry.h"
#include "platform/webengine/FlashUrlScheme.h"
#include "support/FileCases.h"
#include "support/FlvTestFiles.h"
#include "support/PrivateDataHome.h"
#include "support/SiteFixture.h"
#include "support/WaitUntil.h"
#include "web/DownloadDoubles.h"
#include "web/NetworkFetcher.h"
#include "web/qorFlv.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <mutex>
#include <optional>
#include <gtest/gtest.h>
#include <sys/syscall.h>

using namespace mipo;

namespace {

// Each folder flushed to the disk, with the names it held at that moment.
struct FolderSync {
    QString folder;
    QStringList names;
};

std::mutex& syncsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<FolderSync>& folderSyncs()
{
    static std::vector<FolderSync> syncs;
    return syncs;
}

std::vector<FolderSync> takeFolderSyncs()
{
    const std::lock_guard lock(syncsMutex());
    return std::exchange(folderSyncs(), {});
}

} // namespace

// The program's own fsync goes through here (this definition comes before
// the system library's): a flushed folder is noted with what it holds, so a
// test sees whether a renamed file's new name reached the disk.
extern "C" int fsync(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        const QString folder = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const std::lock_guard lock(syncsMutex());
        folderSyncs().push_back({folder, names});
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

const QString CrLf = QStringLiteral("\r\n");

QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// What a writer did: whether it says it wrote, and what it tells the user
// (the text its place shows, or hands on to be shown) when it did not.
struct Outcome {
    bool wrote = false;
    QString told;
};

struct Writer {
    const char* what;
    QString name;   // the file's name in a row's folder
    QByteArray old; // what a file already there holds
    std::function<Outcome(const QString& path)> write;
    // Whether the bytes are what it writes.
    std::function<bool(const QByteArray& bytes)> wrote;
    bool tells = true; // a file of the program's own hint tells no one
    // A work file of the program's own refuses a link, even to a regular file.
    bool followsLinks = true;
    // What the user keeps and nothing makes again: its new name reaches the
    // disk with it, the folder flushed after the rename.
    bool durable = false;
};

Outcome outcome(bool wrote, const platform::WriteFailure& failure)
{
    return {wrote, platform::writeFailureText(failure)};
}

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

// A download from the stand-in site as the download window runs it, over a
// file already there (the save dialog agreed to replace it): what the run
// says of the file if it did not arrive.
Outcome downloaded(const QString& path, const QByteArray& body)
{
    const SiteFixture site;
    site.writeFile(QStringLiteral("/clip.flv"), body);
    web::doubles::RecordingWindow window;
    web::doubles::PlainFlags flags;
    web::NetworkFetcher fetcher;
    web::DownloadQueue queue(window, fetcher, flags);
    queue.ShowDownLoad(site.url(QStringLiteral("/clip.flv")) + QLatin1Char(',') + path + QLatin1Char(',') + web::ReplaceFlag);
    if (!waitUntil([&queue] { return !queue.running(); }, 20000))
        return {false, QStringLiteral("the download did not end")};
    QString told;
    for (const QList<web::FailedFile>& failed : std::as_const(window.reports))
        told += web::FailureMessage(failed).text();
    for (qsizetype i = 0; i < window.folderReports.size(); ++i)
        told += web::UnwritableFolderMessage(window.folderReports[i].first, window.folderCauses[i], window.folderReports[i].second)
                    .text();
    return {told.isEmpty(), told};
}

std::vector<Writer> writers(const Inputs& inputs)
{
    const QByteArray oldList = "\xFF\xFE" + utf16le(listText(QStringLiteral("旧|*|/old.flv")));
    const QString entry = QStringLiteral("新|*|/games/新.swf");
    const auto holdsEntry = [entry](const QByteArray& bytes) { return bytes.startsWith("\xFF\xFE") && bytes.contains(utf16le(entry)); };
    const QString desktopEntry = QStringLiteral("applications/") + app::XdgAssociations::desktopId();
    const QString codeFile = QStringLiteral("mipoview/emulator-code");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    return {
        {"the load list, an entry appended", QStringLiteral("addFileList.mil"), oldList,
         [](const QString& path) {
             platform::WriteFailure failure;
             const bool wrote = app::LoadList(path).append(QStringLiteral("新"), QStringLiteral("/games/新.swf"), &failure);
             return outcome(wrote, failure);
         },
         holdsEntry},
        {"the load list, rewritten", QStringLiteral("addFileList.mil"), oldList,
         [entry](const QString& path) {
             platform::WriteFailure failure;
             const bool wrote = app::LoadList(path).rewrite(listText(entry), &failure);
             return outcome(wrote, failure);
         },
         holdsEntry},
        {"the settings file", QStringLiteral("registry"), "mipoview registry 1\n",
         [](const QString& path) {
             platform::Registry registry(path);
             const bool wrote = registry.RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\XZML"), QStringLiteral("/下载"))
                 == platform::RegStatus::Ok;
             return Outcome{wrote, registry.failureText()};
         },
         [](const QByteArray& bytes) { return bytes.contains(QStringLiteral("/下载").toUtf8()); }, true, true, true},
        {"a project", QStringLiteral("album.pmi"), collections::ProjectData::encode(album(QStringLiteral("旧合集"), inputs)),
         [&inputs](const QString& path) {
             const auto saved = collections::ProjectData::Save(path, album(QStringLiteral("新合集"), inputs));
             return Outcome{saved.ok, saved.detail};
         },
         [](const QByteArray& bytes) {
             const auto decoded = collections::ProjectData::decode(bytes);
             return decoded && decoded->name == QStringLiteral("新合集");
         },
         true, true, true},
        {"a collection", QStringLiteral("album.mip"), "old collection",
         [&inputs](const QString& path) {
             const auto written = collections::CollectionWriter::Write(album(QStringLiteral("新合集"), inputs), path);
             return Outcome{written.ok, written.message};
         },
         [](const QByteArray& bytes) { return bytes.contains("FWS game bytes"); }, true, true, true},
        {"the desktop's default applications", QStringLiteral("mimeapps.list"), "[Default Applications]\n",
         [&inputs](const QString& path) {
             app::XdgAssociations xdg(inputs.home() + QStringLiteral("/data"), folderOf(path, QStringLiteral("mimeapps.list")),
                                      QStringLiteral("/usr/bin/mipoview"), noCacheUpdate());
             QString error;
             const bool wrote = xdg.associate(QStringLiteral(".flv"), &error);
             return Outcome{wrote, error};
         },
         [](const QByteArray& bytes) { return bytes.contains("video/x-flv=mipoview.desktop"); }},
        {"the desktop entry", desktopEntry, "[Desktop Entry]\nName=old\n",
         [&inputs, desktopEntry](const QString& path) {
             app::XdgAssociations xdg(folderOf(path, desktopEntry), inputs.home() + QStringLiteral("/config"),
                                      QStringLiteral("/usr/bin/mipoview"), noCacheUpdate());
             QString error;
             const bool wrote = xdg.associate(QStringLiteral(".flv"), &error);
             return Outcome{wrote, error};
         },
         [](const QByteArray& bytes) { return bytes.contains("Exec=/usr/bin/mipoview %f"); }},
        {"a picture saved from the DIY page", QStringLiteral("avatar.bmp"), "old picture",
         [picture](const QString& path) {
             platform::WriteFailure failure;
             const bool wrote = app::PictureFiles::saveBmpAs(picture, path, &failure);
             return outcome(wrote, failure);
         },
         [](const QByteArray& bytes) { return bytes.startsWith("BM"); }},
        {"a joined video", QStringLiteral("joined.flv"), "old video",
         [&inputs](const QString& path) {
             const web::qorFlv::JoinResult joined = web::qorFlv::JoinFlvFiles({inputs.flv(1), inputs.flv(2)}, path);
             return Outcome{bool(joined), web::qorFlv::JoinProblemText(joined).text()};
         },
         [](const QByteArray& bytes) { return bytes.startsWith("FLV"); }},
        {"a download, replacing the file there", QStringLiteral("clip.flv"), "old download",
         [](const QString& path) { return downloaded(path, "new download"); },
         [](const QByteArray& bytes) { return bytes == "new download"; }},
        {"the game cache", codeFile, "old.wasm\n",
         [codeFile](const QString& path) {
             const QByteArray old = qgetenv("XDG_CACHE_HOME");
             qputenv("XDG_CACHE_HOME", QFile::encodeName(folderOf(path, codeFile)));
             platform::FlashUrlScheme::rememberCode(QStringLiteral("new.wasm"));
             qputenv("XDG_CACHE_HOME", old);
             return Outcome{bytesOf(path) == "new.wasm\n", {}};
         },
         [](const QByteArray& bytes) { return bytes == "new.wasm\n"; }, false},
        {"the player's work file", QStringLiteral("movie"), "old movie",
         [](const QString& path) {
             return Outcome{app::qorPlayer::ExtractResFile(101, path), {}};
         },
         [](const QByteArray& bytes) { return bytes == app::qorPlayer::resourceBytes(101); }, false, false},
    };
}

} // namespace

TEST(WrittenFiles, EveryWriterWritesOnlyWhereNothingOrARegularFileStands)
{
    const Inputs inputs;
    for (const Writer& writer : writers(inputs)) {
        SCOPED_TRACE(writer.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // A download arrives in a part file beside its name, which a locked folder does not take.
        const bool lockedFiles = writer.name != QStringLiteral("clip.flv");
        const WriteCases cases(dir.path(), writer.name, writer.old, lockedFiles ? WriteCases::WithLockedFolderFiles : WriteCases::Usual);
        for (const WriteCases::Row& row : cases.rows()) {
            SCOPED_TRACE(row.what);
            if (row.path.isEmpty()) {
                EXPECT_NE(::geteuid(), 0u) << "not made";
                continue;
            }
            const QString folder = WriteCases::rowFolder(row, writer.name);
            std::map<std::string, std::string> before = folderState(folder);
            Outcome done;
            bool waited = false;
            takeFolderSyncs();
            {
                // A writer that opens the FIFO after all ends, late, and fails.
                const QString fifo = isFifo(row.path) ? QFileInfo(row.path).canonicalFilePath() : QString();
                std::optional<FifoReaderLater> reader;
                std::optional<FifoWriterLater> writerLater;
                if (!fifo.isEmpty()) {
                    reader.emplace(fifo);
                    writerLater.emplace(fifo);
                }
                {
                    const PermissionsApply modes;
                    done = writer.write(row.path);
                }
                waited = (reader && reader->stop()) | (writerLater && writerLater->stop());
            }
            EXPECT_FALSE(waited) << "the FIFO was opened";
            std::map<std::string, std::string> after = folderState(folder);
            const bool linkRefused = !writer.followsLinks && row.written != row.path && !row.written.isEmpty();
            if (row.written.isEmpty() || linkRefused) {
                EXPECT_FALSE(done.wrote);
                EXPECT_EQ(folderChanges(before, after), "");
                if (writer.tells) {
                    EXPECT_TRUE(done.told.contains(platform::writeFailureText({row.problem}))) << done.told.toStdString();
                }
                continue;
            }
            EXPECT_TRUE(done.wrote) << done.told.toStdString();
            EXPECT_TRUE(writer.wrote(bytesOf(row.written)));
            // Once renamed: the folder then holds the file under its name and nothing of the write.
            const QFileInfo written(row.written);
            const bool replaced = QFileInfo(written.path()).permissions() & QFile::WriteOwner; // else written in place
            if (writer.durable && replaced) {
                const std::vector<FolderSync> syncs = takeFolderSyncs();
                EXPECT_TRUE(std::any_of(syncs.begin(), syncs.end(), [&](const FolderSync& sync) {
                    return sync.folder == written.canonicalPath() && sync.names.contains(written.fileName())
                        && sync.names.filter(QStringLiteral(".mipowrite-")).isEmpty();
                })) << "the folder was not flushed after the rename";
            }
            // Nothing else changed: a link stays the link it was, and nothing is left beside the file.
            const std::string key = row.written.mid(folder.size()).toStdString();
            before.erase(key);
            after.erase(key);
            EXPECT_EQ(folderChanges(before, after), "");
        }
    }
}

// Grabs and avatars take a new name: whatever stands at a name is passed
// by, untouched and unopened, and the picture lands at the first free one.
TEST(WrittenFiles, APictureTakesTheFirstNameWhereNothingStands)
{
    const PrivateDataHome data;
    const QString pictures = app::PictureFiles::folder();
    ASSERT_FALSE(pictures.isEmpty());
    const WriteCases cases(pictures, QStringLiteral("grab.bmp"), "someone else's");
    QStringList taken;
    QString free, locked;
    for (const WriteCases::Row& row : cases.rows()) {
        if (row.path.isEmpty())
            continue;
        const QString name = row.path.mid(pictures.size() + 1);
        if (row.problem == platform::FileProblem::Unwritable)
            locked = name;
        else if (!QFileInfo::exists(row.path) && !QFileInfo(row.path).isSymLink())
            free = name;
        else
            taken << name;
    }
    ASSERT_FALSE(free.isEmpty());
    ASSERT_FALSE(locked.isEmpty());
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    std::map<std::string, std::string> before = folderState(pictures);
    const QStringList names = taken + QStringList{free};
    platform::NamedText error;
    QString saved;
    {
        const PermissionsApply modes;
        saved = app::PictureFiles::saveBmp(
            picture, [&](int attempt) { return names.value(attempt); }, &error);
    }
    EXPECT_EQ(saved, pictures + QLatin1Char('/') + free) << error.text().toStdString();
    EXPECT_TRUE(bytesOf(saved).startsWith("BM"));
    std::map<std::string, std::string> after = folderState(pictures);
    after.erase("/" + free.toStdString());
    EXPECT_EQ(folderChanges(before, after), "");

    // A folder that takes no file is said, with its cause.
    const PermissionsApply modes;
    EXPECT_TRUE(app::PictureFiles::saveBmp(
                    picture, [&](int) { return locked; }, &error)
                    .isEmpty());
    EXPECT_TRUE(error.text().contains(platform::writeFailureText({platform::FileProblem::Unwritable})))
        << error.text().toStdString();
}

// Whether a folder chosen in the settings takes files is tried with a file
// that never has a name there, so nothing is left behind even by a program
// killed meanwhile; a folder that takes none keeps the old setting.
TEST(WrittenFiles, AFolderIsTriedWithoutLeavingANameInIt)
{
    QTemporaryDir dir;
    const QString open = dir.filePath(QStringLiteral("open"));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    for (const auto& [folder, takes] : {std::pair{open, true}, std::pair{locked, false}}) {
        SCOPED_TRACE(folder.toStdString());
        FileEvents events(folder, IN_CREATE | IN_MOVED_TO);
        ASSERT_TRUE(events.watching());
        platform::NamedText refusal;
        {
            const PermissionsApply modes;
            refusal = app::FolderSettings::prepareFolder(app::FolderSettings::XZML, folder);
        }
        EXPECT_EQ(refusal.text().isEmpty(), takes) << refusal.text().toStdString();
        EXPECT_TRUE(events.take().empty()) << "a file was named in the folder";
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}
