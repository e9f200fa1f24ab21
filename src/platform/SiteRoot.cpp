#include "platform/SiteRoot.h"

namespace mipo::platform {

QString SiteRoot()
{
    QString root = qEnvironmentVariable("MIPO_SITE_ROOT");
    if (root.isEmpty())
        root = QStringLiteral("http://www.zeviz.example");
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString SiteAddress()
{
    QString host = SiteRoot();
    const qsizetype scheme = host.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        host = host.mid(scheme + 3);
    return host;
}

} // namespace mipo::platform
