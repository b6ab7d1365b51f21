// The day calculation on real days: the peak periods and the place's
// offset, the moon's phase index and age, a day without a transit, days
// without the moon's events, and the errors that reach the caller.

#include <gtest/gtest.h>

#include <string>

#include "astronomy/sun_moon.h"
#include "platform/exception.h"
#include "solunar/day_info.h"
#include "solunar_test_util.h"
#include "tests/support/polar_places.h"

namespace {

using qvtest::At;
using qvtest::Clock;
using qvtest::Rule;
using qvtest::TimeOfDay;

constexpr double kMinute = 1.0 / kMinutesPerDay;

// New York with the US rules since 2007, as the delivered "EST" zone holds them.
TPlace NewYork() {
    TPlace p;
    p.Latitude = 40.7128;
    p.Longitude = 74.0060;
    p.TimeZone.Bias = 300;
    p.TimeZone.DaylightBias = -60;
    p.TimeZone.DaylightDate = Rule(3, 7, 2, 2);
    p.TimeZone.StandardDate = Rule(11, 7, 1, 1);
    return p;
}

// Alert, Nunavut, 82.5 degrees north, in December: the moon circles the sky
// for days on end, then stays below the horizon.
TPlace Alert() {
    TPlace p;
    p.Latitude = 82.5018;
    p.Longitude = 62.3481;
    p.TimeZone.Bias = 300;
    p.UseDST = false;
    return p;
}

void ExpectPeriod(TDateTime actual, const std::string& expected, const std::string& what) {
    if (expected.empty()) {
        EXPECT_EQ(actual, -1) << what << ": " << Clock(actual);
    } else {
        EXPECT_NEAR(actual, TimeOfDay(expected), kMinute) << what << ": " << Clock(actual);
    }
}

struct OffsetCase {
    const char* date;
    int offsetMinutes;
    const char* major1;
    const char* major2;
    const char* minor1;
    const char* minor2;
};

class PeriodsWithOffset : public ::testing::TestWithParam<OffsetCase> {};

// The periods of a day at New York to the minute, and shifted by the place's
// offset in minutes: past midnight they read as a time just after it, before
// midnight as a negative time; a missing period stays missing.
TEST_P(PeriodsWithOffset, ShiftByMinutes) {
    const OffsetCase& c = GetParam();
    TDayInfo day;
    day.Place = NewYork();
    day.Place.Offset = c.offsetMinutes;
    day.Place.HasOffset = c.offsetMinutes != 0;
    day.Date = At(c.date);
    day.Calculate();
    const std::string what = std::string(c.date) + " offset " + std::to_string(c.offsetMinutes);
    ExpectPeriod(day.Major1, c.major1, what + " Major1");
    ExpectPeriod(day.Major2, c.major2, what + " Major2");
    ExpectPeriod(day.Minor1, c.minor1, what + " Minor1");
    ExpectPeriod(day.Minor2, c.minor2, what + " Minor2");
}

INSTANTIATE_TEST_SUITE_P(
    NewYorkMarch2025, PeriodsWithOffset,
    ::testing::Values(OffsetCase{"2025-03-05", 0, "17:12", "04:47", "23:24", "10:59"},
                      OffsetCase{"2025-03-05", 15, "17:27", "05:02", "23:39", "11:14"},
                      OffsetCase{"2025-03-09", 0, "22:04", "09:39", "03:26", "15:51"},  // 23 h
                      OffsetCase{"2025-03-11", 0, "23:39", "11:14", "05:02", "17:27"},
                      OffsetCase{"2025-03-11", 15, "23:54", "11:29", "05:17", "17:42"},
                      OffsetCase{"2025-03-11", 40, "00:19", "11:54", "05:42", "18:07"},
                      OffsetCase{"2025-03-12", 0, "", "12:04", "05:52", "18:17"},
                      OffsetCase{"2025-03-12", -40, "", "11:24", "05:12", "17:37"},
                      OffsetCase{"2025-03-13", -40, "-00:18", "12:07", "05:55", "18:20"}));

TEST(Calculate, ADayWithoutATransitTakesThePeriodsFromTheDayBefore) {
    TDayInfo day;
    day.Place = NewYork();
    day.Date = At("2025-03-12");
    day.Calculate();
    const TDateTime anchor =
        UTToLocalTime(day.Place.TimeZone, day.Place.UseDST, false, day.MoonTransit);
    EXPECT_EQ(qvtest::Text(anchor).substr(0, 16), "2025-03-11 23:39");
    EXPECT_TRUE(day.MoonUp);
    EXPECT_EQ(day.Major1, -1);
    EXPECT_EQ(day.Peak0, 0);
    // Half a lunar day (12 h 25 min), a quarter (6 h 12.5 min) and three
    // quarters after that transit.
    EXPECT_NEAR(day.Major2, TimeOf(anchor + 745 * kMinute), 1e-9);
    EXPECT_NEAR(day.Minor1, TimeOf(anchor + 372.5 * kMinute), 1e-9);
    EXPECT_NEAR(day.Minor2, TimeOf(anchor + 1117.5 * kMinute), 1e-9);
}

// New York, 2025-03-19 (EDT): the moon rises at 23:4x the evening before and
// at 00:47 the morning after; the day itself has no moonrise, and none is
// made up from its neighbours.
TEST(Calculate, ADayWithoutAMoonriseHasNone) {
    TDayInfo day;
    day.Place = NewYork();
    day.Date = At("2025-03-18");
    day.Calculate();
    EXPECT_EQ(qvtest::Text(day.MoonRise).substr(0, 14), "2025-03-18 23:");
    day.Date = At("2025-03-20");
    day.Calculate();
    EXPECT_EQ(qvtest::Text(day.MoonRise).substr(0, 16), "2025-03-20 00:47");
    day.Date = At("2025-03-19");
    day.Calculate();
    EXPECT_EQ(day.MoonRise, -1) << qvtest::Text(day.MoonRise);
    EXPECT_NE(day.MoonSet, -1);
    EXPECT_EQ(day.MoonMessage, "No moonrise.");
    EXPECT_TRUE(day.MoonUp);
}

// New York, August 2024: the sun sets a little earlier each day, at 00:01
// UT on 10 August (the evening of the 9th) and at 23:59:56 UT the same day
// (the evening of the 10th; PyEphem). The 10th's sunset is the second of its
// UT day, and a day after day run finds it as a single day does.
TEST(Calculate, ASunsetThatIsTheSecondOfItsUTDay) {
    TDayInfo day;
    day.Place = NewYork();
    for (int i = 0; i < 3; ++i) {
        day.Date = At("2024-08-09") + i;
        day.Calculate();
        EXPECT_NE(day.SunSet, -1) << qvtest::Text(day.Date);
        EXPECT_EQ(day.SunSet, EventLocalTime(ekSunSet, day.Place, day.Date));
    }
    day.Date = At("2024-08-10");
    day.Calculate();
    EXPECT_NEAR(day.SunSet, At("2024-08-10 19:59:56"), 10.0 / kSecondsPerDay)
        << qvtest::Text(day.SunSet);
    EXPECT_EQ(day.SunMessage, "");
}

struct PhaseCase {
    const char* date;
    int index;
    const char* name;
};

class MoonIndexOfTheDay : public ::testing::TestWithParam<PhaseCase> {};

// Phases of March 2025: new moon 02-28 00:45 and 03-29 10:58, first quarter
// 03-06 16:32, full moon 03-14 06:55, last quarter 03-22 11:29 (UT).
TEST_P(MoonIndexOfTheDay, FollowsThePhase) {
    TDayInfo day;
    day.Place = NewYork();
    day.Date = At(GetParam().date);
    day.Calculate();
    EXPECT_EQ(day.MoonIndex, GetParam().index) << GetParam().date << " " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(March2025, MoonIndexOfTheDay,
                         ::testing::Values(PhaseCase{"2025-03-02", 2, "evening crescent"},
                                           PhaseCase{"2025-03-07", 3, "first quarter"},
                                           PhaseCase{"2025-03-10", 4, "waxing gibbous"},
                                           PhaseCase{"2025-03-14", 5, "full"},
                                           PhaseCase{"2025-03-18", 6, "waning gibbous"},
                                           PhaseCase{"2025-03-22", 7, "last quarter"},
                                           PhaseCase{"2025-03-26", 8, "morning crescent"},
                                           PhaseCase{"2025-03-29", 1, "new"}));

// The direction comes from the elongation of the day's places; the index
// is the one that "the next full moon comes before the next new moon" gives,
// day after day over two years.
TEST(Calculate, MoonIndexAgreesWithTheNextPhasesOrder) {
    TDayInfo day;
    day.Place = NewYork();
    for (int i = 0; i < 731; ++i) {
        day.Date = At("2024-01-01") + i;
        day.Calculate();
        const bool waxing =
            NextMoonPhase(mpNewMoon, day.Date) > NextMoonPhase(mpFullMoon, day.Date);
        const auto f = static_cast<double>(MoonIllumination(day.Date));
        ASSERT_EQ(day.MoonIndex, MoonPhaseIndex(f, waxing)) << qvtest::Text(day.Date);
        ASSERT_EQ(day.MoonAge, static_cast<double>(AgeOfMoon(day.Date)));
    }
}

TEST(Calculate, TheAgeIsThatOfTheDateAtZeroHoursUT) {
    TDayInfo day;
    day.Place = NewYork();
    day.Date = At("2025-03-01");
    day.Calculate();
    EXPECT_NEAR(day.MoonAge, At("2025-03-01") - At("2025-02-28 00:45"), 0.15);
    day.Date = At("2025-03-30");
    day.Calculate();
    EXPECT_NEAR(day.MoonAge, At("2025-03-30") - At("2025-03-29 10:58"), 0.15);
}

// Nothing of a day with periods carries over into a day without them.
TEST(Calculate, ADayWithoutTheMoonsEventsKeepsNothingOfTheDayBefore) {
    TDayInfo day;
    day.Place = Alert();
    day.Date = At("2025-12-13");
    day.Calculate();
    ASSERT_TRUE(day.MoonUp);
    ASSERT_NE(day.Major1, -1);
    ASSERT_EQ(day.Peak0, 1);
    EXPECT_EQ(day.MoonMessage, "");
    for (int a = 0; a <= 2; ++a) {
        for (int h = 1; h <= 3; ++h) {
            day.Chances(a, h, 1) = day.Chances(a, h, 2) = 3;
        }
    }

    day.Date = At("2025-12-14");  // the moon stays up all day
    day.Calculate();
    EXPECT_FALSE(day.MoonUp);
    EXPECT_EQ(day.MoonRise, -1);
    EXPECT_EQ(day.MoonSet, -1);
    EXPECT_EQ(day.MoonMessage, "No moonset.");
    EXPECT_EQ(day.SunMessage, "No sunset.");
    EXPECT_FALSE(day.SunUp);
    EXPECT_EQ(day.Peak0, 0);
    for (const TDateTime period : {day.Major1, day.Major2, day.Minor1, day.Minor2}) {
        EXPECT_EQ(period, -1);
    }
    for (int a = 0; a <= 2; ++a) {
        for (int h = 1; h <= 3; ++h) {
            EXPECT_EQ(day.Chances(a, h, 1), 0);
            EXPECT_EQ(day.Chances(a, h, 2), 0);
        }
    }
    // The ratings then rate what is left: fishing all day by the phase alone.
    day.RateChances(TRatingOptions{});
    EXPECT_EQ(day.Chances(0, 3, 1), 1);  // morning crescent
    EXPECT_EQ(day.Chances(1, 3, 1), 0);
}

// A run reuses the astronomy's answers for UT days it asked on the days
// before; the events must be exactly those asked afresh, also after the
// place has changed under the same day record.
TEST(Calculate, GivesExactlyTheEventsAskedAfresh) {
    TDayInfo day;
    const auto expectFresh = [&day] {
        const TDateTime fields[] = {day.SunRise, day.SunSet, day.MoonRise, day.MoonSet,
                                    day.MoonTransit};
        for (std::uint8_t kind = ekSunRise; kind <= ekMoonTransit; ++kind) {
            EXPECT_EQ(fields[kind], EventLocalTime(kind, day.Place, day.Date))
                << qvtest::Text(day.Date) << " kind " << int{kind};
        }
    };
    day.Place = NewYork();
    for (int i = 0; i < 40; ++i) {
        day.Date = At("2025-02-20") + i;
        day.Calculate();
        expectFresh();
    }
    day.Place = Alert();
    for (int i = 0; i < 20; ++i) {
        day.Date = At("2025-03-31") - i;  // the UT days just asked for New York
        day.Calculate();
        expectFresh();
    }
}

// ------------------------------------------------------------ polar days

struct PolarWeek {
    const char* what;
    TPlace (*place)();
    const char* first;  // and the six days after it
    TSunDay sun;
};

class PolarWeeks : public ::testing::TestWithParam<PolarWeek> {};

// A week of the midnight sun and of the polar night, day after day on one
// day record as a run calculates them: neither sunrise nor sunset, and the
// sun-up flag says whether the sun stays up.
TEST_P(PolarWeeks, KeepTheSunUpOrDownAllDay) {
    const PolarWeek& c = GetParam();
    TDayInfo day;
    day.Place = c.place();
    for (int i = 0; i < 7; ++i) {
        day.Date = At(c.first) + i;
        day.Calculate();
        const std::string where = std::string(c.what) + " " + qvtest::Text(day.Date);
        EXPECT_EQ(day.SunRise, -1) << where;
        EXPECT_EQ(day.SunSet, -1) << where;
        EXPECT_EQ(day.SunUp, c.sun == TSunDay::UpAllDay) << where;
        EXPECT_EQ(SunDayOf(day.SunUp, day.SunRise, day.SunSet), c.sun) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Y2026, PolarWeeks,
    ::testing::Values(
        PolarWeek{"Utqiagvik", qvtest::Utqiagvik, "2026-06-18", TSunDay::UpAllDay},
        PolarWeek{"Utqiagvik", qvtest::Utqiagvik, "2026-12-18", TSunDay::DownAllDay},
        PolarWeek{"Longyearbyen", qvtest::Longyearbyen, "2026-06-18", TSunDay::UpAllDay},
        PolarWeek{"Longyearbyen", qvtest::Longyearbyen, "2026-12-18", TSunDay::DownAllDay}));

// Around the days on which the midnight sun and the polar night begin at
// Utqiagvik: a day with only a sunrise (the sunset falls after midnight) or
// with a short night is no day of either.
TEST(Calculate, TheDaysOfTheChangeRiseOrSet) {
    struct Change {
        const char* date;
        bool rises, sets;
        TSunDay sun;
    };
    const Change days[] = {{"2026-04-28", true, false, TSunDay::RisesOrSets},
                           {"2026-05-10", true, true, TSunDay::RisesOrSets},  // 01:48 to 02:57
                           {"2026-05-11", false, false, TSunDay::UpAllDay},
                           {"2026-11-18", true, true, TSunDay::RisesOrSets},  // 12:41 to 13:42
                           {"2026-11-19", false, false, TSunDay::DownAllDay}};
    TDayInfo day;
    day.Place = qvtest::Utqiagvik();
    for (const Change& c : days) {
        day.Date = At(c.date);
        day.Calculate();
        EXPECT_EQ(day.SunRise != -1, c.rises) << c.date << " " << qvtest::Text(day.SunRise);
        EXPECT_EQ(day.SunSet != -1, c.sets) << c.date << " " << qvtest::Text(day.SunSet);
        EXPECT_EQ(day.SunUp, c.sun != TSunDay::DownAllDay) << c.date;
        EXPECT_EQ(SunDayOf(day.SunUp, day.SunRise, day.SunSet), c.sun) << c.date;
    }
}

// The midnight sun rates its periods as daylight: at Utqiagvik on
// 2026-06-18 (an evening crescent, base 1) the first major period at
// 06:19 pm rates big and small game as any period in daylight; in the polar
// night the same hour rates 0, or the base with "NightPeaks".
TEST(Calculate, TheMidnightSunRatesItsPeriodsAsDaylight) {
    TDayInfo day;
    day.Place = qvtest::Utqiagvik();
    day.Date = At("2026-06-18");
    day.Calculate();
    day.RateChances(TRatingOptions{});
    ExpectPeriod(day.Major1, "18:19", "Major1");
    EXPECT_EQ(day.MoonIndex, 2);
    EXPECT_EQ(day.Chances(1, 3, 1), 1) << "big game, all day";
    EXPECT_EQ(day.Chances(2, 3, 1), 1) << "small game, all day";
    EXPECT_EQ(day.Chances(1, 1, 1), 1) << "big game, workday hours (till 9 pm)";

    day.Date = At("2026-12-18");  // the first quarter, base 2; major at 08:48 pm
    day.Calculate();
    ExpectPeriod(day.Major1, "20:48", "Major1");
    day.RateChances(TRatingOptions{});
    EXPECT_EQ(day.Chances(1, 3, 1), 0);
    TRatingOptions nightPeaks;
    nightPeaks.NightPeaks = true;
    day.RateChances(nightPeaks);
    EXPECT_EQ(day.Chances(1, 3, 1), 2);
}

TEST(Calculate, AnInvalidDaylightRuleReachesTheCaller) {
    TDayInfo day;
    day.Place = NewYork();
    day.Place.TimeZone.StandardDate.wHour = 25;
    day.Date = At("2025-06-01");
    EXPECT_THROW(day.Calculate(), EConvertError);
    EXPECT_THROW(EventLocalTime(ekSunRise, day.Place, day.Date), EConvertError);
}

TEST(EventLocalTime, RefusesAnUnknownKind) {
    EXPECT_THROW(EventLocalTime(5, NewYork(), At("2025-06-01")), std::invalid_argument);
}

}  // namespace
