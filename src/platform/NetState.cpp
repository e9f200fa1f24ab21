/*
 * Decides whether the machine is online. It looks for a route marked up whose device is an
 * interface that is up, running and not loopback. Routes come from /proc/net/route, then from
 * /proc/net/ipv6_route. A fixed answer set by setOverride, or otherwise by the MIPO_NET_STATE
 * environment value, takes precedence in GetNetState.
 */
#include "platform/NetState.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <ifaddrs.h>
#include <net/if.h>

namespace mipo::platform {

namespace {

// Holds the value set by setOverride. When set, it wins over the environment value.
std::optional<bool>& overrideSlot()
{
    static std::optional<bool> value;
    return value;
}

QString readAll(const char* path)
{
    // An unreadable file gives an empty text, so it contributes no routes.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

QSet<QString> interfacesUp()
{
    QSet<QString> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return names;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        // getifaddrs lists an interface once per address, and the set keeps each name once.
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
            names.insert(QString::fromLocal8Bit(a->ifa_name));
    }
    freeifaddrs(list);
    return names;
}

constexpr unsigned kRouteUp = 0x1; // RTF_UP

} // namespace

QString NetState::routedInterface(const QString& ipv4Routes, const QString& ipv6Routes, const QSet<QString>& upInterfaces)
{
    // /proc/net/route: a header line, then Iface Destination Gateway Flags ... (hex).
    const QStringList v4 = ipv4Routes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Row 0 is the header and is skipped. The first matching IPv4 row wins, before any IPv6 row is
    // looked at.
    for (qsizetype i = 1; i < v4.size(); ++i) {
        const QStringList f = v4[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (f.size() < 4)
            continue;
        bool ok = false;
        // The route file writes its fields in hex.
        const unsigned flags = f[3].toUInt(&ok, 16);
        if (ok && (flags & kRouteUp) && upInterfaces.contains(f[0]))
            return f[0];
    }
    // /proc/net/ipv6_route: no header; flags in field 8, device in field 9.
    for (const QString& line : ipv6Routes.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (f.size() < 10)
            continue;
        bool ok = false;
        const unsigned flags = f[8].toUInt(&ok, 16);
        if (ok && (flags & kRouteUp) && upInterfaces.contains(f[9]))
            return f[9];
    }
    return {};
}

void NetState::setOverride(std::optional<bool> online)
{
    overrideSlot() = online;
}

std::optional<bool> NetState::override()
{
    if (overrideSlot())
        return overrideSlot();
    const QByteArray env = qgetenv("MIPO_NET_STATE");
    if (env == "0")
        return false;
    if (env == "1")
        return true;
    // Any value other than "0" or "1", or none at all, leaves the state to the route tables.
    return std::nullopt;
}

bool GetNetState(qint32* flags, QString* connectionName)
{
    // The flags are only ever cleared here.
    if (flags)
        *flags = 0;
    if (const auto fixed = NetState::override()) {
        if (connectionName)
            *connectionName = *fixed ? QStringLiteral("test") : QString();
        return *fixed;
    }
    const QString name = NetState::routedInterface(readAll("/proc/net/route"), readAll("/proc/net/ipv6_route"), interfacesUp());
    if (connectionName)
        *connectionName = name;
    return !name.isEmpty();
}

} // namespace mipo::platform
