// Transition rules and the conversion from Universal Time to a place's clock.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/exception.h"
#include "solunar/day_info.h"
#include "solunar_test_util.h"

namespace {

using qvtest::At;
using qvtest::Rule;
using qvtest::Text;

// ------------------------------------------------------------ TransitionDate

struct TransitionCase {
    // Label streamed after a failed comparison, so that each failing case can be told apart from
    // the others.
    const char* what;
    // Built with Rule as month, weekday, occurrence in the month, hour and an optional minute, as
    // the cases show: Rule(2, 4, 5, 3, 30) is the last Thursday of February at 03:30.
    SYSTEMTIME rule;
    int year;
    const char* expected;  // local "YYYY-MM-DD hh:mm"
};

class TransitionDates : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(TransitionDates, FindTheRuleDay) {
    const TransitionCase& c = GetParam();
    // The year is narrowed to the unsigned 16-bit type that TransitionDate takes. Text then prints
    // the resulting local date and time, so the check is a plain string comparison.
    EXPECT_EQ(Text(TransitionDate(c.rule, static_cast<std::uint16_t>(c.year))), c.expected)
        << c.what;
}

// Weekdays 1 = Monday .. 7 = Sunday. March 2024 has five Fridays (1, 8, 15,
// 22, 29) and four Sundays (3, 10, 17, 24, 31: five); March 2021 four Fridays.
INSTANTIATE_TEST_SUITE_P(
    Rules, TransitionDates,
    ::testing::Values(
        TransitionCase{"second Sunday of March 2:00", Rule(3, 7, 2, 2), 2010, "2010-03-14 02:00"},
        TransitionCase{"first Sunday of November", Rule(11, 7, 1, 1), 2010, "2010-11-07 01:00"},
        TransitionCase{"last (5) of a month with five", Rule(3, 5, 5, 0), 2024, "2024-03-29 00:00"},
        TransitionCase{"last (5) of a month with four", Rule(3, 5, 5, 0), 2021, "2021-03-26 00:00"},
        TransitionCase{"fourth of a month with five", Rule(3, 5, 4, 0), 2024, "2024-03-22 00:00"},
        TransitionCase{"0 behaves like the last", Rule(3, 5, 0, 0), 2024, "2024-03-29 00:00"},
        TransitionCase{"9 behaves like the last", Rule(3, 5, 9, 0), 2024, "2024-03-29 00:00"},
        TransitionCase{"leap February's last Thursday", Rule(2, 4, 5, 3, 30), 2024,
                       "2024-02-29 03:30"},
        TransitionCase{"weekday 0 gives day 1", Rule(10, 0, 2, 2), 2024, "2024-10-01 02:00"},
        TransitionCase{"weekday 8 gives day 1", Rule(10, 8, 1, 2), 2024, "2024-10-01 02:00"},
        TransitionCase{"first Sunday of April (south)", Rule(4, 7, 1, 2), 2025,
                       "2025-04-06 02:00"}));

// A rule that TransitionDate must refuse, paired with the exact message of the EConvertError it
// raises.
struct BadRule {
    SYSTEMTIME rule;
    const char* message;
};

class BadRules : public ::testing::TestWithParam<BadRule> {};

// A try block is used instead of EXPECT_THROW so that the message text can be checked as well.
// Reaching FAIL means the bad rule was accepted.
TEST_P(BadRules, RaiseTheConversionError) {
    const BadRule& c = GetParam();
    try {
        TransitionDate(c.rule, 2024);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), c.message);
    }
}

// Hour 24 and minute 60 fail the time part of the encoding, and months 13 and 0 fail the date
// part. The two messages therefore show which part refused the rule.
INSTANTIATE_TEST_SUITE_P(
    Rules, BadRules,
    ::testing::Values(BadRule{Rule(3, 7, 2, 24), "Invalid argument to time encode"},
                      BadRule{Rule(3, 7, 2, 2, 60), "Invalid argument to time encode"},
                      BadRule{Rule(13, 7, 2, 2), "Invalid argument to date encode"},
                      BadRule{Rule(0, 7, 2, 2), "Invalid argument to date encode"}));

// ------------------------------------------------------------- UTToLocalTime

// UT-5, daylight saving from the second Sunday of March 2:00 to the first
// Sunday of November 2:00 (standard clock), clocks one hour ahead.
TIME_ZONE_INFORMATION FiveBehind(int endHour = 2) {
    // Bias is in minutes and is subtracted from UT: 12:00 UT less 300 minutes is 07:00 standard
    // time. The DaylightBias of -60 makes it 08:00 in summer.
    TIME_ZONE_INFORMATION z;
    z.Bias = 300;
    z.DaylightBias = -60;
    z.DaylightDate = Rule(3, 7, 2, 2);
    // With endHour 2 the change back is read on the standard clock: 06:30 UT still gives daylight
    // 02:30, and 07:30 UT gives standard 02:30. FiveBehind(1) ends at 06:00 UT instead, so 05:59
    // gives 01:59 and 06:00 gives 01:00.
    z.StandardDate = Rule(11, 7, 1, endHour);
    return z;
}

// UT+10, daylight saving from the first Sunday of October 2:00 to the first
// Sunday of April 2:00 (standard clock).
TIME_ZONE_INFORMATION TenAheadSouthern() {
    TIME_ZONE_INFORMATION z;
    // A negative bias puts the clock ahead of UT: 00:00 UT plus 600 minutes is 10:00, or 11:00
    // under daylight saving.
    z.Bias = -600;
    z.DaylightBias = -60;
    // The daylight start in October comes after the end in April. The daylight period therefore
    // wraps the year end, so January counts as daylight time and June as standard time.
    z.DaylightDate = Rule(10, 7, 1, 2);
    z.StandardDate = Rule(4, 7, 1, 2);
    return z;
}

// A month of 0 in either rule switches daylight saving off for the conversion, so 12:00 UT in July
// then gives 07:00 rather than 08:00.
TIME_ZONE_INFORMATION WithoutDaylightMonth(TIME_ZONE_INFORMATION z, bool start) {
    (start ? z.DaylightDate : z.StandardDate).wMonth = 0;
    return z;
}

// Start and end fall on the same instant, and the conversion then keeps the daylight clock all
// year, in January as well as July.
TIME_ZONE_INFORMATION EqualTransitions() {
    TIME_ZONE_INFORMATION z = FiveBehind();
    z.StandardDate = z.DaylightDate;
    return z;
}

struct ConversionCase {
    const char* what;
    TIME_ZONE_INFORMATION zone;
    bool useDST;
    // When set, the UT date is kept where the offset would move the local time to another day. At
    // UT+10, 20:00 UT gives 06:00 of the next day, or 06:00 of the same day with keepDay.
    bool keepDay;
    const char* ut;
    const char* expected;
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversions, GiveTheLocalClock) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(Text(UTToLocalTime(c.zone, c.useDST, c.keepDay, At(c.ut))), c.expected) << c.what;
}

// The spring change comes at 02:00 standard time, which is 07:00 UT. So 06:30 UT gives 01:30 and
// 07:30 UT jumps to 03:30, and no local 02:xx is produced that morning.
INSTANTIATE_TEST_SUITE_P(
    Zones, Conversions,
    ::testing::Values(ConversionCase{"before the spring change", FiveBehind(), true, false,
                                     "2010-03-14 06:30", "2010-03-14 01:30"},
                      ConversionCase{"after the spring change", FiveBehind(), true, false,
                                     "2010-03-14 07:30", "2010-03-14 03:30"},
                      ConversionCase{"autumn: the end is on the standard clock", FiveBehind(), true,
                                     false, "2010-11-07 06:30", "2010-11-07 02:30"},
                      ConversionCase{"autumn: the repeated hour", FiveBehind(), true, false,
                                     "2010-11-07 07:30", "2010-11-07 02:30"},
                      ConversionCase{"the US end hour stored on the standard clock", FiveBehind(1),
                                     true, false, "2010-11-07 05:59", "2010-11-07 01:59"},
                      ConversionCase{"...and an hour later", FiveBehind(1), true, false,
                                     "2010-11-07 06:00", "2010-11-07 01:00"},
                      ConversionCase{"summer", FiveBehind(), true, false, "2010-07-01 12:00",
                                     "2010-07-01 08:00"},
                      ConversionCase{"UseDST off", FiveBehind(), false, false, "2010-07-01 12:00",
                                     "2010-07-01 07:00"},
                      ConversionCase{"no start month", WithoutDaylightMonth(FiveBehind(), true),
                                     true, false, "2010-07-01 12:00", "2010-07-01 07:00"},
                      ConversionCase{"no end month", WithoutDaylightMonth(FiveBehind(), false),
                                     true, false, "2010-07-01 12:00", "2010-07-01 07:00"},
                      ConversionCase{"equal transitions: always daylight", EqualTransitions(), true,
                                     false, "2010-01-15 12:00", "2010-01-15 08:00"},
                      ConversionCase{"equal transitions in summer too", EqualTransitions(), true,
                                     false, "2010-07-15 12:00", "2010-07-15 08:00"},
                      ConversionCase{"southern January: daylight", TenAheadSouthern(), true, false,
                                     "2025-01-15 00:00", "2025-01-15 11:00"},
                      ConversionCase{"southern June: standard", TenAheadSouthern(), true, false,
                                     "2025-06-15 00:00", "2025-06-15 10:00"},
                      ConversionCase{"southern new year across the UT year", TenAheadSouthern(),
                                     true, false, "2024-12-31 20:00", "2025-01-01 07:00"},
                      ConversionCase{"ten ahead, KeepDay off: the next day", TenAheadSouthern(),
                                     false, false, "2025-06-15 20:00", "2025-06-16 06:00"},
                      ConversionCase{"ten ahead, KeepDay on: the UT day", TenAheadSouthern(), false,
                                     true, "2025-06-15 20:00", "2025-06-15 06:00"},
                      ConversionCase{"five behind, KeepDay on: the UT day", FiveBehind(), false,
                                     true, "2025-06-15 02:00", "2025-06-15 21:00"},
                      ConversionCase{"KeepDay on the same day changes nothing", FiveBehind(), true,
                                     true, "2025-06-15 12:00", "2025-06-15 08:00"}));

TEST(UTToLocalTime, AnInvalidRuleReachesTheCaller) {
    TIME_ZONE_INFORMATION z = FiveBehind();
    // The bad hour sits in the daylight start rule, which the July conversion has to evaluate to
    // decide which clock applies.
    z.DaylightDate.wHour = 25;
    EXPECT_THROW(UTToLocalTime(z, true, false, At("2010-07-01 12:00")), EConvertError);
    // Without daylight saving the rule is not read.
    EXPECT_EQ(Text(UTToLocalTime(z, false, false, At("2010-07-01 12:00"))), "2010-07-01 07:00");
}

TEST(TPlace, ANewPlaceIsNamedWithANumber) {
    // NewPlaceName draws a name of the form "New Place N". The rfind at position 0 is a prefix
    // test, and substr(10) skips the ten characters of that prefix.
    const std::string name = NewPlaceName();
    EXPECT_EQ(name.rfind("New Place ", 0), 0u) << name;
    const int number = std::stoi(name.substr(10));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 999);
}

TEST(TPlace, StartsEmptyWithDaylightSaving) {
    // A default place has zero bias and no rule months, so its conversions give UT with no
    // daylight saving even though UseDST is on.
    const TPlace p;
    EXPECT_EQ(p.Name, "") << "the name is drawn only where a new place is made";
    EXPECT_TRUE(p.UseDST);
    EXPECT_FALSE(p.HasOffset);
    EXPECT_EQ(p.TimeZone.Bias, 0);
    EXPECT_EQ(p.TimeZone.StandardDate.wMonth, 0);
    EXPECT_EQ(p.TimeZone.DaylightDate.wMonth, 0);
    EXPECT_EQ(p.TimeZone.StandardName[0], u'\0');
}

}  // namespace
