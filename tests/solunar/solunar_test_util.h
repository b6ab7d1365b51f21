#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/datetime.h"

namespace qvtest {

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
