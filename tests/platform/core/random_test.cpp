/*
 * Checks that integer draws exclude the upper bound while float draws may reach it, and that equal
 * seeds give equal sequences.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.h"

using namespace binrun;

namespace {

TEST(RandomTest, IntegersLeaveOutTheUpperBoundAndCoverTheRest) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(r.range(9, 14));  // the extra time's draw
    EXPECT_EQ(seen, (std::set<int>{9, 10, 11, 12, 13}));
    // An empty or reversed range returns its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        // The span here is 4294967295, which does not fit in an int.
        const int v = r.range(-2147483647 - 1, 2147483647);  // the widest span does not overflow
        EXPECT_LT(v, 2147483647);
    }
}

TEST(RandomTest, FloatsStayWithinBothBoundsAndTheSameSeedRepeats) {
    Random a(3), b(3);
    for (int i = 0; i < 5000; ++i) {
        const float v = a.range(-1.5f, 2.5f);
        EXPECT_GE(v, -1.5f);
        EXPECT_LE(v, 2.5f);
        // Both generators must draw equally often to stay in step.
        EXPECT_EQ(v, b.range(-1.5f, 2.5f));
    }
    EXPECT_EQ(a.range(4.0f, 4.0f), 4.0f);
}

}  // namespace
