#pragma once

#include <cmath>

#include "platform/datetime.h"

// Small helpers shared by the day calculation and the ratings.

namespace solunar_internal {

inline constexpr TDateTime kNone = -1;
inline constexpr double kHour = 1.0 / 24;

// The fractional part with the sign of x, as the times of day are compared:
// a period 20 minutes before midnight (-20 min) stays before the morning.
inline double Frac(double x) {
    return x - std::trunc(x);
}

}  // namespace solunar_internal
