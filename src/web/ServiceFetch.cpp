/*
 * Fetches a service's page at the site root plus its path, and reads it as that service's
 * enciphered reply.
 */
#include "platform/SiteRoot.h"
#include "web/ServiceReply.h"

namespace mipo::web {

std::optional<ServiceRecords> FetchServiceReply(Service service, const platform::HttpTimeouts& timeouts,
                                                const std::stop_token& stop)
{
    return ReadServiceReply(platform::GetHtml(platform::SiteRoot() + serviceInfo(service).path, timeouts, stop), service);
}

} // namespace mipo::web
