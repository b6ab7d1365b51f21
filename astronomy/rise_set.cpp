// Rise, set and transit of the unit moon (declared in moon.h).

#include "astronomy/sun_moon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "astronomy/angles.h"
#include "sun_moon_internal.h"

using namespace moon_internal;

// The day is sampled every hour, more closely where the body culminates near
// the altitude sought, and each sign change refined by the Illinois method.
// The geocentric positions at 0h of the days D0 - 1 .. D0 + 2 are
// interpolated as unit vectors (cubic Lagrange), and the moon's parallax is
// applied at each instant from the interpolated distance: places corrected to
// the observer at 0h and then interpolated would carry the parallax of the
// wrong hour angle, and an altitude compared with a standard altitude that
// already allows for the parallax would count it twice.

namespace {

const char* const kNoRiseSetMessage = "No rises or sets calculable";

constexpr Extended kEarthRadiusKm = 6378.14L;
constexpr Extended kMoonRadiusRatio = 0.2725L;  // moon's radius / Earth's equatorial radius
constexpr Extended kSiderealDegPerDay = 360.985647L;
constexpr int kSamplesPerDay = 24;
constexpr Extended kRootToleranceDays = 1e-7L;  // under a hundredth of a second
constexpr int kMaxRefinements = 60;
// Golden-section steps for a turning point within two hours: to half a second.
constexpr int kTurningPointSteps = 20;

// Apparent geocentric place at 0h of one day: unit vector in the equatorial
// frame of date and, for the moon, the distance in Earth radii.
struct SkyNode {
    Extended x = 0;
    Extended y = 0;
    Extended z = 0;
    Extended distance = 0;
};

SkyNode MakeNode(const TCelestialPosition& position) {
    const Phasor alpha = PhasorDeg(position.RightAscensionDeg);
    const Phasor delta = PhasorDeg(position.DeclinationDeg);
    return {delta.c * alpha.c, delta.c * alpha.s, delta.s, position.DistanceKm / kEarthRadiusKm};
}

struct DayPlace {
    SkyNode nodes[4];    // 0h of D0 - 1, D0, D0 + 1, D0 + 2
    Extended theta0Deg;  // apparent sidereal time at 0h of D0
};

// The 0h place of one body on one day, with the sidereal time of that 0h.
struct DayNode {
    TDateTime day = std::numeric_limits<TDateTime>::quiet_NaN();  // never equal: empty
    TRiseSetBody body = rbSun;
    SkyNode node;
    Extended theta0Deg = 0;
};

// The places themselves come from PlaceAt, which the moon's phase of the day
// shares.
DayNode ComputeDayNode(TRiseSetBody body, TDateTime day) {
    const BodyPlace place = PlaceAt(body, day);
    DayNode result;
    result.day = day;
    result.body = body;
    result.node = MakeNode(place.position);
    result.theta0Deg = place.siderealDeg;
    return result;
}

// The day calculation asks for each event on the day before, the day and the
// day after, and each answer needs the 0h places of four days: the same few
// places over and over. The last ones computed are kept, per thread; a hit
// gives exactly the values that computing them again would.
class DayNodeCache {
  public:
    DayNode Get(TRiseSetBody body, TDateTime day) {
        for (const DayNode& entry : entries_) {
            if (entry.day == day && entry.body == body) {
                return entry;
            }
        }
        DayNode& slot = entries_[next_];
        next_ = (next_ + 1) % kSize;
        slot = ComputeDayNode(body, day);
        return slot;
    }

  private:
    static constexpr std::size_t kSize = 16;
    DayNode entries_[kSize];
    std::size_t next_ = 0;
};

DayPlace ComputeDayPlace(TRiseSetBody body, TDateTime D0) {
    thread_local DayNodeCache cache;
    DayPlace place;
    for (int i = 0; i < 4; ++i) {
        const DayNode node = cache.Get(body, D0 - 1 + i);
        place.nodes[i] = node.node;
        if (i == 1) {
            place.theta0Deg = node.theta0Deg;
        }
    }
    return place;
}

// How an event is found: the crossing of an altitude (the sun's centre, seen
// from the Earth's centre; the moon's centre seen by the observer), of the
// altitude of the moon's upper limb seen by the observer, or of the meridian.
enum class Crossing { Altitude, MoonUpperLimb, Meridian };

// A function of the day fraction n that passes from <= 0 to > 0 at the event
// sought; good for n from an hour before the day to an hour after it.
class DaySearch {
  public:
    DaySearch(const DayPlace& place, TRiseSetBody body, Crossing crossing, Extended altitudeDeg,
              bool rising, Extended latitudeDeg, Extended longitudeWestDeg)
        : body_(body), crossing_(crossing), sign_(rising ? 1 : -1) {
        const SkyNode(&v)[4] = place.nodes;
        Cubic(v[0].x, v[1].x, v[2].x, v[3].x, x_);
        Cubic(v[0].y, v[1].y, v[2].y, v[3].y, y_);
        Cubic(v[0].z, v[1].z, v[2].z, v[3].z, z_);
        Cubic(v[0].distance, v[1].distance, v[2].distance, v[3].distance, distance_);
        SinCosDeg(latitudeDeg, sinPhi_, cosPhi_);
        // The observer's geocentric place at height 0 (Meeus chapter 11,
        // with cos u and sin u written out from tan u = b/a tan(phi)).
        constexpr Extended kPolarRatio = 0.99664719L;  // b / a
        const Extended n =
            std::sqrt(cosPhi_ * cosPhi_ + kPolarRatio * kPolarRatio * sinPhi_ * sinPhi_);
        rhoSinPhi_ = kPolarRatio * kPolarRatio * sinPhi_ / n;
        rhoCosPhi_ = cosPhi_ / n;
        localTheta0Deg_ = place.theta0Deg - longitudeWestDeg;
        altitude_ = PhasorDeg(altitudeDeg);
    }

    // The function at n, the local sidereal angle given as its phasor.
    Extended Value(Extended n, const Phasor& localTheta) const {
        return sign_ * SignedValue(Interpolated(n), localTheta);
    }

    Extended ValueAt(Extended n) const { return Value(n, PhasorDeg(LocalThetaDeg(n))); }

    Extended LocalThetaDeg(Extended n) const { return localTheta0Deg_ + kSiderealDegPerDay * n; }

  private:
    Extended SignedValue(const SkyNode& r, const Phasor& localTheta) const {
        // Turn the equatorial frame into the local one: x' towards the
        // meridian, y' = -cos(delta) sin(H), z' towards the pole.
        const Extended xl = r.x * localTheta.c + r.y * localTheta.s;
        const Extended yl = -r.x * localTheta.s + r.y * localTheta.c;
        if (crossing_ == Crossing::Meridian) {
            // cos(delta) sin(H) goes from negative to positive at the upper
            // transit; the observer's parallax does not change its sign.
            return -yl;
        }
        if (body_ == rbSun) {
            const Extended norm = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
            return (cosPhi_ * xl + sinPhi_ * r.z) / norm - altitude_.s;
        }
        // The moon seen by the observer: its geocentric vector minus the
        // observer's, in Earth radii (Meeus chapter 40 in vector form).
        const Extended vx = r.distance * xl - rhoCosPhi_;
        const Extended vy = r.distance * yl;
        const Extended vz = r.distance * r.z - rhoSinPhi_;
        const Extended range = std::sqrt(vx * vx + vy * vy + vz * vz);
        const Extended sinAltitude = (cosPhi_ * vx + sinPhi_ * vz) / range;
        if (crossing_ == Crossing::MoonUpperLimb) {
            // The limb at the altitude puts the centre one semidiameter s lower:
            // sin(altitude - s).
            const Extended sinS = kMoonRadiusRatio / range;
            const Extended cosS = std::sqrt(1 - sinS * sinS);
            return sinAltitude - (altitude_.s * cosS - altitude_.c * sinS);
        }
        return sinAltitude - altitude_.s;
    }

    SkyNode Interpolated(Extended n) const {
        const auto horner = [n](const Extended(&c)[4]) {
            return ((c[3] * n + c[2]) * n + c[1]) * n + c[0];
        };
        return {horner(x_), horner(y_), horner(z_), horner(distance_)};
    }

    // The cubic through the values at the nodes n = -1, 0, 1, 2 as
    // coefficients of 1, n, n^2, n^3 (Lagrange's formula multiplied out).
    static void Cubic(Extended fm1, Extended f0, Extended f1, Extended f2, Extended (&c)[4]) {
        c[0] = f0;
        c[1] = -fm1 / 3 - f0 / 2 + f1 - f2 / 6;
        c[2] = fm1 / 2 - f0 + f1 / 2;
        c[3] = (f2 - fm1) / 6 + (f0 - f1) / 2;
    }

    Extended x_[4];
    Extended y_[4];
    Extended z_[4];
    Extended distance_[4];
    TRiseSetBody body_;
    Crossing crossing_;
    Extended sign_;
    Extended sinPhi_ = 0;
    Extended cosPhi_ = 0;
    Extended rhoSinPhi_ = 0;
    Extended rhoCosPhi_ = 0;
    Extended localTheta0Deg_ = 0;
    Phasor altitude_;
};

// The day fraction of hour i.
Extended Hour(int i) {
    return static_cast<Extended>(i) / kSamplesPerDay;
}

// One value of the search function.
struct SamplePoint {
    Extended n;
    Extended value;
};

// The extremum of the search function in [a, b], which holds one, a minimum
// when minimum is set; by golden-section search.
SamplePoint TurningPoint(const DaySearch& search, Extended a, Extended b, bool minimum) {
    constexpr Extended kInverseGolden = 0.618033988749894848205L;
    const auto beyond = [minimum](Extended u, Extended v) { return minimum ? u < v : u > v; };
    Extended c = b - kInverseGolden * (b - a);
    Extended d = a + kInverseGolden * (b - a);
    Extended fc = search.ValueAt(c);
    Extended fd = search.ValueAt(d);
    for (int i = 0; i < kTurningPointSteps; ++i) {
        if (beyond(fc, fd)) {
            b = d;
            d = c;
            fd = fc;
            c = b - kInverseGolden * (b - a);
            fc = search.ValueAt(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + kInverseGolden * (b - a);
            fd = search.ValueAt(d);
        }
    }
    return beyond(fc, fd) ? SamplePoint{c, fc} : SamplePoint{d, fd};
}

// The search function over the day in time order: every whole hour from 0h
// to 24h and, between two hours of the same sign, the turning point of a
// short excursion to the other sign that neither hour shows (a night or an
// appearance shorter than an hour near the poles). The function follows the
// hour angle closely, so over two hours it is nearly a parabola: only where
// the parabola through three hours turns near zero is the turning point
// looked for.
class DaySamples {
  public:
    explicit DaySamples(const DaySearch& search) {
        // v[i + 1] is the value at hour i, from one hour before the day to
        // one after it.
        Extended v[kSamplesPerDay + 3];
        // The sidereal angle advances by the same step every hour: turn its
        // phasor instead of computing a sine and cosine per sample.
        const Phasor step = PhasorDeg(kSiderealDegPerDay / kSamplesPerDay);
        const Phasor start = PhasorDeg(search.LocalThetaDeg(0));
        Phasor theta = start;
        for (int i = 0; i <= kSamplesPerDay; ++i) {
            v[i + 1] = search.Value(Hour(i), theta);
            theta = theta * step;
        }
        v[kSamplesPerDay + 2] = search.Value(Hour(kSamplesPerDay + 1), theta);
        v[0] = search.Value(Hour(-1), start * Phasor{step.c, -step.s});

        // A hidden turning point between hours j and j + 1, per j.
        SamplePoint hidden[kSamplesPerDay];
        bool isHidden[kSamplesPerDay] = {};
        for (int i = 0; i <= kSamplesPerDay; ++i) {
            const Extended before = v[i];
            const Extended here = v[i + 1];
            const Extended after = v[i + 2];
            const bool lowest = here <= before && here <= after;
            const bool highest = here >= before && here >= after;
            if (!lowest && !highest) {
                continue;  // no turn within an hour of hour i
            }
            const Extended second = before - 2 * here + after;
            if (second == 0) {
                continue;
            }
            const Extended slope = (after - before) / 2;
            const Extended vertex = here - slope * slope / (2 * second);
            // The parabola's vertex is off the true turning point by far
            // less than the second difference.
            if ((vertex > 0) == (here > 0) && std::fabs(vertex) >= std::fabs(second)) {
                continue;
            }
            const SamplePoint turn = TurningPoint(search, Hour(i - 1), Hour(i + 1), second > 0);
            if (!(turn.n > 0 && turn.n < 1)) {
                continue;
            }
            // The hour before it; the product can round up to 24.
            const int j = std::min(static_cast<int>(turn.n * kSamplesPerDay), kSamplesPerDay - 1);
            const bool above = turn.value > 0;
            if (above != (v[j + 1] > 0) && above != (v[j + 2] > 0)) {
                hidden[j] = turn;
                isHidden[j] = true;
            }
        }

        for (int j = 0; j <= kSamplesPerDay; ++j) {
            points_[count_++] = {Hour(j), v[j + 1]};
            if (j < kSamplesPerDay && isHidden[j]) {
                points_[count_++] = hidden[j];
            }
        }
    }

    const SamplePoint* begin() const { return points_; }
    const SamplePoint* end() const { return points_ + count_; }

  private:
    SamplePoint points_[2 * kSamplesPerDay + 1];
    int count_ = 0;
};

// The root in [a, b) of the search function, <= 0 at a and > 0 at b, by the
// Illinois variant of regula falsi.
Extended RefineRoot(const DaySearch& search, Extended a, Extended fa, Extended b, Extended fb) {
    int side = 0;
    for (int i = 0; i < kMaxRefinements && b - a > kRootToleranceDays; ++i) {
        Extended n = (a * fb - b * fa) / (fb - fa);
        if (!(n > a && n < b)) {
            n = (a + b) / 2;
        }
        const Extended fn = search.ValueAt(n);
        if (fn <= 0) {
            a = n;
            fa = fn;
            if (side == -1) {
                fb /= 2;
            }
            side = -1;
        } else {
            b = n;
            fb = fn;
            if (side == 1) {
                fa /= 2;
            }
            side = 1;
        }
    }
    return a;
}

// Calls found(n) with the day fraction of each event of the search in
// [0, 1), in time order, until found returns false.
template <typename Found>
void ForEachEvent(const DaySearch& search, Found found) {
    const DaySamples samples(search);
    for (const SamplePoint* p = samples.begin(); p + 1 != samples.end(); ++p) {
        if (p[0].value <= 0 && p[1].value > 0 &&
            !found(RefineRoot(search, p[0].n, p[0].value, p[1].n, p[1].value))) {
            return;
        }
    }
}

// Whether the search function takes both signs during the day.
bool ChangesSign(const DaySearch& search) {
    bool above = false;
    bool below = false;
    for (const SamplePoint& p : DaySamples(search)) {
        (p.value > 0 ? above : below) = true;
    }
    return above && below;
}

Extended TwilightAltitude(TRiseSetKind kind) {
    switch (kind) {
        case rkCivilDawn:
        case rkCivilDusk:
            return -6;
        case rkNauticalDawn:
        case rkNauticalDusk:
            return -12;
        case rkAstronomicalDawn:
        case rkAstronomicalDusk:
            return -18;
        default:
            return 0;
    }
}

// The search of the rising (or setting) of the body: the sun's centre at
// -0.8333 degrees, the moon's upper limb at -34' as seen by the observer.
DaySearch RiseSetSearch(const DayPlace& place, TRiseSetBody body, bool rising, Extended LatitudeDeg,
                        Extended LongitudeWestDeg) {
    return body == rbSun ? DaySearch(place, body, Crossing::Altitude, -0.8333L, rising, LatitudeDeg,
                                     LongitudeWestDeg)
                         : DaySearch(place, body, Crossing::MoonUpperLimb, -34.0L / 60, rising,
                                     LatitudeDeg, LongitudeWestDeg);
}

// Calls found(instant) for each event of the kind in the UT day of date, in
// time order, until found returns false. Both operations below share this
// scan, so the first of RiseSetTransitEvents is RiseSetTransit to the bit.
template <typename Found>
void ScanDay(TRiseSetBody body, TRiseSetKind kind, TDateTime date, Extended LatitudeDeg,
             Extended LongitudeWestDeg, Found found) {
    if (!std::isfinite(date) || !std::isfinite(LatitudeDeg) || !std::isfinite(LongitudeWestDeg)) {
        throw E_NoRiseSet(kNoRiseSetMessage);
    }
    const TDateTime D0 = std::trunc(date);
    const DayPlace place = ComputeDayPlace(body, D0);
    const auto search = [&](Crossing crossing, Extended altitudeDeg, bool rising) {
        return DaySearch(place, body, crossing, altitudeDeg, rising, LatitudeDeg, LongitudeWestDeg);
    };
    const auto each = [&](const DaySearch& daySearch) {
        ForEachEvent(daySearch, [&](Extended n) { return found(static_cast<TDateTime>(D0 + n)); });
    };

    switch (kind) {
        case rkRise:
        case rkSet:
            each(RiseSetSearch(place, body, kind == rkRise, LatitudeDeg, LongitudeWestDeg));
            break;
        case rkTransit:
            // The sun's transit counts only on a day on which the sun's centre
            // crosses the horizon: none in polar day or night.
            if (body == rbSun && !ChangesSign(search(Crossing::Altitude, 0, true))) {
                break;
            }
            each(search(Crossing::Meridian, 0, true));
            break;
        case rkCivilDawn:
        case rkNauticalDawn:
        case rkAstronomicalDawn:
            each(search(Crossing::Altitude, TwilightAltitude(kind), true));
            break;
        case rkCivilDusk:
        case rkNauticalDusk:
        case rkAstronomicalDusk:
            each(search(Crossing::Altitude, TwilightAltitude(kind), false));
            break;
    }
}

}  // namespace

TDateTime RiseSetTransit(TRiseSetBody body, TRiseSetKind kind, TDateTime date, Extended LatitudeDeg,
                         Extended LongitudeWestDeg) {
    bool any = false;
    TDateTime first = 0;
    ScanDay(body, kind, date, LatitudeDeg, LongitudeWestDeg, [&](TDateTime t) {
        any = true;
        first = t;
        return false;
    });
    if (!any) {
        throw E_NoRiseSet(kNoRiseSetMessage);
    }
    return first;
}

std::vector<TDateTime> RiseSetTransitEvents(TRiseSetBody body, TRiseSetKind kind, TDateTime date,
                                            Extended LatitudeDeg, Extended LongitudeWestDeg) {
    std::vector<TDateTime> events;
    ScanDay(body, kind, date, LatitudeDeg, LongitudeWestDeg, [&](TDateTime t) {
        events.push_back(t);
        return true;
    });
    return events;
}

bool AboveRiseSetAltitude(TRiseSetBody body, TDateTime instant, Extended LatitudeDeg,
                          Extended LongitudeWestDeg) {
    if (!std::isfinite(instant) || !std::isfinite(LatitudeDeg) ||
        !std::isfinite(LongitudeWestDeg)) {
        throw E_NoRiseSet(kNoRiseSetMessage);
    }
    // The search function of the rising is positive where the body is up.
    const TDateTime D0 = std::floor(instant);
    return RiseSetSearch(ComputeDayPlace(body, D0), body, true, LatitudeDeg, LongitudeWestDeg)
               .ValueAt(instant - D0) > 0;
}

// Meeus formula 3.3.
Extended Interpolate(Extended y1, Extended y2, Extended y3, Extended n) {
    const auto acrossJump = [](Extended d) {
        if (d > 100) {
            d -= 360;
        }
        if (d < -100) {
            d += 360;
        }
        return d;
    };
    const Extended a = acrossJump(y2 - y1);
    const Extended b = acrossJump(y3 - y2);
    return y2 + n / 2 * (a + b + n * (b - a));
}

TDateTime SunRiseTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg) {
    return RiseSetTransit(rbSun, rkRise, date, LatitudeDeg, LongitudeWestDeg);
}

TDateTime SunSetTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg) {
    return RiseSetTransit(rbSun, rkSet, date, LatitudeDeg, LongitudeWestDeg);
}

TDateTime MoonRiseTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg) {
    return RiseSetTransit(rbMoon, rkRise, date, LatitudeDeg, LongitudeWestDeg);
}

TDateTime MoonSetTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg) {
    return RiseSetTransit(rbMoon, rkSet, date, LatitudeDeg, LongitudeWestDeg);
}

TDateTime MoonTransitTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg) {
    return RiseSetTransit(rbMoon, rkTransit, date, LatitudeDeg, LongitudeWestDeg);
}
