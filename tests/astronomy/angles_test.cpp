/*
 * Checks the degree-based angle helpers from astronomy/angles.h against fixed values. Normalize360
 * gets a parameterised table of exact input and result pairs, a sweep that probes values near
 * every multiple of 360, and non-finite inputs. The degree trigonometric functions, their inverses
 * and the radian conversions get one table compared within a small tolerance. ArcTan2Deg is
 * checked for its argument order and for which end of its range it returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astronomy/angles.h"

namespace {

// Both values are Extended and are compared with EXPECT_EQ, so each result must be exact, not
// merely close.
struct AngleCase {
    Extended in;
    Extended out;
};

class Normalize360Values : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Normalize360Values, ReducesToOneTurn) {
    const AngleCase c = GetParam();
    // Under == a zero of either sign equals 0, so the -0.0 case does not check the sign of the
    // result.
    EXPECT_EQ(Normalize360(c.in), c.out) << "input " << static_cast<double>(c.in);
}

// Worked cases: 1000000.25 is 2777 turns (999720) plus 280.25, and -720.5 plus three turns is
// 359.5. The very large inputs take std::fmod as their reference, and a negative remainder is
// lifted by 360.
INSTANTIATE_TEST_SUITE_P(
    Angles, Normalize360Values,
    ::testing::Values(AngleCase{-30, 330}, AngleCase{720, 0}, AngleCase{540, 180},
                      AngleCase{1000000.25L, 280.25L}, AngleCase{180, 180}, AngleCase{-180, 180},
                      AngleCase{0, 0}, AngleCase{-0.0L, 0}, AngleCase{359.5L, 359.5L},
                      AngleCase{360, 0}, AngleCase{-360, 0}, AngleCase{-720.5L, 359.5L},
                      // A tiny negative angle plus 360 rounds to 360: it must give 0.
                      AngleCase{-1e-30L, 0},
                      AngleCase{-std::numeric_limits<Extended>::denorm_min(), 0},
                      // Beyond any 64-bit count of turns.
                      AngleCase{1e30L, std::fmod(1e30L, Extended{360})},
                      AngleCase{-1e30L, 360 + std::fmod(-1e30L, Extended{360})},
                      AngleCase{std::numeric_limits<Extended>::max(),
                                std::fmod(std::numeric_limits<Extended>::max(), Extended{360})}));

TEST(Normalize360, StaysInRangeNearTurnBoundaries) {
    // A step of 359.999999 is just under one turn, so x creeps past each multiple of 360 and lands
    // near a turn boundary. That gives about 5556 starting points, each also tried one ulp nearer
    // zero and negated.
    for (Extended x = -1e6L; x <= 1e6L; x += 359.999999L) {
        for (const Extended y : {x, std::nextafter(x, Extended{0}), -x}) {
            const Extended r = Normalize360(y);
            ASSERT_GE(r, 0) << static_cast<double>(y);
            ASSERT_LT(r, 360) << static_cast<double>(y);
        }
    }
}

TEST(Normalize360, NotFiniteGivesNotANumber) {
    EXPECT_TRUE(std::isnan(Normalize360(std::numeric_limits<Extended>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(Normalize360(std::numeric_limits<Extended>::infinity())));
    EXPECT_TRUE(std::isnan(Normalize360(-std::numeric_limits<Extended>::infinity())));
}

struct FunctionCase {
    const char* name;
    Extended (*function)(Extended);
    Extended argument;
    Extended expected;
};

class DegreeFunctions : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(DegreeFunctions, MatchTextbookValues) {
    const FunctionCase c = GetParam();
    // The values are compared as double with a tolerance of 1e-15. At magnitudes such as 45 or 180
    // that is below one double ulp, so those results must round to the exact double.
    EXPECT_NEAR(static_cast<double>(c.function(c.argument)), static_cast<double>(c.expected), 1e-15)
        << c.name << "(" << static_cast<double>(c.argument) << ")";
}

// Worked cases: 390 reduces to 30 with sine 0.5, -60 has cosine 0.5, and 405 reduces to 45 with
// tangent 1.
INSTANTIATE_TEST_SUITE_P(
    Angles, DegreeFunctions,
    ::testing::Values(
        FunctionCase{"SinDeg", SinDeg, 390, 0.5L}, FunctionCase{"CosDeg", CosDeg, -60, 0.5L},
        FunctionCase{"TanDeg", TanDeg, 405, 1}, FunctionCase{"SinDeg", SinDeg, -90, -1},
        FunctionCase{"ArcTanDeg", ArcTanDeg, 1, 45}, FunctionCase{"ArcSinDeg", ArcSinDeg, 0.5L, 30},
        FunctionCase{"ArcCosDeg", ArcCosDeg, 0.5L, 60},
        FunctionCase{"ArcCosDeg", ArcCosDeg, -1, 180},
        FunctionCase{"DegreesToRadians", DegreesToRadians, 180, 3.14159265358979323846L},
        FunctionCase{"RadiansToDegrees", RadiansToDegrees, 3.14159265358979323846L, 180}));

TEST(ArcTan2Deg, QuadrantsWithYFirst) {
    EXPECT_NEAR(static_cast<double>(ArcTan2Deg(1, -1)), 135, 1e-15);
    EXPECT_NEAR(static_cast<double>(ArcTan2Deg(-1, -1)), -135, 1e-15);
    EXPECT_NEAR(static_cast<double>(ArcTan2Deg(1, 0)), 90, 1e-15);
    // The point (0, -1) lies on the boundary, and it must give +180 exactly, never -180.
    EXPECT_EQ(ArcTan2Deg(0, -1), 180) << "the range is (-180, 180]";
}

}  // namespace
