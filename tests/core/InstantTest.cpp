#include "core/Instant.h"

#include <gtest/gtest.h>

#include <limits>

// The dates a library stores are the ones a package carries: from the start of the year 940 to the
// start of the year 3000, both included.
TEST(InstantTest, StorableDatesSpanTheYears940To3000) {
    constexpr double kLimit = 32'503'680'000.0;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double unixSeconds;
        bool storable;
    } cases[] = {
        // clang-format off
        {0, true},
        {kLimit, true},
        {-kLimit, true},
        {kLimit + 1, false},
        {-kLimit - 1, false},
        {-62'135'596'800, false}, // 0001-01-01
        {kInfinity, false},
        {-kInfinity, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(Instant::fromUnixSeconds(c.unixSeconds).isStorable(), c.storable) << c.unixSeconds;
}
