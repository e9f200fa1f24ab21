#include "web/NetworkFetcher.h"

namespace mipo::web {

void NetworkFetcher::start(const QString& url, platform::PartFile& file, platform::DownloadProgress progress, Done done)
{
    // The file stays open until done is told or the transfer is abandoned,
    // which waits for this thread: its descriptor outlives the transfer.
    job_.start(
        [this, url, descriptor = file.descriptor(), progress = std::move(progress), done = std::move(done)](const platform::BackgroundJob::Context& c) {
            // Progress is answered on the starting thread; a "stop" from there
            // reaches the transfer through the job's stop token.
            const platform::DownloadProgress report = [this, &c, progress](qint64 now, qint64 total) {
                if (progress) {
                    c.deliver([this, progress, now, total] {
                        if (!progress(now, total))
                            job_.requestStop();
                    });
                }
                return true;
            };
            const platform::DownloadResult result = platform::DownloadToFile(url, descriptor, report, {}, c.stop);
            c.deliver([done, result] { done(result); });
        });
}

void NetworkFetcher::cancel()
{
    job_.requestStop();
}

void NetworkFetcher::abandon()
{
    job_.stopAndWait();
}

bool NetworkFetcher::deleteCacheEntry(const QString& url)
{
    return platform::DeleteDownloadCacheEntry(url);
}

} // namespace mipo::web
