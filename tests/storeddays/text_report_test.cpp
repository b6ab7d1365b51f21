// The text report's lines, from stored rows and the choices as texts.
#include <gtest/gtest.h>

#include "stored_days_fixture.h"
#include "storeddays/text_report.h"
#include "tests/support/polar_places.h"

namespace {

// Each test reads the report of the stored days through TextReportLines, with the choices below
// changed only where the test says so, and compares whole lines.
class TextReport : public qvtest::StoredDaysTest {
  protected:
    // Stores the day with rating011 as both its chance and its "011" value. It sets Major1 at
    // noon, Major2 at midnight, Minor2 at 06:00 and MoonRise at 18:00, which the expected lines
    // show as Moon Overhead 12:00 pm, Moon Underfoot 12:00 am, Minor Peak 2 06:00 am and Moonrise
    // 06:00 pm. The moonset and the first minor peak print as --:--.
    void AddFishingDay(TDateTime date, int rating011) {
        const int id = AddStoredDay(date, rating011);
        Set(id, {{"011", rating011},
                 {"Major1", date + 0.5},
                 {"Major2", date + 0.0},
                 {"Minor2", date + 0.25},
                 {"MoonRise", date + 0.75}});
    }

    // Rating {0, 1, 1} goes with the "011" value that AddFishingDay stores, as the later tests
    // pair {1, 1, 2} with "112" and {2, 1, 1} with "211". Today fills the title's date, Sun,
    // 03/10/2024, in the default month-first, 12-hour format.
    TTextReportChoices Choices() {
        TTextReportChoices c;
        c.Rating = {0, 1, 1};
        c.FishingText = "Fishing";
        c.HoursText = "Workday Hours";
        c.SortingText = "Unsorted";
        c.Title = "Quorvane 6.1";
        c.Today = EncodeDate(2024, 3, 10);
        return c;
    }
};

// Chance 0 reads as "Bad day" with one star after each major time. The title comes first, the
// hours and sorting texts sit between blank lines, and the count ends the report in the singular.
TEST_F(TextReport, OneFishingDayWithChanceZero) {
    AddFishingDay(EncodeDate(2024, 3, 12), 0);
    const std::vector<std::string> expected = {"Quorvane 6.1 Fishing report, Sun, 03/10/2024",
                                               " ",
                                               "Workday Hours",
                                               "Unsorted",
                                               " ",
                                               "Lake Tue, 03/12/2024",
                                               "    Sunrise: 06:00 am Sunset: 06:00 pm",
                                               "    Moonrise: 06:00 pm Moonset: --:--",
                                               "    Full moon, Bad day",
                                               "    Moon Overhead:  12:00 pm *",
                                               "    Moon Underfoot: 12:00 am *",
                                               "    Minor Peak 1: --:-- ",
                                               "    Minor Peak 2: 06:00 am ",
                                               " ",
                                               "1 entry."};
    EXPECT_EQ(TextReportLines(*days_, Choices()), expected);
}

// An empty store still yields a report whose last line counts 0 entries, before the days of 12 to
// 14 March are added.
TEST_F(TextReport, ThreeHuntingDaysWithWeatherAndZeroDays) {
    EXPECT_EQ(TextReportLines(*days_, Choices()).back(), "0 entries.");
    for (int i = 0; i < 3; ++i) {
        AddFishingDay(EncodeDate(2024, 3, 12 + i), 4);
        // The day just added gets 4 under "112", the value that pairs with this test's rating
        // triple.
        Set(Ids().back(), {{"112", 4}});
    }
    TTextReportChoices c = Choices();
    c.Rating = {1, 1, 2};
    c.FishingText = "Hunting: Big Game";
    c.SortingText = "Order: Date, Location, Chances";
    // Reverse adds " descending" to the sorting text in the fourth line.
    c.Reverse = true;
    const std::vector<std::string> lines = TextReportLines(*days_, c);
    EXPECT_EQ(lines[0], "Quorvane 6.1 Hunting: Big Game report, Sun, 03/10/2024");
    EXPECT_EQ(lines[2], "Workday Hours with weather");
    EXPECT_EQ(lines[3], "Order: Date, Location, Chances descending");
    EXPECT_EQ(lines.back(), "3 entries.");
    // Big game without "MinorPeaks": no second-major line.
    const std::vector<std::string> block(lines.begin() + 5, lines.begin() + 12);
    // The first day's block: chance 4 reads "Excellent day" with five stars. No weather row is
    // stored, so the weather reads "?". The block ends with its blank line.
    EXPECT_EQ(block, (std::vector<std::string>{
                         "Lake Tue, 03/12/2024", "    Sunrise: 06:00 am Sunset: 06:00 pm",
                         "    Moonrise: 06:00 pm Moonset: --:--", "    Full moon, Excellent day",
                         "    Weather: ?", "    Moon Overhead:  12:00 pm *****", " "}));
}

// MoonTimes off drops the Moonrise line. DayFirst writes the date as 12/03/2024, and Hour24 prints
// 06:00 and 18:00 without am or pm. Chance 2 reads "Good day" with three stars.
TEST_F(TextReport, OptionsAndFormatsChooseLinesAndTexts) {
    AddFishingDay(EncodeDate(2024, 3, 12), 2);
    Set(Ids().back(), {{"211", 2}});
    TTextReportChoices c = Choices();
    c.Rating = {2, 1, 1};
    c.MoonTimes = false;
    c.MinorPeaks = true;
    c.Format.DayFirst = true;
    c.Format.Hour24 = true;
    const std::vector<std::string> lines = TextReportLines(*days_, c);
    // Everything after the header, down to the count line.
    const std::vector<std::string> block(lines.begin() + 5, lines.end());
    EXPECT_EQ(block,
              (std::vector<std::string>{"Lake Tue, 12/03/2024", "    Sunrise: 06:00 Sunset: 18:00",
                                        "    Full moon, Good day", "    Moon Overhead:  12:00 ***",
                                        "    Moon Underfoot: 00:00 **", " ", "1 entry."}));
}

// Days calculated and stored at Utqiagvik: a day with only a sunrise (its
// sunset falls after midnight) keeps its times; the midnight sun and the
// polar night say where the sun stays, where sunrise and sunset would both
// read "--:--".
TEST_F(TextReport, TheSunLineSaysWhetherTheSunStaysUpOrDown) {
    // Stores days calculated at Utqiagvik for late April, the June solstice and the December
    // solstice, and the sun lines come out in that date order.
    qvtest::StoreDaysAt(
        *dm_, qvtest::Utqiagvik(),
        {EncodeDate(2026, 4, 28), EncodeDate(2026, 6, 21), EncodeDate(2026, 12, 21)});
    std::vector<std::string> sunLines;
    for (const std::string& line : TextReportLines(*days_, Choices())) {
        // A prefix test: rfind from position 0 matches only lines that start with the indented
        // "Sun", which covers the Sunrise line and the Sun up and Sun down lines.
        if (line.rfind("    Sun", 0) == 0) {
            sunLines.push_back(line);
        }
    }
    EXPECT_EQ(sunLines, (std::vector<std::string>{"    Sunrise: 04:53 am Sunset: --:--",
                                                  "    Sun up: all day", "    Sun down: all day"}));
}

}  // namespace
