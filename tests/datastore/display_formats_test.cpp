/*
 * Checks how times and dates are written for display: the free functions FormatClockTime and
 * FormatClockDate on 12- and 24-hour clocks with day-first or month-first dates, then the data
 * module's FormatDisplayTime, FormatDisplayDate and FormatTimeSpan, which take the clock and the
 * date order from its "Hr24" and "EUDate" options. Times are TDateTime fractions of a day, so
 * values below 0 or above 1 still show a time of day. The module's workday and holiday hour arrays
 * are read back as such fractions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include "datastore/clock_format.h"
#include "datastore/data_module.h"
#include "platform/exception.h"
#include "tests/support/dm_fixture.h"

namespace {

struct ClockCase {
    double time;
    const char* h12;
    const char* h24;
};

class ClockTimes : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTimes, ShowOnBothClocks) {
    const ClockCase c = GetParam();
    EXPECT_EQ(FormatClockTime(c.time, false), c.h12) << c.time;
    EXPECT_EQ(FormatClockTime(c.time, true), c.h24) << c.time;
}

// One minute as a TDateTime fraction, since a day has 1440 minutes.
constexpr double kMinute = 1.0 / 1440.0;

// Midnight and noon read as 12:00 am and 12:00 pm on the 12-hour clock, and hours below ten keep
// their leading zero.
INSTANTIATE_TEST_SUITE_P(
    Times, ClockTimes,
    ::testing::Values(ClockCase{0.0, "12:00 am", "00:00"},
                      ClockCase{30 * kMinute, "12:30 am", "00:30"},
                      ClockCase{0.5, "12:00 pm", "12:00"}, ClockCase{0.75, "06:00 pm", "18:00"},
                      ClockCase{13 * 60 * kMinute + 5 * kMinute, "01:05 pm", "13:05"},
                      ClockCase{23 * 60 * kMinute + 59 * kMinute, "11:59 pm", "23:59"},
                      // A period centre before midnight: the evening before.
                      ClockCase{-20 * kMinute, "11:40 pm", "23:40"},
                      ClockCase{-30 * kMinute, "11:30 pm", "23:30"},
                      // Just after midnight at the end of the day.
                      ClockCase{1.0 + 10 * kMinute, "12:10 am", "00:10"},
                      // A local date and time: only the time of day shows.
                      ClockCase{45351.25, "06:00 am", "06:00"},
                      // Seconds are not shown and do not round up the minute.
                      ClockCase{(6 * 60 + 12) * kMinute + 59.0 / 86400, "06:12 am", "06:12"}));

// A value that is no time shows nothing; a date beyond the calendar raises
// the conversion error.
TEST(ClockTimes, NoTimeShowsNothing) {
    // NaN and both infinities give an empty time on either clock, but the date formatter throws
    // for each.
    for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(FormatClockTime(value, true), "");
        EXPECT_EQ(FormatClockTime(value, false), "");
        EXPECT_THROW(FormatClockDate(value, true), EConvertError);
    }
    EXPECT_THROW(FormatClockDate(1e300, false), EConvertError);
}

TEST(ClockDates, DayFirstOrMonthFirst) {
    // Adding 0.9 of a day gives a late time that the date text must ignore.
    const TDateTime march4 = EncodeDate(2008, 3, 4) + 0.9;  // a Tuesday, late
    EXPECT_EQ(FormatClockDate(march4, true), "Tue, 04/03/2008");
    EXPECT_EQ(FormatClockDate(march4, false), "Tue, 03/04/2008");
    EXPECT_EQ(FormatClockDate(EncodeDate(2024, 12, 29), false), "Sun, 12/29/2024");
}

class Formats : public qvtest::DataModuleTest {
  protected:
    // Sets the module's "Hr24" option; expectations after a call depend on it, so the order of
    // calls in each test matters.
    void Clock24(bool on) { dm_->SetOptBool("Hr24", on); }
};

TEST_F(Formats, TimeFollowsTheClockOption) {
    EXPECT_EQ(dm_->FormatDisplayTime(0.75), "06:00 pm");
    Clock24(true);
    EXPECT_EQ(dm_->FormatDisplayTime(0.75), "18:00");
    // On the module's display path, -1 shows dashes on both clocks rather than a time of day.
    EXPECT_EQ(dm_->FormatDisplayTime(-1), "--:--");
    Clock24(false);
    EXPECT_EQ(dm_->FormatDisplayTime(-1), "--:--");
}

TEST_F(Formats, DateFollowsTheDayFirstOption) {
    const TDateTime march4 = EncodeDate(2008, 3, 4);
    EXPECT_EQ(dm_->FormatDisplayDate(march4), "Tue, 03/04/2008");
    dm_->SetOptBool("EUDate", true);
    EXPECT_EQ(dm_->FormatDisplayDate(march4), "Tue, 04/03/2008");
}

struct SpanCase {
    double start, finish;
    const char* h12;
    const char* h24;
};

// Reuses the Formats fixture, so Clock24 is available to every span case.
class TimeSpans : public Formats, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(TimeSpans, ReadAsWholeTexts) {
    const SpanCase c = GetParam();
    EXPECT_EQ(dm_->FormatTimeSpan(c.start, c.finish), c.h12);
    Clock24(true);
    EXPECT_EQ(dm_->FormatTimeSpan(c.start, c.finish), c.h24);
}

// Worked choice: when the finish comes before the start, as 23:30 to 00:30, the span is written
// finish first, as "- 00:30, 23:30 - "; a finish of -1 with a 05:00 start is also before the start
// and takes that form with dashes, while -20 to 40 minutes runs forward and is written plainly.
INSTANTIATE_TEST_SUITE_P(
    Spans, TimeSpans,
    ::testing::Values(SpanCase{0.25, 0.5, "06:00 am - 12:00 pm", "06:00 - 12:00"},
                      SpanCase{23.5 / 24, 0.5 / 24, "- 12:30 am, 11:30 pm - ", "- 00:30, 23:30 - "},
                      SpanCase{-1, 5.0 / 24, "--:-- - 05:00 am", "--:-- - 05:00"},
                      SpanCase{5.0 / 24, -1, "- --:--, 05:00 am - ", "- --:--, 05:00 - "},
                      SpanCase{-20 * kMinute, 40 * kMinute, "11:40 pm - 12:40 am",
                               "23:40 - 00:40"}));

TEST_F(Formats, HolidayHoursByDefault) {
    std::array<TDateTime, 4> hours{};
    dm_->GetHolidayHours(hours);
    // The four hours are TDateTime fractions, and midnight at the end of the day is 1.0, not 0.
    EXPECT_DOUBLE_EQ(hours[0], 7.0 / 24);
    EXPECT_DOUBLE_EQ(hours[1], 0.5);
    EXPECT_DOUBLE_EQ(hours[2], 1.0);  // midnight
    EXPECT_DOUBLE_EQ(hours[3], 21.0 / 24);
}

TEST_F(Formats, WorkdayHoursFromTheOptions) {
    std::array<TDateTime, 4> hours{};
    dm_->GetWorkdayHours(hours);
    EXPECT_DOUBLE_EQ(hours[0], 7.0 / 24);
    EXPECT_DOUBLE_EQ(hours[1], 8.0 / 24);
    EXPECT_DOUBLE_EQ(hours[2], 18.0 / 24);
    EXPECT_DOUBLE_EQ(hours[3], 21.0 / 24);
    // The options are counted on a 12-hour clock: WrkAM 12 gives noon (0.5), WrkPM 6 gives 18:00
    // (0.75), and WrkPMTill 12 gives 1.0.
    dm_->SetOptInt("WrkAM", 12);      // noon
    dm_->SetOptInt("WrkPM", 6);       // 18:00
    dm_->SetOptInt("WrkPMTill", 12);  // midnight
    dm_->GetWorkdayHours(hours);
    EXPECT_DOUBLE_EQ(hours[0], 0.5);
    EXPECT_DOUBLE_EQ(hours[2], 0.75);
    EXPECT_DOUBLE_EQ(hours[3], 1.0);
}

TEST_F(Formats, BoolToInt) {
    EXPECT_EQ(TdmQuorvane::BoolToInt(true), 1);
    EXPECT_EQ(TdmQuorvane::BoolToInt(false), 0);
}

}  // namespace
