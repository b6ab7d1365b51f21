#pragma once

#include <array>
#include <string>

#include "vocabulary/kinds.h"

// The display vocabulary shared by the result rows, the text export and the
// report.

// Name of a stored weather value 0..8 ("?" for 0 and 1, which is also a day
// without a weather row); any other value has no name (empty).
void WeatherKindName(int Value, std::string& Name);
std::string WeatherKindName(int Value);

// Moon index 1..8 (1 = new moon) minus one.
inline const std::array<std::string, miMorningCrescent> MoonPhaseNames = {
    "New",  "Evening crescent", "First quarter", "Waxing gibbous",
    "Full", "Waning gibbous",   "Last quarter",  "Morning crescent"};

// Chance rating 0..4; 3 and 4 share their name.
inline const std::array<std::string, chBest + 1> ChanceNames = {"Bad", "Average", "Good",
                                                                "Excellent", "Excellent"};
