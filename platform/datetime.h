#pragma once

#include <cstdint>

// A point in time as days since 1899-12-30 0h; the fraction is the time of
// day. Before that epoch the value is negative and the fraction still counts
// forward from the start of the day: -1.25 is 1899-12-29 06:00.
using TDateTime = double;

// Names that say which kind of value a TDateTime holds; all are days, and -1
// stands for "none" wherever a record allows it.
// A local calendar date and clock time: days since 1899-12-30 0h local time,
// the fraction the clock time.
using TLocalDateTime = TDateTime;
// A Universal Time instant: days since 1899-12-30 0h UT.
using TUTInstant = TDateTime;
// A whole day number: days since 1899-12-30, no fraction.
using TDayNumber = TDateTime;
// A time of day as a fraction of a day: 0 is midnight, 0.5 noon, 1.0 the
// midnight that ends the day. A peak period relative to its day may also lie
// up to 30 minutes before the day's midnight (negative).
using TTimeOfDay = TDateTime;

inline constexpr double kHoursPerDay = 24.0;
inline constexpr double kMinutesPerDay = 24.0 * 60.0;
inline constexpr double kSecondsPerDay = 24.0 * 60.0 * 60.0;
inline constexpr std::int64_t kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

// Gregorian leap year: divisible by 4 and not by 100, or divisible by 400.
bool IsLeapYear(int year);

// Days in the given month of the proleptic Gregorian calendar; 0 for a month
// outside 1..12.
int DaysInAMonth(int year, int month);

// Whole day number of a date in years 1..9999; false for any other date.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// As TryEncodeDate; raises EConvertError "Invalid argument to date encode".
TDateTime EncodeDate(int year, int month, int day);

// Fraction of a day; false unless hour < 24, minute < 60, second < 60 and
// millisecond < 1000.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time);
// As TryEncodeTime; raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// Calendar date of a value; the time of day is rounded to the millisecond
// first, so 23:59:59.9996 belongs to the next day. Raises EConvertError
// "Invalid argument to date encode" outside years 1..9999.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
// Time of day of a value, rounded to the millisecond. Raises EConvertError
// "Invalid argument to time encode" for a value that is not finite or lies
// beyond years 1..9999.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

// Whether DecodeDate and DecodeTime take Value: finite and within years
// 1..9999. A stored value that is not is no date.
bool IsCalendarValue(TDateTime Value);

// The local date and time now, to the millisecond. Computation code takes
// its instants as arguments; only the edges of the program read the clock.
TDateTime Now();

// Day of the week: 1 = Sunday .. 7 = Saturday. Raises EConvertError "Invalid
// argument to date encode" for a value that is not finite or lies beyond
// years 1..9999.
int DayOfWeek(TDateTime value);

// The date part of a value: its whole day number (for negative values the
// day that the fraction counts forward from).
TDateTime DateOf(TDateTime value);
// The time-of-day fraction of a value, 0 <= result < 1.
double TimeOf(TDateTime value);
// Date plus time of day, respecting the forward-counting fraction of
// negative dates: ComposeDateTime(-1, 0.25) is -1.25.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
