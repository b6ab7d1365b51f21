#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/datetime.h"

// The solunar day: a place with its time-zone rule, its local clock, and one
// local calendar day with its sun and moon events, peak periods and chance
// ratings. Pure computation: everything comes in through the place, the day
// and the rating options.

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
    // Name "New Place " and a pseudo-random number 0..999; UseDST true;
    // everything else zero or empty.
    TPlace();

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

// ---------------------------------------------------------------------------
// Day calculation

// The event kinds of EventLocalTime.
enum TEventKind : std::uint8_t {
    ekSunRise = 0,
    ekSunSet = 1,
    ekMoonRise = 2,
    ekMoonSet = 3,
    ekMoonTransit = 4,
};

// The day's event of a kind for a place. D is the local calendar day (a whole
// day number).
//
// The event of the day is the earliest of the events of the UT days D - 1, D
// and D + 1 (a local day overlaps no others) whose local date and time,
// converted without KeepDay, falls on D. A UT day can hold two events of a
// kind (a sunset that comes a little earlier each day as it passes 0h UT, as
// at New York in August; the moon's rising and setting near the poles), and
// either can be the one of the local day; where the local day holds two, the
// earlier is taken.
//
// Kinds 0..3: the local date and time of the event, or -1 when no event falls
// on D. Nothing is averaged from neighbouring days.
// Kind 4 (moon transit): the UT instant of the upper transit whose local time
// falls on D. A day without one (about once a lunar month) still needs an
// anchor for its peak periods: the UT instant of the last transit before the
// day (the previous day's), else of the first one after it; -1 only when the
// UT days D - 1, D and D + 1 have no transit at all.
//
// E_NoRiseSet of the astronomy routines means "no event that UT day"; every
// other error (an invalid daylight-saving rule) reaches the caller.
TDateTime EventLocalTime(std::uint8_t Kind, const TPlace& Place, TDateTime D);

// A period instant T as a time of day relative to the day D: from -30
// minutes (the evening before) up to 30 minutes after midnight (a time just
// after midnight reads as its clock time, e.g. 00:05), else -1.
TDateTime PeriodTimeOfDay(TDateTime T, TDateTime D);

// Phase index 1..8 (1 new .. 8 morning crescent) from the illuminated
// fraction and whether the moon is waxing.
std::uint8_t MoonPhaseIndex(double Illumination, bool Waxing);

// An hour-window set: morning from, morning till, afternoon from, afternoon
// till, as times of day 0..1 (an afternoon till of midnight is 1.0).
using THourWindows = std::array<TDateTime, 4>;

// What the chance ratings read from the user's preferences (ReadRatingOptions
// reads them from the options); the defaults are what the program reads while
// an option is not stored.
struct TRatingOptions {
    // A major period in the dark rates as in daylight without the twilight
    // rules, instead of 0.
    bool NightPeaks = false;
    // The second major period also counts for hunting.
    bool MinorPeaks = true;
    THourWindows WorkdayHours = {7.0 / 24, 8.0 / 24, 18.0 / 24, 21.0 / 24};
    THourWindows HolidayHours = {7.0 / 24, 12.0 / 24, 24.0 / 24, 21.0 / 24};
};

// Ratings 0..4 by activity (0 fishing, 1 big game, 2 small game), hours
// (1 workday, 2 holiday, 3 all day) and weather use (1 without, 2 with).
class TChances {
  public:
    // Raises std::out_of_range for an index outside those ranges.
    std::int32_t& operator()(int Activity, int Hours, int WithWeather);
    std::int32_t operator()(int Activity, int Hours, int WithWeather) const;
    void Clear() { Values_.fill(0); }

  private:
    static std::size_t Index(int Activity, int Hours, int WithWeather);
    std::array<std::int32_t, 18> Values_{};
};

// One place and one local calendar day, and everything computed for them. A
// time of -1 means "none" throughout.
class TDayInfo {
  public:
    TPlace Place;
    TDateTime Date = -1;      // the local day, a whole day number; set by the caller
    TDateTime MoonRise = -1;  // local date and clock time
    TDateTime MoonSet = -1;
    // UT instant of the moon's upper transit chosen for the day: the anchor of
    // the periods (see EventLocalTime).
    TDateTime MoonTransit = -1;
    bool MoonUp = false;         // false without moonrise and moonset, or without a transit
    std::string MoonMessage;     // "No moonrise." or "No moonset."
    std::uint8_t MoonIndex = 0;  // 1..8
    double MoonAge = -1;         // days
    // The periods' centres as times of day relative to Date (see
    // PeriodTimeOfDay), -1 none.
    TDateTime Major1 = -1;  // moon overhead
    TDateTime Major2 = -1;  // moon underfoot
    TDateTime Minor1 = -1;
    TDateTime Minor2 = -1;
    std::uint8_t Peak0 = 0;  // 1 when Major1 was found
    TDateTime SunRise = -1;  // local date and clock time
    TDateTime SunSet = -1;
    bool SunUp = false;      // false without sunrise and sunset
    std::string SunMessage;  // "No sunrise." or "No sunset."
    TChances Chances;
    std::uint8_t Weather = 0;  // the day's weather value 0..8, set by the caller

    // Fills the sun, moon and period fields for Place and Date. The messages,
    // Peak0 and the four periods are cleared first, so nothing carries over
    // from a day calculated before. Errors other than "no event" (an invalid
    // daylight-saving rule, a moon-phase error) reach the caller.
    void Calculate();

    // Fills all 18 Chances from what Calculate left and from Weather.
    void RateChances(const TRatingOptions& Options);

  private:
    // The astronomy answers of the last UT days asked, for the place's
    // coordinates: a run over consecutive days asks for each UT day on up to
    // three local days. An answer is exactly what asking again would give; it
    // depends on the kind, the UT day and the coordinates alone (the time
    // zone only decides which of its events fall on a local day).
    struct TEventAnswer {
        std::uint8_t Kind = 0;
        TDateTime UTDay = std::numeric_limits<double>::quiet_NaN();  // never equal: empty
        double Latitude = 0;
        double Longitude = 0;
        std::vector<TDateTime> Instants;  // UT, in time order; none that UT day
    };
    // The answer stays valid until the next call.
    const std::vector<TDateTime>& AskEvents(std::uint8_t Kind, TDateTime UTDay);
    std::array<TEventAnswer, 32> Answers_{};
    std::size_t NextAnswer_ = 0;
};

// 0 no time (T = -1), 1 daylight (from 30 minutes before sunrise to one hour
// after sunset; a missing sunrise counts as 00:00), 2 dark.
std::uint8_t DaylightClass(const TDayInfo& Day, TDateTime T);

// T (not -1) within 30 minutes of the morning or the afternoon window.
bool InHourWindows(const THourWindows& Windows, TDateTime T);

// The result picture's daylight test: Flag set, T not -1, T no more than 30
// minutes before Start and, unless End is -1, no more than 30 minutes after End.
bool InPeriodWindow(bool Flag, TDateTime T, TDateTime Start, TDateTime End);
