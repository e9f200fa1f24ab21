#include "platform/SiteRoot.h"
#include "web/ServiceReply.h"

namespace mipo::web {

std::optional<ServiceRecords> FetchServiceReply(Service service, const platform::HttpTimeouts& timeouts)
{
    return ReadServiceReply(platform::GetHtml(platform::SiteRoot() + serviceInfo(service).path, timeouts), service);
}

} // namespace mipo::web
