#pragma once

#include "platform/datetime.h"

// The lunar-day constants of the peak periods.

// Durations as fractions of a day. A quarter lunar day is 6 h 12 min 30 s
// (149/576 d); the others double it. The period margin is 30 minutes.
inline constexpr TDateTime LunarQuarterDay = static_cast<double>(((6 * 60 + 12) * 60 + 30) * 1000) /
                                             static_cast<double>(kMillisecondsPerDay);
inline constexpr TDateTime LunarHalfDay = 2 * LunarQuarterDay;
inline constexpr TDateTime LunarDay = 2 * LunarHalfDay;
inline constexpr TDateTime PeriodMargin =
    static_cast<double>(30 * 60 * 1000) / static_cast<double>(kMillisecondsPerDay);
