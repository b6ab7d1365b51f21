// Time, calendar and the positions of the sun and moon; their rise, set and
// transit are in rise_set.cpp, the moon's phases in
// moon_phases.cpp.

#include "astronomy/sun_moon.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "astronomy/angles.h"
#include "astronomy/vsop87.h"
#include "series_tables.h"
#include "sun_moon_internal.h"

using namespace moon_internal;

namespace {

// ---------------------------------------------------------------------------
// Calendar

enum class Calendar { Julian, Gregorian };

// Julian: every fourth year. Gregorian: also drops centuries not divisible by 400, so 1900 is leap
// only in the Julian calendar.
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
    // Years outside 1..9999 are refused before anything else, so y is never negative below.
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
    // The day is checked against the month's own length, with February's leap decided by the
    // chosen calendar.
    if (Day < 1 || Day > monthLength) {
        throw EConvertError("Invalid day");
    }
    // B is the Gregorian correction and stays 0 for the Julian calendar. Worked example,
    // 2000-01-01 Gregorian: y = 1999, m = 13, A = 19, B = -13, yearDays = 2452653, monthDays =
    // 428, so 2452653 + 428 + 1 - 13 - 1524.5 = 2451544.5.
    std::int64_t B = 0;
    if (calendar == Calendar::Gregorian) {
        const std::int64_t A = y / 100;
        B = 2 - A + A / 4;
    }
    // y + 4716 is positive for every accepted year, so trunc here equals Meeus' integer part.
    const auto yearDays =
        static_cast<std::int64_t>(std::trunc(365.25 * static_cast<double>(y + 4716)));
    const auto monthDays =
        static_cast<std::int64_t>(std::trunc(30.6001 * static_cast<double>(m + 1)));
    return static_cast<Extended>(yearDays + monthDays + Day + B) - 1524.5L;
}

// ---------------------------------------------------------------------------
// Positions

constexpr Extended kKmPerAu = 149597869;
// Julian Day of the J2000.0 epoch, 2000 January 1.5.
constexpr Extended kJ2000 = 2451545.0L;

// The phasors of k times an angle, |k| <= kMaxMultiple, the range of the
// multipliers in the nutation and moon tables. The sums of periodic terms
// (nutation, moon) build the sine and cosine of each term's argument from
// those of the fundamental angles by the addition theorems: a few products in
// place of one extended sine or cosine per term. The nutation so summed
// differs from the term-by-term sum by less than 1e-21 degree.
class AngleMultiples {
  public:
    static constexpr int kMaxMultiple = 4;

    // Multiplying phasors adds their angles, so powers_[k] holds the phasor of k times the angle.
    explicit AngleMultiples(Extended degrees) {
        powers_[1] = PhasorDeg(degrees);
        for (int k = 2; k <= kMaxMultiple; ++k) {
            powers_[k] = powers_[k - 1] * powers_[1];
        }
    }
    // A negative multiple is the conjugate: cos is even and sin is odd. |k| must not exceed
    // kMaxMultiple, or the index leaves powers_.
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

// Meeus formulae 13.3 and 13.4 with the true obliquity.
void EclipticToEquatorialWith(TCelestialPosition& position, const NutationValue& nutation) {
    const Extended epsilon = nutation.epsilonDeg;
    // Adds the nutation in longitude, giving the apparent longitude. It is written back into
    // LongitudeDeg, so callers see the apparent value reduced to [0, 360).
    const Extended lambda = Normalize360(position.LongitudeDeg + nutation.deltaPsiDeg);
    const Extended beta = position.LatitudeDeg;
    position.LongitudeDeg = lambda;
    // A two-argument arc tangent keeps the right ascension in the quadrant of the longitude.
    position.RightAscensionDeg = ArcTan2Deg(
        SinDeg(lambda) * CosDeg(epsilon) - TanDeg(beta) * SinDeg(epsilon), CosDeg(lambda));
    position.DeclinationDeg =
        ArcSinDeg(SinDeg(beta) * CosDeg(epsilon) + CosDeg(beta) * SinDeg(epsilon) * SinDeg(lambda));
}

// The eccentricity factor of a term with the given multiplier of M.
Extended EccentricityFactor(int multiplierOfM, Extended E) {
    // Terms with M once carry E, with M twice E squared; every other multiplier gets 1.
    switch (std::abs(multiplierOfM)) {
        case 1:
            return E;
        case 2:
            return E * E;
        default:
            return 1;
    }
}

}  // namespace

namespace moon_internal {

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

    // The five phasor sets are built once. Each of the 31 rows then costs four phasor products
    // instead of a sine and a cosine of its own.
    const AngleMultiples d(D), m(M), mp(Mprime), f(F), om(Omega);
    Extended deltaPsi = 0;
    Extended deltaEps = 0;
    for (const astro_tables::NutationRow& row : astro_tables::kNutation) {
        // arg = d D + m M + m' M' + f F + omega Omega
        const Phasor arg = d[row.D] * m[row.M] * mp[row.Mprime] * f[row.F] * om[row.Omega];
        // Longitude terms use the sine of the argument and obliquity terms the cosine; the rate
        // coefficients are scaled by T * 0.1.
        deltaPsi += arg.s * (row.A + row.A1 * T * 0.1L);
        deltaEps += arg.c * (row.B + row.B1 * T * 0.1L);
    }
    // The sums are in units of 0.0001 arc second; the scaling and / 3600 turn them into degrees.
    deltaPsi = deltaPsi * 0.0001L / 3600;
    deltaEps = deltaEps * 0.0001L / 3600;
    // Mean obliquity in arc seconds. At T = 0 it is 84381.448 / 3600 = 23.4393 degrees.
    const Extended epsilon0 =
        84381.448L - 46.815L * T - 0.00059L * T2 + 0.001813L * T3;  // arc seconds
    // Returns the nutation in longitude and the true obliquity, both in degrees.
    return {deltaPsi, epsilon0 / 3600 + deltaEps};
}

// Meeus formula 12.4 plus the equation of the equinoxes.
Extended SiderealTimeWith(TDateTime instant, const NutationValue& nutation) {
    const Extended daysSinceJ2000 = DateTimeToJulianDay(instant) - kJ2000;
    const Extended T = daysSinceJ2000 / kDaysPerCentury;
    // Mean sidereal time at Greenwich in degrees. At J2000.0 itself it is 280.46061837.
    const Extended theta0 =
        280.46061837L + 360.98564736629L * daysSinceJ2000 + T * T * (0.000387933L - T / 38710000);
    // The equation of the equinoxes, nutation in longitude times cos of the true obliquity, turns
    // mean into apparent sidereal time.
    return Normalize360(theta0 + nutation.deltaPsiDeg * CosDeg(nutation.epsilonDeg));
}

// Meeus chapter 25, the Earth from VSOP87D turned round, with aberration.
TCelestialPosition SunPositionWith(TDateTime instant, const NutationValue& nutation) {
    Extended L = 0;
    Extended B = 0;
    Extended R = 0;
    EarthHeliocentricPosition(instant, L, B, R);
    // The sun seen from the Earth lies opposite the Earth seen from the sun: longitude plus 180,
    // latitude negated.
    Extended Theta = L + 180;
    const Extended beta = -B;
    // Aberration, 20.4898 arc seconds divided by R in AU. At R = 1 that is 0.005692 degrees.
    Theta -= 20.4898L / 3600 / R;
    TCelestialPosition position;
    position.LongitudeDeg = Normalize360(Theta);
    position.LatitudeDeg = beta;
    position.DistanceKm = R * kKmPerAu;
    // Adds the nutation and fills right ascension and declination in place.
    EclipticToEquatorialWith(position, nutation);
    return position;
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
    // A1 to A3 feed only the additive terms after the table sums.
    const Extended A1 = 119.75L + 131.849L * T;
    const Extended A2 = 53.09L + 479264.29L * T;
    const Extended A3 = 313.45L + 481266.484L * T;

    const AngleMultiples d(D), m(M), mp(Mprime), f(F);
    Extended sumL = 0;
    Extended sumR = 0;
    // Longitude terms take the sine of the argument, distance terms the cosine.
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
    // Additive longitude terms of A1, L' - F and A2. L' - F comes from phasor products rather than
    // a fresh sine.
    sumL += 3958 * a1.s + 1962 * lpMinusF.s + 318 * SinDeg(A2);
    // Additive latitude terms of L', A3, A1 - F, A1 + F, L' - M' and L' + M'.
    sumB += -2235 * lp.s + 382 * SinDeg(A3) + 175 * (a1 * f[-1]).s + 175 * (a1 * f[1]).s +
            127 * lpMinusMp.s - 115 * lpPlusMp.s;

    TCelestialPosition position;
    // The longitude and latitude sums are in millionths of a degree. The longitude is left
    // unreduced here; EclipticToEquatorialWith reduces it.
    position.LongitudeDeg = Lprime + sumL / 1000000;
    position.LatitudeDeg = sumB / 1000000;
    // The distance sum is in metres: a sum of 1000 adds 1 km to the mean 385000.56 km.
    position.DistanceKm = 385000.56L + sumR / 1000;
    EclipticToEquatorialWith(position, nutation);
    return position;
}

namespace {

// Small ring of recent places, searched by exact instant and body. On a miss the oldest slot,
// taken in turn, is overwritten, so repeated queries for the same instant compute the positions
// once.
class PlaceCache {
  public:
    BodyPlace Get(TRiseSetBody body, TDateTime instant) {
        for (const Entry& entry : entries_) {
            if (entry.instant == instant && entry.body == body) {
                return entry.place;
            }
        }
        Entry& slot = entries_[next_];
        next_ = (next_ + 1) % kSize;
        // One nutation serves both the position and the sidereal time of the entry.
        const NutationValue nutation = ComputeNutation(instant);
        slot.place.position = body == rbSun ? SunPositionWith(instant, nutation)
                                            : MoonPositionWith(instant, nutation);
        slot.place.siderealDeg = SiderealTimeWith(instant, nutation);
        slot.instant = instant;
        slot.body = body;
        return slot.place;
    }

  private:
    // A run over days needs the 0h places of six days of each body at once.
    static constexpr std::size_t kSize = 24;
    struct Entry {
        TDateTime instant = std::numeric_limits<TDateTime>::quiet_NaN();  // never equal: empty
        TRiseSetBody body = rbSun;
        BodyPlace place;
    };
    Entry entries_[kSize];
    std::size_t next_ = 0;
};

}  // namespace

BodyPlace PlaceAt(TRiseSetBody body, TDateTime instant) {
    // thread_local gives every thread its own cache, so no locking is needed.
    thread_local PlaceCache cache;
    return cache.Get(body, instant);
}

}  // namespace moon_internal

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

// The Julian reading decides first, so a date before Switch is taken as Julian. A date past it is
// read again as Gregorian, and if that still lies before Switch it falls in the days dropped by
// the change and is refused.
Extended CalendarToJulianDayWithSwitch(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day,
                                       Extended Switch) {
    const Extended julian = JulianCalendarToJulianDay(Year, Month, Day);
    // With a switch before it, 1700-02-29 exists only in the Julian calendar, so its Gregorian
    // reading throws "Invalid day".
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
    // The public wrappers below compute the nutation afresh on each call; only PlaceAt caches it.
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
    // Reduced latitude u, then rho sin phi' and rho cos phi' of Meeus chapter 11, with the height
    // in metres.
    const Extended u = ArcTanDeg(kPolarRatio * TanDeg(LatitudeDeg));
    const Extended rhoSinPhi =
        kPolarRatio * SinDeg(u) + HeightM / kEarthRadiusM * SinDeg(LatitudeDeg);
    const Extended rhoCosPhi = CosDeg(u) + HeightM / kEarthRadiusM * CosDeg(LatitudeDeg);

    // Horizontal parallax, always the moon's, from MoonDistance. At 384400 km, 0.0025696 AU, sin
    // of 8.794 arc seconds / 0.0025696 = 0.016592, about 0.951 degrees.
    const Extended parallax = ArcSinDeg(SinDeg(8.794L / 3600) / (MoonDistance(instant) / kKmPerAu));
    position.ParallaxDeg = parallax;

    const Extended alpha = position.RightAscensionDeg;
    const Extended delta = position.DeclinationDeg;
    // Local hour angle, with longitude counted positive west.
    const Extended H = ApparentSiderealTime(instant) - LongitudeWestDeg - alpha;
    const Extended sinPi = SinDeg(parallax);
    // Shared denominator of Meeus 40.2 and 40.3.
    const Extended denominator = CosDeg(delta) - rhoCosPhi * sinPi * CosDeg(H);
    const Extended deltaAlpha = ArcTanDeg(-rhoCosPhi * sinPi * SinDeg(H) / denominator);
    const Extended deltaPrime =
        ArcTanDeg((SinDeg(delta) - rhoSinPhi * sinPi) * CosDeg(deltaAlpha) / denominator);
    // Only right ascension and declination are replaced; the ecliptic fields keep their geocentric
    // values.
    position.RightAscensionDeg = alpha + deltaAlpha;
    position.DeclinationDeg = deltaPrime;
}
