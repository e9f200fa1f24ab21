#include "platform/DownloadFile.h"

#include "platform/CurlEasy.h"

#include <QFile>
#include <cerrno>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace mipo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often the progress callback is told at most.
constexpr auto ReportEvery = std::chrono::milliseconds(50);

// The target file, closed on every way out.
class OutFile {
public:
    explicit OutFile(const QString& path)
        : fd_(openForWriting(path, WriteMode::Empty, nullptr, 0644))
    {
    }
    ~OutFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    bool write(const char* data, size_t length)
    {
        while (length > 0) {
            const ssize_t written = ::write(fd_, data, length);
            if (written < 0)
                return false;
            data += written;
            length -= static_cast<size_t>(written);
        }
        return true;
    }
    // Closing can report a late write error (a full disk on a network file system).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

struct Transfer {
    CURL* handle = nullptr;
    OutFile* file = nullptr;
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
    if (t->file->write(data, length))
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

DownloadResult DownloadToFile(const QString& url, const QString& path, const DownloadProgress& progress,
                              const DownloadLimits& limits, const std::stop_token& stop)
{
    const QByteArray encodedUrl = curl::webAddress(url);
    if (encodedUrl.isEmpty())
        return DownloadResult::BadAddress;
    const curl::EasyHandle easy = curl::newWebGet(encodedUrl, "Mozilla/4.0 (compatible; mipoview)");
    if (!easy)
        return DownloadResult::NoAnswer;
    // A NUL would end the name the system sees early: another file.
    if (path.isEmpty() || path.contains(QChar(0)))
        return DownloadResult::CannotWrite;
    OutFile file(path);
    if (!file.isOpen())
        return DownloadResult::CannotWrite;

    Transfer transfer;
    transfer.handle = easy.get();
    transfer.file = &file;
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
    if (!file.close())
        return DownloadResult::CannotWrite;
    // The last word: the bar reaches its end.
    if (progress && announced > 0)
        progress(static_cast<qint64>(arrived), static_cast<qint64>(announced));
    return DownloadResult::Done;
}

FileMaking MakeEmptyFile(const QString& path, WriteFailure* failure)
{
    if (path.isEmpty() || path.contains(QChar(0))) {
        if (failure)
            *failure = {FileProblem::NoFolder, ENOENT};
        return FileMaking::Refused;
    }
    WriteFailure why;
    const int fd = openForWriting(path, WriteMode::Empty, &why, 0644);
    if (failure)
        *failure = why;
    if (fd >= 0) {
        ::close(fd);
        return FileMaking::Made;
    }
    switch (why.problem) {
    case FileProblem::NoFolder: return FileMaking::FolderRefused;
    // A file already there that may not be written is refused alone; where
    // there is none, the folder refused to take it.
    case FileProblem::Unwritable: return writeTarget(path).exists ? FileMaking::Refused : FileMaking::FolderRefused;
    case FileProblem::WriteFailed:
        return why.error == EROFS || why.error == ENOSPC || why.error == EDQUOT ? FileMaking::FolderRefused : FileMaking::Refused;
    // What stands there, or the name, is refused alone.
    default: return FileMaking::Refused;
    }
}

bool DeleteDownloadCacheEntry(const QString&)
{
    return false;
}

} // namespace mipo::platform
