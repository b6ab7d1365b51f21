#pragma once

#include <string>

// The hours of a day as the preferences page lists them in its hour combo
// boxes: lines joined by CR LF, none after the last. Line i of a whole-day
// or morning list stands for hour i; line i of an afternoon list for hour
// 12 + i, its last line (midnight) for hour 24.
struct THourLists {
    std::string HourList12;    // 24 lines, hours 0..23, "midnight", "      1 am" ..
    std::string HourList12AM;  // 13 lines, hours 0..12
    std::string HourList12PM;  // 13 lines, hours 12..24
    std::string HourList24;    // 24 lines, hours 0..23, "midnight", "           1" ..
    std::string HourList24AM;  // 13 lines, hours 0..12
    std::string HourList24PM;  // 13 lines, hours 12..24
};

// Builds the six lists afresh.
THourLists BuildHourLists();

// The six lists, built once on first use and constant afterwards.
const THourLists& HourLists();
