#pragma once

#include "platform/DownloadFile.h"
#include "web/DownloadFailures.h"
#include "web/DownloadList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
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
    virtual void unload() = 0;
    // A queue run ended with files that did not arrive: said once, after
    // the window is down.
    virtual void reportFailures(const QList<FailedFile>& failed) = 0;
    // A queue run stopped because a folder took none of its files (why:
    // cause, in the words of the write causes): said in place of
    // reportFailures, with the files that failed before.
    virtual void reportUnwritableFolder(const QString& folder, const QString& cause, const QList<FailedFile>& failed) = 0;
};

// Fetches one file at a time. Its progress and its end are reported on the
// thread that started it.
class Fetcher {
public:
    using Done = std::function<void(platform::DownloadResult)>;
    virtual ~Fetcher() = default;
    // Starts fetching url into file, through its descriptor alone. progress
    // is told how far it has come and answers false to stop it; done is told
    // the outcome exactly once, at once or later, unless the transfer is
    // abandoned. The file stays open until then.
    virtual void start(const QString& url, platform::PartFile& file, platform::DownloadProgress progress, Done done) = 0;
    // Asks the running transfer to end soon; its done still follows.
    virtual void cancel() { }
    // Ends the running transfer and waits until it has; its done never follows.
    virtual void abandon() { }
    virtual bool deleteCacheEntry(const QString& url) = 0;
};

// A fetcher whose transfer holds the calling thread until it has ended.
class BlockingFetcher : public Fetcher {
public:
    virtual platform::DownloadResult fetch(const QString& url, platform::PartFile& file, const platform::DownloadProgress& progress) = 0;
    void start(const QString& url, platform::PartFile& file, platform::DownloadProgress progress, Done done) override
    {
        done(fetch(url, file, progress));
    }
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
// and the direct run of the upgrade. A run goes on by itself as its
// transfers end: a call returns as soon as its transfer is on its way (with
// a fetcher that holds the thread, once the run is over). One run at a time;
// the fetcher that runs the transfers is NetworkFetcher (web/NetworkFetcher.h)
// in the program.
class DownloadQueue {
public:
    DownloadQueue(DownloadWindow& window, Fetcher& fetcher, DownloadFlags& flags);
    // A run still going is stopped (see stop()), without its window.
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    // Where the log lines go, each ending in CR LF.
    void setLog(std::function<void(const QString&)> sink) { log_ = std::move(sink); }

    // Queues the list as a batch and, unless a run is going, starts working
    // the queue off batch by batch until it is empty. Dropped for a blank
    // list and while offline; a queue run already going reaches the batch
    // after the ones before it, and a direct run going is followed by a queue
    // run once its caller has been told its end.
    //
    // Every file is made (empty) before anything is asked of its server. A
    // queue run whose file its folder refuses (the folder is missing, no
    // folder, read-only or full) stops there, as an interrupt does, and its
    // window names the folder: each file after it would be refused too. A
    // file refused on its own, and any refused in a direct run, fails alone.
    // ended is told once the batch is done with: its files fetched or
    // failed, or the batch dropped (refused, interrupted, stopped by a
    // folder), but not when the program ends (stop()). It must not call
    // back into the queue.
    void ShowDownLoad(const QString& list, std::function<void()> ended = {});

    // What a direct run tells its caller at its end: whether the last file
    // arrived (false when the run was interrupted, nothing for a list
    // without a file), and the files that did not arrive.
    using DirectDone = std::function<void(std::optional<bool> lastArrived, const QList<FailedFile>& failed)>;
    // Fetches the list's files straight away, replacing existing ones once
    // the new file is whole. Refused with false while another run goes.
    void ShowDownLoadOld(const QString& list, DirectDone done);

    // The user stopped the downloads: the running transfer ends, its
    // partial file is removed, and the rest of the batch or of the direct
    // list and the batches queued so far are dropped. A request made after
    // this runs once the transfer has ended.
    void interrupt();
    // The program ends: the same, but at once, waiting for the transfer to
    // end, and without a word to the user or the direct run's caller.
    void stop();
    bool running() const { return run_ != Run::None; }

    // The batches still to do, each a list followed by "|#|"; the batch being
    // worked on stays at the head until it is done, and batches waiting for a
    // direct run to end are here too.
    QString DownQueue() const;

    // The log lines.
    static QString cacheRemovedLine();
    static QString noCacheLine();
    static QString doneLine(const QString& address);
    static QString failedLine();
    static QString skippedLine();
    static QString progressErrorLine(qint64 now, qint32 barValue, qint64 total, qint32 barMax);

private:
    enum class Run { None, Queue, Direct };
    enum class Step { Fetched, Skipped, Malformed, Failed, Interrupted };
    void beginList(const QString& list);
    void advance();
    void startFile(const DownloadTriple& triple);
    void fetched(quint64 id, platform::DownloadResult result);
    // A failure is named at `at` when given (what stands at the part file's
    // name is said there), at the triple's path otherwise.
    void stepEnded(Step step, const DownloadTriple& triple, platform::DownloadResult cause,
                   const platform::WriteFailure& unwritten = {}, const QString& at = {});
    void stopAtFolder(const QString& path, const platform::WriteFailure& why);
    // The batches after the running one go, each told so.
    void dropQueuedBatches();
    void endRun();
    void beginQueueRun();
    // The running transfer ends now, waited for, and its partial file goes;
    // its end is never heard of.
    void abandonTransfer();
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
    struct Batch {
        QString list;
        std::function<void()> ended;
    };
    QList<Batch> batches_;

    Run run_ = Run::None;
    QList<DownloadTriple> triples_; // of the batch or direct list
    qsizetype next_ = 0;            // the next triple to start
    bool fetching_ = false;
    quint64 fetchId_ = 0; // the transfer whose end counts
    DownloadTriple current_;
    platform::WriteTarget target_; // where current_ goes: its path, or the file its link leads to
    std::unique_ptr<platform::PartFile> part_; // what current_ arrives in
    bool interrupted_ = false;
    QList<FailedFile> failed_;
    QString unwritableFolder_; // the folder that stopped the queue run
    QString folderCause_;      // and why
    std::optional<bool> last_;
    DirectDone directDone_;
    // The steps run one after another in advance(), never inside each other,
    // even when a transfer ends before its start returns; what the end of a
    // run says (a message, the direct run's caller) comes after them.
    bool advancing_ = false;
    QList<std::function<void()>> afterRun_;

    qint32 barMax_ = 100;
    qint32 barValue_ = 0;
    bool overrunLogged_ = false;
};

} // namespace mipo::web
