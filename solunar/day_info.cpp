#include "solunar/day_info.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "astronomy/sun_moon.h"
#include "solunar_internal.h"
#include "vocabulary/lunar_constants.h"

using solunar_internal::Frac;
using solunar_internal::kHour;
using solunar_internal::kNone;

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

TDateTime EventLocalTime(std::uint8_t Kind, const TPlace& Place, TDayNumber D) {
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

bool TDayInfo::SunStaysUp() const {
    // Without sunrise and sunset the sun keeps one side of the horizon from
    // the day's first hour to its last; its side at noon on the local
    // standard clock tells which.
    const TDateTime noonUT = Date + 0.5 + Place.TimeZone.Bias / kMinutesPerDay;
    try {
        return AboveRiseSetAltitude(rbSun, noonUT, Place.Latitude, Place.Longitude);
    } catch (const E_NoRiseSet&) {
        return false;  // coordinates that are no place
    }
}

TTimeOfDay PeriodTimeOfDay(TLocalDateTime T, TDayNumber D) {
    const TDateTime m = PeriodMargin;
    if (T < D) {
        return T + m >= D ? T - D : kNone;
    }
    if (T <= D + 1 + m) {
        return TimeOf(T);
    }
    return kNone;
}

TMoonIndex MoonPhaseIndex(double Illumination, bool Waxing) {
    const double f = Illumination;
    if (f > 0.96) {
        return miFull;
    }
    if (f < 0.023) {
        return miNew;
    }
    if (std::fabs(0.5 - f) < 0.08) {
        return Waxing ? miFirstQuarter : miLastQuarter;
    }
    if (f < 0.5) {
        return Waxing ? miEveningCrescent : miMorningCrescent;
    }
    return Waxing ? miWaxingGibbous : miWaningGibbous;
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
    SunUp = SunRise != kNone || SunSet != kNone || SunStaysUp();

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

    // The phase is that of 00:00 of the day's date taken as Universal Time,
    // from the places that the day's rises and sets already computed. The
    // direction is the elongation's: it differs from "the next full moon
    // comes before the next new moon" only within minutes of a new or full
    // moon, where the lit fraction alone decides the index.
    const TMoonPhaseState phase = MoonPhaseState(Date);
    MoonAge = static_cast<double>(phase.AgeDays);
    MoonIndex = MoonPhaseIndex(static_cast<double>(phase.Illumination), phase.Waxing);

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
