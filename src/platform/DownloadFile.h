#pragma once

#include "platform/WrittenFile.h"

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <stop_token>

namespace mipo::platform {

// Told how far a download has come: the bytes that arrived so far and the
// total the server announced, 0 when it announced none. Returns false to
// stop the transfer.
using DownloadProgress = std::function<bool(qint64 now, qint64 total)>;

struct DownloadLimits {
    // The connection must stand within this time.
    std::chrono::milliseconds connect{10000};
    // A transfer during which no byte moves for this long is given up.
    std::chrono::milliseconds stall{30000};
};

// How a download ended; every outcome but Done and Cancelled is a failure,
// named by its cause.
enum class DownloadResult {
    Done,        // a 2xx answer whose body arrived whole, written to the file
    Cancelled,   // the progress callback or the stop token asked to stop
    NotFound,    // the server has no such file (404, 410)
    ServerError, // another status that is no success, or redirects without end
    CutShort,    // the body ended before its announced length
    NoAnswer,    // no connection, no answer, or a stall past the limit
    CannotWrite, // the file could not be made or written
    BadAddress,  // no http or https address
};

// Fetches url into the file open at descriptor, from where it stands,
// blocking until done; redirects are followed. The descriptor stays open:
// it is the caller's. Whatever arrived stays in the file on a failure, for
// the caller to remove. progress is told at most about every 50 ms, and at
// the end, while the total is known; with no total announced it is only
// asked whether to stop. A stop requested through stop ends the transfer at
// once (Cancelled).
DownloadResult DownloadToFile(const QString& url, int descriptor, const DownloadProgress& progress = {},
                              const DownloadLimits& limits = {}, const std::stop_token& stop = {});
// The same into the file at path, made (or emptied) before the request goes
// out where nothing or a regular file stands (platform::openForWriting).
DownloadResult DownloadToFile(const QString& url, const QString& path, const DownloadProgress& progress = {},
                              const DownloadLimits& limits = {}, const std::stop_token& stop = {});

// What became of making the file a download is written into.
enum class FileMaking {
    Made,          // it is there, empty
    FolderRefused, // its folder takes no file: missing, no folder, read-only, full, or closed to the user
    Refused,       // the folder is not at fault: the name (too long) or something standing there
};

// The file a download arrives in, under a name of the program's own beside
// the one it is to have ("<name>_mipo"). It is made, or what an earlier run
// left there emptied, by one open that follows no link, never waits on a
// FIFO and never makes a terminal the program's; everything arriving is
// written through that one descriptor. Whatever else stands at the name (a
// link, a folder, a FIFO, a device), then or later, is never opened again,
// written, moved or removed.
class PartFile {
public:
    explicit PartFile(QString path);
    // Closes the file; its name stays (remove() takes it away).
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // *failure says why it did not.
    FileMaking open(WriteFailure* failure = nullptr);
    const QString& path() const { return path_; }
    // -1 until open() has made it.
    int descriptor() const { return fd_; }
    // Whether the name still is the file held open; when not, *stranger
    // says what stands there in its place (nothing said when the name is
    // gone).
    bool stillNamed(WriteFailure* stranger = nullptr) const;
    // Gives the file target's name (platform::putInPlace) while its own
    // name still is the file held; false, and nothing moved, otherwise.
    // *atOwnName tells whether the fault lies at the file's own name rather
    // than at the target.
    bool putInPlace(const WriteTarget& target, WriteFailure* failure, bool* atOwnName);
    // Takes the name away while it still is the file held, and closes it.
    void remove();

private:
    FileMaking make(WriteFailure& why);
    void close();

    QString path_;
    int fd_ = -1;
};

// Removes the address's entry from the download cache; true when one was
// there. This system keeps no download cache, so there is never one.
bool DeleteDownloadCacheEntry(const QString& url);

} // namespace mipo::platform
