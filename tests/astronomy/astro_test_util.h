#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/extended.h"

// One second as a fraction of a day (TDateTime).
inline constexpr double kSecond = 1.0 / 86400;

// |actual - expected| within half a unit of the last decimal given.
inline void ExpectDigits(Extended actual, double expected, int decimals, const char* what) {
    const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-12;
    EXPECT_NEAR(static_cast<double>(actual), expected, tolerance) << what;
}
