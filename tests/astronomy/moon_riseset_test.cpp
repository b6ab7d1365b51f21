#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "astronomy/moon.h"
#include "platform/datetime.h"

namespace {

constexpr double kSecond = 1.0 / 86400;

// "YYYY-MM-DDTHH:MM:SS.ss" as a TDateTime.
TDateTime ParseInstant(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &year, &month, &day, &hour, &minute,
                    &second) != 6) {
        ADD_FAILURE() << "bad instant " << text;
        return 0;
    }
    return EncodeDate(year, month, day) + (hour * 3600 + minute * 60 + second) * kSecond;
}

std::string FormatInstant(TDateTime t) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    return text;
}

struct ReferenceEvent {
    TDateTime instant;
    bool short_;  // part of an appearance above the horizon shorter than an hour
};

struct ReferenceDay {
    std::string name;
    double latitude = 0;
    double longitudeEast = 0;
    TDateTime date = 0;
    std::vector<ReferenceEvent> events[5];  // sunrise, sunset, moonrise, moonset, transit
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

std::vector<ReferenceDay> ReadFixture() {
    std::ifstream file(QUORVANE_TEST_DATA_DIR "/astronomy/riseset_ephem.txt");
    EXPECT_TRUE(file.good()) << "fixture missing";
    std::vector<ReferenceDay> days;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = Split(line, ';');
        if (f.size() != 10 || f[3] != "UTC") {
            ADD_FAILURE() << "bad line " << line;
            continue;
        }
        ReferenceDay day;
        day.name = f[0];
        day.latitude = std::stod(f[1]);
        day.longitudeEast = std::stod(f[2]);
        day.date = ParseInstant(f[4] + "T00:00:00");
        for (int k = 0; k < 5; ++k) {
            if (f[5 + k] == "-") {
                continue;
            }
            for (std::string text : Split(f[5 + k], ' ')) {
                const bool isShort = !text.empty() && text.back() == '*';
                if (isShort) {
                    text.pop_back();
                }
                day.events[k].push_back({ParseInstant(text), isShort});
            }
        }
        days.push_back(day);
    }
    return days;
}

struct Category {
    const char* name;
    TDateTime (*operation)(TDateTime, Extended, Extended);
    int column;
    double toleranceLowS;   // below 60 degrees of latitude
    double toleranceHighS;  // from 60 degrees on
    int partner;            // the set of a rise, the rise of a set; -1 for the transit
};

const Category kCategories[] = {
    {"sunrise", SunRiseTime, 0, 10, 60, 1},           {"sunset", SunSetTime, 1, 10, 60, 0},
    {"moonrise", MoonRiseTime, 2, 30, 120, 3},        {"moonset", MoonSetTime, 3, 30, 120, 2},
    {"moon transit", MoonTransitTime, 4, 30, 30, -1},
};

// Whether the rise or set at t belongs to an appearance above the horizon
// shorter than an hour, by this unit's own events: the set that follows the
// rise, or the rise before the set, lies within the hour.
bool InShortAppearance(const Category& category, TDateTime t, const ReferenceDay& day) {
    const Category& partner = kCategories[category.partner];
    const bool rise = category.column < partner.column;
    for (const TDateTime date : {std::floor(t), std::floor(t) + (rise ? 1 : -1)}) {
        try {
            const TDateTime other = partner.operation(date, day.latitude, -day.longitudeEast);
            if (rise ? other > t : other < t) {
                return std::fabs(other - t) < 1.0 / 24;
            }
        } catch (const E_NoRiseSet&) {
        }
    }
    return false;
}

// Every event of every place-day against PyEphem: the first event of the UT
// day within the tolerance, or E_NoRiseSet when the day has none. An
// appearance above the horizon shorter than an hour may be missed, or found
// where the reference has none: it samples every five minutes, and it sees
// the sun from the observer, 8.8" lower than from the Earth's centre, which
// at a grazing sun is the difference between a few minutes of day and none.
TEST(RiseSetTransit, AgreesWithIndependentEphemeris) {
    const std::vector<ReferenceDay> days = ReadFixture();
    ASSERT_GT(days.size(), 300u);
    for (const Category& category : kCategories) {
        double largestLowS = 0, largestHighS = 0;
        int matched = 0, none = 0, shortMissed = 0, shortFound = 0;
        for (const ReferenceDay& day : days) {
            const std::vector<ReferenceEvent>& expected = day.events[category.column];
            const bool high = std::fabs(day.latitude) >= 60;
            const double toleranceS = high ? category.toleranceHighS : category.toleranceLowS;
            bool found = true;
            TDateTime actual = 0;
            try {
                actual = category.operation(day.date, day.latitude, -day.longitudeEast);
            } catch (const E_NoRiseSet&) {
                found = false;
            }
            const std::string where = std::string(category.name) + " " + day.name + " " +
                                      FormatInstant(day.date).substr(0, 10);
            // Reference events that may be skipped: short appearances only.
            std::size_t k = 0;
            bool ok = false;
            for (; k < expected.size(); ++k) {
                if (found && std::fabs(actual - expected[k].instant) <= toleranceS * kSecond) {
                    ok = true;
                    break;
                }
                if (!expected[k].short_) {
                    break;
                }
            }
            if (!found && k == expected.size()) {
                ok = true;  // nothing, or only short appearances, that day
                if (expected.empty()) {
                    ++none;
                } else {
                    ++shortMissed;
                }
            }
            if (!ok && found && category.partner >= 0 &&
                (k == expected.size() || actual < expected[k].instant) &&
                InShortAppearance(category, actual, day)) {
                ++shortFound;  // before the first event that the reference sees
                continue;
            }
            if (!ok) {
                ADD_FAILURE() << where << ": got "
                              << (found ? FormatInstant(actual) : std::string("E_NoRiseSet"))
                              << ", reference "
                              << (expected.empty()
                                      ? std::string("none")
                                      : FormatInstant(
                                            expected[std::min(k, expected.size() - 1)].instant));
                continue;
            }
            if (found) {
                const double errorS = std::fabs(actual - expected[k].instant) / kSecond;
                (high ? largestHighS : largestLowS) =
                    std::max(high ? largestHighS : largestLowS, errorS);
                ++matched;
            }
        }
        std::printf(
            "%-13s %3d matched, %3d days without, short appearances %d missed, %d found "
            "beyond the reference; largest error %.1f s below 60 deg, %.1f s above\n",
            category.name, matched, none, shortMissed, shortFound, largestLowS, largestHighS);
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
// summer and the moon stays up or down for days: every answer lies in its own
// UT day and the moon misses about one transit a month.
TEST(RiseSetTransit, YearAt65NorthStaysInItsDays) {
    const Category* transit = &kCategories[4];
    int transits = 0;
    for (TDateTime date = EncodeDate(2025, 1, 1); date < EncodeDate(2026, 1, 1); date += 1) {
        for (const Category& category : kCategories) {
            try {
                const TDateTime t = category.operation(date, 65, -25);
                ASSERT_GE(t, date) << category.name << " " << FormatInstant(date);
                ASSERT_LT(t, date + 1) << category.name << " " << FormatInstant(date);
                transits += &category == transit;
            } catch (const E_NoRiseSet&) {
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

TEST(Interpolate, ThreePointFormula) {
    // Meeus example 3.a: the distance of Mars.
    EXPECT_NEAR(static_cast<double>(Interpolate(0.884226L, 0.877366L, 0.870531L, 0.18125L)),
                0.876125, 5e-7);
    // A right ascension across the jump between 180 and -180 degrees.
    EXPECT_NEAR(static_cast<double>(Interpolate(179, -179, -177, 0.5L)), -178 + 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Interpolate(-179, 179, 177, 0.5L)), 178, 1e-15);
}

}  // namespace
