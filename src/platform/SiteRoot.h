#pragma once

#include <QString>

namespace mipo::platform {

// The maker's web server, scheme and host without a trailing "/"; every
// page and service address is this followed by its path. MIPO_SITE_ROOT
// replaces it (tests point it at a local server), read in the spelling the
// web engine writes addresses in (see plainAddress).
QString SiteRoot();

// The address shown in the title and opened by the site links.
QString SiteAddress();

} // namespace mipo::platform
