#include "platform/DownloadFile.h"

#include "platform/CurlEasy.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace mipo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often the progress callback is told at most.
constexpr auto ReportEvery = std::chrono::milliseconds(50);

// Writes all of the bytes to the descriptor.
bool writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Closing can report a late write error (a full disk on a network file
// system); every close of a descriptor to the file does, so a copy's close
// tells it while the file stays open for its owner.
bool flushedOnClose(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copy >= 0 && ::close(copy) == 0;
}

// A descriptor closed on every way out.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~OwnedDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// What stands at the name of a file of the program's own in its place: a
// link (even to a regular file: the name is not the program's file), a
// folder, anything else that is no regular file, or another file. Where
// nothing stands, its folder may be gone; nothing is said when it is there.
WriteFailure strangerAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT)
            return writeFailureOfError(error);
        return ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) == 0 ? WriteFailure{}
                                                                                               : writeFailureOfError(ENOENT);
    }
    if (S_ISLNK(st.st_mode)) {
        struct stat to { };
        return {::stat(name.constData(), &to) == 0 ? FileProblem::NotAFile : FileProblem::LinkToNothing, ELOOP};
    }
    if (S_ISDIR(st.st_mode))
        return {FileProblem::Folder, EISDIR};
    if (!S_ISREG(st.st_mode))
        return {FileProblem::NotAFile, 0};
    return {FileProblem::Taken, EEXIST};
}

struct Transfer {
    CURL* handle = nullptr;
    int file = -1;
    const DownloadProgress* progress = nullptr;
    Clock::time_point lastReport{};
    bool cancelled = false;
    bool refusedStatus = false;
    bool writeFailed = false;
};

bool success(long status)
{
    return status >= 200 && status < 300;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    long status = 0;
    curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
    if (!success(status)) {
        // An error page is not the file: stop reading it.
        t->refusedStatus = true;
        return 0;
    }
    const size_t length = size * count;
    if (writeAll(t->file, data, length))
        return length;
    t->writeFailed = true;
    return 0;
}

int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (!*t->progress)
        return 0;
    const Clock::time_point now = Clock::now();
    if (now - t->lastReport < ReportEvery)
        return 0;
    t->lastReport = now;
    if (!(*t->progress)(static_cast<qint64>(downNow), static_cast<qint64>(downTotal))) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

} // namespace

DownloadResult DownloadToFile(const QString& url, int descriptor, const DownloadProgress& progress,
                              const DownloadLimits& limits, const std::stop_token& stop)
{
    const QByteArray encodedUrl = curl::webAddress(url);
    if (encodedUrl.isEmpty())
        return DownloadResult::BadAddress;
    const curl::EasyHandle easy = curl::newWebGet(encodedUrl, "Mozilla/4.0 (compatible; mipoview)");
    if (!easy)
        return DownloadResult::NoAnswer;
    if (descriptor < 0)
        return DownloadResult::CannotWrite;

    Transfer transfer;
    transfer.handle = easy.get();
    transfer.file = descriptor;
    transfer.progress = &progress;

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    // No limit on the whole transfer (files are large), but one on a stall.
    const long stallSeconds = static_cast<long>((limits.stall.count() + 999) / 1000);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds > 0 ? stallSeconds : 1L);
    // Large reads keep the per-call cost low on fast links.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl::perform(h, stop);
    if (transfer.cancelled || stop.stop_requested())
        return DownloadResult::Cancelled;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t announced = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_off_t arrived = 0;
    curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &arrived);
    if (transfer.refusedStatus || (status != 0 && !success(status)))
        return status == 404 || status == 410 ? DownloadResult::NotFound : DownloadResult::ServerError;
    if (transfer.writeFailed)
        return DownloadResult::CannotWrite;
    switch (code) {
    case CURLE_OK: break;
    case CURLE_TOO_MANY_REDIRECTS: return DownloadResult::ServerError;
    case CURLE_PARTIAL_FILE: return DownloadResult::CutShort;
    // A connection closed or broken once the body had begun cut it short;
    // before any of it, nothing answered.
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR: return arrived > 0 ? DownloadResult::CutShort : DownloadResult::NoAnswer;
    default: return DownloadResult::NoAnswer;
    }
    if (!success(status))
        return DownloadResult::NoAnswer;
    if (announced >= 0 && arrived != announced)
        return DownloadResult::CutShort;
    if (!flushedOnClose(descriptor))
        return DownloadResult::CannotWrite;
    // The last word: the bar reaches its end.
    if (progress && announced > 0)
        progress(static_cast<qint64>(arrived), static_cast<qint64>(announced));
    return DownloadResult::Done;
}

DownloadResult DownloadToFile(const QString& url, const QString& path, const DownloadProgress& progress,
                              const DownloadLimits& limits, const std::stop_token& stop)
{
    if (curl::webAddress(url).isEmpty())
        return DownloadResult::BadAddress;
    const OwnedDescriptor file(openForWriting(path, WriteMode::Empty, nullptr, 0644));
    if (file.get() < 0)
        return DownloadResult::CannotWrite;
    return DownloadToFile(url, file.get(), progress, limits, stop);
}

PartFile::PartFile(QString path)
    : path_(std::move(path))
{
}

PartFile::~PartFile()
{
    close();
}

void PartFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

FileMaking PartFile::open(WriteFailure* failure)
{
    close();
    WriteFailure why;
    const FileMaking made = make(why);
    if (failure)
        *failure = why;
    return made;
}

FileMaking PartFile::make(WriteFailure& why)
{
    // A NUL would end the name the system sees early: another file.
    if (path_.isEmpty() || path_.contains(QChar(0))) {
        why = {FileProblem::NoFolder, ENOENT};
        return FileMaking::Refused;
    }
    const QByteArray name = QFile::encodeName(path_);
    // One open, no look before it that something could slip in behind: a
    // link there is refused, not followed (the file it leads to would be
    // emptied, and the link itself take the final name); a FIFO without a
    // reader is refused rather than waited on; a terminal never becomes the
    // program's.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
        case ELOOP:
        case EISDIR:
        case ENXIO:
        case ENODEV: {
            why = strangerAt(path_);
            if (!why.failed())
                why = writeFailureOfError(error);
            return FileMaking::Refused;
        }
        case ENOENT:
        case ENOTDIR:
        case EROFS:
        case ENOSPC:
        case EDQUOT: why = writeFailureOfError(error); return FileMaking::FolderRefused;
        case EACCES:
        case EPERM: {
            // A file left there that may not be written is refused alone;
            // where there is none, the folder refused to take it.
            why = writeFailureOfError(error);
            struct stat st { };
            return ::lstat(name.constData(), &st) == 0 ? FileMaking::Refused : FileMaking::FolderRefused;
        }
        default: why = writeFailureOfError(error); return FileMaking::Refused;
        }
    }
    OwnedDescriptor opened(fd);
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        why = writeFailureOfError(errno);
        return FileMaking::Refused;
    }
    // A FIFO with a reader, or a device: opened, but never written.
    if (!S_ISREG(st.st_mode)) {
        why = {S_ISDIR(st.st_mode) ? FileProblem::Folder : FileProblem::NotAFile, 0};
        return FileMaking::Refused;
    }
    // What an earlier run left behind holds nothing of this one.
    if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        why = writeFailureOfError(error);
        return error == ENOSPC || error == EDQUOT || error == EROFS ? FileMaking::FolderRefused : FileMaking::Refused;
    }
    fd_ = opened.release();
    why = {};
    return FileMaking::Made;
}

bool PartFile::stillNamed(WriteFailure* stranger) const
{
    const bool named = fd_ >= 0 && namesOpenFile(path_, fd_);
    if (stranger)
        *stranger = named ? WriteFailure{} : strangerAt(path_);
    return named;
}

bool PartFile::putInPlace(const WriteTarget& target, WriteFailure* failure, bool* atOwnName)
{
    WriteFailure why;
    const bool strangerThere = !stillNamed(&why);
    const bool placed = !strangerThere && platform::putInPlace(path_, target, &why);
    if (failure)
        *failure = why;
    if (atOwnName)
        *atOwnName = strangerThere;
    return placed;
}

void PartFile::remove()
{
    if (stillNamed())
        ::unlink(QFile::encodeName(path_).constData());
    close();
}

bool DeleteDownloadCacheEntry(const QString&)
{
    return false;
}

} // namespace mipo::platform
