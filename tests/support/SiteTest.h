#pragma once

#include "support/SiteFixture.h"

#include <gtest/gtest.h>
#include <memory>

// A test suite against one stand-in web server, started once for the suite;
// every test starts with an empty request log.
class SiteTest : public testing::Test {
protected:
    static void SetUpTestSuite() { site_ = std::make_unique<SiteFixture>(); }
    static void TearDownTestSuite() { site_.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(site_->running());
        site_->clearRequests();
    }
    static SiteFixture& site() { return *site_; }

private:
    static inline std::unique_ptr<SiteFixture> site_;
};
