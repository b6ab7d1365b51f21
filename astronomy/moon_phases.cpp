// Moon phases, age and illumination (declared in sun_moon.h).

#include "astronomy/sun_moon.h"

#include <cmath>

#include "astronomy/angles.h"
#include "sun_moon_internal.h"

using namespace moon_internal;

namespace {

// Message of every E_OutOfAlgorithmRange below that reports that no instant can be given: a
// non-finite input, an age iteration that does not settle, or a next-phase search that runs out of
// steps or gets a result of 0.
const char* const kNoDateTimeMessage = "No TDateTime possible";

// Mean lunation in days. It turns the reduced elongation into an age and places the targets of the
// intermediate phases one eighth of it apart.
constexpr Extended kSynodicMonthDays = 29.530589L;
// In IntermediatePhaseTime an age difference above this is taken as belonging to the next
// lunation.
constexpr Extended kHalfSynodicMonthDays = 14.7652945L;
// A step below 1e-7 day, about 8.6 ms, ends the age iteration.
constexpr Extended kAgeToleranceDays = 0.0000001L;
// The age iteration shrinks its error five-fold or more per step and the
// next-phase search needs three calls at most; these bounds are never
// reached by a finite instant within the calendar.
constexpr int kMaxAgeSteps = 50;
constexpr int kMaxPhaseSearchSteps = 8;

// Rejects NaN and infinities before any arithmetic. Without this check NextMoonPhase would start
// with r = NaN, find `r < instant` false, and return NaN without a single step.
void RequireFinite(TDateTime instant) {
    if (!std::isfinite(instant)) {
        throw E_OutOfAlgorithmRange(kNoDateTimeMessage);
    }
}

// The argument of a periodic term of Meeus's chapter 49: E to the power
// ePower times the sine of m' M' + m M + f F + omega Omega.
struct PhaseArgument {
    // How many times a.E multiplies the coefficient: 0, 1 or 2 in the tables.
    int ePower;
    // Integer multipliers of M', M, F and Omega, summed into one argument in degrees.
    int mPrime, m, f, omega;
};

// The new and the full moon have the same arguments with coefficients of
// their own (days), side by side as Meeus prints them (2nd ed., chapter 49).
struct NewAndFullMoonTerm {
    // Used for mpNewMoon, fullMoon for mpFullMoon; both share the argument.
    Extended newMoon;
    Extended fullMoon;
    PhaseArgument argument;
};

// clang-format off
constexpr NewAndFullMoonTerm kNewAndFullMoonTerms[] = {
    {-0.40720L, -0.40614L, {0, 1, 0, 0, 0}},
    {0.17241L, 0.17302L, {1, 0, 1, 0, 0}},
    {0.01608L, 0.01614L, {0, 2, 0, 0, 0}},
    {0.01039L, 0.01043L, {0, 0, 0, 2, 0}},
    {0.00739L, 0.00734L, {1, 1, -1, 0, 0}},
    {-0.00514L, -0.00515L, {1, 1, 1, 0, 0}},
    {0.00208L, 0.00209L, {2, 0, 2, 0, 0}},
    {-0.00111L, -0.00111L, {0, 1, 0, -2, 0}},
    {-0.00057L, -0.00057L, {0, 1, 0, 2, 0}},
    {0.00056L, 0.00056L, {1, 2, 1, 0, 0}},
    {-0.00042L, -0.00042L, {0, 3, 0, 0, 0}},
    {0.00042L, 0.00042L, {1, 0, 1, 2, 0}},
    {0.00038L, 0.00038L, {1, 0, 1, -2, 0}},
    {-0.00024L, -0.00024L, {1, 2, -1, 0, 0}},
    {-0.00017L, -0.00017L, {0, 0, 0, 0, 1}},
    {-0.00007L, -0.00007L, {0, 1, 2, 0, 0}},
    {0.00004L, 0.00004L, {0, 2, 0, -2, 0}},
    {0.00004L, 0.00004L, {0, 0, 3, 0, 0}},
    {0.00003L, 0.00003L, {0, 1, 1, -2, 0}},
    {0.00003L, 0.00003L, {0, 2, 0, 2, 0}},
    {-0.00003L, -0.00003L, {0, 1, 1, 2, 0}},
    {0.00003L, 0.00003L, {0, 1, -1, 2, 0}},
    {-0.00002L, -0.00002L, {0, 1, -1, -2, 0}},
    {-0.00002L, -0.00002L, {0, 3, 1, 0, 0}},
    {0.00002L, 0.00002L, {0, 4, 0, 0, 0}},
};
// clang-format on

// The first and last quarters (days).
struct QuarterTerm {
    // Shared by both quarters; they differ only in the sign with which W is added.
    Extended coefficient;
    PhaseArgument argument;
};

// clang-format off
constexpr QuarterTerm kQuarterTerms[] = {
    {-0.62801L, {0, 1, 0, 0, 0}},
    {0.17172L, {1, 0, 1, 0, 0}},
    {-0.01183L, {1, 1, 1, 0, 0}},
    {0.00862L, {0, 2, 0, 0, 0}},
    {0.00804L, {0, 0, 0, 2, 0}},
    {0.00454L, {1, 1, -1, 0, 0}},
    {0.00204L, {2, 0, 2, 0, 0}},
    {-0.00180L, {0, 1, 0, -2, 0}},
    {-0.00070L, {0, 1, 0, 2, 0}},
    {-0.00040L, {0, 3, 0, 0, 0}},
    {-0.00034L, {1, 2, -1, 0, 0}},
    {0.00032L, {1, 0, 1, 2, 0}},
    {0.00032L, {1, 0, 1, -2, 0}},
    {-0.00028L, {2, 1, 2, 0, 0}},
    {0.00027L, {1, 2, 1, 0, 0}},
    {-0.00017L, {0, 0, 0, 0, 1}},
    {-0.00005L, {0, 1, -1, -2, 0}},
    {0.00004L, {0, 2, 0, 2, 0}},
    {-0.00004L, {0, 1, 1, 2, 0}},
    {0.00004L, {0, 1, -2, 0, 0}},
    {0.00003L, {0, 1, 1, -2, 0}},
    {0.00003L, {0, 0, 3, 0, 0}},
    {0.00002L, {0, 2, 0, -2, 0}},
    {0.00002L, {0, 1, -1, 2, 0}},
    {-0.00002L, {0, 3, 1, 0, 0}},
};
// clang-format on

// The planetary arguments A1..A14: constant and rate per lunation (degrees),
// and the coefficient of their sines (days). A1 also has -0.009173 T^2.
struct PlanetaryTerm {
    // The argument in degrees is constant + perLunation * k; coefficient is the amplitude of its
    // sine in days.
    Extended constant, perLunation, coefficient;
};

// All fourteen terms are summed for all four principal phases alike. Only the first entry gets the
// T squared term, picked out by address in PrincipalPhaseTime.
constexpr PlanetaryTerm kPlanetaryTerms[] = {
    {299.77L, 0.107408L, 0.000325L},  {251.88L, 0.016321L, 0.000165L},
    {251.83L, 26.651886L, 0.000164L}, {349.42L, 36.412478L, 0.000126L},
    {84.66L, 18.206239L, 0.000110L},  {141.74L, 53.303771L, 0.000062L},
    {207.14L, 2.453732L, 0.000060L},  {154.84L, 7.306860L, 0.000056L},
    {34.52L, 27.261239L, 0.000047L},  {207.19L, 0.121824L, 0.000042L},
    {291.34L, 1.844379L, 0.000040L},  {161.72L, 24.198154L, 0.000037L},
    {239.56L, 25.513099L, 0.000035L}, {331.55L, 3.592518L, 0.000023L},
};

// coefficient x E^ePower x sin(argument), in days.
Extended PeriodicTerm(Extended coefficient, const PhaseArgument& x, const TPhaseArguments& a) {
    // E^ePower by repeated multiplication, so ePower 0 leaves the factor 1. For example, the row
    // {0.17241, ..., {1, 0, 1, 0, 0}} gives 0.17241 * E * sin(M).
    Extended e = 1;
    for (int i = 0; i < x.ePower; ++i) {
        e *= a.E;
    }
    return coefficient * e *
           SinDeg(x.mPrime * a.Mprime + x.m * a.M + x.f * a.F + x.omega * a.Omega);
}

// The four phases with series of their own. MoonPhaseTime sends the rest to the age iteration.
bool IsPrincipal(TMoonPhase phase) {
    return phase == mpNewMoon || phase == mpFirstQuarter || phase == mpFullMoon ||
           phase == mpLastQuarter;
}

}  // namespace

// Meeus formulae 48.2 and 48.3 for the phase angle.
TMoonPhaseState MoonPhaseState(TDateTime instant) {
    // PlaceAt caches per body and instant, so the AgeOfMoon, MoonPhaseAngle and MoonIllumination
    // wrappers, called at one instant, reuse the positions.
    const TCelestialPosition sun = PlaceAt(rbSun, instant).position;
    const TCelestialPosition moon = PlaceAt(rbMoon, instant).position;
    const Extended elongation = moon.LongitudeDeg - sun.LongitudeDeg;
    // The raw difference may be negative or above 360. The age and the waxing test need it reduced
    // to [0, 360); the cosine below does not.
    const Extended reduced = Normalize360(elongation);
    TMoonPhaseState state;
    // Example: a reduced elongation of 90 gives 90 / 360 * 29.530589 = 7.3826 days.
    state.AgeDays = reduced / 360 * kSynodicMonthDays;
    // psi is in radians, as std::sin and std::cos below expect.
    const Extended psi = ArcCosRadians(CosDeg(moon.LatitudeDeg) * CosDeg(elongation));
    const Extended R = sun.DistanceKm;
    // Meeus 48.3. atan returns (-90, 90) degrees. When the denominator is negative, the sun's far
    // larger distance outweighing the moon's, the quotient and so i is negative, and adding 180
    // puts i in (90, 180).
    Extended i =
        RadiansToDegrees(std::atan(R * std::sin(psi) / (moon.DistanceKm - R * std::cos(psi))));
    if (i < 0) {
        i += 180;
    }
    // Waxing for the first half of the reduced elongation. The sign of the phase angle carries
    // this, and the cosine below ignores it.
    state.Waxing = reduced <= 180;
    state.PhaseAngleDeg = state.Waxing ? i : -i;
    // Meeus 48.1: i = 90 gives 0.5, i = 0 gives 1.
    state.Illumination = (1 + CosDeg(state.PhaseAngleDeg)) / 2;
    return state;
}

// Each wrapper builds the whole state and returns one field of it.
Extended AgeOfMoon(TDateTime instant) {
    return MoonPhaseState(instant).AgeDays;
}

Extended MoonPhaseAngle(TDateTime instant) {
    return MoonPhaseState(instant).PhaseAngleDeg;
}

Extended MoonIllumination(TDateTime instant) {
    return MoonPhaseState(instant).Illumination;
}

// Meeus formulae 49.1 to 49.3 and the arguments that follow them.
TPhaseArguments PhaseArguments(TMoonPhase phase, TDateTime instant) {
    TPhaseArguments a;
    // Time since Epoch2000Date in centuries. It selects the lunation and drives E.
    const Extended centuries = (instant - Epoch2000Date) / kDaysPerCentury;
    // Rounded to the nearest whole lunation (1236.85 per century), so the phase found may lie up
    // to about half a lunation before or after instant. phase / 8 adds the phase's fraction of a
    // lunation. Example: 10.4 lunations after the epoch give k = 10 plus that fraction.
    a.k = std::nearbyint(centuries * 1236.85L) + static_cast<Extended>(phase) / 8;
    // T of formula 49.3, taken from k rather than from instant.
    const Extended T = a.k / 1236.85L;
    const Extended T2 = T * T;
    const Extended T3 = T2 * T;
    const Extended T4 = T3 * T;
    // Mean phase, formula 49.1, as a Julian Ephemeris Day, to which the periodic corrections below
    // are added.
    a.JDE = 2451550.09765L + 29.530588853L * a.k + 0.0001337L * T2 - 0.00000015L * T3 +
            0.00000000073L * T4;
    a.M = 2.5534L + 29.10535669L * a.k - 0.0000218L * T2 - 0.00000011L * T3;
    a.Mprime =
        201.5643L + 385.81693528L * a.k + 0.0107438L * T2 + 0.00001239L * T3 - 0.000000058L * T4;
    a.F = 160.7108L + 390.67050274L * a.k - 0.0016341L * T2 - 0.00000227L * T3 + 0.000000011L * T4;
    a.Omega = 124.7746L - 1.5637558L * a.k + 0.0020691L * T2 + 0.00000215L * T3;
    // E uses centuries of instant, while the angles above use k.
    a.E = 1 - 0.002516L * centuries - 0.0000074L * centuries * centuries;
    return a;
}

TDateTime PrincipalPhaseTime(TMoonPhase phase, TDateTime instant) {
    // Only the four principal phases have series here; the others go through
    // IntermediatePhaseTime.
    if (!IsPrincipal(phase)) {
        throw E_OutOfAlgorithmRange("Invalid TMoonPhase");
    }
    RequireFinite(instant);
    const TPhaseArguments a = PhaseArguments(phase, instant);
    Extended correction = 0;
    if (phase == mpNewMoon || phase == mpFullMoon) {
        for (const NewAndFullMoonTerm& t : kNewAndFullMoonTerms) {
            correction += PeriodicTerm(phase == mpNewMoon ? t.newMoon : t.fullMoon, t.argument, a);
        }
    } else {
        for (const QuarterTerm& t : kQuarterTerms) {
            correction += PeriodicTerm(t.coefficient, t.argument, a);
        }
        // W is the extra correction the quarters need; it is added for the first quarter and
        // subtracted for the last.
        const Extended W = 0.00306L - 0.00038L * a.E * CosDeg(a.M) + 0.00026L * CosDeg(a.Mprime) -
                           0.00002L * CosDeg(a.Mprime - a.M) + 0.00002L * CosDeg(a.Mprime + a.M) +
                           0.00002L * CosDeg(2 * a.F);
        correction += phase == mpFirstQuarter ? W : -W;
    }
    const Extended T = a.k / 1236.85L;
    Extended planetary = 0;
    for (const PlanetaryTerm& p : kPlanetaryTerms) {
        Extended argument = p.constant + p.perLunation * a.k;
        // Address comparison singles out A1, the one argument with a T squared term.
        if (&p == &kPlanetaryTerms[0]) {
            argument -= 0.009173L * T * T;
        }
        planetary += p.coefficient * SinDeg(argument);
    }
    // Mean phase plus the periodic and planetary corrections, turned from a Julian Day into a
    // TDateTime.
    return JulianDayToDateTime(a.JDE + correction + planetary);
}

TDateTime IntermediatePhaseTime(TMoonPhase phase, TDateTime instant) {
    RequireFinite(instant);
    // Each phase step is an eighth of a lunation of age. Example: phase 1 targets 3.691 days.
    const Extended target = static_cast<Extended>(phase) * kSynodicMonthDays / 8;
    TDateTime t = instant;
    for (int step = 0; step < kMaxAgeSteps; ++step) {
        // The age advances about one day per day, so moving t back by the age error lands near the
        // target, and each step repeats this from the new t.
        Extended d = AgeOfMoon(t) - target;
        // An age far past the target belongs to the next lunation. Example: age 25 against target
        // 3.691 gives d = 21.309, turned into -8.221, so t moves 8.221 days forward.
        if (d > kHalfSynodicMonthDays) {
            d -= kSynodicMonthDays;
        }
        // The step is applied before the test, so the returned t includes the last correction.
        t = static_cast<TDateTime>(t - d);
        if (std::fabs(d) < kAgeToleranceDays) {
            return t;
        }
    }
    // Fifty steps without convergence.
    throw E_OutOfAlgorithmRange(kNoDateTimeMessage);
}

TDateTime MoonPhaseTime(TMoonPhase phase, TDateTime instant) {
    // Phases beyond mpWaningCrescent give 0, which NextMoonPhase treats as failure.
    if (phase > mpWaningCrescent) {
        return 0;
    }
    // Even phases go through the series, odd ones through the age iteration.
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
        // 0 is what MoonPhaseTime returns for a phase out of range, so the search ends there.
        if (r == 0) {
            throw E_OutOfAlgorithmRange(kNoDateTimeMessage);
        }
        s += 28;
    }
    return r;
}
