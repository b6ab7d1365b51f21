#pragma once

#include <cstdint>
#include <string>

#include "platform/datetime.h"

// A place with its time-zone rule and its local clock. Pure computation.

// ---------------------------------------------------------------------------
// Time-zone record

// A daylight-saving transition rule, in the eight words of the Windows
// SYSTEMTIME record but with this program's own meaning:
//   wYear          always 0 (every year)
//   wMonth         1..12; 0: the zone has no daylight saving
//   wDayOfWeek     1 = Monday .. 7 = Sunday (NOT the Windows numbering)
//   wDay           occurrence of that weekday in the month: 1..4, 5 = the last
//   wHour, wMinute time of the transition on the local STANDARD clock
//   wSecond, wMilliseconds  always 0
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// A zone's offsets and rules in the layout of the Windows time-zone record
// (172 bytes). Biases are minutes, UT minus local time: a zone ahead of UT
// has a negative Bias, a clock put forward a negative DaylightBias.
struct TIME_ZONE_INFORMATION {
    std::int32_t Bias = 0;
    char16_t StandardName[32] = {};  // always empty
    SYSTEMTIME StandardDate;         // END of daylight saving
    std::int32_t StandardBias = 0;   // always 0
    char16_t DaylightName[32] = {};  // always empty
    SYSTEMTIME DaylightDate;         // START of daylight saving
    std::int32_t DaylightBias = 0;
};
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);

// ---------------------------------------------------------------------------
// Place and local time

// One stored location prepared for calculation.
class TPlace {
  public:
    // UseDST true; everything else zero or empty (a new place takes its
    // name from NewPlaceName).

    std::int32_t ID = 0;  // ID of tblLocations
    std::string Name;
    double Latitude = 0;   // degrees, north positive
    double Longitude = 0;  // degrees, WEST positive (the negated stored Lon)
    std::string City;
    // Minutes added to the peak periods when HasOffset is set.
    std::int32_t Offset = 0;
    std::int32_t TZ = 0;  // ID of tblTZ
    bool WeatherOK = false;
    bool UseDST = true;  // the zone observes daylight saving
    TIME_ZONE_INFORMATION TimeZone;
    bool HasOffset = false;  // Offset is not 0
};

// The name of a place the user has just made: "New Place " and a
// pseudo-random number 0..999.
std::string NewPlaceName();

// The local instant of a transition rule in Year: the wDay-th (5 and any
// larger count: the last) wDayOfWeek of wMonth, at wHour:wMinute. A weekday
// outside 1..7 gives day 1. Raises EConvertError "Invalid argument to date
// encode" for a month outside 1..12 and "Invalid argument to time encode"
// for an hour above 23 or a minute above 59.
TDateTime TransitionDate(const SYSTEMTIME& Rule, std::uint16_t Year);

// The local clock time of the UT instant T. Daylight saving is considered
// when UseDST is set and both rules have a month; both transitions are taken
// in the calendar year of T's UT date and compared with the local STANDARD
// time, the end too (so a rule's end hour is on the standard clock). When
// the end comes before the start in the year (southern zones) daylight saving
// runs over the new year; equal instants mean daylight saving all year.
// KeepDay: when the local date is the UT date plus or minus one, the local
// clock time is put on the UT date instead.
// Raises EConvertError for a rule that TransitionDate refuses.
TDateTime UTToLocalTime(const TIME_ZONE_INFORMATION& TimeZone, bool UseDST, bool KeepDay,
                        TDateTime T);
