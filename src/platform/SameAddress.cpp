/*
 * Brings addresses to one encoded spelling, then compares two by that spelling.
 */
#include "platform/SameAddress.h"

namespace mipo::platform {

QByteArray plainAddress(const QUrl& url)
{
    QUrl u = url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    u.setScheme(u.scheme().toLower());
    if ((u.scheme() == QLatin1String("http") && u.port() == 80) || (u.scheme() == QLatin1String("https") && u.port() == 443))
        u.setPort(-1);
    if (!u.host().isEmpty() && u.path().isEmpty())
        u.setPath(QStringLiteral("/"));
    return u.toEncoded();
}

bool sameAddress(const QUrl& a, const QUrl& b)
{
    return plainAddress(a) == plainAddress(b);
}

} // namespace mipo::platform
