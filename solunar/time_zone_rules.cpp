/*
 * Converts UT instants to a place's local clock, using a Windows-layout zone record whose
 * daylight-saving rules name a weekday occurrence in a month. TransitionDate turns a rule into a
 * local date for a year, and UTToLocalTime applies the bias and, within the daylight span, the
 * daylight bias.
 */
#include "solunar/time_zone_rules.h"

#include <random>
#include <string>

namespace {

// Weekday 1 = Monday .. 7 = Sunday.
int MondayFirstWeekday(TDateTime date) {
    return (DayOfWeek(date) + 5) % 7 + 1;
}

}  // namespace

std::string NewPlaceName() {
    std::random_device seed;
    std::uniform_int_distribution<int> number(0, 999);
    return "New Place " + std::to_string(number(seed));
}

TDateTime TransitionDate(const SYSTEMTIME& Rule, std::uint16_t Year) {
    int day = 1;
    int count = 0;
    // Days past the month's end fail TryEncodeDate and stop the scan, so a larger count keeps the
    // last match: wDay 5 gives the month's last such weekday.
    for (int d = 1; d <= 31; ++d) {
        TDateTime date = 0;
        if (!TryEncodeDate(Year, Rule.wMonth, d, date)) {
            break;
        }
        if (MondayFirstWeekday(date) == Rule.wDayOfWeek) {
            day = d;
            if (++count == Rule.wDay) {
                break;
            }
        }
    }
    // A month outside 1..12 fails at day 1, and this EncodeDate then raises.
    return EncodeDate(Year, Rule.wMonth, day) +
           EncodeTime(Rule.wHour, Rule.wMinute, Rule.wSecond, Rule.wMilliseconds);
}

TDateTime UTToLocalTime(const TIME_ZONE_INFORMATION& TimeZone, bool UseDST, bool KeepDay,
                        TDateTime T) {
    // Bias is UT minus local in minutes: Bias -60 gives T + 60/1440, one hour ahead.
    TDateTime local = T - TimeZone.Bias / kMinutesPerDay;
    if (UseDST && TimeZone.StandardDate.wMonth != 0 && TimeZone.DaylightDate.wMonth != 0) {
        int year = 0, month = 0, day = 0;
        DecodeDate(T, year, month, day);
        const auto y = static_cast<std::uint16_t>(year);
        const TDateTime end = TransitionDate(TimeZone.StandardDate, y);
        const TDateTime start = TransitionDate(TimeZone.DaylightDate, y);
        // With the start after the end, daylight saving spans the new year; equal instants make
        // every local time daylight.
        const bool daylight =
            start < end ? start <= local && local < end : local < end || local >= start;
        local -= (daylight ? TimeZone.DaylightBias : TimeZone.StandardBias) / kMinutesPerDay;
    }
    // Only a one-day difference moves the clock time onto the UT date.
    if (KeepDay && std::fabs(DateOf(T) - DateOf(local)) == 1) {
        local = ComposeDateTime(DateOf(T), TimeOf(local));
    }
    return local;
}
