#pragma once

#include "support/SiteFixture.h"

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <memory>

// A test suite against one stand-in web server, started once for the suite;
// every test starts with an empty request log. Base is the suite's own
// fixture (a window fixture, for example), set up first.
template <class Base>
class SiteSuite : public Base {
protected:
    static void SetUpTestSuite() { site_ = std::make_unique<SiteFixture>(); }
    static void TearDownTestSuite() { site_.reset(); }
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(site_->running());
        site_->clearRequests();
    }
    static SiteFixture& site() { return *site_; }
    // An address on which nothing listens: a port that was free a moment ago.
    static QString closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/a.flv").arg(port);
    }

private:
    static inline std::unique_ptr<SiteFixture> site_;
};

using SiteTest = SiteSuite<testing::Test>;
