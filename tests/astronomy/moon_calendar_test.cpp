/*
 * Checks conversions between calendar dates, Julian Days and TDateTime serial days, where day 0 is
 * midnight of 1899-12-30. Valid dates are checked on both sides of the 1582 calendar reform, and
 * months 0, 13 and 14 are checked to wrap into the adjacent year. Invalid dates must raise
 * EConvertError, with a message that shows which field was checked first. The results are compared
 * exactly, so every midnight must land on a Julian Day ending in .5.
 */
#include <gtest/gtest.h>

#include <string>

#include "astronomy/sun_moon.h"
#include "platform/datetime.h"

namespace {

TEST(JulianDay, ConversionWithTDateTime) {
    // The two scales differ by the constant 2415018.5: 36526 + 2415018.5 = 2451544.5. A Julian Day
    // of .0 is noon, which is why 2451545.0 maps back to 36526.5.
    EXPECT_EQ(DateTimeToJulianDay(0), 2415018.5L);
    EXPECT_EQ(DateTimeToJulianDay(36526), 2451544.5L);
    EXPECT_EQ(JulianDayToDateTime(2451545.0L), 36526.5);
}

TEST(JulianDay, StartUpConstants) {
    // With EncodeDate(2000, 1, 1) equal to 36526, the offset comes to 2415018.5, the same constant
    // traced above.
    EXPECT_EQ(JulianDayOffset, 2451544.5L - EncodeDate(2000, 1, 1));
    EXPECT_EQ(Epoch2000Date, 36526.0);
    EXPECT_EQ(Epoch2000Date, CalendarToDateTime(2000, 1, 1));
}

// Using std::uint16_t lets the table pass years 0 and 10000, so the rejection of out-of-range
// years can be checked.
struct CalendarCase {
    std::uint16_t year, month, day;
    Extended julianDay;
};

class CalendarToJulianDayValues : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarToJulianDayValues, Matches) {
    const CalendarCase c = GetParam();
    EXPECT_EQ(CalendarToJulianDay(c.year, c.month, c.day), c.julianDay)
        << c.year << "-" << c.month << "-" << c.day;
}

// Days 4 and 15 October 1582 are one Julian Day apart: Julian rules apply before the gap and
// Gregorian rules after it. For month 14 of 2000: 1 January 2001 is 2451910.5, plus 31 days to 1
// February and 27 more gives 2451968.5.
INSTANTIATE_TEST_SUITE_P(
    Calendar, CalendarToJulianDayValues,
    ::testing::Values(CalendarCase{2000, 1, 1, 2451544.5L}, CalendarCase{1957, 10, 4, 2436115.5L},
                      CalendarCase{333, 1, 27, 1842712.5L}, CalendarCase{1582, 10, 4, 2299159.5L},
                      CalendarCase{1582, 10, 15, 2299160.5L}, CalendarCase{1, 1, 1, 1721423.5L},
                      // Month 0 is December of the year before, 13 January of the next.
                      CalendarCase{2000, 0, 1, 2451513.5L}, CalendarCase{1999, 12, 1, 2451513.5L},
                      CalendarCase{2000, 13, 1, 2451910.5L}, CalendarCase{2001, 1, 1, 2451910.5L},
                      CalendarCase{2000, 14, 28, 2451968.5L},  // 2001-02-28
                      CalendarCase{2000, 2, 29, 2451603.5L},
                      CalendarCase{9999, 12, 31, 5373483.5L}));

// Year 1500 is divisible by 100 but not by 400, so only the Julian every-fourth-year rule makes
// its 29 February valid.
TEST(CalendarToJulianDay, JulianLeapDayBeforeTheReform) {
    EXPECT_EQ(CalendarToJulianDay(1500, 2, 29), JulianCalendarToJulianDay(1500, 2, 29));
    EXPECT_EQ(CalendarToJulianDay(1500, 3, 1) - CalendarToJulianDay(1500, 2, 29), 1);
}

struct BadCalendarCase {
    std::uint16_t year, month, day;
    const char* message;
};

class CalendarToJulianDayErrors : public ::testing::TestWithParam<BadCalendarCase> {};

TEST_P(CalendarToJulianDayErrors, RaiseConvertError) {
    const BadCalendarCase c = GetParam();
    // EXPECT_THROW cannot inspect the message, hence the try block. FAIL covers a call that
    // returns normally, and an exception of any other type escapes and fails the test.
    try {
        CalendarToJulianDay(c.year, c.month, c.day);
        FAIL() << "no exception for " << c.year << "-" << c.month << "-" << c.day;
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// The days 5 to 14 October 1582 do not exist. In the year 0 case every field is bad, which shows
// that the year is validated before the month and the month before the day.
INSTANTIATE_TEST_SUITE_P(
    Calendar, CalendarToJulianDayErrors,
    ::testing::Values(BadCalendarCase{1582, 10, 5, "Date invalid due to calendar change"},
                      BadCalendarCase{1582, 10, 14, "Date invalid due to calendar change"},
                      BadCalendarCase{0, 1, 1, "Invalid year"},
                      BadCalendarCase{10000, 1, 1, "Invalid year"},
                      BadCalendarCase{0, 15, 40, "Invalid year"},  // the year is checked first
                      BadCalendarCase{2000, 15, 1, "Invalid month"},
                      BadCalendarCase{2000, 15, 0, "Invalid month"},  // then the month
                      BadCalendarCase{1900, 2, 29, "Invalid day"},    // Gregorian common year
                      BadCalendarCase{2001, 4, 31, "Invalid day"},
                      BadCalendarCase{2001, 4, 0, "Invalid day"},
                      BadCalendarCase{2001, 2, 29, "Invalid day"},
                      BadCalendarCase{2000, 14, 29, "Invalid day"},  // February 2001
                      BadCalendarCase{2000, 1, 32, "Invalid day"}));

// CalendarToDateTime must agree with EncodeDate, and its zero falls on 1899-12-30.
TEST(CalendarToDateTime, IsTheTDateTimeOfTheDate) {
    EXPECT_EQ(CalendarToDateTime(2000, 1, 1), 36526.0);
    EXPECT_EQ(CalendarToDateTime(1899, 12, 30), 0.0);
    EXPECT_EQ(CalendarToDateTime(2026, 12, 13), EncodeDate(2026, 12, 13));
}

}  // namespace
