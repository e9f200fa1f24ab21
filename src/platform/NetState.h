#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace mipo::platform {

// Whether the machine has a connection to the outside: a network interface
// other than loopback is up and a route goes through it. Passes back the
// name of that interface when asked; the flags are always 0.
bool GetNetState(qint32* flags = nullptr, QString* connectionName = nullptr);

class NetState {
public:
    // Tests fix the answer; std::nullopt asks the system again. The
    // environment variable MIPO_NET_STATE ("0" or "1") does the same for a
    // whole process, so a test can start the program offline or online.
    static void setOverride(std::optional<bool> online);
    static std::optional<bool> override();

    // The decision itself, over the text of /proc/net/route and
    // /proc/net/ipv6_route and the names of the interfaces that are up
    // (loopback excluded). Returns the first interface with a live route.
    static QString routedInterface(const QString& ipv4Routes, const QString& ipv6Routes, const QSet<QString>& upInterfaces);
};

} // namespace mipo::platform
