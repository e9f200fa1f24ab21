#include "web/DownloadQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <utility>

namespace mipo::web {
namespace {

using platform::DownloadResult;

// Something stands at a name, rather than the system refusing the write.
bool standsThere(const platform::WriteFailure& failure)
{
    using platform::FileProblem;
    return failure.problem == FileProblem::Folder || failure.problem == FileProblem::NotAFile
        || failure.problem == FileProblem::LinkToNothing || failure.problem == FileProblem::Taken;
}

const QString BatchEnd = QStringLiteral("|#|");
const QString CrLf = QStringLiteral("\r\n");

} // namespace

DownloadQueue::DownloadQueue(DownloadWindow& window, Fetcher& fetcher, DownloadFlags& flags)
    : window_(window)
    , fetcher_(fetcher)
    , flags_(flags)
{
}

DownloadQueue::~DownloadQueue()
{
    abandonTransfer();
}

void DownloadQueue::abandonTransfer()
{
    if (!fetching_)
        return;
    fetching_ = false;
    ++fetchId_;
    fetcher_.abandon();
    if (part_)
        std::exchange(part_, nullptr)->remove();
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
    for (const Batch& batch : batches_)
        text += batch.list + BatchEnd;
    return text;
}

void DownloadQueue::log(const QString& line) const
{
    if (log_)
        log_(line);
}

void DownloadQueue::ShowDownLoad(const QString& list, std::function<void()> ended)
{
    if (IsBlank(list) || !flags_.netOnline()) {
        if (ended)
            ended();
        return;
    }
    // Requests that arrive during a run go behind its batches; only the
    // head is cut off once it is done. During the upgrade's direct run they
    // wait for its end.
    batches_.append({list, std::move(ended)});
    if (flags_.downBusy() || flags_.oldDownBusy() || running())
        return;
    beginQueueRun();
    advance();
}

void DownloadQueue::beginQueueRun()
{
    flags_.setDownBusy(true);
    run_ = Run::Queue;
    failed_.clear();
    beginList(batches_.first().list);
}

void DownloadQueue::ShowDownLoadOld(const QString& list, DirectDone done)
{
    // Both runs share the window and the temporary names.
    if (flags_.oldDownBusy() || running()) {
        if (done)
            done(false, {});
        return;
    }
    flags_.setOldDownBusy(true);
    run_ = Run::Direct;
    directDone_ = std::move(done);
    last_.reset();
    failed_.clear();
    beginList(list);
    advance();
}

void DownloadQueue::beginList(const QString& list)
{
    triples_ = ReadDownloadList(list);
    next_ = 0;
    interrupted_ = false;
    window_.setUp();
    window_.showWindow();
}

void DownloadQueue::advance()
{
    if (advancing_)
        return; // the loop below goes on from here
    advancing_ = true;
    while (run_ != Run::None && !fetching_) {
        if (next_ < triples_.size()) {
            // A copy: a transfer that ends inside startFile may end the run
            // and empty the list.
            const DownloadTriple triple = triples_[next_++];
            startFile(triple);
            continue;
        }
        if (run_ == Run::Queue) {
            if (const std::function<void()> ended = batches_.takeFirst().ended)
                ended();
            if (!batches_.isEmpty()) {
                beginList(batches_.first().list);
                continue;
            }
        }
        endRun();
    }
    advancing_ = false;
    for (const std::function<void()>& said : std::exchange(afterRun_, {}))
        said();
    // Requests that waited for a direct run: its caller has been told its
    // end, and one of them may have started a run meanwhile.
    if (!running() && !batches_.isEmpty() && !flags_.downBusy() && !flags_.oldDownBusy()) {
        beginQueueRun();
        advance();
    }
}

void DownloadQueue::endRun()
{
    const Run run = std::exchange(run_, Run::None);
    const bool wasInterrupted = std::exchange(interrupted_, false);
    triples_.clear();
    next_ = 0;
    const QList<FailedFile> failed = std::exchange(failed_, {});
    const QString folder = std::exchange(unwritableFolder_, {});
    const QString cause = std::exchange(folderCause_, {});
    window_.unload();
    if (run == Run::Queue) {
        flags_.setDownBusy(false);
        if (!folder.isEmpty())
            afterRun_.append([this, folder, cause, failed] { window_.reportUnwritableFolder(folder, cause, failed); });
        else if (!failed.isEmpty())
            afterRun_.append([this, failed] { window_.reportFailures(failed); });
    } else {
        flags_.setOldDownBusy(false);
        const std::optional<bool> last = wasInterrupted ? std::optional<bool>(false) : std::exchange(last_, std::nullopt);
        if (DirectDone done = std::exchange(directDone_, nullptr))
            afterRun_.append([done, last, failed] { done(last, failed); });
    }
}

void DownloadQueue::interrupt()
{
    if (!running())
        return;
    interrupted_ = true;
    next_ = triples_.size();
    dropQueuedBatches();
    if (fetching_)
        fetcher_.cancel();
}

void DownloadQueue::stop()
{
    // Also what waits for a direct run whose end is being said.
    batches_.clear();
    if (!running())
        return;
    abandonTransfer();
    failed_.clear();
    unwritableFolder_.clear();
    folderCause_.clear();
    directDone_ = nullptr;
    endRun();
    afterRun_.clear();
}

void DownloadQueue::dropQueuedBatches()
{
    // A queue run's own batch stays at the head until its end; a direct
    // run's list is not among the batches.
    const qsizetype kept = run_ == Run::Queue ? 1 : 0;
    const QList<Batch> dropped = batches_.mid(kept);
    batches_.resize(std::min(kept, batches_.size()));
    for (const Batch& batch : dropped) {
        if (batch.ended)
            batch.ended();
    }
}

void DownloadQueue::clearCache(const DownloadTriple& triple)
{
    if (triple.flag != ClearCacheFlag)
        return;
    log(fetcher_.deleteCacheEntry(triple.address) ? cacheRemovedLine() : noCacheLine());
}

void DownloadQueue::startFile(const DownloadTriple& triple)
{
    const bool replace = run_ == Run::Direct || triple.flag == ReplaceFlag;
    barValue_ = 0;
    overrunLogged_ = false;
    window_.setProgress(barMax_, barValue_);
    clearCache(triple);
    window_.setTitle(triple.path);
    // A NUL would end the name the system sees early: another file.
    if (triple.address.isEmpty() || triple.path.isEmpty() || triple.path.contains(QChar(0))) {
        log(skippedLine());
        stepEnded(Step::Malformed, triple, DownloadResult::BadAddress);
        return;
    }
    // A file there is kept; anything else in its place (a folder, a FIFO,
    // a link to nothing) is no file there, and is not written over either.
    const platform::WriteTarget target = platform::writeTarget(triple.path);
    if (!replace && target.exists) {
        stepEnded(Step::Skipped, triple, DownloadResult::Done);
        return;
    }
    if (!target.ok() && target.failure.problem != platform::FileProblem::NoFolder
        && target.failure.problem != platform::FileProblem::Unwritable) {
        stepEnded(Step::Failed, triple, DownloadResult::CannotWrite, target.failure);
        return;
    }

    // The file arrives under a temporary name and takes its own only when
    // whole, so a failure never leaves a truncated file at the path nor
    // loses the one that was there. Through a link, both lie beside the
    // file it leads to. Made before its server is asked: a file that cannot
    // be written would otherwise be fetched whole only to fail at its end,
    // and a folder that takes none would cost that for every file after it.
    auto part = std::make_unique<platform::PartFile>(target.path + DownloadTempSuffix);
    platform::WriteFailure failure;
    switch (part->open(&failure)) {
    case platform::FileMaking::Made: break;
    case platform::FileMaking::FolderRefused:
        if (run_ == Run::Queue) {
            stopAtFolder(triple.path, failure);
            return;
        }
        [[fallthrough]];
    case platform::FileMaking::Refused:
        // Something standing at the temporary name is said there, where the user finds it.
        stepEnded(Step::Failed, triple, DownloadResult::CannotWrite, failure, standsThere(failure) ? part->path() : QString());
        return;
    }
    current_ = triple;
    target_ = target;
    part_ = std::move(part);
    fetching_ = true;
    const quint64 id = ++fetchId_;
    fetcher_.start(
        triple.address, *part_, [this](qint64 now, qint64 total) { return onProgress(now, total); },
        [this, id](DownloadResult result) { fetched(id, result); });
}

void DownloadQueue::fetched(quint64 id, DownloadResult result)
{
    if (id != fetchId_ || !fetching_)
        return; // a transfer the run no longer waits for
    fetching_ = false;
    const std::unique_ptr<platform::PartFile> part = std::exchange(part_, nullptr);
    platform::WriteFailure failure;
    bool atPartName = false;
    if (result == DownloadResult::Done && !interrupted_ && part->putInPlace(target_, &failure, &atPartName)) {
        stepEnded(Step::Fetched, current_, result);
    } else {
        part->remove();
        if (interrupted_ || result == DownloadResult::Cancelled) {
            // A transfer that stopped by itself stops the run as the user would.
            if (!interrupted_)
                interrupt();
            stepEnded(Step::Interrupted, current_, result);
        } else {
            // Arrived but not renamed: something took its name, or the one it
            // was to have, meanwhile.
            if (result == DownloadResult::Done)
                stepEnded(Step::Failed, current_, DownloadResult::CannotWrite, failure,
                          atPartName && standsThere(failure) ? part->path() : QString());
            else
                stepEnded(Step::Failed, current_, result);
        }
    }
    advance();
}

void DownloadQueue::stepEnded(Step step, const DownloadTriple& triple, DownloadResult cause,
                              const platform::WriteFailure& unwritten, const QString& at)
{
    if (step == Step::Failed) {
        log(failedLine());
        // A file asked for twice in a run (two pages of one name, an address
        // taken again) is named once.
        AddFailures(failed_, {{at.isEmpty() ? triple.path : at, cause, platform::writeFailureText(unwritten)}});
    }
    if (run_ != Run::Direct)
        return;
    if (step == Step::Fetched)
        log(doneLine(triple.address));
    last_ = step == Step::Fetched;
}

void DownloadQueue::stopAtFolder(const QString& path, const platform::WriteFailure& why)
{
    log(failedLine());
    unwritableFolder_ = QDir::toNativeSeparators(QFileInfo(path).path());
    folderCause_ = platform::writeFailureText(why);
    // What the user's stop drops: the rest of the batch and the batches
    // queued behind it, which went to the same folder or were asked for
    // together with it.
    next_ = triples_.size();
    dropQueuedBatches();
}

bool DownloadQueue::onProgress(qint64 now, qint64 total)
{
    if (interrupted_ || !fetching_)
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
    return !interrupted_;
}

} // namespace mipo::web
