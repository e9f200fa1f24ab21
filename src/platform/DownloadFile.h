#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>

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

enum class DownloadResult {
    Done,      // a 2xx answer whose body arrived whole, written to the file
    Failed,    // no answer, another status, a cut-off body, a stall or a write error
    Cancelled, // the progress callback asked to stop
};

// Fetches url into the file at path, blocking until done; redirects are
// followed. The file is created (or emptied) once the final answer starts;
// whatever arrived stays in it on a failure, for the caller to remove.
// progress is told at most about every 50 ms, and at the end, while the
// total is known; with no total announced it is only asked whether to stop.
DownloadResult DownloadToFile(const QString& url, const QString& path, const DownloadProgress& progress = {},
                              const DownloadLimits& limits = {});

// Removes the address's entry from the download cache; true when one was
// there. This system keeps no download cache, so there is never one.
bool DeleteDownloadCacheEntry(const QString& url);

} // namespace mipo::platform
