#pragma once

#include <string>
#include <string_view>

// Coordinate texts: latitudes and longitudes as people read and type them.
//
// Accepted input, blanks anywhere and letters in any case: decimal degrees
// ("45.5"), degrees and minutes ("45:30", "45:30:"), or degrees, minutes and
// seconds ("45:30:36.5"), each with at most one hemisphere letter anywhere
// ("n", "s" for latitudes; "e", "w" for longitudes). Only the letter "s" or
// "w" makes a value negative: a minus sign is dropped. The decimal separator
// is always "." whatever the machine's locale.

// A latitude or longitude that is not set or not valid.
inline constexpr double kNoCoordinate = 1000.0;

// Degrees, positive north, within -90..90; kNoCoordinate for any other text.
double StrToLatitude(std::string_view Text);
// Degrees, positive east, within -180..180; kNoCoordinate for any other text.
double StrToLongitude(std::string_view Text);

bool ValidLatitude(std::string_view Text);
bool ValidLongitude(std::string_view Text);

// "DD:MM:S.SS" and "DDD:MM:S.SS", rounded to hundredths of a second, with a
// leading "N"/"S" or "E"/"W" when WithLetter is set (45.5 gives "N45:30:0.00",
// 5.25 gives "005:15:0.00"). Empty for kNoCoordinate and for any value that
// is no coordinate (not finite or beyond the pole or the date line).
std::string LatitudeToStr(double Value, bool WithLetter);
std::string LongitudeToStr(double Value, bool WithLetter);
