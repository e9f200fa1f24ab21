// Replays, through the same paths as the fuzz targets, every input that once
// crashed one (tests/web/fuzz-regressions/<target>/) and the targets' seed
// files. Each must run through and keep the promises the targets check.
#include "../../fuzz/DownloadListInput.h"
#include "../../fuzz/OnlineRoutesInput.h"
#include "../../fuzz/PageParserInput.h"
#include "../../fuzz/ServiceReplyInput.h"
#include "support/FuzzReplay.h"

TEST(WebFuzzRegressions, ServiceRepliesRunThroughTheReaders)
{
    replayKeptFuzzInputs(QStringLiteral("tests/web/fuzz-regressions/service_reply"), QStringLiteral("service_reply"),
                         mipo::fuzz::readServiceReply);
}

TEST(WebFuzzRegressions, PageAddressesRunThroughTheParser)
{
    replayKeptFuzzInputs(QStringLiteral("tests/web/fuzz-regressions/page_parser"), QStringLiteral("page_parser"),
                         mipo::fuzz::parsePageAddress);
}

TEST(WebFuzzRegressions, DownloadListsRunThroughTheQueue)
{
    replayKeptFuzzInputs(QStringLiteral("tests/web/fuzz-regressions/download_list"), QStringLiteral("download_list"),
                         mipo::fuzz::readDownloadInput);
}

TEST(WebFuzzRegressions, OnlineAddressesRunThroughTheDecisions)
{
    replayKeptFuzzInputs(QStringLiteral("tests/web/fuzz-regressions/online_routes"), QStringLiteral("online_routes"),
                         mipo::fuzz::routeAddress);
}
