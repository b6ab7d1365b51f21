/*
 * Rates a day's chances into an 18-entry table from the moon phase, the day's period times, the
 * sun's daylight class and the user's hour windows. RateChances reads MoonIndex, Weather and the
 * four period times of the day, so those must be set before it runs. It fills fishing directly and
 * hunting through RateHunting with the big- or small-game rule, derives each with-weather column
 * from the one without weather, and clamps every entry last.
 */
#include "solunar/chance_rating.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "solunar/day_info.h"
#include "solunar_internal.h"
#include "vocabulary/lunar_constants.h"

using solunar_internal::Frac;
using solunar_internal::kHour;
using solunar_internal::kNone;

// Flattens the three indices activity first: (2, 3, 2) gives (2*3+3-1)*2+2-1 = 17, the last of the
// 18 slots, and (0, 1, 1) gives 0. Out-of-range indices raise with the three numbers run together,
// e.g. "no entry 041".
std::size_t TChances::Index(int Activity, int Hours, int WithWeather) {
    if (Activity < 0 || Activity > 2 || Hours < 1 || Hours > 3 || WithWeather < 1 ||
        WithWeather > 2) {
        throw std::out_of_range("TChances: no entry " + std::to_string(Activity) +
                                std::to_string(Hours) + std::to_string(WithWeather));
    }
    return static_cast<std::size_t>((Activity * 3 + Hours - 1) * 2 + WithWeather - 1);
}

std::int32_t& TChances::operator()(int Activity, int Hours, int WithWeather) {
    return Values_[Index(Activity, Hours, WithWeather)];
}

std::int32_t TChances::operator()(int Activity, int Hours, int WithWeather) const {
    return Values_[Index(Activity, Hours, WithWeather)];
}

TSunDay SunDayOf(bool SunUp, TLocalDateTime SunRise, TLocalDateTime SunSet) {
    if (SunRise != kNone || SunSet != kNone) {
        return TSunDay::RisesOrSets;
    }
    return SunUp ? TSunDay::UpAllDay : TSunDay::DownAllDay;
}

TDaylightClass DaylightClass(const TDayInfo& Day, TTimeOfDay T) {
    const TDateTime m = PeriodMargin;
    if (T == kNone) {
        return dcNoTime;
    }
    if (SunDayOf(Day.SunUp, Day.SunRise, Day.SunSet) == TSunDay::UpAllDay) {
        return dcDaylight;
    }
    // A time still before sunrise after adding the margin is dark: with sunrise at 06:00, 05:40 is
    // daylight and 05:20 is dark; a day whose sun never comes up is dark throughout.
    if (!Day.SunUp || Frac(T) + m < Frac(Day.SunRise)) {
        return dcDark;
    }
    if (Day.SunSet == kNone) {
        return dcDaylight;
    }
    // Daylight lasts an hour past sunset: with sunset at 20:00, 20:50 is daylight and 21:10 is
    // dark.
    return Frac(T) - kHour > Frac(Day.SunSet) ? dcDark : dcDaylight;
}

bool InHourWindows(const THourWindows& Windows, TTimeOfDay T) {
    if (T == kNone) {
        return false;
    }
    const TDateTime m = PeriodMargin;
    const double t = Frac(T);
    // Each window is widened by the margin on both sides: with the default workday 07:00 to 08:00,
    // a period at 06:45 counts because 06:45 plus 30 minutes reaches 07:00.
    return (t + m >= Windows[0] && t - m <= Windows[1]) ||
           (t + m >= Windows[2] && t - m <= Windows[3]);
}

bool InPeriodWindow(bool Flag, TTimeOfDay T, TLocalDateTime Start, TLocalDateTime End) {
    const TDateTime m = PeriodMargin;
    if (T == kNone || !Flag || Frac(T) + m < Frac(Start)) {
        return false;
    }
    return End == kNone || Frac(T) - m <= Frac(End);
}

namespace {

// Rating of a period by the moon phase alone: new and full moon best.
int BaseRating(std::uint8_t moonIndex) {
    switch (moonIndex) {
        case miNew:
        case miFull:
            return chExcellent;
        case miFirstQuarter:
        case miLastQuarter:
            return chGood;
        default:
            return chAverage;
    }
}

// Whether the sun stays up the whole day: no sunrise or sunset to be near.
bool SunUpAllDay(const TDayInfo& Day) {
    return SunDayOf(Day.SunUp, Day.SunRise, Day.SunSet) == TSunDay::UpAllDay;
}

// Big game moves shortly before sunrise (poorly) and in the last two hours
// of daylight (best).
int BigGameRating(const TDayInfo& Day, const TRatingOptions& Options, int b, TTimeOfDay P) {
    if (P == kNone) {
        return chBad;
    }
    switch (DaylightClass(Day, P)) {
        case dcDaylight: {
            if (SunUpAllDay(Day)) {
                return b;
            }
            // Daylight begins only a margin before sunrise, so this branch catches just the
            // periods in that last stretch before sunrise.
            const double beforeSunrise = Frac(Day.SunRise) - Frac(P);
            if (beforeSunrise > 0 && beforeSunrise < 2 * kHour) {
                return chAverage;
            }
            const double beforeSunset = Frac(Day.SunSet) - Frac(P);
            if (beforeSunset > 0 && beforeSunset < 2 * kHour) {
                return chBest;
            }
            return b;
        }
        case dcDark:
            return Options.NightPeaks ? b : chBad;
        default:
            return chBad;
    }
}

// Small game gains from a period within two hours of sunrise or sunset.
int SmallGameRating(const TDayInfo& Day, const TRatingOptions& Options, int b, TTimeOfDay P) {
    if (P == kNone) {
        return chBad;
    }
    switch (DaylightClass(Day, P)) {
        case dcDaylight: {
            if (SunUpAllDay(Day)) {
                return b;
            }
            const bool nearSunrise = std::fabs(Frac(P) - Frac(Day.SunRise)) < 2 * kHour;
            const bool nearSunset = std::fabs(Frac(P) - Frac(Day.SunSet)) < 2 * kHour;
            // b + 1 may exceed chBest; the final clamp in RateChances brings it back into range.
            return nearSunrise || nearSunset ? b + 1 : b;
        }
        case dcDark:
            return Options.NightPeaks ? b : chBad;
        default:
            return chBad;
    }
}

// Hunting rates the major periods: the first, and with "MinorPeaks" the
// second when it rates higher (an hours entry only when it lies in its hours).
template <typename Rating>
void RateHunting(TDayInfo& Day, const TRatingOptions& Options, int activity, Rating rating) {
    TChances& c = Day.Chances;
    c(activity, 3, 1) = rating(Day.Major1);
    // An hours entry copies the all-day rating only when the first major period lies in that hour
    // window, else it is chBad.
    c(activity, 1, 1) = InHourWindows(Options.WorkdayHours, Day.Major1) ? c(activity, 3, 1) : chBad;
    c(activity, 2, 1) = InHourWindows(Options.HolidayHours, Day.Major1) ? c(activity, 3, 1) : chBad;
    if (Options.MinorPeaks) {
        const int r = rating(Day.Major2);
        // The second major period replaces the first only when it rates strictly higher, and then
        // only in the hours entries whose window holds it; a workday entry keeps the first
        // period's value when the second falls outside workday hours.
        if (r > c(activity, 3, 1)) {
            c(activity, 3, 1) = r;
            if (InHourWindows(Options.WorkdayHours, Day.Major2)) {
                c(activity, 1, 1) = r;
            }
            if (InHourWindows(Options.HolidayHours, Day.Major2)) {
                c(activity, 2, 1) = r;
            }
        }
    }
}

bool StopsEverything(std::uint8_t weather) {
    return weather == wkThunderstorm || weather == wkBlizzard || weather == wkExtremeCold;
}

}  // namespace

void TDayInfo::RateChances(const TRatingOptions& Options) {
    const int b = BaseRating(MoonIndex);
    TChances& c = Chances;

    // Fishing's all-day entry is the moon-phase rating whatever the periods; its hours entries
    // need at least one of the four periods, major or minor, inside the window.
    c(0, 3, 1) = b;
    const auto anyPeriodIn = [this](const THourWindows& windows) {
        return InHourWindows(windows, Major1) || InHourWindows(windows, Major2) ||
               InHourWindows(windows, Minor1) || InHourWindows(windows, Minor2);
    };
    c(0, 1, 1) = anyPeriodIn(Options.WorkdayHours) ? b : chBad;
    c(0, 2, 1) = anyPeriodIn(Options.HolidayHours) ? b : chBad;
    for (int h = 1; h <= 3; ++h) {
        // Overcast or cloudy weather raises fishing by one, the weathers in StopsEverything drop
        // it to chBad, and any other weather leaves it unchanged.
        if (Weather == wkOvercast || Weather == wkCloudy) {
            c(0, h, 2) = c(0, h, 1) + 1;
        } else if (StopsEverything(Weather)) {
            c(0, h, 2) = chBad;
        } else {
            c(0, h, 2) = c(0, h, 1);
        }
    }

    RateHunting(*this, Options, 1,
                [&](TTimeOfDay P) { return BigGameRating(*this, Options, b, P); });
    RateHunting(*this, Options, 2,
                [&](TTimeOfDay P) { return SmallGameRating(*this, Options, b, P); });
    // Hunting's with-weather column reacts only to the stopping weathers; it gets no cloud bonus.
    for (int activity = 1; activity <= 2; ++activity) {
        for (int h = 1; h <= 3; ++h) {
            c(activity, h, 2) = StopsEverything(Weather) ? chBad : c(activity, h, 1);
        }
    }

    // Clamped last so the +1 bonuses above never leave the range chBad to chBest.
    for (int activity = 0; activity <= 2; ++activity) {
        for (int h = 1; h <= 3; ++h) {
            for (int w = 1; w <= 2; ++w) {
                c(activity, h, w) =
                    std::clamp(c(activity, h, w), std::int32_t{chBad}, std::int32_t{chBest});
            }
        }
    }
}
