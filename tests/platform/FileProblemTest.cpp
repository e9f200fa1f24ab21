#include "platform/FileProblem.h"
#include "platform/MediaFile.h"
#include "platform/WrittenFile.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace mipo::platform;

namespace {

// The words of a write that failed, with the error number the system gives.
QString boxWords(FileProblem problem)
{
    return writeFailureText({problem, ENOSPC});
}

QString traceWords(FileProblem problem)
{
    return writeFailureCause({problem, ENOSPC});
}

} // namespace

// Each place that tells what stands at a path says every cause it meets in
// words of its own: none left without words, and no two causes said alike,
// as a table that gave one cause another's words, or a look-up that read
// the wrong one, would say them. Nothing to say has no words anywhere.
TEST(FileProblem, EachPlaceSaysEveryCauseItMeetsInWordsOfItsOwn)
{
    using P = FileProblem;
    const std::vector<P> reading = {P::Missing, P::Folder, P::NotAFile, P::Unreadable, P::OpenFailed};
    // The boxes of a file not written also tell why the settings, read
    // before they are written anew, could not be read; a file that is not
    // there holds nothing yet.
    const std::vector<P> kept = {P::Folder, P::NotAFile, P::Unreadable, P::OpenFailed, P::LinkToNothing,
                                 P::Taken,  P::NoFolder, P::Unwritable, P::WriteFailed};
    std::vector<P> every = kept;
    every.push_back(P::Missing);
    const struct {
        const char* place;
        std::function<QString(P)> words;
        std::vector<P> meets;
    } places[] = {
        {"the player's line", [](P p) { return mediaFileText(p); }, reading},
        {"the player's trace", [](P p) { return mediaFileCause(p); }, reading},
        {"the boxes of a file not written", boxWords, kept},
        {"the trace", traceWords, every},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.place);
        EXPECT_EQ(place.words(P::None), QString());
        std::map<QString, P> said;
        for (const P p : place.meets) {
            const QString words = place.words(p);
            EXPECT_FALSE(words.isEmpty()) << int(p);
            const auto [it, first] = said.emplace(words, p);
            EXPECT_TRUE(first) << int(p) << " is said as " << int(it->second) << " is: " << words.toStdString();
        }
    }
}
