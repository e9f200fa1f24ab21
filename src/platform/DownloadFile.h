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

// Fetches url into the file at path, blocking until done; redirects are
// followed. The file is made (or emptied) before the request goes out,
// where nothing or a regular file stands (platform::openForWriting);
// whatever arrived stays in it on a failure, for the caller to remove.
// progress is told at most about every 50 ms, and at the end, while the
// total is known; with no total announced it is only asked whether to stop.
// A stop requested through stop ends the transfer at once (Cancelled).
DownloadResult DownloadToFile(const QString& url, const QString& path, const DownloadProgress& progress = {},
                              const DownloadLimits& limits = {}, const std::stop_token& stop = {});

// What became of making the file a download is written into.
enum class FileMaking {
    Made,          // it is there, empty
    FolderRefused, // its folder takes no file: missing, no folder, read-only, full, or closed to the user
    Refused,       // the folder is not at fault: the name (too long, a folder's) or a file there that cannot be written
};

// Makes an empty file at path, or empties the regular file there (or the
// one its link leads to); *failure says why it did not.
FileMaking MakeEmptyFile(const QString& path, WriteFailure* failure = nullptr);

// Removes the address's entry from the download cache; true when one was
// there. This system keeps no download cache, so there is never one.
bool DeleteDownloadCacheEntry(const QString& url);

} // namespace mipo::platform
