#pragma once

#include "platform/BackgroundJob.h"
#include "web/DownloadQueue.h"

namespace mipo::web {

// The platform's download over libcurl, on a thread of its own: the thread
// that starts it goes on with its events meanwhile, and its progress and
// end arrive there.
class NetworkFetcher : public Fetcher {
public:
    void start(const QString& url, platform::PartFile& file, platform::DownloadProgress progress, Done done) override;
    void cancel() override;
    void abandon() override;
    bool deleteCacheEntry(const QString& url) override;

private:
    platform::BackgroundJob job_;
};

} // namespace mipo::web
