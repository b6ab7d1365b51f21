#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/datetime.h"
#include "vocabulary/kinds.h"

// The chance ratings of a day: the hour windows and options they read, the
// eighteen ratings, and the tests on times of day they are built from.

class TDayInfo;

// An hour-window set: morning from, morning till, afternoon from, afternoon
// till, as times of day 0..1 (an afternoon till of midnight is 1.0).
using THourWindows = std::array<TTimeOfDay, 4>;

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

// Ratings 0..4 (TChance) by activity (0 fishing, 1 big game, 2 small game), hours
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

// How the sun keeps a day: it rises or sets at least once, or it neither
// rises nor sets and stays above the horizon the whole day (the midnight
// sun) or below it (the polar night).
enum class TSunDay : std::uint8_t { RisesOrSets, UpAllDay, DownAllDay };

// The sun of a day from its sunrise and sunset (-1 none) and its sun-up flag,
// as calculated or stored: without sunrise and sunset the flag tells whether
// the sun stays up. A day on which the sun only rises or only sets rises or
// sets.
TSunDay SunDayOf(bool SunUp, TLocalDateTime SunRise, TLocalDateTime SunSet);

// dcNoTime (T = -1), dcDaylight (from 30 minutes before sunrise to one hour
// after sunset; a missing sunrise counts as 00:00; all day while the sun
// stays up), dcDark.
TDaylightClass DaylightClass(const TDayInfo& Day, TTimeOfDay T);

// T (not -1) within 30 minutes of the morning or the afternoon window.
bool InHourWindows(const THourWindows& Windows, TTimeOfDay T);

// The result picture's daylight test: Flag set, T not -1, T no more than 30
// minutes before Start and, unless End is -1, no more than 30 minutes after End.
// With Flag set and neither Start nor End (the sun up all day) that is any
// period of the day.
bool InPeriodWindow(bool Flag, TTimeOfDay T, TLocalDateTime Start, TLocalDateTime End);
