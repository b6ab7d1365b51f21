// Dates, clock times and time spans as the displays show them, and the hour
// windows of the options.

#include <cmath>
#include <cstdio>

#include "datastore/clock_format.h"
#include "datastore/data_module.h"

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
    char text[16];
    if (Hour24) {
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    } else {
        const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(text, sizeof text, "%02d:%02d %s", hour12, minute, hour < 12 ? "am" : "pm");
    }
    return text;
}

std::string FormatClockDate(TDateTime Date, bool DayFirst) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    int year = 0, month = 0, day = 0;
    DecodeDate(DateOf(Date), year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%s, %02d/%02d/%04d", kDays[DayOfWeek(Date) - 1],
                  DayFirst ? day : month, DayFirst ? month : day, year);
    return text;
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
    format.DayFirst = GetOptBool("EUDate", false);
    format.Hour24 = GetOptBool("Hr24", false);
    return format;
}

std::string TdmQuorvane::FormatDisplayDate(TDateTime Date) {
    return FormatClockDate(Date, GetOptBool("EUDate", false));
}

std::string TdmQuorvane::FormatDisplayTime(TDateTime Time) {
    TDisplayFormat format;
    format.Hour24 = GetOptBool("Hr24", false);
    return format.Time(Time);
}

std::string TdmQuorvane::FormatTimeSpan(TDateTime Start, TDateTime Finish) {
    TDisplayFormat format;
    format.Hour24 = GetOptBool("Hr24", false);
    return format.Span(Start, Finish);
}

void TdmQuorvane::HourWindows(const char* const Keys[4], const int Defaults[4],
                              std::array<TTimeOfDay, 4>& Hours) {
    // Morning values are hours 0..12, afternoon values hours after noon.
    Hours[0] = GetOptInt(Keys[0], Defaults[0]) / 24.0;
    Hours[1] = GetOptInt(Keys[1], Defaults[1]) / 24.0;
    Hours[2] = (12 + GetOptInt(Keys[2], Defaults[2])) / 24.0;
    Hours[3] = (12 + GetOptInt(Keys[3], Defaults[3])) / 24.0;
}

void TdmQuorvane::GetWorkdayHours(std::array<TTimeOfDay, 4>& Hours) {
    static const char* const kKeys[4] = {"WrkAM", "WrkAMTill", "WrkPM", "WrkPMTill"};
    static const int kDefaults[4] = {7, 8, 6, 9};
    HourWindows(kKeys, kDefaults, Hours);
}

void TdmQuorvane::GetHolidayHours(std::array<TTimeOfDay, 4>& Hours) {
    static const char* const kKeys[4] = {"HDAM", "HDAMTill", "HDPM", "HDPMTill"};
    static const int kDefaults[4] = {7, 12, 12, 9};
    HourWindows(kKeys, kDefaults, Hours);
}
