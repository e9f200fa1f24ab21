/*
 * Checks how NetState picks the interface that carries traffic from the IPv4 and IPv6 route texts
 * and the set of up interfaces, and that an override fixes what GetNetState answers.
 */
#include "platform/NetState.h"

#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// Column header row of the IPv4 route text; cases put their route rows after it, and the IPv6-only
// case passes it alone as an IPv4 text with no routes.
const QString kHeader = QStringLiteral("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");

// One row of the table: both route texts, the names of up interfaces, and the expected interface,
// empty when none qualifies.
struct Case {
    const char* what;
    QString v4, v6;
    QSet<QString> up;
    QString expected;
};

TEST(NetState, RoutedInterfaceNeedsAnUpInterfaceWithALiveRoute)
{
    const QString eth0Default = kHeader + QStringLiteral("eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    const QString eth0Down = kHeader + QStringLiteral("eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n");
    const QString loOnly = kHeader + QStringLiteral("lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n");
    const QString v6 = QStringLiteral("00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                                      "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n");
    const Case cases[] = {
        {"default route on an up interface", eth0Default, {}, {QStringLiteral("eth0")}, QStringLiteral("eth0")},
        {"route whose flags say it is down", eth0Down, {}, {QStringLiteral("eth0")}, {}},
        {"interface is down", eth0Default, {}, {}, {}},
        {"only loopback routes", loOnly, {}, {QStringLiteral("eth0")}, {}},
        {"IPv6 route only", kHeader, v6, {QStringLiteral("wlan0")}, QStringLiteral("wlan0")},
        {"nothing readable", {}, {}, {QStringLiteral("eth0")}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetState::routedInterface(c.v4, c.v6, c.up), c.expected) << c.what;
}

TEST(NetState, OverrideFixesTheAnswer)
{
    NetState::setOverride(false);
    EXPECT_FALSE(GetNetState());
    NetState::setOverride(true);
    // Starts at -1 so that reading 0 afterwards shows GetNetState wrote it.
    qint32 flags = -1;
    QString name;
    EXPECT_TRUE(GetNetState(&flags, &name));
    EXPECT_EQ(flags, 0);
    // Set back to nullopt so the answer fixed here doesn't stay for later tests.
    NetState::setOverride(std::nullopt);
}

} // namespace
