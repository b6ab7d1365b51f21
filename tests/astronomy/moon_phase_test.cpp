/*
 * Checks the moon-phase routines on TDateTime instants: phase angle, illuminated fraction, age in
 * days, the combined state record, and the search for the next instant of each of the eight
 * phases. Results are compared against worked values to a stated number of decimals and against
 * invariants such as the age range and repeated searches. Error behaviour is checked for
 * intermediate phases passed to the principal-phase routine, for a phase value past the enum, and
 * for non-finite or huge instants. A fixture file of ephemeris instants compares every search
 * against an independent source, with a 30-second limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "astro_test_util.h"
#include "astronomy/angles.h"
#include "astronomy/sun_moon.h"
#include "platform/datetime.h"

namespace {

// The seconds become a fraction of a day through kSecond; for example 18:14:45 is 65685 s, or
// about 0.76025 day. The int sum is at most 86399 for valid fields.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return EncodeDate(year, month, day) + (hour * 3600 + minute * 60 + second) * kSecond;
}

TEST(MoonPhaseAngle, WorkedExample) {
    // With 4 decimals, ExpectDigits accepts an error of 0.00005 (plus 1e-12).
    ExpectDigits(MoonPhaseAngle(33706.0), 69.0756, 4, "phase angle 1992-04-12");
    ExpectDigits(MoonIllumination(33706.0), 0.6786, 4, "illumination");
    ExpectDigits(AgeOfMoon(33706.0), 9.0911, 4, "age");
}

TEST(MoonPhaseAngle, WaningIsNegative) {
    const TDateTime date = At(2000, 1, 25);
    // A negative angle marks the waning half of the lunation.
    ExpectDigits(MoonPhaseAngle(date), -50.57, 2, "2000-01-25");
    ExpectDigits(MoonIllumination(date), 0.818, 3, "illumination");
}

TEST(MoonPhaseAngle, AtFullAndNewMoonFollowsTheLatitude) {
    // At the principal phases the angle is not exactly 0 or 180. A phase found by the search can
    // therefore show a residual angle of a fraction of a degree to a couple of degrees.
    ExpectDigits(MoonPhaseAngle(NextMoonPhase(mpFullMoon, 36526.0)), 0.30, 2, "full moon");
    ExpectDigits(MoonPhaseAngle(NextMoonPhase(mpNewMoon, 36526.0)), 178.37, 2, "new moon");
}

// One state carries what the three operations give, and the direction.
TEST(MoonPhaseState, CarriesAgeAngleIlluminationAndDirection) {
    const TMoonPhaseState waxing = MoonPhaseState(33706.0);
    ExpectDigits(waxing.PhaseAngleDeg, 69.0756, 4, "phase angle 1992-04-12");
    ExpectDigits(waxing.Illumination, 0.6786, 4, "illumination");
    ExpectDigits(waxing.AgeDays, 9.0911, 4, "age");
    EXPECT_TRUE(waxing.Waxing);
    const TMoonPhaseState waning = MoonPhaseState(At(2000, 1, 25));
    ExpectDigits(waning.PhaseAngleDeg, -50.57, 2, "2000-01-25");
    EXPECT_FALSE(waning.Waxing);
    for (const TDateTime t : {33706.0, At(2000, 1, 25), At(2000, 1, 6, 18), At(2000, 1, 21, 5)}) {
        const TMoonPhaseState s = MoonPhaseState(t);
        // EXPECT_EQ demands bit-identical values, so the combined state must compute each field
        // the same way as the separate function.
        EXPECT_EQ(s.AgeDays, AgeOfMoon(t));
        EXPECT_EQ(s.PhaseAngleDeg, MoonPhaseAngle(t));
        EXPECT_EQ(s.Illumination, MoonIllumination(t));
    }
}

struct PhaseCase {
    TMoonPhase phase;
    TDateTime from;
    TDateTime expected;  // to the second as printed, truncated
};

class NextMoonPhaseValues : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(NextMoonPhaseValues, WithinTwoSeconds) {
    const PhaseCase c = GetParam();
    // The expected time is truncated to the second, so the true instant lies in [expected,
    // expected + 1 s). Centring on +0.5 s with a tolerance of 1.5 s accepts anything from 1 s
    // before to 2 s after.
    EXPECT_NEAR(NextMoonPhase(c.phase, c.from), c.expected + 0.5 * kSecond, 1.5 * kSecond)
        << "phase " << int{c.phase};
}

INSTANTIATE_TEST_SUITE_P(
    Examples, NextMoonPhaseValues,
    ::testing::Values(PhaseCase{mpNewMoon, At(1977, 2, 10), At(1977, 2, 18, 3, 37, 41)},
                      PhaseCase{mpLastQuarter, At(2044, 1, 1), At(2044, 1, 21, 23, 48, 15)},
                      PhaseCase{mpNewMoon, At(2000, 1, 1), At(2000, 1, 6, 18, 14, 45)},
                      PhaseCase{mpWaxingCrescent, At(2000, 1, 1), At(2000, 1, 10, 19, 22, 54)},
                      PhaseCase{mpFirstQuarter, At(2000, 1, 1), At(2000, 1, 14, 13, 35, 9)},
                      PhaseCase{mpWaxingGibbous, At(2000, 1, 1), At(2000, 1, 17, 23, 18, 46)},
                      PhaseCase{mpFullMoon, At(2000, 1, 1), At(2000, 1, 21, 4, 41, 27)},
                      PhaseCase{mpWaningGibbous, At(2000, 1, 1), At(2000, 1, 24, 13, 25, 31)},
                      PhaseCase{mpLastQuarter, At(2000, 1, 1), At(2000, 1, 28, 7, 57, 50)},
                      // The one of the December lunation, still after the start.
                      PhaseCase{mpWaningCrescent, At(2000, 1, 1), At(2000, 1, 2, 14, 27, 40)}));

// Searching from the found instant must not skip ahead. Starting one second later must reach the
// next full moon, more than 29 days on, since a lunation is about 29.53 days.
TEST(NextMoonPhase, AnOccurrenceAtTheStartIsReturned) {
    const TDateTime full = NextMoonPhase(mpFullMoon, At(2000, 1, 1));
    // The same full moon; computed from another start it may differ by
    // milliseconds, the eccentricity factor being that of the start.
    const TDateTime again = NextMoonPhase(mpFullMoon, full);
    EXPECT_GE(again, full);
    EXPECT_NEAR(again, full, 0.01 * kSecond);
    EXPECT_GT(NextMoonPhase(mpFullMoon, full + kSecond), full + 29);
}

TEST(AgeOfMoon, AtThePrincipalPhases) {
    const TDateTime newMoon = NextMoonPhase(mpNewMoon, At(2000, 1, 1));
    const Extended ageAtNew = AgeOfMoon(newMoon);
    // The computed new-moon instant may fall a hair before the age wraps, so the age there is
    // either just above 0 or just below one synodic month. At full moon it is about half of
    // 29.530589, that is 14.765.
    EXPECT_TRUE(ageAtNew < 0.001L || ageAtNew > 29.530589L - 0.001L)
        << static_cast<double>(ageAtNew);
    EXPECT_NEAR(static_cast<double>(AgeOfMoon(NextMoonPhase(mpFullMoon, At(2000, 1, 1)))), 14.765,
                0.001);
    // Sampling every 0.7 day through 2000 (about 523 instants) keeps each age within [0,
    // 29.530589).
    for (TDateTime t = At(2000, 1, 1); t < At(2001, 1, 1); t += 0.7) {
        const Extended age = AgeOfMoon(t);
        ASSERT_GE(age, 0);
        ASSERT_LT(age, 29.530589L);
    }
}

// Only new moon, first quarter, full moon and last quarter are accepted; the four intermediate
// phases must raise E_OutOfAlgorithmRange with this exact message.
TEST(PrincipalPhaseTime, OddPhasesAreRefused) {
    for (const TMoonPhase phase :
         {mpWaxingCrescent, mpWaxingGibbous, mpWaningGibbous, mpWaningCrescent}) {
        try {
            PrincipalPhaseTime(phase, At(2000, 1, 1));
            FAIL() << "no exception for phase " << int{phase};
        } catch (const E_OutOfAlgorithmRange& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid TMoonPhase");
        }
    }
}

TEST(PhaseArguments, CountLunationsFromJanuary2000) {
    // k counts lunations from the new moon of January 2000. A full moon sits half a lunation after
    // a new moon, hence 0.5, and the 1977 date lies 283 whole lunations earlier.
    const TPhaseArguments a = PhaseArguments(mpFullMoon, At(2000, 1, 1));
    EXPECT_EQ(a.k, 0.5L);
    EXPECT_EQ(PhaseArguments(mpNewMoon, At(1977, 2, 10)).k, -283);  // Meeus example 49.a
    EXPECT_NEAR(static_cast<double>(PhaseArguments(mpNewMoon, At(1977, 2, 10)).JDE), 2443192.94102,
                1e-5);
}

// Phase value 8 lies past the eight phases. MoonPhaseTime answers it with 0, while NextMoonPhase
// raises instead.
TEST(MoonPhaseTime, PhasesAboveSevenGiveNothing) {
    const auto beyond = static_cast<TMoonPhase>(8);
    EXPECT_EQ(MoonPhaseTime(beyond, At(2000, 1, 1)), 0);
    try {
        NextMoonPhase(beyond, At(2000, 1, 1));
        FAIL() << "no exception";
    } catch (const E_OutOfAlgorithmRange& e) {
        EXPECT_EQ(std::string(e.what()), "No TDateTime possible");
    }
}

// Each of the eight phases (0 to 7) must throw on NaN or an infinity, from both entry points.
TEST(MoonPhaseTime, NotFiniteInstantsRaiseInsteadOfLooping) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double t : values) {
        for (int phase = 0; phase < 8; ++phase) {
            EXPECT_THROW(NextMoonPhase(static_cast<TMoonPhase>(phase), t), E_OutOfAlgorithmRange);
            EXPECT_THROW(MoonPhaseTime(static_cast<TMoonPhase>(phase), t), E_OutOfAlgorithmRange);
        }
    }
}

// Instants far outside the calendar give no useful answer, but every search
// ends: with the range error, or with a finite instant at the start (all the
// precision such a value has).
TEST(MoonPhaseTime, SearchesEndFarOutsideTheCalendar) {
    // The bound |t| * 1e-9 is generous: at 1e18 the spacing between doubles is already 128 days,
    // larger than a lunation, so the only finite answer may be t itself.
    for (const double t : {1e300, -1e300, 1e18, -1e18}) {
        for (int phase = 0; phase < 8; ++phase) {
            try {
                const TDateTime found = NextMoonPhase(static_cast<TMoonPhase>(phase), t);
                EXPECT_TRUE(std::isfinite(found)) << t << " phase " << phase;
                EXPECT_LE(std::fabs(found - t), std::fabs(t) * 1e-9) << t << " phase " << phase;
            } catch (const E_OutOfAlgorithmRange&) {
            }
        }
    }
}

// Every eighth phase from about 200 starts between 1950 and 2050 against
// PyEphem's instants in dynamical time (the phase routines read their
// instants as dynamical time).
TEST(NextMoonPhase, AgreesWithIndependentEphemeris) {
    std::ifstream file(QUORVANE_TEST_DATA_DIR "/astronomy/phases_ephem.txt");
    ASSERT_TRUE(file.good()) << "fixture missing";
    // Index phase % 2 assumes that even enum values are the principal phases, matching the order
    // of the phase list above.
    double largestS[2] = {0, 0};  // principal, intermediate
    int count = 0;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        int y = 0, m = 0, d = 0, phase = 0, ey = 0, em = 0, ed = 0, eh = 0, emi = 0;
        double es = 0;
        // All ten fields must convert, so a malformed line stops the test instead of feeding zeros
        // into EncodeDate.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d;%d;%d-%d-%dT%d:%d:%lf", &y, &m, &d, &phase,
                              &ey, &em, &ed, &eh, &emi, &es),
                  10)
            << line;
        const TDateTime expected = EncodeDate(ey, em, ed) + (eh * 3600 + emi * 60 + es) * kSecond;
        const TDateTime actual = NextMoonPhase(static_cast<TMoonPhase>(phase), EncodeDate(y, m, d));
        // The absolute difference of the two day values, converted to seconds; each must stay
        // under 30 s.
        const double errorS = std::fabs(actual - expected) / kSecond;
        EXPECT_LT(errorS, 30) << line;
        double& largest = largestS[phase % 2];
        largest = std::max(largest, errorS);
        ++count;
    }
    // A minimum count keeps a truncated or mostly commented-out fixture from passing with few
    // checks.
    EXPECT_GT(count, 1500);
    // The largest errors are only printed for information; nothing asserts them beyond the 30 s
    // limit.
    std::printf("%d phases: largest error %.1f s principal, %.1f s intermediate\n", count,
                largestS[0], largestS[1]);
}

}  // namespace
