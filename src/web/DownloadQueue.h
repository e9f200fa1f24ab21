#pragma once

#include "platform/DownloadFile.h"
#include "web/DownloadList.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace mipo::web {

// What a download run needs of its window: the panel that shows the file
// being fetched and its progress.
class DownloadWindow {
public:
    virtual ~DownloadWindow() = default;
    // Painted, placed and titled afresh for a batch or list.
    virtual void setUp() = 0;
    virtual void showWindow() = 0;
    // The local path of the file being fetched.
    virtual void setTitle(const QString& text) = 0;
    // The bar's maximum and value, value never above the maximum.
    virtual void setProgress(qint32 max, qint32 value) = 0;
    // Lets pending user events run (a click, another request, the upgrade button).
    virtual void processEvents() = 0;
    virtual void unload() = 0;
};

// Fetches one file; the program's is the platform's download over libcurl.
class Fetcher {
public:
    virtual ~Fetcher() = default;
    virtual platform::DownloadResult fetch(const QString& url, const QString& path,
                                           const platform::DownloadProgress& progress) = 0;
    virtual bool deleteCacheEntry(const QString& url) = 0;
};

class NetworkFetcher : public Fetcher {
public:
    platform::DownloadResult fetch(const QString& url, const QString& path, const platform::DownloadProgress& progress) override;
    bool deleteCacheEntry(const QString& url) override;
};

// The flags the rest of the program shares with the download runs.
class DownloadFlags {
public:
    virtual ~DownloadFlags() = default;
    virtual bool netOnline() const = 0;
    virtual bool downBusy() const = 0;
    virtual void setDownBusy(bool busy) = 0;
    virtual bool oldDownBusy() const = 0;
    virtual void setOldDownBusy(bool busy) = 0;
};

// The two ways to download: the queue, which the download tools page feeds,
// and the direct run of the upgrade. Both run on the calling (window) thread
// and block it until their files are done, letting events run while a
// transfer reports its total size; such events may queue more requests or
// interrupt the run.
class DownloadQueue {
public:
    DownloadQueue(DownloadWindow& window, Fetcher& fetcher, DownloadFlags& flags);

    // Where the log lines go, each ending in CR LF.
    void setLog(std::function<void(const QString&)> sink) { log_ = std::move(sink); }

    // Queues the list as a batch and, unless a run is going, works the queue
    // off batch by batch, returning when it is empty. Dropped while a direct
    // run goes, for a blank list and while offline; returns at once when a
    // run is already going (that run reaches the batch).
    void ShowDownLoad(const QString& list);

    // Fetches the list's files straight away, replacing existing ones once
    // the new file is whole. True when the last file arrived, false when it
    // did not or the run was interrupted (or another direct run is going),
    // nothing for a list without a file.
    std::optional<bool> ShowDownLoadOld(const QString& list);

    // The user stopped the downloads: the running transfer ends, its
    // partial file is removed, and the rest of the batch, every queued batch
    // or the rest of the direct list are dropped.
    void interrupt();
    bool running() const { return flags_.downBusy() || flags_.oldDownBusy(); }

    // The batches still to do, each a list followed by "|#|"; the batch being
    // worked on stays at the head until it is done.
    QString DownQueue() const;

    // The log lines.
    static QString cacheRemovedLine();
    static QString noCacheLine();
    static QString doneLine(const QString& address);
    static QString failedLine();
    static QString skippedLine();
    static QString progressErrorLine(qint64 now, qint32 barValue, qint64 total, qint32 barMax);

private:
    enum class Step { Fetched, Skipped, Malformed, Failed, Interrupted };
    Step fileStep(const DownloadTriple& triple, bool replace);
    bool onProgress(qint64 now, qint64 total);
    void log(const QString& line) const;
    void clearCache(const DownloadTriple& triple);

    DownloadWindow& window_;
    Fetcher& fetcher_;
    DownloadFlags& flags_;
    std::function<void(const QString&)> log_;
    // Kept apart rather than found again at "|#|" in one text, so that a
    // list holding "|#|" (in an address from a web page) cannot shift the
    // fields of the batches after it.
    QStringList batches_;
    bool interrupted_ = false;
    qint32 barMax_ = 100;
    qint32 barValue_ = 0;
    bool overrunLogged_ = false;
};

} // namespace mipo::web
