/*
 * Tests the calendar conversions of TDateTime, a double whose whole part counts days from the
 * epoch value 0 and whose fraction is the time of day. Parameterised suites run known day numbers,
 * bad dates and times, values before the epoch and values outside the calendar through EncodeDate,
 * DecodeDate, EncodeTime, DecodeTime, DayOfWeek and ComposeDateTime. A full walk checks that
 * decoding every day number from the first allowed day to the last gives consecutive dates that
 * encode back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/datetime.h"
#include "platform/exception.h"

namespace {

struct DateCase {
    int year, month, day;
    double value;
};

class EncodeDateValid : public ::testing::TestWithParam<DateCase> {};

TEST_P(EncodeDateValid, EncodesAndDecodesBack) {
    const DateCase c = GetParam();
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value);
    int y = 0, m = 0, d = 0;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
}

// Each day adds one to the value. The rows span year 1 to year 9999, with negative values reaching
// back before the epoch.
INSTANTIATE_TEST_SUITE_P(
    Calendar, EncodeDateValid,
    ::testing::Values(DateCase{1899, 12, 30, 0}, DateCase{1899, 12, 31, 1}, DateCase{1900, 1, 1, 2},
                      DateCase{1899, 12, 29, -1}, DateCase{1900, 3, 1, 61},  // 1900 is no leap year
                      DateCase{2000, 1, 1, 36526}, DateCase{2000, 2, 29, 36585},
                      DateCase{2024, 2, 29, 45351}, DateCase{2026, 12, 13, 46369},
                      DateCase{1600, 2, 29, -109512}, DateCase{1582, 10, 15, -115858},
                      DateCase{1, 1, 1, -693593}, DateCase{9999, 12, 31, 2958465}));

struct BadDate {
    int year, month, day;
};

class EncodeDateInvalid : public ::testing::TestWithParam<BadDate> {};

TEST_P(EncodeDateInvalid, RaisesConvertError) {
    const BadDate c = GetParam();
    // 123 is a sentinel: TryEncodeDate must return false without writing to out, and only
    // EncodeDate throws.
    TDateTime out = 123;
    EXPECT_FALSE(TryEncodeDate(c.year, c.month, c.day, out));
    EXPECT_EQ(out, 123) << "a failed encode must leave its output alone";
    try {
        EncodeDate(c.year, c.month, c.day);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid argument to date encode");
    }
}

// Years 0 and 10000 lie outside the range. 1900, 1700 and 2100 are century years that are no leap
// years, so their 29 February is rejected, while 2000's is accepted in the valid suite.
INSTANTIATE_TEST_SUITE_P(Calendar, EncodeDateInvalid,
                         ::testing::Values(BadDate{0, 1, 1}, BadDate{10000, 1, 1},
                                           BadDate{2000, 0, 1}, BadDate{2000, 13, 1},
                                           BadDate{2000, 1, 0}, BadDate{2000, 1, 32},
                                           BadDate{2001, 2, 29}, BadDate{1900, 2, 29},
                                           BadDate{1700, 2, 29}, BadDate{2100, 2, 29},
                                           BadDate{2000, 4, 31}, BadDate{-5, 1, 1}));

// Decodes all of about 3.65 million day numbers and requires each date to follow the previous one
// by exactly one day. It may roll into the next month only after DaysInAMonth days, and into the
// next year only after day 31 of month 12. Re-encoding must return the same number. ASSERT stops
// at the first gap, so a broken calendar logs one line.
TEST(DecodeDate, WalksEveryDayOfTheCalendarInOrder) {
    int y = 0, m = 0, d = 0;
    DecodeDate(EncodeDate(1, 1, 1), y, m, d);
    int py = y, pm = m, pd = d;
    const auto last = static_cast<long>(EncodeDate(9999, 12, 31));
    for (long value = static_cast<long>(EncodeDate(1, 1, 1)) + 1; value <= last; ++value) {
        DecodeDate(static_cast<double>(value), y, m, d);
        const bool nextDay = y == py && m == pm && d == pd + 1;
        const bool nextMonth = y == py && m == pm + 1 && d == 1 && pd == DaysInAMonth(py, pm);
        const bool nextYear = y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31;
        ASSERT_TRUE(nextDay || nextMonth || nextYear)
            << value << ": " << py << "-" << pm << "-" << pd << " then " << y << "-" << m << "-"
            << d;
        ASSERT_EQ(EncodeDate(y, m, d), static_cast<double>(value));
        py = y;
        pm = m;
        pd = d;
    }
}

TEST(DecodeDate, OutOfRangeRaises) {
    int y = 0, m = 0, d = 0;
    // One day before the first allowed day and one after the last are rejected, not decoded.
    EXPECT_THROW(DecodeDate(EncodeDate(1, 1, 1) - 1, y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(EncodeDate(9999, 12, 31) + 1, y, m, d), EConvertError);
}

struct TimeCase {
    int hour, minute, second, millisecond;
};

class EncodeTimeValid : public ::testing::TestWithParam<TimeCase> {};

TEST_P(EncodeTimeValid, DecodesBackExactly) {
    const TimeCase c = GetParam();
    const TDateTime t = EncodeTime(c.hour, c.minute, c.second, c.millisecond);
    // A pure time lies in [0, 1), so it can be added to any day number.
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
    int h = 0, n = 0, s = 0, z = 0;
    // The same time of day on a day before and after the epoch.
    for (const TDateTime day : {36526.0, -36526.0}) {
        DecodeTime(ComposeDateTime(day, t), h, n, s, z);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(n, c.minute);
        EXPECT_EQ(s, c.second);
        EXPECT_EQ(z, c.millisecond);
    }
}

INSTANTIATE_TEST_SUITE_P(Clock, EncodeTimeValid,
                         ::testing::Values(TimeCase{0, 0, 0, 0}, TimeCase{12, 0, 0, 0},
                                           TimeCase{6, 30, 15, 250}, TimeCase{23, 59, 59, 999},
                                           TimeCase{0, 0, 0, 1}, TimeCase{17, 45, 0, 0}));

TEST(EncodeTime, HalfDayAndQuarterDayAreExact) {
    // 0.5 and 0.25 are exact binary fractions, so the encoding must reach them with no rounding
    // drift.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
}

class EncodeTimeInvalid : public ::testing::TestWithParam<TimeCase> {};

TEST_P(EncodeTimeInvalid, RaisesConvertError) {
    const TimeCase c = GetParam();
    try {
        EncodeTime(c.hour, c.minute, c.second, c.millisecond);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid argument to time encode");
    }
}

INSTANTIATE_TEST_SUITE_P(Clock, EncodeTimeInvalid,
                         ::testing::Values(TimeCase{24, 0, 0, 0}, TimeCase{0, 60, 0, 0},
                                           TimeCase{0, 0, 60, 0}, TimeCase{0, 0, 0, 1000},
                                           TimeCase{-1, 0, 0, 0}, TimeCase{0, -1, 0, 0}));

// Before the epoch the whole part names the day and the fraction counts
// forward from its start.
struct NegativeCase {
    // dayOfWeek counts 1 for Sunday through 7 for Saturday.
    double value;
    int year, month, day, hour, minute, dayOfWeek;
};

class NegativeDateTime : public ::testing::TestWithParam<NegativeCase> {};

TEST_P(NegativeDateTime, FractionCountsForwardFromTheDay) {
    const NegativeCase c = GetParam();
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, z);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
    EXPECT_EQ(h, c.hour);
    EXPECT_EQ(n, c.minute);
    EXPECT_EQ(DayOfWeek(c.value), c.dayOfWeek);
    // Between -1 and 0 the day is 1899-12-30 either way, so only the
    // values outside that strip compose back to themselves.
    if (c.value <= -1.0 || c.value >= 0.0) {
        EXPECT_EQ(ComposeDateTime(DateOf(c.value), TimeOf(c.value)), c.value);
    }
}

// For -2.75 the whole part gives day -2 and the fraction 0.75 gives 18:00, where rounding down
// would give day -3 at 06:00; -0.5 stays on day 0 at 12:00.
INSTANTIATE_TEST_SUITE_P(BeforeEpoch, NegativeDateTime,
                         ::testing::Values(NegativeCase{-1.25, 1899, 12, 29, 6, 0, 6},
                                           NegativeCase{-0.5, 1899, 12, 30, 12, 0, 7},
                                           NegativeCase{-2.75, 1899, 12, 28, 18, 0, 5},
                                           NegativeCase{-693593.5, 1, 1, 1, 12, 0, 2},  // a Monday
                                           NegativeCase{1.75, 1899, 12, 31, 18, 0, 1}));

TEST(DecodeTime, RoundsToTheMillisecondAndCarriesIntoTheNextDay) {
    // 0.9999999999 of a day is less than half a millisecond short of midnight, so rounding carries
    // into the next day: day 2 at 00:00:00.000.
    const TDateTime almostMidnight = 36526.0 + 0.9999999999;
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    DecodeDate(almostMidnight, y, m, d);
    DecodeTime(almostMidnight, h, n, s, z);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(h + n + s + z, 0);

    // 1e-10 of a day below 10:00 rounds up to 10:00 instead of truncating to 09:59:59.999.
    DecodeTime(36526.0 + EncodeTime(10, 0, 0, 0) - 1e-10, h, n, s, z);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(n, 0);
}

TEST(DayOfWeek, FollowsTheWeekFromSunday) {
    const TDateTime sunday = EncodeDate(2026, 12, 13);
    for (int i = 0; i < 14; ++i) {
        // Adding 0.9 shows that the time of day never shifts the weekday; i=0 gives 1 and i=7
        // wraps to 1 again.
        EXPECT_EQ(DayOfWeek(sunday + i + 0.9), i % 7 + 1);
    }
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7);  // a Saturday
}

TEST(Calendar, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 4), 30);
    // A month outside 1 to 12 yields 0 instead of throwing.
    EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

// Values that are no date of the calendar raise the conversion error rather
// than reaching an integer conversion that is undefined for them.
class NoDate : public ::testing::TestWithParam<double> {};

TEST_P(NoDate, RaisesTheConversionError) {
    const double value = GetParam();
    int a = 0, b = 0, c = 0, d = 0;
    EXPECT_THROW(DayOfWeek(value), EConvertError);
    EXPECT_THROW(DecodeTime(value, a, b, c, d), EConvertError);
    EXPECT_THROW(DecodeDate(value, a, b, c), EConvertError);
}

// NaN, the infinities and huge magnitudes have no day. 2958466+3 lies past the last day number
// 2958465, and -693594-2 lies before the first, -693593.
INSTANTIATE_TEST_SUITE_P(Values, NoDate,
                         ::testing::Values(std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 1e19,
                                           2958466.0 + 3, -693594.0 - 2));

TEST(NoDate, TheFirstAndLastDaysOfTheCalendarAreDates) {
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);              // a Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(9999, 12, 31) + 0.75), 6);  // a Friday
    int h = 0, n = 0, s = 0, z = 0;
    DecodeTime(EncodeDate(9999, 12, 31) + 0.75, h, n, s, z);
    EXPECT_EQ(h, 18);
}

}  // namespace
