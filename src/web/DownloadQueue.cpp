#include "web/DownloadQueue.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <limits>

namespace mipo::web {
namespace {

const QString BatchEnd = QStringLiteral("|#|");
const QString TempSuffix = QStringLiteral("_mipo");
const QString CrLf = QStringLiteral("\r\n");

// Moves the finished file onto its name, replacing what is there in one step.
bool moveOnto(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Clears a run's flag and takes the window down on every way out of the run.
class RunEnd {
public:
    RunEnd(std::function<void()> end)
        : end_(std::move(end))
    {
    }
    ~RunEnd() { end_(); }
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

private:
    std::function<void()> end_;
};

} // namespace

platform::DownloadResult NetworkFetcher::fetch(const QString& url, const QString& path,
                                               const platform::DownloadProgress& progress)
{
    return platform::DownloadToFile(url, path, progress);
}

bool NetworkFetcher::deleteCacheEntry(const QString& url)
{
    return platform::DeleteDownloadCacheEntry(url);
}

DownloadQueue::DownloadQueue(DownloadWindow& window, Fetcher& fetcher, DownloadFlags& flags)
    : window_(window)
    , fetcher_(fetcher)
    , flags_(flags)
{
}

QString DownloadQueue::cacheRemovedLine()
{
    return QStringLiteral("找到上次下载缓存文件，删除中...") + CrLf;
}
QString DownloadQueue::noCacheLine()
{
    return QStringLiteral("没有缓存文件存在") + CrLf;
}
QString DownloadQueue::doneLine(const QString& address)
{
    return address + QStringLiteral(" 文件下载完毕!") + CrLf;
}
QString DownloadQueue::failedLine()
{
    return QStringLiteral("文件下载失败!") + CrLf;
}
QString DownloadQueue::skippedLine()
{
    return QStringLiteral("下载地址或保存路径为空，已跳过") + CrLf;
}
QString DownloadQueue::progressErrorLine(qint64 now, qint32 barValue, qint64 total, qint32 barMax)
{
    return QStringLiteral("下载出错: %1/%2/%3/%4").arg(now).arg(barValue).arg(total).arg(barMax) + CrLf;
}

QString DownloadQueue::DownQueue() const
{
    QString text;
    for (const QString& batch : batches_)
        text += batch + BatchEnd;
    return text;
}

void DownloadQueue::log(const QString& line) const
{
    if (log_)
        log_(line);
}

void DownloadQueue::ShowDownLoad(const QString& list)
{
    if (flags_.oldDownBusy() || IsBlank(list) || !flags_.netOnline())
        return;
    batches_.append(list);
    if (flags_.downBusy())
        return;
    flags_.setDownBusy(true);
    const RunEnd finish([this] {
        interrupted_ = false;
        flags_.setDownBusy(false);
        window_.unload();
    });

    for (;;) {
        // Requests that arrive meanwhile go behind the batch; only the head
        // is cut off afterwards.
        const QList<DownloadTriple> triples = ReadDownloadList(batches_.first());
        window_.setUp();
        window_.showWindow();
        for (const DownloadTriple& triple : triples) {
            const Step step = fileStep(triple, triple.flag == ReplaceFlag);
            if (step == Step::Interrupted)
                break;
            if (step == Step::Failed)
                log(failedLine());
        }
        if (interrupted_) {
            batches_.clear();
            return;
        }
        batches_.removeFirst();
        if (batches_.isEmpty())
            return;
    }
}

std::optional<bool> DownloadQueue::ShowDownLoadOld(const QString& list)
{
    // A second direct run inside the first (through the events a transfer
    // lets run) would write the same temporary files.
    if (flags_.oldDownBusy())
        return false;
    flags_.setOldDownBusy(true);
    const RunEnd finish([this] {
        interrupted_ = false;
        flags_.setOldDownBusy(false);
        window_.unload();
    });

    const QList<DownloadTriple> triples = ReadDownloadList(list);
    window_.setUp();
    window_.showWindow();
    std::optional<bool> last;
    for (const DownloadTriple& triple : triples) {
        const Step step = fileStep(triple, true);
        if (step == Step::Interrupted)
            return false;
        last = step == Step::Fetched;
        if (step == Step::Fetched)
            log(doneLine(triple.address));
        else if (step == Step::Failed)
            log(failedLine());
    }
    return last;
}

void DownloadQueue::interrupt()
{
    if (running())
        interrupted_ = true;
}

void DownloadQueue::clearCache(const DownloadTriple& triple)
{
    if (triple.flag != ClearCacheFlag)
        return;
    log(fetcher_.deleteCacheEntry(triple.address) ? cacheRemovedLine() : noCacheLine());
}

DownloadQueue::Step DownloadQueue::fileStep(const DownloadTriple& triple, bool replace)
{
    barValue_ = 0;
    overrunLogged_ = false;
    window_.setProgress(barMax_, barValue_);
    clearCache(triple);
    window_.setTitle(triple.path);
    // A NUL would end the name the system sees early: another file.
    if (triple.address.isEmpty() || triple.path.isEmpty() || triple.path.contains(QChar(0))) {
        log(skippedLine());
        return Step::Malformed;
    }
    if (!replace && QFileInfo::exists(triple.path))
        return Step::Skipped;

    // The file arrives under a temporary name and takes its own only when
    // whole, so a failure never leaves a truncated file at the path nor
    // loses the one that was there.
    const QString temp = triple.path + TempSuffix;
    const platform::DownloadResult result =
        fetcher_.fetch(triple.address, temp, [this](qint64 now, qint64 total) { return onProgress(now, total); });
    if (result == platform::DownloadResult::Done && !interrupted_ && moveOnto(temp, triple.path))
        return Step::Fetched;
    QFile::remove(temp);
    if (interrupted_ || result == platform::DownloadResult::Cancelled)
        return Step::Interrupted;
    return Step::Failed;
}

bool DownloadQueue::onProgress(qint64 now, qint64 total)
{
    if (interrupted_)
        return false;
    if (total <= 0)
        return true;
    // The bar counts in 32 bits: larger totals are scaled down onto it.
    int shift = 0;
    while ((total >> shift) > std::numeric_limits<qint32>::max())
        ++shift;
    const auto max = static_cast<qint32>(total >> shift);
    const qint64 scaled = now >> shift;
    if (scaled > max && !overrunLogged_) {
        overrunLogged_ = true;
        log(progressErrorLine(now, barValue_, total, max));
    }
    barMax_ = max;
    barValue_ = static_cast<qint32>(std::min<qint64>(std::max<qint64>(scaled, 0), max));
    window_.setProgress(barMax_, barValue_);
    window_.processEvents();
    return !interrupted_;
}

} // namespace mipo::web
