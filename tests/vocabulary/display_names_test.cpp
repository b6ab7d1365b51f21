/*
 * Checks the weather-kind names, the moon-phase and chance tables, and that the lunar constants
 * equal the day fractions EncodeTime gives for their clock times.
 */
#include <gtest/gtest.h>

#include "vocabulary/display_names.h"
#include "vocabulary/lunar_constants.h"

namespace {

TEST(Vocabulary, WeatherNamesAsShown) {
    const char* const expected[] = {"?",           "?",     "Sunny",        "Ovecast",
                                    "Cloudy",      "Rainy", "Thunderstorm", "Blizzard",
                                    "Extreme cold"};
    for (int v = 0; v <= 8; ++v) {
        // Starting from a non-empty string shows that the filling overload replaces the text, not
        // appends to it.
        std::string name = "stale";
        WeatherKindName(v, name);
        EXPECT_EQ(name, expected[v]) << v;
    }
    // Past either end of 0..8 the returning overload gives an empty name.
    EXPECT_EQ(WeatherKindName(9), "");
    EXPECT_EQ(WeatherKindName(-1), "");
}

TEST(Vocabulary, MoonPhasesAndChances) {
    EXPECT_EQ(MoonPhaseNames[0], "New");
    EXPECT_EQ(MoonPhaseNames[1], "Evening crescent");
    EXPECT_EQ(MoonPhaseNames[4], "Full");
    EXPECT_EQ(MoonPhaseNames[7], "Morning crescent");
    EXPECT_EQ(ChanceNames[0], "Bad");
    EXPECT_EQ(ChanceNames[2], "Good");
    EXPECT_EQ(ChanceNames[3], "Excellent");
    EXPECT_EQ(ChanceNames[4], "Excellent");
}

TEST(Vocabulary, LunarConstantsAreTheEncodedTimes) {
    // 6 h 12 min 30 s is 22350 of a day's 86400 seconds, which reduces to 149/576.
    EXPECT_EQ(LunarQuarterDay, EncodeTime(6, 12, 30, 0));
    EXPECT_NEAR(LunarQuarterDay, 149.0 / 576.0, 1e-16);
    EXPECT_EQ(LunarHalfDay, 2 * EncodeTime(6, 12, 30, 0));
    EXPECT_NEAR(LunarDay, 1.0 + 50.0 / 1440.0, 1e-15);  // 24 h 50 min
    EXPECT_EQ(PeriodMargin, EncodeTime(0, 30, 0, 0));
    // 30 minutes of 1440 is 1/48, and the test holds it to exact equality, not a tolerance.
    EXPECT_EQ(PeriodMargin, 1.0 / 48.0);
}

}  // namespace
