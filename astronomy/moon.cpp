#include "moon.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "astro_tables.h"
#include "kw_math.h"
#include "vsop.h"

namespace {

// ---------------------------------------------------------------------------
// Calendar

enum class Calendar { Julian, Gregorian };

bool IsCalendarLeapYear(std::int64_t year, Calendar calendar) {
    if (calendar == Calendar::Julian) {
        return year % 4 == 0;
    }
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Meeus, Astronomical Algorithms, formula 7.1, with the checks in the order
// year, month, day.
Extended CalendarDateToJulianDay(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day,
                                 Calendar calendar) {
    if (Year < 1 || Year > 9999) {
        throw EConvertError("Invalid year");
    }
    std::int64_t y = Year;
    std::int64_t m = Month;
    if (m < 3) {  // January and February count as months 13 and 14 of the year before
        m += 12;
        y -= 1;
    }
    if (m > 14) {
        throw EConvertError("Invalid month");
    }
    std::int64_t monthLength = 31;
    if (m == 4 || m == 6 || m == 9 || m == 11) {
        monthLength = 30;
    } else if (m == 14) {  // a February, which falls in the year after y
        monthLength = IsCalendarLeapYear(y + 1, calendar) ? 29 : 28;
    }
    if (Day < 1 || Day > monthLength) {
        throw EConvertError("Invalid day");
    }
    std::int64_t B = 0;
    if (calendar == Calendar::Gregorian) {
        const std::int64_t A = y / 100;
        B = 2 - A + A / 4;
    }
    const auto yearDays =
        static_cast<std::int64_t>(std::trunc(365.25 * static_cast<double>(y + 4716)));
    const auto monthDays =
        static_cast<std::int64_t>(std::trunc(30.6001 * static_cast<double>(m + 1)));
    return static_cast<Extended>(yearDays + monthDays + Day + B) - 1524.5L;
}

// ---------------------------------------------------------------------------
// Positions

constexpr Extended kKmPerAu = 149597869;
constexpr Extended kJ2000 = 2451545.0L;
constexpr Extended kDaysPerCentury = 36525;

// cos and sin of one angle. The sums of periodic terms (nutation, moon) build
// the sine and cosine of each term's argument from those of the fundamental
// angles by the addition theorems: a few products in place of one extended
// sine or cosine per term. The nutation so summed differs from the term-by-
// term sum by less than 1e-21 degree.
struct Phasor {
    Extended c = 1;
    Extended s = 0;
};

Phasor operator*(const Phasor& a, const Phasor& b) {
    return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s};
}

Phasor PhasorDeg(Extended degrees) {
    Phasor p;
    SinCosDeg(degrees, p.s, p.c);
    return p;
}

// The phasors of k times an angle, |k| <= kMaxMultiple, the range of the
// multipliers in the nutation and moon tables.
class AngleMultiples {
  public:
    static constexpr int kMaxMultiple = 4;

    explicit AngleMultiples(Extended degrees) {
        powers_[1] = PhasorDeg(degrees);
        for (int k = 2; k <= kMaxMultiple; ++k) {
            powers_[k] = powers_[k - 1] * powers_[1];
        }
    }
    Phasor operator[](int k) const {
        const Phasor& p = powers_[std::abs(k)];
        return k >= 0 ? p : Phasor{p.c, -p.s};
    }

  private:
    Phasor powers_[kMaxMultiple + 1];
};

// Julian centuries from J2000.0.
Extended CenturiesSinceJ2000(TDateTime instant) {
    return (DateTimeToJulianDay(instant) - kJ2000) / kDaysPerCentury;
}

struct NutationValue {
    Extended deltaPsiDeg;
    Extended epsilonDeg;
};

// Meeus chapter 22 with the 31 largest terms of the IAU 1980 theory.
NutationValue ComputeNutation(TDateTime instant) {
    const Extended T = CenturiesSinceJ2000(instant);
    const Extended T2 = T * T;
    const Extended T3 = T2 * T;
    const Extended D = Normalize360(297.85036L + 445267.11148L * T - 0.0019142L * T2 + T3 / 189474);
    const Extended M = Normalize360(357.52772L + 35999.05034L * T - 0.0001603L * T2 - T3 / 300000);
    const Extended Mprime =
        Normalize360(134.96298L + 477198.867398L * T + 0.0086972L * T2 + T3 / 56250);
    const Extended F = Normalize360(93.27191L + 483202.017538L * T - 0.0036825L * T2 + T3 / 327270);
    const Extended Omega =
        Normalize360(125.04452L - 1934.136261L * T + 0.0020708L * T2 + T3 / 450000);

    const AngleMultiples d(D), m(M), mp(Mprime), f(F), om(Omega);
    Extended deltaPsi = 0;
    Extended deltaEps = 0;
    for (const astro_tables::NutationRow& row : astro_tables::kNutation) {
        // arg = d D + m M + m' M' + f F + omega Omega
        const Phasor arg = d[row.D] * m[row.M] * mp[row.Mprime] * f[row.F] * om[row.Omega];
        deltaPsi += arg.s * (row.A + row.A1 * T * 0.1L);
        deltaEps += arg.c * (row.B + row.B1 * T * 0.1L);
    }
    deltaPsi = deltaPsi * 0.0001L / 3600;
    deltaEps = deltaEps * 0.0001L / 3600;
    const Extended epsilon0 =
        84381.448L - 46.815L * T - 0.00059L * T2 + 0.001813L * T3;  // arc seconds
    return {deltaPsi, epsilon0 / 3600 + deltaEps};
}

// Meeus formula 12.4 plus the equation of the equinoxes.
Extended SiderealTimeWith(TDateTime instant, const NutationValue& nutation) {
    const Extended daysSinceJ2000 = DateTimeToJulianDay(instant) - kJ2000;
    const Extended T = daysSinceJ2000 / kDaysPerCentury;
    const Extended theta0 =
        280.46061837L + 360.98564736629L * daysSinceJ2000 + T * T * (0.000387933L - T / 38710000);
    return Normalize360(theta0 + nutation.deltaPsiDeg * CosDeg(nutation.epsilonDeg));
}

// Meeus formulae 13.3 and 13.4 with the true obliquity.
void EclipticToEquatorialWith(TCelestialPosition& position, const NutationValue& nutation) {
    const Extended epsilon = nutation.epsilonDeg;
    const Extended lambda = Normalize360(position.LongitudeDeg + nutation.deltaPsiDeg);
    const Extended beta = position.LatitudeDeg;
    position.LongitudeDeg = lambda;
    position.RightAscensionDeg = ArcTan2Deg(
        SinDeg(lambda) * CosDeg(epsilon) - TanDeg(beta) * SinDeg(epsilon), CosDeg(lambda));
    position.DeclinationDeg =
        ArcSinDeg(SinDeg(beta) * CosDeg(epsilon) + CosDeg(beta) * SinDeg(epsilon) * SinDeg(lambda));
}

// Meeus chapter 25, the Earth from VSOP87D turned round, with aberration.
TCelestialPosition SunPositionWith(TDateTime instant, const NutationValue& nutation) {
    Extended L = 0;
    Extended B = 0;
    Extended R = 0;
    EarthHeliocentricPosition(instant, L, B, R);
    Extended Theta = L + 180;
    const Extended beta = -B;
    Theta -= 20.4898L / 3600 / R;
    TCelestialPosition position;
    position.LongitudeDeg = Normalize360(Theta);
    position.LatitudeDeg = beta;
    position.DistanceKm = R * kKmPerAu;
    EclipticToEquatorialWith(position, nutation);
    return position;
}

// The eccentricity factor of a term with the given multiplier of M.
Extended EccentricityFactor(int multiplierOfM, Extended E) {
    switch (std::abs(multiplierOfM)) {
        case 1:
            return E;
        case 2:
            return E * E;
        default:
            return 1;
    }
}

// Meeus chapter 47 (fundamental arguments of the first edition).
TCelestialPosition MoonPositionWith(TDateTime instant, const NutationValue& nutation) {
    const Extended T = CenturiesSinceJ2000(instant);
    const Extended T2 = T * T;
    const Extended T3 = T2 * T;
    const Extended T4 = T3 * T;
    const Extended Lprime =
        218.3164591L + 481267.88134236L * T - 0.0013268L * T2 + T3 / 538841 - T4 / 65194000;
    const Extended D =
        297.8502042L + 445267.1115168L * T - 0.00163L * T2 + T3 / 545868 - T4 / 113065000;
    const Extended M = 357.5291092L + 35999.0502909L * T - 0.0001536L * T2 + T3 / 24490000;
    const Extended Mprime =
        134.9634114L + 477198.8676313L * T + 0.008997L * T2 + T3 / 69699 - T4 / 14712000;
    const Extended F =
        93.2720993L + 483202.0175273L * T - 0.0034029L * T2 - T3 / 3526000 + T4 / 863310000;
    const Extended E = 1 - 0.002516L * T - 0.0000074L * T2;
    const Extended A1 = 119.75L + 131.849L * T;
    const Extended A2 = 53.09L + 479264.29L * T;
    const Extended A3 = 313.45L + 481266.484L * T;

    const AngleMultiples d(D), m(M), mp(Mprime), f(F);
    Extended sumL = 0;
    Extended sumR = 0;
    for (const astro_tables::MoonLrRow& row : astro_tables::kMoonLongitudeDistance) {
        // arg = d D + m M + m' M' + f F
        const Phasor arg = d[row.D] * m[row.M] * mp[row.Mprime] * f[row.F];
        const Extended e = EccentricityFactor(row.M, E);
        sumL += row.l * arg.s * e;
        sumR += row.r * arg.c * e;
    }
    Extended sumB = 0;
    for (const astro_tables::MoonBRow& row : astro_tables::kMoonLatitude) {
        const Phasor arg = d[row.D] * m[row.M] * mp[row.Mprime] * f[row.F];
        sumB += row.b * arg.s * EccentricityFactor(row.M, E);
    }
    const Phasor a1 = PhasorDeg(A1);
    const Phasor lp = PhasorDeg(Lprime);
    const Phasor lpMinusF = lp * f[-1];
    const Phasor lpMinusMp = lp * mp[-1];
    const Phasor lpPlusMp = lp * mp[1];
    sumL += 3958 * a1.s + 1962 * lpMinusF.s + 318 * SinDeg(A2);
    sumB += -2235 * lp.s + 382 * SinDeg(A3) + 175 * (a1 * f[-1]).s + 175 * (a1 * f[1]).s +
            127 * lpMinusMp.s - 115 * lpPlusMp.s;

    TCelestialPosition position;
    position.LongitudeDeg = Lprime + sumL / 1000000;
    position.LatitudeDeg = sumB / 1000000;
    position.DistanceKm = 385000.56L + sumR / 1000;
    EclipticToEquatorialWith(position, nutation);
    return position;
}

}  // namespace

// ---------------------------------------------------------------------------
// Time and calendar

Extended DateTimeToJulianDay(TDateTime value) {
    return static_cast<Extended>(value) + JulianDayOffset;
}

TDateTime JulianDayToDateTime(Extended julianDay) {
    return static_cast<TDateTime>(julianDay - JulianDayOffset);
}

Extended JulianCalendarToJulianDay(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day) {
    return CalendarDateToJulianDay(Year, Month, Day, Calendar::Julian);
}

Extended GregorianCalendarToJulianDay(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day) {
    return CalendarDateToJulianDay(Year, Month, Day, Calendar::Gregorian);
}

Extended CalendarToJulianDayWithSwitch(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day,
                                       Extended Switch) {
    const Extended julian = JulianCalendarToJulianDay(Year, Month, Day);
    if (julian < Switch) {
        return julian;
    }
    const Extended gregorian = GregorianCalendarToJulianDay(Year, Month, Day);
    if (gregorian < Switch) {
        throw EConvertError("Date invalid due to calendar change");
    }
    return gregorian;
}

Extended CalendarToJulianDay(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day) {
    return CalendarToJulianDayWithSwitch(Year, Month, Day, GregorianSwitchJulianDay);
}

TDateTime CalendarToDateTime(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day) {
    return JulianDayToDateTime(CalendarToJulianDay(Year, Month, Day));
}

// ---------------------------------------------------------------------------
// Positions

void Nutation(TDateTime instant, Extended& DeltaPsiDeg, Extended& EpsilonDeg) {
    const NutationValue nutation = ComputeNutation(instant);
    DeltaPsiDeg = nutation.deltaPsiDeg;
    EpsilonDeg = nutation.epsilonDeg;
}

Extended ApparentSiderealTime(TDateTime instant) {
    return SiderealTimeWith(instant, ComputeNutation(instant));
}

void EclipticToEquatorial(TCelestialPosition& position, TDateTime instant) {
    EclipticToEquatorialWith(position, ComputeNutation(instant));
}

TCelestialPosition SunPosition(TDateTime instant) {
    return SunPositionWith(instant, ComputeNutation(instant));
}

TCelestialPosition MoonPosition(TDateTime instant) {
    return MoonPositionWith(instant, ComputeNutation(instant));
}

Extended MoonDistance(TDateTime instant) {
    return MoonPosition(instant).DistanceKm;
}

// Meeus chapters 11 and 40.
void TopocentricCorrection(TCelestialPosition& position, TDateTime instant, Extended LatitudeDeg,
                           Extended LongitudeWestDeg, Extended HeightM) {
    constexpr Extended kEarthRadiusM = 6378140;
    constexpr Extended kPolarRatio = 0.99664719L;  // b / a of the Earth's ellipsoid
    const Extended u = ArcTanDeg(kPolarRatio * TanDeg(LatitudeDeg));
    const Extended rhoSinPhi =
        kPolarRatio * SinDeg(u) + HeightM / kEarthRadiusM * SinDeg(LatitudeDeg);
    const Extended rhoCosPhi = CosDeg(u) + HeightM / kEarthRadiusM * CosDeg(LatitudeDeg);

    const Extended parallax = ArcSinDeg(SinDeg(8.794L / 3600) / (MoonDistance(instant) / kKmPerAu));
    position.ParallaxDeg = parallax;

    const Extended alpha = position.RightAscensionDeg;
    const Extended delta = position.DeclinationDeg;
    const Extended H = ApparentSiderealTime(instant) - LongitudeWestDeg - alpha;
    const Extended sinPi = SinDeg(parallax);
    const Extended denominator = CosDeg(delta) - rhoCosPhi * sinPi * CosDeg(H);
    const Extended deltaAlpha = ArcTanDeg(-rhoCosPhi * sinPi * SinDeg(H) / denominator);
    const Extended deltaPrime =
        ArcTanDeg((SinDeg(delta) - rhoSinPhi * sinPi) * CosDeg(deltaAlpha) / denominator);
    position.RightAscensionDeg = alpha + deltaAlpha;
    position.DeclinationDeg = deltaPrime;
}

// ---------------------------------------------------------------------------
// Rise, set and transit
//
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

DayNode ComputeDayNode(TRiseSetBody body, TDateTime day) {
    const NutationValue nutation = ComputeNutation(day);
    DayNode result;
    result.day = day;
    result.body = body;
    result.node =
        MakeNode(body == rbSun ? SunPositionWith(day, nutation) : MoonPositionWith(day, nutation));
    result.theta0Deg = SiderealTimeWith(day, nutation);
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

// A function of the day fraction n in [0, 1] that passes from <= 0 to > 0 at
// the event sought.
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
            const Extended second = before - 2 * here + after;
            if ((here - before) * (after - here) > 0 || second == 0) {
                continue;  // no turn within an hour of hour i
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
            const auto j = static_cast<int>(std::floor(turn.n * kSamplesPerDay));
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

// The day fraction of the first event of the search in [0, 1), or -1.
Extended FirstEvent(const DaySearch& search) {
    const DaySamples samples(search);
    for (const SamplePoint* p = samples.begin(); p + 1 != samples.end(); ++p) {
        if (p[0].value <= 0 && p[1].value > 0) {
            return RefineRoot(search, p[0].n, p[0].value, p[1].n, p[1].value);
        }
    }
    return -1;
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

}  // namespace

TDateTime RiseSetTransit(TRiseSetBody body, TRiseSetKind kind, TDateTime date, Extended LatitudeDeg,
                         Extended LongitudeWestDeg) {
    if (!std::isfinite(date) || !std::isfinite(LatitudeDeg) || !std::isfinite(LongitudeWestDeg)) {
        throw E_NoRiseSet(kNoRiseSetMessage);
    }
    const TDateTime D0 = std::trunc(date);
    const DayPlace place = ComputeDayPlace(body, D0);
    const auto search = [&](Crossing crossing, Extended altitudeDeg, bool rising) {
        return DaySearch(place, body, crossing, altitudeDeg, rising, LatitudeDeg, LongitudeWestDeg);
    };

    Extended n = -1;
    switch (kind) {
        case rkRise:
        case rkSet:
            n = FirstEvent(body == rbSun
                               ? search(Crossing::Altitude, -0.8333L, kind == rkRise)
                               : search(Crossing::MoonUpperLimb, -34.0L / 60, kind == rkRise));
            break;
        case rkTransit:
            // The sun's transit counts only on a day on which the sun's centre
            // crosses the horizon: none in polar day or night.
            if (body == rbSun && !ChangesSign(search(Crossing::Altitude, 0, true))) {
                break;
            }
            n = FirstEvent(search(Crossing::Meridian, 0, true));
            break;
        case rkCivilDawn:
        case rkNauticalDawn:
        case rkAstronomicalDawn:
            n = FirstEvent(search(Crossing::Altitude, TwilightAltitude(kind), true));
            break;
        case rkCivilDusk:
        case rkNauticalDusk:
        case rkAstronomicalDusk:
            n = FirstEvent(search(Crossing::Altitude, TwilightAltitude(kind), false));
            break;
    }
    if (n < 0) {
        throw E_NoRiseSet(kNoRiseSetMessage);
    }
    return static_cast<TDateTime>(D0 + n);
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

// ---------------------------------------------------------------------------
// Moon phases, age and illumination

namespace {

const char* const kNoDateTimeMessage = "No TDateTime possible";

constexpr Extended kSynodicMonthDays = 29.530589L;
constexpr Extended kHalfSynodicMonthDays = 14.7652945L;
constexpr Extended kAgeToleranceDays = 0.0000001L;
// The age iteration shrinks its error five-fold or more per step and the
// next-phase search needs three calls at most; these bounds are never
// reached by a finite instant within the calendar.
constexpr int kMaxAgeSteps = 50;
constexpr int kMaxPhaseSearchSteps = 8;

void RequireFinite(TDateTime instant) {
    if (!std::isfinite(instant)) {
        throw E_OutOfAlgorithmRange(kNoDateTimeMessage);
    }
}

// One periodic term of Meeus's chapter 49: coefficient (days) times E to a
// power times the sine of a combination of M', M, 2F... as multipliers.
struct PhaseTerm {
    Extended coefficient;
    int ePower;
    int mPrime, m, f, omega;
};

// Meeus, Astronomical Algorithms, 2nd ed., chapter 49.
constexpr PhaseTerm kNewMoonTerms[] = {
    {-0.40720L, 0, 1, 0, 0, 0}, {0.17241L, 1, 0, 1, 0, 0},    {0.01608L, 0, 2, 0, 0, 0},
    {0.01039L, 0, 0, 0, 2, 0},  {0.00739L, 1, 1, -1, 0, 0},   {-0.00514L, 1, 1, 1, 0, 0},
    {0.00208L, 2, 0, 2, 0, 0},  {-0.00111L, 0, 1, 0, -2, 0},  {-0.00057L, 0, 1, 0, 2, 0},
    {0.00056L, 1, 2, 1, 0, 0},  {-0.00042L, 0, 3, 0, 0, 0},   {0.00042L, 1, 0, 1, 2, 0},
    {0.00038L, 1, 0, 1, -2, 0}, {-0.00024L, 1, 2, -1, 0, 0},  {-0.00017L, 0, 0, 0, 0, 1},
    {-0.00007L, 0, 1, 2, 0, 0}, {0.00004L, 0, 2, 0, -2, 0},   {0.00004L, 0, 0, 3, 0, 0},
    {0.00003L, 0, 1, 1, -2, 0}, {0.00003L, 0, 2, 0, 2, 0},    {-0.00003L, 0, 1, 1, 2, 0},
    {0.00003L, 0, 1, -1, 2, 0}, {-0.00002L, 0, 1, -1, -2, 0}, {-0.00002L, 0, 3, 1, 0, 0},
    {0.00002L, 0, 4, 0, 0, 0},
};

constexpr PhaseTerm kFullMoonTerms[] = {
    {-0.40614L, 0, 1, 0, 0, 0}, {0.17302L, 1, 0, 1, 0, 0},    {0.01614L, 0, 2, 0, 0, 0},
    {0.01043L, 0, 0, 0, 2, 0},  {0.00734L, 1, 1, -1, 0, 0},   {-0.00515L, 1, 1, 1, 0, 0},
    {0.00209L, 2, 0, 2, 0, 0},  {-0.00111L, 0, 1, 0, -2, 0},  {-0.00057L, 0, 1, 0, 2, 0},
    {0.00056L, 1, 2, 1, 0, 0},  {-0.00042L, 0, 3, 0, 0, 0},   {0.00042L, 1, 0, 1, 2, 0},
    {0.00038L, 1, 0, 1, -2, 0}, {-0.00024L, 1, 2, -1, 0, 0},  {-0.00017L, 0, 0, 0, 0, 1},
    {-0.00007L, 0, 1, 2, 0, 0}, {0.00004L, 0, 2, 0, -2, 0},   {0.00004L, 0, 0, 3, 0, 0},
    {0.00003L, 0, 1, 1, -2, 0}, {0.00003L, 0, 2, 0, 2, 0},    {-0.00003L, 0, 1, 1, 2, 0},
    {0.00003L, 0, 1, -1, 2, 0}, {-0.00002L, 0, 1, -1, -2, 0}, {-0.00002L, 0, 3, 1, 0, 0},
    {0.00002L, 0, 4, 0, 0, 0},
};

constexpr PhaseTerm kQuarterTerms[] = {
    {-0.62801L, 0, 1, 0, 0, 0}, {0.17172L, 1, 0, 1, 0, 0},    {-0.01183L, 1, 1, 1, 0, 0},
    {0.00862L, 0, 2, 0, 0, 0},  {0.00804L, 0, 0, 0, 2, 0},    {0.00454L, 1, 1, -1, 0, 0},
    {0.00204L, 2, 0, 2, 0, 0},  {-0.00180L, 0, 1, 0, -2, 0},  {-0.00070L, 0, 1, 0, 2, 0},
    {-0.00040L, 0, 3, 0, 0, 0}, {-0.00034L, 1, 2, -1, 0, 0},  {0.00032L, 1, 0, 1, 2, 0},
    {0.00032L, 1, 0, 1, -2, 0}, {-0.00028L, 2, 1, 2, 0, 0},   {0.00027L, 1, 2, 1, 0, 0},
    {-0.00017L, 0, 0, 0, 0, 1}, {-0.00005L, 0, 1, -1, -2, 0}, {0.00004L, 0, 2, 0, 2, 0},
    {-0.00004L, 0, 1, 1, 2, 0}, {0.00004L, 0, 1, -2, 0, 0},   {0.00003L, 0, 1, 1, -2, 0},
    {0.00003L, 0, 0, 3, 0, 0},  {0.00002L, 0, 2, 0, -2, 0},   {0.00002L, 0, 1, -1, 2, 0},
    {-0.00002L, 0, 3, 1, 0, 0},
};

// The planetary arguments A1..A14: constant and rate per lunation (degrees),
// and the coefficient of their sines (days). A1 also has -0.009173 T^2.
struct PlanetaryTerm {
    Extended constant, perLunation, coefficient;
};

constexpr PlanetaryTerm kPlanetaryTerms[] = {
    {299.77L, 0.107408L, 0.000325L},  {251.88L, 0.016321L, 0.000165L},
    {251.83L, 26.651886L, 0.000164L}, {349.42L, 36.412478L, 0.000126L},
    {84.66L, 18.206239L, 0.000110L},  {141.74L, 53.303771L, 0.000062L},
    {207.14L, 2.453732L, 0.000060L},  {154.84L, 7.306860L, 0.000056L},
    {34.52L, 27.261239L, 0.000047L},  {207.19L, 0.121824L, 0.000042L},
    {291.34L, 1.844379L, 0.000040L},  {161.72L, 24.198154L, 0.000037L},
    {239.56L, 25.513099L, 0.000035L}, {331.55L, 3.592518L, 0.000023L},
};

template <std::size_t N>
Extended PeriodicSum(const PhaseTerm (&terms)[N], const TPhaseArguments& a) {
    Extended sum = 0;
    for (const PhaseTerm& t : terms) {
        Extended e = 1;
        for (int i = 0; i < t.ePower; ++i) {
            e *= a.E;
        }
        sum += t.coefficient * e *
               SinDeg(t.mPrime * a.Mprime + t.m * a.M + t.f * a.F + t.omega * a.Omega);
    }
    return sum;
}

bool IsPrincipal(TMoonPhase phase) {
    return phase == mpNewMoon || phase == mpFirstQuarter || phase == mpFullMoon ||
           phase == mpLastQuarter;
}

struct SunAndMoon {
    TCelestialPosition sun;
    TCelestialPosition moon;
};

SunAndMoon SunAndMoonPositions(TDateTime instant) {
    const NutationValue nutation = ComputeNutation(instant);
    return {SunPositionWith(instant, nutation), MoonPositionWith(instant, nutation)};
}

}  // namespace

Extended AgeOfMoon(TDateTime instant) {
    const SunAndMoon p = SunAndMoonPositions(instant);
    return Normalize360(p.moon.LongitudeDeg - p.sun.LongitudeDeg) / 360 * kSynodicMonthDays;
}

// Meeus formulae 48.2 and 48.3.
Extended MoonPhaseAngle(TDateTime instant) {
    const SunAndMoon p = SunAndMoonPositions(instant);
    const Extended elongation = p.moon.LongitudeDeg - p.sun.LongitudeDeg;
    const Extended psi = ArcCosRadians(CosDeg(p.moon.LatitudeDeg) * CosDeg(elongation));
    const Extended R = p.sun.DistanceKm;
    Extended i =
        RadiansToDegrees(std::atan(R * std::sin(psi) / (p.moon.DistanceKm - R * std::cos(psi))));
    if (i < 0) {
        i += 180;
    }
    return Normalize360(elongation) > 180 ? -i : i;
}

Extended MoonIllumination(TDateTime instant) {
    return (1 + CosDeg(MoonPhaseAngle(instant))) / 2;
}

// Meeus formulae 49.1 to 49.3 and the arguments that follow them.
TPhaseArguments PhaseArguments(TMoonPhase phase, TDateTime instant) {
    TPhaseArguments a;
    const Extended centuries = (instant - Epoch2000Date) / kDaysPerCentury;
    a.k = std::nearbyint(centuries * 1236.85L) + static_cast<Extended>(phase) / 8;
    const Extended T = a.k / 1236.85L;
    const Extended T2 = T * T;
    const Extended T3 = T2 * T;
    const Extended T4 = T3 * T;
    a.JDE = 2451550.09765L + 29.530588853L * a.k + 0.0001337L * T2 - 0.00000015L * T3 +
            0.00000000073L * T4;
    a.M = 2.5534L + 29.10535669L * a.k - 0.0000218L * T2 - 0.00000011L * T3;
    a.Mprime =
        201.5643L + 385.81693528L * a.k + 0.0107438L * T2 + 0.00001239L * T3 - 0.000000058L * T4;
    a.F = 160.7108L + 390.67050274L * a.k - 0.0016341L * T2 - 0.00000227L * T3 + 0.000000011L * T4;
    a.Omega = 124.7746L - 1.5637558L * a.k + 0.0020691L * T2 + 0.00000215L * T3;
    a.E = 1 - 0.002516L * centuries - 0.0000074L * centuries * centuries;
    return a;
}

TDateTime PrincipalPhaseTime(TMoonPhase phase, TDateTime instant) {
    if (!IsPrincipal(phase)) {
        throw E_OutOfAlgorithmRange("Invalid TMoonPhase");
    }
    RequireFinite(instant);
    const TPhaseArguments a = PhaseArguments(phase, instant);
    Extended correction = 0;
    if (phase == mpNewMoon) {
        correction = PeriodicSum(kNewMoonTerms, a);
    } else if (phase == mpFullMoon) {
        correction = PeriodicSum(kFullMoonTerms, a);
    } else {
        const Extended W = 0.00306L - 0.00038L * a.E * CosDeg(a.M) + 0.00026L * CosDeg(a.Mprime) -
                           0.00002L * CosDeg(a.Mprime - a.M) + 0.00002L * CosDeg(a.Mprime + a.M) +
                           0.00002L * CosDeg(2 * a.F);
        correction = PeriodicSum(kQuarterTerms, a) + (phase == mpFirstQuarter ? W : -W);
    }
    const Extended T = a.k / 1236.85L;
    Extended planetary = 0;
    for (const PlanetaryTerm& p : kPlanetaryTerms) {
        Extended argument = p.constant + p.perLunation * a.k;
        if (&p == &kPlanetaryTerms[0]) {
            argument -= 0.009173L * T * T;
        }
        planetary += p.coefficient * SinDeg(argument);
    }
    return JulianDayToDateTime(a.JDE + correction + planetary);
}

TDateTime IntermediatePhaseTime(TMoonPhase phase, TDateTime instant) {
    RequireFinite(instant);
    const Extended target = static_cast<Extended>(phase) * kSynodicMonthDays / 8;
    TDateTime t = instant;
    for (int step = 0; step < kMaxAgeSteps; ++step) {
        Extended d = AgeOfMoon(t) - target;
        if (d > kHalfSynodicMonthDays) {
            d -= kSynodicMonthDays;
        }
        t = static_cast<TDateTime>(t - d);
        if (std::fabs(d) < kAgeToleranceDays) {
            return t;
        }
    }
    throw E_OutOfAlgorithmRange(kNoDateTimeMessage);
}

TDateTime MoonPhaseTime(TMoonPhase phase, TDateTime instant) {
    if (phase > mpWaningCrescent) {
        return 0;
    }
    return phase % 2 == 0 ? PrincipalPhaseTime(phase, instant)
                          : IntermediatePhaseTime(phase, instant);
}

TDateTime NextMoonPhase(TMoonPhase phase, TDateTime instant) {
    RequireFinite(instant);
    // Steps of 28 days, shorter than any lunation, skip no occurrence.
    TDateTime s = instant - 28;
    TDateTime r = s;
    for (int step = 0; r < instant; ++step) {
        if (step == kMaxPhaseSearchSteps) {
            throw E_OutOfAlgorithmRange(kNoDateTimeMessage);
        }
        r = MoonPhaseTime(phase, s);
        if (r == 0) {
            throw E_OutOfAlgorithmRange(kNoDateTimeMessage);
        }
        s += 28;
    }
    return r;
}
