#pragma once

// Angles of the globe picture and its shoreline data: radians from degrees.
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegToRad = kPi / 180.0;
