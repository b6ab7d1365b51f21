#pragma once

#include <array>
#include <string>

#include "platform/datetime.h"

// The display vocabulary shared by the result rows, the text export and the
// report, and the lunar-day constants of the peak periods.

// Name of a stored weather value 0..8 ("?" for 0 and 1, which is also a day
// without a weather row); any other value has no name (empty).
void WeatherKindName(int Value, std::string& Name);
std::string WeatherKindName(int Value);

// Moon index 1..8 (1 = new moon) minus one.
inline const std::array<std::string, 8> MoonPhaseNames = {
    "New",  "Evening crescent", "First quarter", "Waxing gibbous",
    "Full", "Waning gibbous",   "Last quarter",  "Morning crescent"};

// Chance rating 0..4; 3 and 4 share their name.
inline const std::array<std::string, 5> ChanceNames = {"Bad", "Average", "Good", "Excellent",
                                                       "Excellent"};

// Durations as fractions of a day. A quarter lunar day is 6 h 12 min 30 s
// (149/576 d); the others double it. The period margin is 30 minutes.
inline constexpr TDateTime LunarQuarterDay = static_cast<double>(((6 * 60 + 12) * 60 + 30) * 1000) /
                                             static_cast<double>(kMillisecondsPerDay);
inline constexpr TDateTime LunarHalfDay = 2 * LunarQuarterDay;
inline constexpr TDateTime LunarDay = 2 * LunarHalfDay;
inline constexpr TDateTime PeriodMargin =
    static_cast<double>(30 * 60 * 1000) / static_cast<double>(kMillisecondsPerDay);
