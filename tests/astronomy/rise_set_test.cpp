#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "astro_test_util.h"
#include "astronomy/sun_moon.h"
#include "platform/datetime.h"
#include "tests/support/ephem_fixture.h"

namespace {

using qvtest::EphemDay;
using qvtest::EphemEvent;

std::string FormatInstant(TDateTime t) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    return text;
}

// The fixture's days are UT days.
std::vector<EphemDay> ReadFixture() {
    const std::vector<EphemDay> days =
        qvtest::ReadEphemFixture(QUORVANE_TEST_DATA_DIR "/astronomy/riseset_ephem.txt");
    for (const EphemDay& day : days) {
        EXPECT_EQ(day.zone, "UTC") << day.name << " " << FormatInstant(day.date);
    }
    return days;
}

struct Category {
    const char* name;
    TRiseSetBody body;
    TRiseSetKind kind;
    TDateTime (*operation)(TDateTime, Extended, Extended);
    int column;
    double toleranceLowS;   // below 60 degrees of latitude
    double toleranceHighS;  // from 60 degrees on
    int partner;            // the set of a rise, the rise of a set; -1 for the transit
};

const Category kCategories[] = {
    {"sunrise", rbSun, rkRise, SunRiseTime, 0, 10, 60, 1},
    {"sunset", rbSun, rkSet, SunSetTime, 1, 10, 60, 0},
    {"moonrise", rbMoon, rkRise, MoonRiseTime, 2, 30, 120, 3},
    {"moonset", rbMoon, rkSet, MoonSetTime, 3, 30, 120, 2},
    {"moon transit", rbMoon, rkTransit, MoonTransitTime, 4, 30, 30, -1},
};

std::vector<TDateTime> Events(const Category& category, TDateTime date, const EphemDay& day) {
    return RiseSetTransitEvents(category.body, category.kind, date, day.latitude,
                                -day.longitudeEast);
}

// Whether the rise or set at t belongs to an appearance above the horizon
// shorter than an hour, by this unit's own events: the set that follows the
// rise, or the rise before the set, lies within the hour.
bool InShortAppearance(const Category& category, TDateTime t, const EphemDay& day) {
    if (category.partner < 0) {
        return false;
    }
    const Category& partner = kCategories[category.partner];
    const bool rise = category.column < partner.column;
    const TDateTime date = std::floor(t);
    std::vector<TDateTime> others = Events(partner, date + (rise ? 0 : -1), day);
    const std::vector<TDateTime> later = Events(partner, date + (rise ? 1 : 0), day);
    others.insert(others.end(), later.begin(), later.end());
    if (rise) {
        const auto next = std::upper_bound(others.begin(), others.end(), t);
        return next != others.end() && *next - t < 1.0 / 24;
    }
    const auto next = std::lower_bound(others.begin(), others.end(), t);
    return next != others.begin() && t - *(next - 1) < 1.0 / 24;
}

std::string FormatEvents(const std::vector<TDateTime>& events) {
    std::string text;
    for (const TDateTime t : events) {
        text += (text.empty() ? "" : ", ") + FormatInstant(t);
    }
    return text.empty() ? "none" : text;
}

std::string FormatEvents(const std::vector<EphemEvent>& events) {
    std::string text;
    for (const EphemEvent& e : events) {
        text += (text.empty() ? "" : ", ") + FormatInstant(e.ut) + (e.short_ ? "*" : "");
    }
    return text.empty() ? "none" : text;
}

// Every event of every place-day against PyEphem: all the events of the UT
// day, in time order, each within the tolerance. An appearance above the
// horizon shorter than an hour may be missed, or found where the reference
// has none: it samples every five minutes, and it sees the sun from the
// observer, 8.8" lower than from the Earth's centre, which at a grazing sun
// is the difference between a few minutes of day and none.
TEST(RiseSetTransit, AgreesWithIndependentEphemeris) {
    const std::vector<EphemDay> days = ReadFixture();
    ASSERT_GT(days.size(), 300u);
    int laterEvents = 0;
    for (const Category& category : kCategories) {
        double largestLowS = 0, largestHighS = 0;
        int matched = 0, later = 0, none = 0, shortMissed = 0, shortFound = 0;
        for (const EphemDay& day : days) {
            const std::vector<EphemEvent>& expected = day.events[category.column];
            const std::vector<TDateTime> actual = Events(category, day.date, day);
            const bool high = std::fabs(day.latitude) >= 60;
            const double tolerance =
                (high ? category.toleranceHighS : category.toleranceLowS) * kSecond;
            const std::string where = std::string(category.name) + " " + day.name + " " +
                                      FormatInstant(day.date).substr(0, 10);
            // Both lists in time order: pair them off; what is left over on
            // either side must be part of a short appearance.
            std::size_t i = 0, j = 0;
            bool ok = true;
            while (ok && (i < expected.size() || j < actual.size())) {
                if (i < expected.size() && j < actual.size() &&
                    std::fabs(actual[j] - expected[i].ut) <= tolerance) {
                    const double errorS = std::fabs(actual[j] - expected[i].ut) / kSecond;
                    (high ? largestHighS : largestLowS) =
                        std::max(high ? largestHighS : largestLowS, errorS);
                    ++matched;
                    later += j > 0 ? 1 : 0;
                    ++i;
                    ++j;
                } else if (i < expected.size() &&
                           (j == actual.size() || expected[i].ut < actual[j])) {
                    ok = expected[i++].short_;
                    shortMissed += ok ? 1 : 0;
                } else {
                    ok = InShortAppearance(category, actual[j++], day);
                    shortFound += ok ? 1 : 0;
                }
            }
            none += expected.empty() && actual.empty() ? 1 : 0;
            EXPECT_TRUE(ok) << where << ": got " << FormatEvents(actual) << "; reference "
                            << FormatEvents(expected);
        }
        std::printf(
            "%-13s %3d matched (%d not the first of their day), %3d days without, short "
            "appearances %d missed, %d found beyond the reference; largest error %.1f s below 60 "
            "deg, %.1f s above\n",
            category.name, matched, later, none, shortMissed, shortFound, largestLowS,
            largestHighS);
        laterEvents += later;
    }
    // What the fixture must keep covering: days with two rises or two sets.
    EXPECT_GE(laterEvents, 4);
}

// The public operations give the first event of the UT day, to the bit, or
// E_NoRiseSet where the day has none; only the UT day of the date counts.
TEST(RiseSetTransit, PublicOperationsGiveTheFirstOfTheDaysEvents) {
    for (const EphemDay& day : ReadFixture()) {
        for (const Category& category : kCategories) {
            const std::vector<TDateTime> events = Events(category, day.date + 0.75, day);
            EXPECT_EQ(events, Events(category, day.date, day));
            const std::string where = std::string(category.name) + " " + day.name + " " +
                                      FormatInstant(day.date).substr(0, 10);
            if (events.empty()) {
                EXPECT_THROW(category.operation(day.date, day.latitude, -day.longitudeEast),
                             E_NoRiseSet)
                    << where;
            } else {
                EXPECT_EQ(category.operation(day.date, day.latitude, -day.longitudeEast),
                          events.front())
                    << where;
            }
        }
    }
}

struct WorkedExample {
    const char* name;
    TRiseSetBody body;
    TRiseSetKind kind;
    double latitude, longitudeWest;
    int year, month, day;
    const char* expected;  // UT of the same day, hh:mm:ss
    double toleranceS;
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, MatchToTheSecond) {
    const WorkedExample c = GetParam();
    const TDateTime date = EncodeDate(c.year, c.month, c.day);
    int hour = 0, minute = 0, second = 0;
    ASSERT_EQ(std::sscanf(c.expected, "%d:%d:%d", &hour, &minute, &second), 3);
    const TDateTime expected = date + (hour * 3600 + minute * 60 + second) * kSecond;
    const TDateTime actual = RiseSetTransit(c.body, c.kind, date, c.latitude, c.longitudeWest);
    EXPECT_NEAR(actual, expected, c.toleranceS * kSecond)
        << c.name << ": " << FormatInstant(actual) << " against " << c.expected;
}

// The sun's times are those of Meeus's method as the seconds truncate them;
// the moon's are PyEphem's (see riseset_ephem.txt), which this method meets
// within a few seconds.
INSTANTIATE_TEST_SUITE_P(
    Boston19880320AndNullIsland20000101, WorkedExamples,
    ::testing::Values(
        WorkedExample{"Boston sunrise", rbSun, rkRise, 42.3333, 71.0833, 1988, 3, 20, "10:47:11",
                      2},
        WorkedExample{"Boston sunset", rbSun, rkSet, 42.3333, 71.0833, 1988, 3, 20, "22:56:55", 2},
        WorkedExample{"Boston sun transit", rbSun, rkTransit, 42.3333, 71.0833, 1988, 3, 20,
                      "16:51:41", 2},
        WorkedExample{"Boston civil dawn", rbSun, rkCivilDawn, 42.3333, 71.0833, 1988, 3, 20,
                      "10:19:12", 2},
        // The dusk of the evening before, in local terms, on the same UT day.
        WorkedExample{"Boston astronomical dusk", rbSun, rkAstronomicalDusk, 42.3333, 71.0833, 1988,
                      3, 20, "00:30:07", 2},
        WorkedExample{"Boston moonrise", rbMoon, rkRise, 42.3333, 71.0833, 1988, 3, 20, "11:50:51",
                      5},
        WorkedExample{"Boston moonset", rbMoon, rkSet, 42.3333, 71.0833, 1988, 3, 20, "01:14:46",
                      5},
        WorkedExample{"Boston moon transit", rbMoon, rkTransit, 42.3333, 71.0833, 1988, 3, 20,
                      "19:04:04", 5},
        WorkedExample{"0/0 sunrise", rbSun, rkRise, 0, 0, 2000, 1, 1, "05:59:32", 2},
        WorkedExample{"0/0 sunset", rbSun, rkSet, 0, 0, 2000, 1, 1, "18:07:01", 2},
        WorkedExample{"0/0 moonrise", rbMoon, rkRise, 0, 0, 2000, 1, 1, "01:50:27", 5},
        WorkedExample{"0/0 moonset", rbMoon, rkSet, 0, 0, 2000, 1, 1, "14:11:29", 5},
        WorkedExample{"0/0 moon transit", rbMoon, rkTransit, 0, 0, 2000, 1, 1, "08:00:56", 5}));

TEST(RiseSetTransit, PublicOperationsAreTheCore) {
    const TDateTime date = EncodeDate(1988, 3, 20);
    EXPECT_EQ(SunRiseTime(date, 42.3333, 71.0833),
              RiseSetTransit(rbSun, rkRise, date, 42.3333, 71.0833));
    EXPECT_EQ(SunSetTime(date, 42.3333, 71.0833),
              RiseSetTransit(rbSun, rkSet, date, 42.3333, 71.0833));
    EXPECT_EQ(MoonRiseTime(date, 42.3333, 71.0833),
              RiseSetTransit(rbMoon, rkRise, date, 42.3333, 71.0833));
    EXPECT_EQ(MoonSetTime(date, 42.3333, 71.0833),
              RiseSetTransit(rbMoon, rkSet, date, 42.3333, 71.0833));
    EXPECT_EQ(MoonTransitTime(date, 42.3333, 71.0833),
              RiseSetTransit(rbMoon, rkTransit, date, 42.3333, 71.0833));
}

TEST(RiseSetTransit, PolarDayRaisesForTheSun) {
    const TDateTime date = EncodeDate(2006, 6, 21);
    EXPECT_THROW(SunRiseTime(date, 80, 0), E_NoRiseSet);
    EXPECT_THROW(SunSetTime(date, 80, 0), E_NoRiseSet);
    EXPECT_THROW(RiseSetTransit(rbSun, rkTransit, date, 80, 0), E_NoRiseSet);
    try {
        SunRiseTime(date, 80, 0);
    } catch (const E_NoRiseSet& e) {
        EXPECT_EQ(std::string(e.what()), "No rises or sets calculable");
    }
    // The polar night likewise, and at the other pole the seasons swap.
    EXPECT_THROW(SunRiseTime(EncodeDate(2006, 12, 21), 80, 0), E_NoRiseSet);
    EXPECT_THROW(SunSetTime(EncodeDate(2006, 12, 21), -80, 0), E_NoRiseSet);
}

TEST(RiseSetTransit, MoonTransitsWhenItNeitherRisesNorSets) {
    // Utqiagvik, 2025-05-13: the moon stays below the horizon all day yet
    // crosses the meridian at 10:53:16 UT (riseset_ephem.txt).
    const TDateTime date = EncodeDate(2025, 5, 13);
    EXPECT_THROW(MoonRiseTime(date, 71.2906, 156.7886), E_NoRiseSet);
    EXPECT_THROW(MoonSetTime(date, 71.2906, 156.7886), E_NoRiseSet);
    EXPECT_NEAR(MoonTransitTime(date, 71.2906, 156.7886),
                date + (10 * 3600 + 53 * 60 + 16) * kSecond, 30 * kSecond);
}

// A night shorter than an hour that falls between two whole hours of UT
// (riseset_ephem.txt): the sun on the last night before the midnight sun at
// Utqiagvik, the moon dipping below the horizon for 26 minutes at Tromso.
TEST(RiseSetTransit, NightBetweenTwoWholeHoursIsSeen) {
    const auto at = [](int y, int mo, int d, int h, int mi, double s) {
        return EncodeDate(y, mo, d) + (h * 3600 + mi * 60 + s) * kSecond;
    };
    const TDateTime may10 = EncodeDate(2024, 5, 10);
    EXPECT_NEAR(SunSetTime(may10, 71.2906, 156.7886), at(2024, 5, 10, 10, 2, 26.42), 60 * kSecond);
    EXPECT_NEAR(SunRiseTime(may10, 71.2906, 156.7886), at(2024, 5, 10, 10, 43, 34.59),
                60 * kSecond);
    const TDateTime august31 = EncodeDate(2024, 8, 31);
    EXPECT_NEAR(MoonSetTime(august31, 69.6492, -18.9553), at(2024, 8, 31, 21, 11, 10.71),
                120 * kSecond);
    EXPECT_NEAR(MoonRiseTime(august31, 69.6492, -18.9553), at(2024, 8, 31, 21, 36, 46.41),
                120 * kSecond);
}

TEST(RiseSetTransit, OnlyTheUniversalTimeDayCounts) {
    const TDateTime date = EncodeDate(1988, 3, 20);
    for (const double timeOfDay : {0.25, 0.75, 0.999}) {
        EXPECT_EQ(MoonRiseTime(date + timeOfDay, 42.3333, 71.0833),
                  MoonRiseTime(date, 42.3333, 71.0833));
        EXPECT_EQ(SunSetTime(date + timeOfDay, 42.3333, 71.0833),
                  SunSetTime(date, 42.3333, 71.0833));
    }
}

TEST(RiseSetTransit, NotFiniteArgumentsRaise) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    EXPECT_THROW(SunRiseTime(nan, 42, 71), E_NoRiseSet);
    EXPECT_THROW(MoonRiseTime(inf, 42, 71), E_NoRiseSet);
    EXPECT_THROW(MoonSetTime(32222, nan, 71), E_NoRiseSet);
    EXPECT_THROW(MoonTransitTime(32222, 42, -inf), E_NoRiseSet);
}

// A whole year at 65 degrees north, where the sun grazes the horizon in
// summer and the moon stays up or down for days: every event lies in its own
// UT day, in time order, and the moon misses about one transit a month.
TEST(RiseSetTransit, YearAt65NorthStaysInItsDays) {
    const EphemDay place{"65 N", 65, 25, "UTC", 0, {}};
    int transits = 0;
    for (TDateTime date = EncodeDate(2025, 1, 1); date < EncodeDate(2026, 1, 1); date += 1) {
        for (const Category& category : kCategories) {
            const std::vector<TDateTime> events = Events(category, date, place);
            for (std::size_t i = 0; i < events.size(); ++i) {
                ASSERT_GE(events[i], i == 0 ? date : events[i - 1] + kSecond)
                    << category.name << " " << FormatInstant(date);
                ASSERT_LT(events[i], date + 1) << category.name << " " << FormatInstant(date);
            }
            if (category.kind == rkTransit) {
                ASSERT_LE(events.size(), 1u) << FormatInstant(date);
                transits += static_cast<int>(events.size());
            }
        }
    }
    EXPECT_GE(transits, 365 - 14);
    EXPECT_LE(transits, 365 - 11);
}

// Positions of recent days are reused; the answers must not depend on what
// was asked before, to the last bit.
TEST(RiseSetTransit, AnswersDoNotDependOnTheOrderOfQuestions) {
    const TDateTime first = EncodeDate(2024, 11, 10);
    std::vector<double> forward;
    for (int day = 0; day < 12; ++day) {
        for (const Category& category : kCategories) {
            try {
                forward.push_back(category.operation(first + day, 69.6492, -18.9553));
            } catch (const E_NoRiseSet&) {
                forward.push_back(-1);
            }
        }
    }
    std::size_t i = forward.size();
    for (int day = 11; day >= 0; --day) {
        // Far-away days in between push the recent ones out.
        for (int other = 0; other < 20; ++other) {
            try {
                SunRiseTime(first + 500 + other, 0, 0);
                MoonTransitTime(first + 500 + other, 0, 0);
            } catch (const E_NoRiseSet&) {
            }
        }
        for (auto c = std::rbegin(kCategories); c != std::rend(kCategories); ++c) {
            double t = -1;
            try {
                t = c->operation(first + day, 69.6492, -18.9553);
            } catch (const E_NoRiseSet&) {
            }
            EXPECT_EQ(t, forward[--i]) << c->name << " day " << day;
        }
    }
}

// The side of the horizon a body keeps: the midnight sun and the polar night
// at Utqiagvik (71.29 N, 156.79 W), the moon below all day there, and either
// side of a rising and a setting, where the side turns with the events found.
TEST(AboveRiseSetAltitude, TellsTheSideOfTheHorizon) {
    const auto at = [](int y, int mo, int d, double hoursUT) {
        return EncodeDate(y, mo, d) + hoursUT / 24;
    };
    // Local midnight (AKDT) of 2026-06-21: the sun about 8 degrees up; local
    // noon (AKST) of 2026-12-21: about 6 degrees down.
    EXPECT_TRUE(AboveRiseSetAltitude(rbSun, at(2026, 6, 21, 8), 71.29, 156.79));
    EXPECT_FALSE(AboveRiseSetAltitude(rbSun, at(2026, 12, 21, 21), 71.29, 156.79));
    // At its transit of 2025-05-13, 10:53 UT, the moon is still below.
    EXPECT_FALSE(AboveRiseSetAltitude(rbMoon, at(2025, 5, 13, 10.89), 71.2906, 156.7886));

    const TDateTime date = EncodeDate(1988, 3, 20);  // Boston
    const TDateTime sunrise = SunRiseTime(date, 42.3333, 71.0833);
    EXPECT_FALSE(AboveRiseSetAltitude(rbSun, sunrise - 60 * kSecond, 42.3333, 71.0833));
    EXPECT_TRUE(AboveRiseSetAltitude(rbSun, sunrise + 60 * kSecond, 42.3333, 71.0833));
    const TDateTime moonset = MoonSetTime(date, 42.3333, 71.0833);
    EXPECT_TRUE(AboveRiseSetAltitude(rbMoon, moonset - 60 * kSecond, 42.3333, 71.0833));
    EXPECT_FALSE(AboveRiseSetAltitude(rbMoon, moonset + 60 * kSecond, 42.3333, 71.0833));

    EXPECT_THROW(AboveRiseSetAltitude(rbSun, std::nan(""), 42, 71), E_NoRiseSet);
}

TEST(Interpolate, ThreePointFormula) {
    // Meeus example 3.a: the distance of Mars.
    EXPECT_NEAR(static_cast<double>(Interpolate(0.884226L, 0.877366L, 0.870531L, 0.18125L)),
                0.876125, 5e-7);
    // A right ascension across the jump between 180 and -180 degrees.
    EXPECT_NEAR(static_cast<double>(Interpolate(179, -179, -177, 0.5L)), -178 + 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Interpolate(-179, 179, 177, 0.5L)), 178, 1e-15);
}

}  // namespace
