/*
 * Checks the process-wide Random source through its static calls: one seed always repeats the same
 * sequence, next stays within [0, 1) and spreads evenly, and below gives whole numbers.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>
#include <vector>

using mipo::platform::Random;

TEST(Random, SeedFixesTheSequence)
{
    Random::seed(1234.5);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Random::next());
    Random::seed(1234.5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Random::next(), first[i]);
}

TEST(Random, ValuesStayInRangeAndCoverAllSixteenDigits)
{
    Random::seed(42);
    // Each draw falls into one of sixteen buckets by r * 16; 16000 draws give about 1000 per
    // bucket, so more than 700 leaves a wide margin.
    int seen[16] = {};
    for (int i = 0; i < 16000; ++i) {
        const double r = Random::next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ++seen[static_cast<int>(r * 16)];
    }
    for (int d = 0; d < 16; ++d)
        EXPECT_GT(seen[d], 700) << "digit " << d;
}

TEST(Random, BelowGivesWholeNumbersInRange)
{
    Random::seed(7);
    for (int i = 0; i < 1000; ++i) {
        const int v = Random::below(100000) + 187;
        EXPECT_GE(v, 187);
        EXPECT_LE(v, 100186);
    }
}
