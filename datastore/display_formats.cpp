// Dates, clock times and time spans as the displays show them, and the hour
// windows of the options.

#include <cmath>
#include <cstdio>

#include "datastore/clock_format.h"
#include "datastore/data_module.h"
#include "datastore/option_table.h"

std::string FormatClockTime(TDateTime Time, bool Hour24) {
    // The time of day counted forward from the start of the value's own day:
    // -20 minutes is 23:40 of the evening before (not 00:20, as a date-time
    // before the epoch would read). A value that is no time shows nothing.
    if (!std::isfinite(Time)) {
        return {};
    }
    const double fraction = Time - std::floor(Time);
    long long ms = std::llround(fraction * static_cast<double>(kMillisecondsPerDay));
    if (ms >= kMillisecondsPerDay) {
        ms = 0;
    }
    const int hour = static_cast<int>(ms / 3600000);
    const int minute = static_cast<int>(ms / 60000 % 60);
    // Written digit by digit: an export writes clock texts by the million.
    const int shown = Hour24 ? hour : (hour % 12 == 0 ? 12 : hour % 12);
    char text[8] = {static_cast<char>('0' + shown / 10),
                    static_cast<char>('0' + shown % 10),
                    ':',
                    static_cast<char>('0' + minute / 10),
                    static_cast<char>('0' + minute % 10),
                    ' ',
                    hour < 12 ? 'a' : 'p',
                    'm'};
    return std::string(text, Hour24 ? 5 : 8);
}

std::string FormatClockDate(TDateTime Date, bool DayFirst) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    int year = 0, month = 0, day = 0;
    DecodeDate(DateOf(Date), year, month, day);
    const char* weekday = kDays[DayOfWeek(Date) - 1];
    const int first = DayFirst ? day : month;
    const int second = DayFirst ? month : day;
    if (year < 0 || year > 9999) {
        char text[32];
        std::snprintf(text, sizeof text, "%s, %02d/%02d/%04d", weekday, first, second, year);
        return text;
    }
    // Written digit by digit: an export writes a date for every day.
    const char text[15] = {weekday[0],
                           weekday[1],
                           weekday[2],
                           ',',
                           ' ',
                           static_cast<char>('0' + first / 10),
                           static_cast<char>('0' + first % 10),
                           '/',
                           static_cast<char>('0' + second / 10),
                           static_cast<char>('0' + second % 10),
                           '/',
                           static_cast<char>('0' + year / 1000),
                           static_cast<char>('0' + year / 100 % 10),
                           static_cast<char>('0' + year / 10 % 10),
                           static_cast<char>('0' + year % 10)};
    return std::string(text, sizeof text);
}

std::string TDisplayFormat::Time(TDateTime Value) const {
    if (Value == -1) {
        return "--:--";
    }
    return FormatClockTime(Value, Hour24);
}

std::string TDisplayFormat::Span(TDateTime Start, TDateTime Finish) const {
    const std::string s = Time(Start);
    const std::string f = Time(Finish);
    if (Finish >= Start) {
        return s + " - " + f;
    }
    return "- " + f + ", " + s + " - ";  // over midnight
}

TDisplayFormat TdmQuorvane::DisplayFormat() {
    TDisplayFormat format;
    format.DayFirst = ReadOption(*this, TBoolOption::EUDate);
    format.Hour24 = ReadOption(*this, TBoolOption::Hr24);
    return format;
}

std::string TdmQuorvane::FormatDisplayDate(TDateTime Date) {
    return FormatClockDate(Date, ReadOption(*this, TBoolOption::EUDate));
}

std::string TdmQuorvane::FormatDisplayTime(TDateTime Time) {
    TDisplayFormat format;
    format.Hour24 = ReadOption(*this, TBoolOption::Hr24);
    return format.Time(Time);
}

std::string TdmQuorvane::FormatTimeSpan(TDateTime Start, TDateTime Finish) {
    TDisplayFormat format;
    format.Hour24 = ReadOption(*this, TBoolOption::Hr24);
    return format.Span(Start, Finish);
}

void TdmQuorvane::HourWindows(const TIntOption (&Keys)[4], std::array<TTimeOfDay, 4>& Hours) {
    const auto hour = [this](TIntOption Key) {
        return ReadOption(*this, Key, TOptionSite::HourOperations);
    };
    // Morning values are hours 0..12, afternoon values hours after noon.
    Hours[0] = hour(Keys[0]) / 24.0;
    Hours[1] = hour(Keys[1]) / 24.0;
    Hours[2] = (12 + hour(Keys[2])) / 24.0;
    Hours[3] = (12 + hour(Keys[3])) / 24.0;
}

void TdmQuorvane::GetWorkdayHours(std::array<TTimeOfDay, 4>& Hours) {
    HourWindows(
        {TIntOption::WrkAM, TIntOption::WrkAMTill, TIntOption::WrkPM, TIntOption::WrkPMTill},
        Hours);
}

void TdmQuorvane::GetHolidayHours(std::array<TTimeOfDay, 4>& Hours) {
    HourWindows({TIntOption::HDAM, TIntOption::HDAMTill, TIntOption::HDPM, TIntOption::HDPMTill},
                Hours);
}
