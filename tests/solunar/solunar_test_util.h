#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/datetime.h"
#include "solunar/day_info.h"

namespace qvtest {

// 1970-01-01, where the system's clock counts from, as a TDateTime.
inline constexpr double kUnixEpoch = 25569;

// "YYYY-MM-DD", "YYYY-MM-DD hh:mm" or "YYYY-MM-DD hh:mm:ss" as a TDateTime.
inline TDateTime At(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 5 && n != 6) {
        ADD_FAILURE() << "bad date text " << text;
        return 0;
    }
    return EncodeDate(y, mo, d) + (h * 3600 + mi * 60 + s) / kSecondsPerDay;
}

// "hh:mm" (or "-hh:mm", before the day's midnight) as a time of day; "" is -1.
inline TDateTime TimeOfDay(const std::string& text) {
    if (text.empty()) {
        return -1;
    }
    const bool negative = text[0] == '-';
    const TDateTime t = At("1900-01-01 " + text.substr(negative ? 1 : 0)) - At("1900-01-01");
    return negative ? -t : t;
}

// A transition rule: the which-th (5: the last) weekday (1 = Monday ..
// 7 = Sunday) of the month at hour:minute on the standard clock.
inline SYSTEMTIME Rule(int month, int dayOfWeek, int which, int hour, int minute = 0) {
    SYSTEMTIME r;
    r.wMonth = static_cast<std::uint16_t>(month);
    r.wDayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    r.wDay = static_cast<std::uint16_t>(which);
    r.wHour = static_cast<std::uint16_t>(hour);
    r.wMinute = static_cast<std::uint16_t>(minute);
    return r;
}

// "YYYY-MM-DD hh:mm", with ":ss" when the seconds are not 0, to the nearest
// millisecond; "none" for -1.
inline std::string Text(TDateTime t) {
    if (t == -1) {
        return "none";
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    char text[40];
    if (s == 0 && ms == 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", y, mo, d, h, mi);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s,
                      ms);
    }
    return text;
}

// A time of day as "hh:mm" (negative: "-hh:mm"), to the nearest second;
// "none" for -1.
inline std::string Clock(TDateTime t) {
    if (t == -1) {
        return "none";
    }
    const bool negative = t < 0;
    long seconds = std::lround((negative ? -t : t) * kSecondsPerDay);
    char text[64];
    if (seconds % 60 == 0) {
        std::snprintf(text, sizeof text, "%s%02ld:%02ld", negative ? "-" : "", seconds / 3600,
                      seconds / 60 % 60);
    } else {
        std::snprintf(text, sizeof text, "%s%02ld:%02ld:%02ld", negative ? "-" : "", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    }
    return text;
}

}  // namespace qvtest
