#include "platform/SiteRoot.h"

#include "platform/SameAddress.h"

#include <QUrl>

namespace mipo::platform {

QString SiteRoot()
{
    QString root = qEnvironmentVariable("MIPO_SITE_ROOT");
    if (root.isEmpty())
        root = QStringLiteral("http://www.zeviz.example");
    // In the spelling the web engine writes addresses in, however the
    // variable spells it: the pages' addresses are built on the root and
    // compared with the ones the engine reports.
    if (const QUrl url(root); url.isValid() && !url.host().isEmpty())
        root = QString::fromLatin1(plainAddress(url));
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
