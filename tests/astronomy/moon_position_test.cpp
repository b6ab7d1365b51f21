/*
 * Checks the sizes and selected rows of the nutation and moon series tables, then compares
 * nutation, apparent sidereal time, sun and moon positions and the topocentric correction against
 * worked examples at fixed day counts, and finally sweeps a long span of days for range limits.
 * Each test calls the astronomy functions directly and shares no state; ExpectDigits compares a
 * value to a given number of decimals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "astro_test_util.h"
#include "astronomy/angles.h"
#include "astronomy/series_tables.h"
#include "astronomy/sun_moon.h"

namespace {

// Column A is in units where 15 stands for 0.0015", so the loop confirms no row below that cutoff
// was kept.
TEST(Tables, NutationHasTheFirst31RowsOfTable22A) {
    using astro_tables::kNutation;
    ASSERT_EQ(std::size(kNutation), 31u);
    // Compares the nine fields in declaration order; std::equal reads nine values from the list,
    // so each call must pass at least nine.
    const auto same = [](const astro_tables::NutationRow& r, std::initializer_list<int> v) {
        const int got[] = {r.D, r.M, r.Mprime, r.F, r.Omega, r.A, r.A1, r.B, r.B1};
        return std::equal(std::begin(got), std::end(got), v.begin());
    };
    EXPECT_TRUE(same(kNutation[0], {0, 0, 0, 0, 1, -171996, -1742, 92025, 89}));
    EXPECT_TRUE(same(kNutation[1], {-2, 0, 0, 2, 2, -13187, -16, 5736, -31}));
    EXPECT_TRUE(same(kNutation[30], {0, 1, 0, 0, 1, -15, 0, 9, 0}));
    for (const astro_tables::NutationRow& r : kNutation) {
        EXPECT_GE(std::abs(r.A), 15) << "every term of 0.0015\" or more";
    }
}

// The periodic sums build their arguments from multiples of at most 4 of
// each fundamental angle.
TEST(Tables, MultipliersWithinFour) {
    // True when every multiplier lies in [-4, 4]; an empty list also passes.
    const auto within = [](std::initializer_list<int> v) {
        return std::all_of(v.begin(), v.end(), [](int k) { return std::abs(k) <= 4; });
    };
    for (const auto& r : astro_tables::kNutation) {
        EXPECT_TRUE(within({r.D, r.M, r.Mprime, r.F, r.Omega}));
    }
    for (const auto& r : astro_tables::kMoonLongitudeDistance) {
        EXPECT_TRUE(within({r.D, r.M, r.Mprime, r.F}));
    }
    for (const auto& r : astro_tables::kMoonLatitude) {
        EXPECT_TRUE(within({r.D, r.M, r.Mprime, r.F}));
    }
}

TEST(Tables, MoonTablesHave60RowsEach) {
    using astro_tables::kMoonLatitude;
    using astro_tables::kMoonLongitudeDistance;
    // ASSERT rather than EXPECT, so a shorter table stops the test before row 59 is read.
    ASSERT_EQ(std::size(kMoonLongitudeDistance), 60u);
    ASSERT_EQ(std::size(kMoonLatitude), 60u);
    const astro_tables::MoonLrRow& a = kMoonLongitudeDistance[0];
    EXPECT_EQ((std::array<int, 6>{a.D, a.M, a.Mprime, a.F, a.l, a.r}),
              (std::array<int, 6>{0, 0, 1, 0, 6288774, -20905355}));
    const astro_tables::MoonLrRow& z = kMoonLongitudeDistance[59];
    EXPECT_EQ((std::array<int, 6>{z.D, z.M, z.Mprime, z.F, z.l, z.r}),
              (std::array<int, 6>{2, 0, -1, -2, 0, 8752}));
    const astro_tables::MoonBRow& b = kMoonLatitude[0];
    EXPECT_EQ((std::array<int, 5>{b.D, b.M, b.Mprime, b.F, b.b}),
              (std::array<int, 5>{0, 0, 0, 1, 5128122}));
    const astro_tables::MoonBRow& y = kMoonLatitude[59];
    EXPECT_EQ((std::array<int, 5>{y.D, y.M, y.Mprime, y.F, y.b}),
              (std::array<int, 5>{2, -2, 0, 1, 107}));
}

TEST(Nutation, WorkedExample) {
    Extended deltaPsi = 0, epsilon = 0;
    // Delta psi comes back in degrees: -0.0010530 * 3600 = -3.791 arc seconds.
    Nutation(31877.0, deltaPsi, epsilon);  // 1987-04-10 0h
    ExpectDigits(deltaPsi, -0.0010530, 7, "delta psi");
    ExpectDigits(deltaPsi * 3600, -3.791, 3, "delta psi in arc seconds");
    ExpectDigits(epsilon, 23.443569, 6, "epsilon");
}

TEST(ApparentSiderealTime, WorkedExample) {
    const Extended theta = ApparentSiderealTime(31877.0);
    ExpectDigits(theta, 197.692229, 6, "theta");
    // Theta in degrees over 15 gives hours: 197.692229 / 15 * 3600 = 47446.13 s, and removing
    // 13h10m (47400 s) leaves the 46.13 s of the worked example.
    ExpectDigits(theta / 15 * 3600 - 13 * 3600 - 10 * 60, 46.13, 2, "13h10m seconds");
}

// One expected row per body; distanceDecimals lets the sun's distance match to whole kilometres
// (0) while the moon's matches to 2 decimals.
struct BodyPositionCase {
    const char* name;
    TCelestialPosition position;
    double lambda, beta, distanceKm;
    int distanceDecimals;
    double alpha, delta;
};

class Positions : public ::testing::TestWithParam<BodyPositionCase> {};

TEST_P(Positions, MatchWorkedExamples) {
    const BodyPositionCase c = GetParam();
    // Labels every failure below with the body's name, since all cases share one test body.
    SCOPED_TRACE(c.name);
    ExpectDigits(c.position.LongitudeDeg, c.lambda, 6, "lambda");
    ExpectDigits(c.position.LatitudeDeg, c.beta, 6, "beta");
    ExpectDigits(c.position.DistanceKm, c.distanceKm, c.distanceDecimals, "distance");
    ExpectDigits(c.position.RightAscensionDeg, c.alpha, 6, "alpha");
    ExpectDigits(c.position.DeclinationDeg, c.delta, 6, "delta");
}

// Positions are computed once, when the parameter values are built, before any test in the suite
// runs.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, Positions,
                         ::testing::Values(
                             // 1992-10-13 0h; the right ascension is not reduced to [0, 360).
                             BodyPositionCase{"sun", SunPosition(33890.0), 199.905986, 0.000200,
                                              149240109, 0, -161.621881, -7.783817},
                             // 1992-04-12 0h
                             BodyPositionCase{"moon", MoonPosition(33706.0), 133.167270, -3.229127,
                                              368409.68, 2, 134.688474, 13.768365}));

TEST(Positions, NegativeRightAscensionReduced) {
    // Adding one turn: -161.621881 + 360 = 198.378119.
    ExpectDigits(Normalize360(SunPosition(33890.0).RightAscensionDeg), 198.378119, 6, "alpha");
}

TEST(Positions, MoonDistanceIsTheDistanceField) {
    EXPECT_EQ(MoonDistance(33706.0), MoonPosition(33706.0).DistanceKm);
}

TEST(TopocentricCorrection, WorkedExample) {
    TCelestialPosition moon = MoonPosition(33706.0);
    // Only the equatorial coordinates and parallax are expected to change; the ecliptic longitude
    // is checked to stay geocentric.
    TopocentricCorrection(moon, 33706.0, 45, 0, 0);
    ExpectDigits(moon.ParallaxDeg, 0.991973, 6, "parallax");
    ExpectDigits(moon.RightAscensionDeg, 134.025495, 6, "alpha");
    ExpectDigits(moon.DeclinationDeg, 13.153595, 6, "delta");
    ExpectDigits(moon.LongitudeDeg, 133.167270, 6, "lambda stays geocentric");
}

TEST(TopocentricCorrection, OnTheMeridianOnlyTheDeclinationChanges) {
    const TCelestialPosition geocentric = MoonPosition(33706.0);
    // West longitude that puts the moon on the meridian: hour angle 0.
    const Extended longitudeWest = ApparentSiderealTime(33706.0) - geocentric.RightAscensionDeg;
    TCelestialPosition moon = geocentric;
    TopocentricCorrection(moon, 33706.0, 45, longitudeWest, 0);
    EXPECT_NEAR(static_cast<double>(moon.RightAscensionDeg),
                static_cast<double>(geocentric.RightAscensionDeg), 1e-12);
    // With no hour angle the parallax has no east-west part, so the whole shift of about 1 degree
    // goes into declination and exceeds 0.5 degrees.
    EXPECT_LT(moon.DeclinationDeg, geocentric.DeclinationDeg - 0.5L);
}

TEST(Positions, LongitudesInOneTurnAcrossTheCentury) {
    // About 1016 samples over 73000 days; the non-integer step also varies the time of day between
    // samples.
    for (TDateTime t = 0; t < 73000; t += 71.9) {
        for (const TCelestialPosition& p : {SunPosition(t), MoonPosition(t)}) {
            ASSERT_GE(p.LongitudeDeg, 0);
            ASSERT_LT(p.LongitudeDeg, 360);
            ASSERT_GT(p.RightAscensionDeg, -180);
            ASSERT_LE(p.RightAscensionDeg, 180);
        }
        const Extended distance = MoonDistance(t);
        // Bounds just outside the moon's perigee and apogee, so any sample outside them means a
        // broken distance series.
        ASSERT_GT(distance, 356000);
        ASSERT_LT(distance, 407000);
    }
}

}  // namespace
