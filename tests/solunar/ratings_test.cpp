// Chance ratings over small fixture days, the three window tests, the
// period time of day and the moon phase index.

#include <gtest/gtest.h>

#include <string>

#include "solunar/day_info.h"
#include "solunar_test_util.h"

namespace {

using qvtest::At;
using qvtest::Clock;
using qvtest::TimeOfDay;

// The one date on which every fixture time is placed. Periods are stored relative to it as times
// of day, and sun events as full date-times on it.
const TDateTime kDay = At("2024-06-15");

// "hh:mm" as a local date and time of the fixture day; "" is -1.
TDateTime OnTheDay(const std::string& text) {
    // Empty text gives -1, the value the day's fields use for an event that does not happen.
    return text.empty() ? -1 : kDay + TimeOfDay(text);
}

// Defaults: NightPeaks is off, so game periods in the dark rate 0. MinorPeaks is on, so the second
// major period may raise a rating.
TRatingOptions Options(bool nightPeaks = false, bool minorPeaks = true) {
    TRatingOptions o;
    o.NightPeaks = nightPeaks;
    o.MinorPeaks = minorPeaks;
    // Each THourWindows holds two windows given as start, end, start, end. The two holiday windows
    // meet at noon.
    o.WorkdayHours = {TimeOfDay("06:00"), TimeOfDay("08:00"), TimeOfDay("17:00"),
                      TimeOfDay("21:00")};
    o.HolidayHours = {TimeOfDay("06:00"), TimeOfDay("12:00"), TimeOfDay("12:00"),
                      TimeOfDay("22:00")};
    return o;
}

// A fixture day with its sun: rise and set "hh:mm" ("" none).
TDayInfo FixtureDay(const char* sunRise, const char* sunSet, bool sunUp) {
    // Only the date and the sun are set here; each test fills in the moon index, periods and
    // weather itself.
    TDayInfo day;
    day.Date = kDay;
    day.SunRise = OnTheDay(sunRise);
    day.SunSet = OnTheDay(sunSet);
    day.SunUp = sunUp;
    return day;
}

// The centres of a day's periods as times of day, "hh:mm" ("-hh:mm" before
// the day's midnight, "" none).
struct Periods {
    Periods(const char* firstMajor, const char* secondMajor, const char* firstMinor,
            const char* secondMinor)
        : major1(firstMajor), major2(secondMajor), minor1(firstMinor), minor2(secondMinor) {}
    const char* major1;
    const char* major2;
    const char* minor1;
    const char* minor2;
};

// Per activity six digits: workday without / with weather, holiday without /
// with, all day without / with.
struct Expected {
    // The three strings follow the activity index of Chances: 0 is fishing, 1 big game and 2 small
    // game.
    Expected(const char* fishing, const char* bigGame, const char* smallGame)
        : activities{fishing, bigGame, smallGame} {}
    const char* activities[3];
};

struct RatingCase {
    const char* what;
    int moonIndex;
    const char* sunRise;
    const char* sunSet;
    bool sunUp;
    Periods periods;
    // Weather code given to the day. The cases use 1 where weather changes nothing, and 2, 3, 4, 6
    // and 8 for sunny, overcast, cloudy, thunderstorm and extreme cold.
    int weather;
    TRatingOptions options;
    Expected expected;
};

// Digits run over h from 1 to 3 (workday, holiday, all day), and within each over w 1 and 2
// (without and with weather). So "013434" reads workday 0/1, holiday 3/4 and all day 3/4.
std::string RatingDigits(const TChances& c, int activity) {
    std::string text;
    for (int h = 1; h <= 3; ++h) {
        for (int w = 1; w <= 2; ++w) {
            text += std::to_string(c(activity, h, w));
        }
    }
    return text;
}

class Ratings : public ::testing::TestWithParam<RatingCase> {};

TEST_P(Ratings, OfTheFixtureDay) {
    const RatingCase& c = GetParam();
    TDayInfo day = FixtureDay(c.sunRise, c.sunSet, c.sunUp);
    day.MoonIndex = static_cast<std::uint8_t>(c.moonIndex);
    // Periods are set as times of day, not date-times, so "-00:20" is a period 20 minutes before
    // the fixture day begins.
    day.Major1 = TimeOfDay(c.periods.major1);
    day.Major2 = TimeOfDay(c.periods.major2);
    day.Minor1 = TimeOfDay(c.periods.minor1);
    day.Minor2 = TimeOfDay(c.periods.minor2);
    day.Weather = static_cast<std::uint8_t>(c.weather);
    // Whatever was there before is rewritten.
    for (int a = 0; a <= 2; ++a) {
        for (int h = 1; h <= 3; ++h) {
            day.Chances(a, h, 1) = day.Chances(a, h, 2) = 9;
        }
    }
    // RateChances reads the moon index, periods, sun and weather from the day, and must rewrite
    // all eighteen cells for the digits to match.
    day.RateChances(c.options);
    const char* names[3] = {"fishing", "big game", "small game"};
    // In the first case the full moon gives base 3, and with no period in the widened workday
    // windows the workday rating is 0. Overcast weather lifts only fishing's weather column by
    // one, giving 1, 4 and 4.
    for (int a = 0; a <= 2; ++a) {
        EXPECT_EQ(RatingDigits(day.Chances, a), c.expected.activities[a])
            << c.what << ": " << names[a];
    }
}

// Workday windows 06-08 and 17-21, holiday windows 06-12 and 12-22; each
// widened by 30 minutes. Full and new moon rate 3, the quarters 2, the rest 1.
INSTANTIATE_TEST_SUITE_P(
    FixtureDays, Ratings,
    ::testing::Values(
        RatingCase{"full moon, no period in the workday hours, overcast", 5, "05:30", "20:30", true,
                   Periods("12:00", "00:25", "", ""), 3, Options(),
                   Expected("013434", "003333", "003333")},
        RatingCase{"extreme cold stops every activity, the ratings without weather stay", 5,
                   "05:30", "20:30", true, Periods("12:00", "00:25", "", ""), 8, Options(),
                   Expected("003030", "003030", "003030")},
        RatingCase{"thunderstorm", 5, "05:30", "20:30", true, Periods("07:00", "", "", ""), 6,
                   Options(), Expected("303030", "303030", "404040")},
        RatingCase{"cloudy raises fishing, at most to 4", 1, "05:30", "20:30", true,
                   Periods("07:00", "", "", ""), 4, Options(),
                   Expected("343434", "333333", "444444")},
        RatingCase{"sunny leaves everything", 3, "05:30", "20:30", true,
                   Periods("07:00", "", "", ""), 2, Options(),
                   Expected("222222", "222222", "333333")},
        RatingCase{"crescent: base 1; a minor period counts for fishing only", 2, "05:30", "20:30",
                   true, Periods("12:00", "", "18:00", ""), 1, Options(),
                   Expected("111111", "001111", "001111")},
        RatingCase{"big game 20 minutes before sunrise rates 1", 3, "05:30", "20:30", true,
                   Periods("05:10", "", "", ""), 1, Options(),
                   Expected("000022", "000011", "000033")},
        RatingCase{"big game 90 minutes before sunset rates 4", 3, "05:30", "20:30", true,
                   Periods("19:00", "", "", ""), 1, Options(),
                   Expected("222222", "444444", "333333")},
        RatingCase{"at noon: the base", 3, "05:30", "20:30", true, Periods("12:00", "", "", ""), 1,
                   Options(), Expected("002222", "002222", "002222")},
        RatingCase{"three hours after sunset: dark", 3, "05:30", "20:30", true,
                   Periods("23:30", "", "", ""), 1, Options(),
                   Expected("000022", "000000", "000000")},
        RatingCase{"three hours after sunset with NightPeaks: the base", 3, "05:30", "20:30", true,
                   Periods("23:30", "", "", ""), 1, Options(true),
                   Expected("000022", "000022", "000022")},
        RatingCase{"small game 90 minutes after sunrise: base + 1", 5, "05:30", "20:30", true,
                   Periods("07:00", "", "", ""), 1, Options(),
                   Expected("333333", "333333", "444444")},
        RatingCase{"MinorPeaks off: a better second major period is ignored", 3, "05:30", "16:00",
                   true, Periods("08:00", "15:00", "", ""), 1, Options(false, false),
                   Expected("222222", "222222", "222222")},
        RatingCase{"MinorPeaks on: it raises all day, and an hours entry only in its hours", 3,
                   "05:30", "16:00", true, Periods("08:00", "15:00", "", ""), 1, Options(),
                   Expected("222222", "224444", "223333")},
        RatingCase{"no first major period, MinorPeaks off", 3, "05:30", "20:30", true,
                   Periods("", "19:00", "", ""), 1, Options(false, false),
                   Expected("222222", "000000", "000000")},
        RatingCase{"no first major period, MinorPeaks on", 3, "05:30", "20:30", true,
                   Periods("", "19:00", "", ""), 1, Options(),
                   Expected("222222", "444444", "333333")},
        RatingCase{"midnight sun: a period at midnight is near no sunrise or sunset", 3, "", "",
                   true, Periods("-00:20", "", "", ""), 1, Options(),
                   Expected("000022", "000022", "000022")},
        RatingCase{"polar night: every period dark", 1, "", "", false,
                   Periods("12:00", "00:25", "", ""), 1, Options(),
                   Expected("003333", "000000", "000000")},
        RatingCase{"no period at all", 5, "05:30", "20:30", true, Periods("", "", "", ""), 1,
                   Options(), Expected("000033", "000000", "000000")}));

// ------------------------------------------------------------ window tests

struct WindowCase {
    // Time of day to test; "" stands for no period.
    const char* time;
    bool expected;
};

class HourWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(HourWindows, WidenedByHalfAnHour) {
    // The windows are 06:00 to 08:00 and 17:00 to 24:00. Widened by half an hour they cover 05:30
    // to 08:30 and 16:30 to 24:30, which the one-minute cases on each side pin down.
    const THourWindows w = {TimeOfDay("06:00"), TimeOfDay("08:00"), TimeOfDay("17:00"),
                            TimeOfDay("24:00")};
    EXPECT_EQ(InHourWindows(w, TimeOfDay(GetParam().time)), GetParam().expected) << GetParam().time;
}

// -00:20 lies before 05:30, and 12:00 lies between the two widened windows, so both fall outside.
INSTANTIATE_TEST_SUITE_P(Times, HourWindows,
                         ::testing::Values(WindowCase{"05:31", true}, WindowCase{"05:29", false},
                                           WindowCase{"08:29", true}, WindowCase{"08:31", false},
                                           WindowCase{"16:31", true}, WindowCase{"16:29", false},
                                           WindowCase{"23:59", true}, WindowCase{"", false},
                                           WindowCase{"-00:20", false},
                                           WindowCase{"12:00", false}));

TEST(HourWindows, APeriodBeforeMidnightCountsBeforeTheDay) {
    // A window starting at midnight, widened by half an hour, reaches back to -00:30. So -00:20
    // falls inside and -00:40 outside.
    const THourWindows fromMidnight = {0, TimeOfDay("01:00"), TimeOfDay("12:00"),
                                       TimeOfDay("13:00")};
    EXPECT_TRUE(InHourWindows(fromMidnight, TimeOfDay("-00:20")));
    // Negating a time of day gives the same before-midnight value that the "-hh:mm" text
    // describes.
    EXPECT_FALSE(InHourWindows(fromMidnight, -TimeOfDay("00:40")));
}

struct DaylightCase {
    const char* what;
    const char* sunRise;
    const char* sunSet;
    bool sunUp;
    const char* time;
    // DaylightClass answer: 1 for daylight, 2 for dark, and 0 when there is no time.
    int expected;
};

class DaylightClasses : public ::testing::TestWithParam<DaylightCase> {};

TEST_P(DaylightClasses, FromHalfAnHourBeforeSunriseToAnHourAfterSunset) {
    const DaylightCase& c = GetParam();
    EXPECT_EQ(DaylightClass(FixtureDay(c.sunRise, c.sunSet, c.sunUp), TimeOfDay(c.time)),
              c.expected)
        << c.what;
}

// With sunrise at 05:30 and sunset at 20:30, daylight runs from 05:00 to 21:30: 04:59 and 21:31
// are dark, while 05:01 and 21:29 are light. Without a sunrise the day's start is taken as
// midnight, so -00:20 is still light. With a sunrise at 05:30 the same time is dark.
INSTANTIATE_TEST_SUITE_P(
    Times, DaylightClasses,
    ::testing::Values(DaylightCase{"no time", "05:30", "20:30", true, "", 0},
                      DaylightCase{"31 min before sunrise", "05:30", "20:30", true, "04:59", 2},
                      DaylightCase{"29 min before sunrise", "05:30", "20:30", true, "05:01", 1},
                      DaylightCase{"59 min after sunset", "05:30", "20:30", true, "21:29", 1},
                      DaylightCase{"61 min after sunset", "05:30", "20:30", true, "21:31", 2},
                      DaylightCase{"sun never up", "", "", false, "12:00", 2},
                      DaylightCase{"no sunset", "05:30", "", true, "23:50", 1},
                      DaylightCase{"no sunrise counts as midnight", "", "20:30", true, "-00:20", 1},
                      DaylightCase{"the evening before is dark", "05:30", "20:30", true, "-00:20",
                                   2}));

struct PeriodWindowCase {
    // Passed first to InPeriodWindow; the case with it false expects false even at a time that
    // otherwise counts.
    bool flag;
    const char* time;
    const char* end;
    bool expected;
};

class PeriodWindows : public ::testing::TestWithParam<PeriodWindowCase> {};

TEST_P(PeriodWindows, OfTheResultPicture) {
    const PeriodWindowCase& c = GetParam();
    // The window opens at 05:30 on the fixture day and closes at the case's end.
    EXPECT_EQ(InPeriodWindow(c.flag, TimeOfDay(c.time), OnTheDay("05:30"), OnTheDay(c.end)),
              c.expected)
        << c.time;
}

// Each edge is widened by half an hour: against the 05:30 start, 04:59 is out and 05:01 in.
// Against the 20:30 end, 20:59 is in and 21:01 out. With no end at all, 23:00 still counts.
INSTANTIATE_TEST_SUITE_P(Times, PeriodWindows,
                         ::testing::Values(PeriodWindowCase{true, "12:00", "20:30", true},
                                           PeriodWindowCase{false, "12:00", "20:30", false},
                                           PeriodWindowCase{true, "", "20:30", false},
                                           PeriodWindowCase{true, "04:59", "20:30", false},
                                           PeriodWindowCase{true, "05:01", "20:30", true},
                                           PeriodWindowCase{true, "20:59", "20:30", true},
                                           PeriodWindowCase{true, "21:01", "20:30", false},
                                           PeriodWindowCase{true, "23:00", "", true}));

// ------------------------------------------------- period time, moon index

struct PeriodCase {
    const char* what;
    double minutesFromDayStart;  // the period instant relative to 00:00 of the day
    const char* expected;
};

class PeriodTimes : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTimes, RelativeToTheDay) {
    const PeriodCase& c = GetParam();
    // The instant is the fixture day plus a fraction of a day, at 1440 minutes to the day.
    // PeriodTimeOfDay turns it back into a time relative to that day.
    EXPECT_EQ(Clock(PeriodTimeOfDay(kDay + c.minutesFromDayStart / kMinutesPerDay, kDay)),
              c.expected)
        << c.what;
}

// 20 minutes before the day keeps a negative time. The day's end and 10 minutes past it read as
// just after midnight, and 40 minutes on either side fall outside and print as none.
INSTANTIATE_TEST_SUITE_P(Instants, PeriodTimes,
                         ::testing::Values(PeriodCase{"20 minutes before the day", -20, "-00:20"},
                                           PeriodCase{"40 minutes before the day", -40, "none"},
                                           PeriodCase{"noon", 720, "12:00"},
                                           PeriodCase{"the end of the day", 1440, "00:00"},
                                           PeriodCase{"10 minutes after the end", 1450, "00:10"},
                                           PeriodCase{"40 minutes after the end", 1480, "none"}));

TEST(PeriodTimes, NoneStaysNone) {
    // The missing-period marker -1 comes back unchanged.
    EXPECT_EQ(PeriodTimeOfDay(-1, kDay), -1);
}

struct IndexCase {
    // Illuminated fraction from 0 to 1; waxing and waning hold the index expected for each
    // direction.
    double illumination;
    int waxing;
    int waning;
};

class MoonIndexes : public ::testing::TestWithParam<IndexCase> {};

TEST_P(MoonIndexes, FromTheIlluminatedFraction) {
    const IndexCase& c = GetParam();
    EXPECT_EQ(MoonPhaseIndex(c.illumination, true), c.waxing) << c.illumination;
    EXPECT_EQ(MoonPhaseIndex(c.illumination, false), c.waning) << c.illumination;
}

INSTANTIATE_TEST_SUITE_P(Fractions, MoonIndexes,
                         ::testing::Values(IndexCase{0.97, 5, 5}, IndexCase{0.96, 4, 6},
                                           IndexCase{0.7, 4, 6}, IndexCase{0.58, 3, 7},
                                           IndexCase{0.5, 3, 7}, IndexCase{0.421, 3, 7},
                                           IndexCase{0.42, 2, 8}, IndexCase{0.1, 2, 8},
                                           IndexCase{0.023, 2, 8}, IndexCase{0.022, 1, 1},
                                           IndexCase{0, 1, 1}));

TEST(Chances, RejectAnIndexOutsideTheTable) {
    // Indexes run from activity 0 to 2, hours 1 to 3 and weather 1 to 2. Any index outside these
    // ranges throws std::out_of_range rather than reading past the table.
    TChances c;
    EXPECT_THROW(c(3, 1, 1), std::out_of_range);
    EXPECT_THROW(c(0, 0, 1), std::out_of_range);
    EXPECT_THROW(c(0, 1, 3), std::out_of_range);
    c(2, 3, 2) = 4;
    EXPECT_EQ(c(2, 3, 2), 4);
    // A fresh table reads 0 in cells that were never written.
    EXPECT_EQ(c(0, 1, 1), 0);
}

}  // namespace
