#include "uCalculations.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "astronomy/moon.h"
#include "datastore/uCommon.h"

namespace {

constexpr TDateTime kNone = -1;
constexpr double kHour = 1.0 / 24;

// The fractional part with the sign of x, as the times of day are compared:
// a period 20 minutes before midnight (-20 min) stays before the morning.
double Frac(double x) {
    return x - std::trunc(x);
}

// Weekday 1 = Monday .. 7 = Sunday.
int MondayFirstWeekday(TDateTime date) {
    return (DayOfWeek(date) + 5) % 7 + 1;
}

}  // namespace

// ------------------------------------------------------ place and local time

TPlace::TPlace() {
    std::random_device seed;
    std::uniform_int_distribution<int> number(0, 999);
    Name = "New Place " + std::to_string(number(seed));
}

TDateTime TransitionDate(const SYSTEMTIME& Rule, std::uint16_t Year) {
    int day = 1;
    int count = 0;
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
    return EncodeDate(Year, Rule.wMonth, day) +
           EncodeTime(Rule.wHour, Rule.wMinute, Rule.wSecond, Rule.wMilliseconds);
}

TDateTime UTToLocalTime(const TIME_ZONE_INFORMATION& TimeZone, bool UseDST, bool KeepDay,
                        TDateTime T) {
    TDateTime local = T - TimeZone.Bias / kMinutesPerDay;
    if (UseDST && TimeZone.StandardDate.wMonth != 0 && TimeZone.DaylightDate.wMonth != 0) {
        int year = 0, month = 0, day = 0;
        DecodeDate(T, year, month, day);
        const auto y = static_cast<std::uint16_t>(year);
        const TDateTime end = TransitionDate(TimeZone.StandardDate, y);
        const TDateTime start = TransitionDate(TimeZone.DaylightDate, y);
        const bool daylight =
            start < end ? start <= local && local < end : local < end || local >= start;
        local -= (daylight ? TimeZone.DaylightBias : TimeZone.StandardBias) / kMinutesPerDay;
    }
    if (KeepDay && std::fabs(DateOf(T) - DateOf(local)) == 1) {
        local = ComposeDateTime(DateOf(T), TimeOf(local));
    }
    return local;
}

// ----------------------------------------------------------- day calculation

namespace {

// The astronomy's body and kind of an event kind.
struct TEventOf {
    TRiseSetBody Body;
    TRiseSetKind Kind;
};

TEventOf EventOf(std::uint8_t Kind) {
    switch (Kind) {
        case ekSunRise:
            return {rbSun, rkRise};
        case ekSunSet:
            return {rbSun, rkSet};
        case ekMoonRise:
            return {rbMoon, rkRise};
        case ekMoonSet:
            return {rbMoon, rkSet};
        case ekMoonTransit:
            return {rbMoon, rkTransit};
        default:
            throw std::invalid_argument("EventLocalTime: no event kind " + std::to_string(Kind));
    }
}

// The UT instants of the events of the UT day, in time order; none when the
// day has none.
std::vector<TDateTime> TryEvents(std::uint8_t Kind, const TPlace& Place, TDateTime utDay) {
    const TEventOf event = EventOf(Kind);
    try {
        return RiseSetTransitEvents(event.Body, event.Kind, utDay, Place.Latitude, Place.Longitude);
    } catch (const E_NoRiseSet&) {
        return {};
    }
}

// Whether the UT day D + Shift (Shift -1 or +1) can hold an instant of the
// local day D: only when the zone is ahead of UT (-1) or behind it (+1) at
// some time of the year. The UT day D itself always can.
bool CanOverlap(const TPlace& Place, int Shift) {
    const TIME_ZONE_INFORMATION& z = Place.TimeZone;
    const bool dst = Place.UseDST && z.StandardDate.wMonth != 0 && z.DaylightDate.wMonth != 0;
    const std::int32_t standard = z.Bias + (dst ? z.StandardBias : 0);
    const std::int32_t daylight = dst ? z.Bias + z.DaylightBias : standard;
    return Shift < 0 ? std::min(standard, daylight) < 0 : std::max(standard, daylight) > 0;
}

// EventLocalTime with the UT days asked through Ask(Kind, UT day), which
// gives what TryEvents gives.
template <typename Ask>
TDateTime LocalEvent(std::uint8_t Kind, const TPlace& Place, TDateTime D, Ask ask) {
    EventOf(Kind);  // refuses an unknown kind
    const auto local = [&Place](TDateTime ut) {
        return UTToLocalTime(Place.TimeZone, Place.UseDST, false, ut);
    };
    // Each UT day's events lie within that day and in time order, so the
    // first one found on the local day is its earliest.
    for (int shift = -1; shift <= 1; ++shift) {
        // A UT day that cannot reach the local day cannot give its event.
        if (shift != 0 && !CanOverlap(Place, shift)) {
            continue;
        }
        for (const TDateTime ut : ask(Kind, D + shift)) {
            const TDateTime t = local(ut);
            if (DateOf(t) == D) {
                return Kind == ekMoonTransit ? ut : t;
            }
        }
    }
    if (Kind != ekMoonTransit) {
        return kNone;
    }
    // A day without a transit: the last transit before it anchors the
    // periods (the day before's), else the first one after it.
    TDateTime before = kNone, beforeLocal = 0, after = kNone, afterLocal = 0;
    for (int shift = -1; shift <= 1; ++shift) {
        for (const TDateTime ut : ask(Kind, D + shift)) {
            const TDateTime t = local(ut);
            if (t < D && (before == kNone || t > beforeLocal)) {
                before = ut;
                beforeLocal = t;
            } else if (t >= D && (after == kNone || t < afterLocal)) {
                after = ut;
                afterLocal = t;
            }
        }
    }
    return before != kNone ? before : after;
}

}  // namespace

TDateTime EventLocalTime(std::uint8_t Kind, const TPlace& Place, TDateTime D) {
    return LocalEvent(Kind, Place, D, [&Place](std::uint8_t kind, TDateTime utDay) {
        return TryEvents(kind, Place, utDay);
    });
}

const std::vector<TDateTime>& TDayInfo::AskEvents(std::uint8_t Kind, TDateTime UTDay) {
    for (const TEventAnswer& a : Answers_) {
        if (a.Kind == Kind && a.UTDay == UTDay && a.Latitude == Place.Latitude &&
            a.Longitude == Place.Longitude) {
            return a.Instants;
        }
    }
    TEventAnswer& slot = Answers_[NextAnswer_];
    NextAnswer_ = (NextAnswer_ + 1) % Answers_.size();
    slot.Instants = TryEvents(Kind, Place, UTDay);
    slot.Kind = Kind;
    slot.UTDay = UTDay;
    slot.Latitude = Place.Latitude;
    slot.Longitude = Place.Longitude;
    return slot.Instants;
}

TDateTime PeriodTimeOfDay(TDateTime T, TDateTime D) {
    const TDateTime m = PeriodMargin;
    if (T < D) {
        return T + m >= D ? T - D : kNone;
    }
    if (T <= D + 1 + m) {
        return TimeOf(T);
    }
    return kNone;
}

std::uint8_t MoonPhaseIndex(double Illumination, bool Waxing) {
    const double f = Illumination;
    if (f > 0.96) {
        return 5;
    }
    if (f < 0.023) {
        return 1;
    }
    if (std::fabs(0.5 - f) < 0.08) {
        return Waxing ? 3 : 7;
    }
    if (f < 0.5) {
        return Waxing ? 2 : 8;
    }
    return Waxing ? 4 : 6;
}

void TDayInfo::Calculate() {
    SunMessage.clear();
    MoonMessage.clear();
    Peak0 = 0;
    Major1 = Major2 = Minor1 = Minor2 = kNone;

    const auto event = [this](std::uint8_t kind) {
        return LocalEvent(
            kind, Place, Date, [this](std::uint8_t k, TDateTime utDay) -> const auto& {
                return AskEvents(k, utDay);
            });
    };
    SunRise = event(ekSunRise);
    SunSet = event(ekSunSet);
    if (SunRise == kNone) {
        SunMessage = "No sunrise.";
    }
    if (SunSet == kNone) {
        SunMessage = "No sunset.";
    }
    SunUp = !(SunRise == kNone && SunSet == kNone);

    MoonRise = event(ekMoonRise);
    MoonSet = event(ekMoonSet);
    if (MoonRise == kNone) {
        MoonMessage = "No moonrise.";
    }
    if (MoonSet == kNone) {
        MoonMessage = "No moonset.";
    }
    MoonUp = !(MoonRise == kNone && MoonSet == kNone);
    MoonTransit = event(ekMoonTransit);
    if (MoonTransit == kNone) {
        MoonUp = false;
    }

    // The phase is that of 00:00 of the day's date taken as Universal Time.
    MoonAge = static_cast<double>(AgeOfMoon(Date));
    const double f = static_cast<double>(MoonIllumination(Date));
    const bool waxing = NextMoonPhase(mpNewMoon, Date) > NextMoonPhase(mpFullMoon, Date);
    MoonIndex = MoonPhaseIndex(f, waxing);

    if (!MoonUp) {
        Chances.Clear();
        return;
    }

    // The moon overhead at the transit, underfoot half a lunar day later, the
    // minor periods a quarter lunar day after each; the one of each that
    // falls on the local day, searched two lunar days either way.
    const auto onTheDay = [this](TDateTime base) {
        for (int i = -2; i <= 2; ++i) {
            const TDateTime local =
                UTToLocalTime(Place.TimeZone, Place.UseDST, false, base + i * LunarDay);
            if (DateOf(local) == Date) {
                return local;
            }
        }
        return kNone;
    };
    Major1 = onTheDay(MoonTransit);
    Major2 = onTheDay(MoonTransit + LunarHalfDay);
    Minor1 = onTheDay(MoonTransit + LunarQuarterDay);
    Minor2 = onTheDay(MoonTransit + LunarHalfDay + LunarQuarterDay);
    if (Major1 != kNone) {
        Peak0 = 1;
    }

    TDateTime* const periods[] = {&Major1, &Major2, &Minor1, &Minor2};
    for (TDateTime* period : periods) {
        if (Place.HasOffset && Place.Offset != 0 && *period != kNone) {
            *period += Place.Offset / kMinutesPerDay;
        }
        *period = PeriodTimeOfDay(*period, Date);
    }
}

// ------------------------------------------------------------------ ratings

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

std::uint8_t DaylightClass(const TDayInfo& Day, TDateTime T) {
    const TDateTime m = PeriodMargin;
    if (T == kNone) {
        return 0;
    }
    if (!Day.SunUp || Frac(T) + m < Frac(Day.SunRise)) {
        return 2;
    }
    if (Day.SunSet == kNone) {
        return 1;
    }
    return Frac(T) - kHour > Frac(Day.SunSet) ? 2 : 1;
}

bool InHourWindows(const THourWindows& Windows, TDateTime T) {
    if (T == kNone) {
        return false;
    }
    const TDateTime m = PeriodMargin;
    const double t = Frac(T);
    return (t + m >= Windows[0] && t - m <= Windows[1]) ||
           (t + m >= Windows[2] && t - m <= Windows[3]);
}

bool InPeriodWindow(bool Flag, TDateTime T, TDateTime Start, TDateTime End) {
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
        case 1:
        case 5:
            return 3;
        case 3:
        case 7:
            return 2;
        default:
            return 1;
    }
}

// Big game moves shortly before sunrise (poorly) and in the last two hours
// of daylight (best).
int BigGameRating(const TDayInfo& Day, const TRatingOptions& Options, int b, TDateTime P) {
    if (P == kNone) {
        return 0;
    }
    switch (DaylightClass(Day, P)) {
        case 1: {
            const double beforeSunrise = Frac(Day.SunRise) - Frac(P);
            if (beforeSunrise > 0 && beforeSunrise < 2 * kHour) {
                return 1;
            }
            const double beforeSunset = Frac(Day.SunSet) - Frac(P);
            if (beforeSunset > 0 && beforeSunset < 2 * kHour) {
                return 4;
            }
            return b;
        }
        case 2:
            return Options.NightPeaks ? b : 0;
        default:
            return 0;
    }
}

// Small game gains from a period within two hours of sunrise or sunset.
int SmallGameRating(const TDayInfo& Day, const TRatingOptions& Options, int b, TDateTime P) {
    if (P == kNone) {
        return 0;
    }
    switch (DaylightClass(Day, P)) {
        case 1: {
            const bool nearSunrise = std::fabs(Frac(P) - Frac(Day.SunRise)) < 2 * kHour;
            const bool nearSunset = std::fabs(Frac(P) - Frac(Day.SunSet)) < 2 * kHour;
            return nearSunrise || nearSunset ? b + 1 : b;
        }
        case 2:
            return Options.NightPeaks ? b : 0;
        default:
            return 0;
    }
}

// Hunting rates the major periods: the first, and with "MinorPeaks" the
// second when it rates higher (an hours entry only when it lies in its hours).
template <typename Rating>
void RateHunting(TDayInfo& Day, const TRatingOptions& Options, int activity, Rating rating) {
    TChances& c = Day.Chances;
    c(activity, 3, 1) = rating(Day.Major1);
    c(activity, 1, 1) = InHourWindows(Options.WorkdayHours, Day.Major1) ? c(activity, 3, 1) : 0;
    c(activity, 2, 1) = InHourWindows(Options.HolidayHours, Day.Major1) ? c(activity, 3, 1) : 0;
    if (Options.MinorPeaks) {
        const int r = rating(Day.Major2);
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
    return weather == 6 || weather == 7 || weather == 8;  // thunderstorm, blizzard, extreme cold
}

}  // namespace

void TDayInfo::RateChances(const TRatingOptions& Options) {
    const int b = BaseRating(MoonIndex);
    TChances& c = Chances;

    c(0, 3, 1) = b;
    const auto anyPeriodIn = [this](const THourWindows& windows) {
        return InHourWindows(windows, Major1) || InHourWindows(windows, Major2) ||
               InHourWindows(windows, Minor1) || InHourWindows(windows, Minor2);
    };
    c(0, 1, 1) = anyPeriodIn(Options.WorkdayHours) ? b : 0;
    c(0, 2, 1) = anyPeriodIn(Options.HolidayHours) ? b : 0;
    for (int h = 1; h <= 3; ++h) {
        if (Weather == 3 || Weather == 4) {  // overcast, cloudy
            c(0, h, 2) = c(0, h, 1) + 1;
        } else if (StopsEverything(Weather)) {
            c(0, h, 2) = 0;
        } else {
            c(0, h, 2) = c(0, h, 1);
        }
    }

    RateHunting(*this, Options, 1,
                [&](TDateTime P) { return BigGameRating(*this, Options, b, P); });
    RateHunting(*this, Options, 2,
                [&](TDateTime P) { return SmallGameRating(*this, Options, b, P); });
    for (int activity = 1; activity <= 2; ++activity) {
        for (int h = 1; h <= 3; ++h) {
            c(activity, h, 2) = StopsEverything(Weather) ? 0 : c(activity, h, 1);
        }
    }

    for (int activity = 0; activity <= 2; ++activity) {
        for (int h = 1; h <= 3; ++h) {
            for (int w = 1; w <= 2; ++w) {
                c(activity, h, w) = std::clamp(c(activity, h, w), 0, 4);
            }
        }
    }
}
