/*
 * Checks the VSOP87 series for Earth: the term tables reached through the longitude, latitude and
 * radius accessors, the zero term that ends each table, the time argument set by SetDate, and the
 * sums that EarthHeliocentricPosition and HeliocentricPosition build from those terms. A table's
 * rows are found only by calling an accessor with a growing index until it returns a term whose
 * amplitude A is zero, so several tests rely on that end marker. Positions are checked against
 * worked examples, against bounds over about four centuries, and against a second body that offers
 * nothing but the accessors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "astro_test_util.h"
#include "astronomy/angles.h"
#include "astronomy/vsop87.h"

namespace {

TEST(TVSOPEarth, TablesHaveThePublishedRowCounts) {
    const TVSOPEarth earth;
    struct Variable {
        const char* name;
        // A pointer to a member accessor, called as (earth.*accessor)(index, power), so one
        // counting loop serves L, B and R.
        TVSOP::TTermAccessor accessor;
        std::vector<int> counts;
    };
    const Variable variables[] = {
        {"L", &TVSOP::LongitudeTerm, {559, 341, 142, 22, 11, 5}},
        {"B", &TVSOP::LatitudeTerm, {184, 99, 49, 11, 5}},
        {"R", &TVSOP::RadiusTerm, {526, 292, 139, 27, 10, 3}},
    };
    // Worked sum: L gives 1080 rows, B 348 and R 997, together 2425.
    int total = 0;
    for (const Variable& v : variables) {
        for (int power = 0; power < 6; ++power) {
            // Powers past the listed counts must have no rows at all, so B5 is expected to be
            // empty.
            const int expected = power < static_cast<int>(v.counts.size()) ? v.counts[power] : 0;
            int count = 0;
            // Counting stops at the first term whose A is zero; a zero amplitude inside a table
            // would end the count early.
            while ((earth.*v.accessor)(count, power).A != 0) {
                ++count;
            }
            EXPECT_EQ(count, expected) << v.name << power;
            total += count;
        }
    }
    EXPECT_EQ(total, 2425);
}

TEST(TVSOPEarth, TellingRows) {
    const TVSOPEarth earth;
    struct Row {
        TVSOPTerm term;
        double A, B, C;
    };
    const Row rows[] = {
        {earth.LongitudeTerm(0, 0), 175347045.673, 0, 0},
        {earth.LongitudeTerm(1, 0), 3341656.456, 4.66925680417, 6283.0758499914},
        {earth.LongitudeTerm(0, 1), 628331966747.491, 0, 0},
        {earth.LatitudeTerm(0, 0), 279.62, 3.19870156017, 84334.66158130829},
        {earth.RadiusTerm(0, 0), 100013988.799, 0, 0},
        {earth.RadiusTerm(2, 5), 0.001, 0.38068797142, 18849.2275499742},  // last of R5
    };
    for (const Row& r : rows) {
        // Exact equality: each stored coefficient must come back as the same double as the
        // literal, not merely close to it.
        EXPECT_EQ(static_cast<double>(r.term.A), r.A);
        EXPECT_EQ(static_cast<double>(r.term.B), r.B);
        EXPECT_EQ(static_cast<double>(r.term.C), r.C);
    }
}

struct OutsideCase {
    const char* variable;
    int index;
    int power;
};

class TermOutsideTables : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(TermOutsideTables, IsAllZero) {
    const OutsideCase c = GetParam();
    const TVSOPEarth earth;
    const std::string v = c.variable;
    // Any name other than "L" or "B" falls through to the radius table.
    const TVSOPTerm t = v == "L"   ? earth.LongitudeTerm(c.index, c.power)
                        : v == "B" ? earth.LatitudeTerm(c.index, c.power)
                                   : earth.RadiusTerm(c.index, c.power);
    EXPECT_EQ(t.A, 0);
    EXPECT_EQ(t.B, 0);
    EXPECT_EQ(t.C, 0);
}

// Each case sits just outside a table: the index equal to the row count (559 for L0, 184 for B0,
// 526 for R0, 3 for R5), a negative index or power, power 6, or the absent B5.
INSTANTIATE_TEST_SUITE_P(Tables, TermOutsideTables,
                         ::testing::Values(OutsideCase{"L", 559, 0}, OutsideCase{"L", -1, 0},
                                           OutsideCase{"L", 0, 6}, OutsideCase{"L", 0, -1},
                                           OutsideCase{"B", 0, 5}, OutsideCase{"B", 184, 0},
                                           OutsideCase{"R", 526, 0}, OutsideCase{"R", 3, 5}));

// 36526.5 is noon on 1 January 2000 as a TDateTime, and 365250 days are a thousand Julian years of
// 365.25 days, so Tau moves by exactly 1.
TEST(TVSOP, TauIsMillenniaFromJ2000) {
    TVSOPEarth earth;
    earth.SetDate(36526.5);
    EXPECT_EQ(earth.Tau(), 0);
    earth.SetDate(36526.5 + 365250);
    EXPECT_EQ(earth.Tau(), 1);
}

TEST(TVSOP, AtJ2000TheSeriesReduceToSumsOfACosB) {
    TVSOPEarth earth;
    earth.SetDate(36526.5);
    Extended sum = 0;
    // At Tau zero every cos(B + C*Tau) is cos(B), and each power above zero is multiplied by Tau,
    // so only the R0 terms remain.
    for (int i = 0; earth.RadiusTerm(i, 0).A != 0; ++i) {
        sum += earth.RadiusTerm(i, 0).A * std::cos(earth.RadiusTerm(i, 0).B);
    }
    // The 1e-8 scale turns amplitudes into AU: the first R0 term, 100013988.799 with B zero, alone
    // gives 1.00013988799.
    EXPECT_NEAR(static_cast<double>(earth.GetRadius()), static_cast<double>(sum * 1e-8L), 1e-15);
}

struct EarthPositionCase {
    TDateTime instant;
    double L, B, R;
};

class EarthPositionExamples : public ::testing::TestWithParam<EarthPositionCase> {};

// EarthHeliocentricPosition returns L and B in degrees and R in AU; R is checked to one more digit
// than the angles.
TEST_P(EarthPositionExamples, MatchesWorkedExample) {
    const EarthPositionCase c = GetParam();
    Extended L = 0, B = 0, R = 0;
    EarthHeliocentricPosition(c.instant, L, B, R);
    ExpectDigits(L, c.L, 6, "L");
    ExpectDigits(B, c.B, 6, "B");
    ExpectDigits(R, c.R, 7, "R");
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, EarthPositionExamples,
    ::testing::Values(EarthPositionCase{36526.5, 100.377819, -0.000240, 0.9833277},
                      EarthPositionCase{33890.0, 19.907272, -0.000200, 0.9976085}));

TEST(EarthPosition, BeforeTheFK5Step) {
    TVSOPEarth earth;
    earth.SetDate(36526.5);
    // The raw series, before the FK5 step, differ from the worked example by 0.000025 degrees in L
    // (100.377844 against 100.377819) and by 0.000013 degrees in B.
    ExpectDigits(RadiansToDegrees(earth.GetLongitude()), 100.377844, 6, "L");
    ExpectDigits(RadiansToDegrees(earth.GetLatitude()), -0.000227, 6, "B");
}

TEST(EarthPosition, LongitudeInOneTurnLatitudeNearEcliptic) {
    // TDateTime counts days, so -36500 to 110000 spans about four hundred years; the 37.3-day step
    // also moves the sample through the time of day.
    for (TDateTime t = -36500; t < 110000; t += 37.3) {
        Extended L = 0, B = 0, R = 0;
        EarthHeliocentricPosition(t, L, B, R);
        ASSERT_GE(L, 0);
        ASSERT_LT(L, 360);
        // 1.2L / 3600 is 1.2 arcseconds in degrees; the failing date is printed with the message.
        ASSERT_LT(std::fabs(B), 1.2L / 3600) << t;
        ASSERT_GT(R, 0.98L);
        ASSERT_LT(R, 1.02L);
    }
}

// A body that offers only the three term accessors, as the abstract evaluator
// allows: its sums must come out exactly as those of the table-backed Earth.
class TermsOnlyEarth : public TVSOP {
  public:
    // Each accessor forwards to the private TVSOPEarth, so the terms are the same while the body
    // is not a TVSOPEarth.
    TVSOPTerm LongitudeTerm(std::int32_t Index, std::int32_t Power) const override {
        return earth_.LongitudeTerm(Index, Power);
    }
    TVSOPTerm LatitudeTerm(std::int32_t Index, std::int32_t Power) const override {
        return earth_.LatitudeTerm(Index, Power);
    }
    TVSOPTerm RadiusTerm(std::int32_t Index, std::int32_t Power) const override {
        return earth_.RadiusTerm(Index, Power);
    }

  private:
    TVSOPEarth earth_;
};

TEST(HeliocentricPosition, BodyWithTermAccessorsOnly) {
    for (const TDateTime t : {33890.0, 36526.5, 45000.25}) {
        Extended L1 = 0, B1 = 0, R1 = 0, L2 = 0, B2 = 0, R2 = 0;
        // CreateVSOP<TermsOnlyEarth> is passed as the body's factory; the exact equalities below
        // leave no room for any difference in rounding.
        HeliocentricPosition(CreateVSOP<TermsOnlyEarth>, t, L1, B1, R1);
        EarthHeliocentricPosition(t, L2, B2, R2);
        EXPECT_EQ(L1, L2);
        EXPECT_EQ(B1, B2);
        EXPECT_EQ(R1, R2);
    }
}

// The series are summed in double for speed. Against a sum of the same terms
// with extended cosines the difference must stay far below anything shown.
TEST(EvaluateSeries, DoubleSumAgreesWithExtendedSum) {
    TVSOPEarth earth;
    // Horner's scheme in Extended: from power 5 down, value = value*tau + s builds s0 + s1*tau +
    // ... + s5*tau^5; tau is read from earth at each call, so it follows SetDate in the loop
    // below.
    auto extendedSum = [&](TVSOP::TTermAccessor accessor) {
        const Extended tau = earth.Tau();
        Extended value = 0;
        for (int power = 5; power >= 0; --power) {
            Extended s = 0;
            for (int i = 0;; ++i) {
                const TVSOPTerm term = (earth.*accessor)(i, power);
                if (term.A == 0) {
                    break;
                }
                s += term.A * std::cos(term.B + term.C * tau);
            }
            value = value * tau + s;
        }
        return value * 1e-8L;
    };
    Extended largest = 0;
    for (TDateTime t = 0; t < 73000; t += 97.7) {  // 1900 to 2100
        earth.SetDate(t);
        for (const TVSOP::TTermAccessor a :
             {&TVSOP::LongitudeTerm, &TVSOP::LatitudeTerm, &TVSOP::RadiusTerm}) {
            // Every date is checked for all three series, and largest keeps the worst absolute
            // difference.
            largest = std::max(largest, std::fabs(earth.EvaluateSeries(a) - extendedSum(a)));
        }
    }
    std::printf("largest double-vs-extended difference: %.3Le (rad or AU)\n", largest);
    EXPECT_LT(largest, 1e-14L);
}

}  // namespace
