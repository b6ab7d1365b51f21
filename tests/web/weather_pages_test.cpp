/*
 * Tests the weather module's page-reading helpers one at a time, with no network or database.
 * Texts are classified into weather and kind codes, city and state are percent-encoded into the
 * two query templates, and list helpers move a cursor kept as text in item 0. The five-day reader
 * pulls day texts out of a lowercased page; the mobile path first filters scanner text runs
 * through ForecastTextRun, then pairs day names after "forecast" with the run that follows. A
 * timing test checks that scanning a hostile page grows with its size, not its square.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "tests/support/scoped_locale.h"
#include "web/html_scanner.h"
#include "web/weather.h"

namespace {

using Texts = std::vector<std::string>;

// A fixture that cannot be read fails the calling test, naming the file; reaching end of file is
// the normal end.
std::string fixture(const char* name) {
    std::ifstream in(std::string(QUORVANE_FIXTURES_DIR) + "/weather/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << name;
    return text.str();
}

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Midnight of a Thursday, used for DayName and the mobile readers.
const TDateTime kThursday = EncodeDate(2024, 1, 4);

struct ClassCase {
    const char* text;
    std::int32_t kind;
    int weather;
};

class Classify : public ::testing::TestWithParam<ClassCase> {};

TEST_P(Classify, FirstKeywordOfTheListDecides) {
    TWeatherDetails d;
    ClassifyWeather(d, GetParam().text);
    EXPECT_EQ(d.Kind, GetParam().kind);
    EXPECT_EQ(d.Weather, GetParam().weather);
}

// Each case gives kind, then weather. The keyword list is searched in its own order and the first
// keyword found anywhere in the text wins, so "Rain and Snow" takes the snow entry. A text with no
// keyword gets kind 1 and weather 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, Classify,
    ::testing::Values(ClassCase{"Partly Cloudy", 3, 4}, ClassCase{"Mostly Sunny", 1, 2},
                      ClassCase{"Scattered T-Storms", 5, 6},
                      ClassCase{"Rain and Snow", 3, 4},  // "snow" comes first in the list
                      ClassCase{"Showers", 4, 5}, ClassCase{"Wintry Mix", 3, 4},
                      ClassCase{"fair", 1, 2}, ClassCase{"Clear", 1, 2}, ClassCase{"Haze", 3, 4},
                      ClassCase{"Sunny then Rain", 1, 2},  // list order, not text order
                      ClassCase{"Windy", 1, 1},            // no keyword: unknown, shown "?"
                      ClassCase{"", 1, 1}));

struct UrlCase {
    const char* city;
    const char* state;
    const char* query;
};

class WeatherURL : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WeatherURL, CityAndStateArePercentEncoded) {
    EXPECT_EQ(BuildWeatherURL(kFiveDayTemplate, GetParam().city, GetParam().state),
              std::string("/cgi-bin/forecast.cgi?zip=") + GetParam().query + "&GO.x=0&GO.y=0");
}

// In these cases only ASCII letters, digits and the dot stay as they are; &, =, #, /, ?, the
// apostrophe and braces are encoded, so a place name cannot add a parameter, path or fragment, nor
// be read as a template field. The comma between city and state becomes %2C, so empty names give
// just %2C.
INSTANTIATE_TEST_SUITE_P(
    Places, WeatherURL,
    ::testing::Values(UrlCase{"Salt Lake City", "Utah", "Salt%20Lake%20City%2CUtah"},
                      UrlCase{"St. John's", "Newfoundland", "St.%20John%27s%2CNewfoundland"},
                      UrlCase{"Montréal", "Québec", "Montr%C3%A9al%2CQu%C3%A9bec"},
                      // Nothing typed into a place name can add to the query.
                      UrlCase{"A&GO.x=1#x", "B/../c?d", "A%26GO.x%3D1%23x%2CB%2F..%2Fc%3Fd"},
                      UrlCase{"{State}", "x", "%7BState%7D%2Cx"}, UrlCase{"", "", "%2C"}));

// Place names are stored as UTF-8; a machine whose locale is Latin-1 takes
// the bytes of "é" for letters, and they must be encoded all the same.
TEST(WeatherURL, EncodingIgnoresTheMachinesLocale) {
    // The locale marks 0xC3, 0xA9 and 0xE9 as letters in ISO-8859-1, so both bytes of each UTF-8 é
    // look like letters to std::isalpha. The expected query still encodes them, so the encoder
    // goes by byte value, not by the locale's classes.
    const qvtest::ScopedLocale latin1(
        "LC_CTYPE\nalpha <U0041>..<U005A>;<U0061>..<U007A>;<U00C3>;<U00A9>;<U00E9>\n"
        "END LC_CTYPE\n",
        "ISO-8859-1");
    // Without that locale in effect the test would prove nothing, so it is skipped.
    if (!latin1.active() || !std::isalpha(0xC3)) {
        GTEST_SKIP() << "no Latin-1 locale could be made";
    }
    // The literals are split so each hex escape ends before the next letter.
    EXPECT_EQ(BuildWeatherURL(kMobileTemplate,
                              "Montr\xc3\xa9"
                              "al",
                              "Qu\xc3\xa9"
                              "bec"),
              "/cgi-bin/findweather/getForecast?brand=mobile&query=Montr%C3%A9al%2CQu%C3%A9bec");
}

TEST(WeatherURL, MobileTemplate) {
    EXPECT_EQ(BuildWeatherURL(kMobileTemplate, "Salt Lake City", "Utah"),
              "/cgi-bin/findweather/getForecast?brand=mobile&query=Salt%20Lake%20City%2CUtah");
}

TEST(SkipPast, RemovesUpToAndIncludingTheMarker) {
    std::string s = "a<br>b<br>c";
    EXPECT_TRUE(SkipPast(s, "<br>"));
    EXPECT_EQ(s, "b<br>c");
    EXPECT_FALSE(SkipPast(s, "<img"));
    EXPECT_EQ(s, "b<br>c");
}

// Item 0 holds the cursor as decimal text, and the search starts at that index, inclusive,
// matching case-sensitively. A hit writes the hit's index into item 0; a miss, or a cursor that is
// not a number in range, leaves it as it was.
struct FindCase {
    Texts list;
    const char* word;
    bool found;
    const char* cursor;  // item 0 afterwards
};

class FindText : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindText, SearchesFromTheCursor) {
    Texts list = GetParam().list;
    EXPECT_EQ(FindTextFrom(list, GetParam().word), GetParam().found);
    if (!list.empty()) {
        EXPECT_EQ(list[0], GetParam().cursor);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FindText,
    ::testing::Values(FindCase{{"0", "a", "friday", "friday night"}, "friday", true, "2"},
                      FindCase{{"2", "a", "friday", "friday night"}, "friday", true, "2"},
                      FindCase{{"3", "a", "friday", "x"}, "friday", false, "3"},
                      FindCase{{"0", "Friday"}, "friday", false, "0"},  // case counts
                      FindCase{{"x", "friday"}, "friday", false, "x"},
                      FindCase{{"-1", "friday"}, "friday", false, "-1"},
                      FindCase{{"9", "friday"}, "friday", false, "9"},
                      FindCase{{"", "friday"}, "friday", false, ""},
                      FindCase{{}, "friday", false, ""}));

// The time of day is ignored: 0.99 of a day later is still Thursday.
TEST(DayName, EnglishWeekdays) {
    EXPECT_EQ(DayName(kThursday), "Thursday");
    EXPECT_EQ(DayName(kThursday + 0.99), "Thursday");
    EXPECT_EQ(DayName(kThursday - 1), "Wednesday");
    EXPECT_EQ(DayName(kThursday + 2), "Saturday");
    EXPECT_EQ(DayName(kThursday + 3), "Sunday");
}

TEST(FiveDayPage, ForecastTextsOfFiveDays) {
    EXPECT_EQ(
        FiveDayForecastTexts(lower(fixture("fiveday.html"))),
        (Texts{"partly cloudy", "mostly sunny", "scattered t-storms", "rain and snow", "showers"}));
}

TEST(FiveDayPage, TableEndingEarlyGivesTheDaysItHas) {
    EXPECT_EQ(FiveDayForecastTexts(lower(fixture("fiveday_three_days.html"))),
              (Texts{"fair", "cloudy", "haze"}));
}

TEST(FiveDayPage, NoTableNoDays) {
    EXPECT_TRUE(FiveDayForecastTexts(lower(fixture("fiveday_not_found.html"))).empty());
    EXPECT_TRUE(FiveDayForecastTexts("").empty());
    // A day whose words have no closing "<br>" ends the table.
    EXPECT_EQ(FiveDayForecastTexts("fiveday_table_data_bg<img alt=x><br> sunny <br><img alt=y>"
                                   "<br>cloudy"),
              Texts{"sunny"});
}

struct RunCase {
    const char* text;
    bool kept;
    const char* result;
};

class TextRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(TextRun, KeptAsTheForecastReaderNeedsIt) {
    std::string kept = "unchanged";
    // On false the out text is left untouched, which the "unchanged" start value shows.
    EXPECT_EQ(ForecastTextRun(GetParam().text, kThursday + 0.5, kept), GetParam().kept);
    EXPECT_EQ(kept, GetParam().kept ? GetParam().result : "unchanged");
}

INSTANTIATE_TEST_SUITE_P(Runs, TextRun,
                         ::testing::Values(RunCase{"  partly cloudy\r\n", true, "partly cloudy"},
                                           RunCase{"\r\n \t", false, ""}, RunCase{" | ", false, ""},
                                           RunCase{"\\", false, ""}, RunCase{"/", false, ""},
                                           RunCase{"41&#176;f&nbsp;", true, "41f"},
                                           RunCase{"&nbsp;", true, ""},
                                           RunCase{" now ", true, "thursday"},
                                           RunCase{"now on", true, "now on"}));

TEST(MobilePage, ReadOnAThursday) {
    Texts texts{"weather", "forecast", "tonight", "partly cloudy", "friday", "sunny"};
    // After "forecast", each day name is followed by its text; tonight is day 0 and friday day 1
    // from a Thursday, and each TDayForecast pairs that offset with the run after the name.
    EXPECT_EQ(MobileForecastTexts(texts, kThursday),
              (std::vector<TDayForecast>{{0, "partly cloudy"}, {1, "sunny"}}));
}

TEST(MobilePage, WithoutForecastNothing) {
    Texts texts{"weather", "tonight", "partly cloudy", "friday", "sunny"};
    EXPECT_TRUE(MobileForecastTexts(texts, kThursday).empty());
    Texts none;
    EXPECT_TRUE(MobileForecastTexts(none, kThursday).empty());
    // The first run only holds the cursor: a "forecast" there is not seen.
    Texts first{"forecast", "thursday", "sunny"};
    EXPECT_TRUE(MobileForecastTexts(first, kThursday).empty());
}

TEST(MobilePage, DayNameAsTheLastRunIsSkipped) {
    Texts texts{"weather", "forecast", "thursday", "rain", "friday"};
    EXPECT_EQ(MobileForecastTexts(texts, kThursday), (std::vector<TDayForecast>{{0, "rain"}}));
}

TEST(MobilePage, TodayByNameOrByItsNight) {
    Texts byName{"x", "forecast", "thursday", "rain"};
    EXPECT_EQ(MobileForecastTexts(byName, kThursday), (std::vector<TDayForecast>{{0, "rain"}}));
    Texts byNight{"x", "forecast", "friday", "sun", "thursday night", "clear"};
    // "thursday" is found in "thursday night" but only after "friday" was
    // passed, so tomorrow is missed: the days must come in calendar order.
    EXPECT_EQ(MobileForecastTexts(byNight, kThursday), (std::vector<TDayForecast>{{0, "clear"}}));
}

// The same path the module takes: lowercased page, scanner text runs, ForecastTextRun, then
// MobileForecastTexts. 0.4 of a day is 09:36, still Thursday.
TEST(MobilePage, FixturePageThroughTheScanner) {
    TzqHTMLParser parser;
    Texts texts;
    parser.OnFoundText = [&texts](TzqHTMLParser&, const std::string& text) {
        std::string kept;
        if (ForecastTextRun(text, kThursday + 0.4, kept)) {
            texts.push_back(kept);
        }
    };
    parser.SetHTMLText(lower(fixture("mobile.html")));
    parser.Parse();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "weather");
    EXPECT_EQ(MobileForecastTexts(texts, kThursday),
              (std::vector<TDayForecast>{{0, "partly cloudy. low 25f."},
                                         {1, "sunny. high 45f."},
                                         {2, "scattered t-storms."},
                                         {3, "rain and snow."},
                                         {4, "showers."}}));
}

}  // namespace

namespace {

// Processor time of this thread, which other work on the machine does not
// inflate the way it does the wall clock.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reads a page as the mobile forecast does: every text run of the scanner
// through the forecast reader. The fastest of three readings.
double ReadingSeconds(const std::string& page, TDateTime now) {
    // The fastest of three readings is the one least disturbed by the rest of the machine.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        std::size_t kept = 0;
        TzqHTMLParser parser;
        parser.OnFoundText = [&kept, now](TzqHTMLParser&, const std::string& text) {
            std::string run;
            kept += ForecastTextRun(text, now, run) ? 1 : 0;
        };
        const double start = ThreadSeconds();
        parser.SetHTMLText(page);
        parser.Parse();
        best = std::min(best, ThreadSeconds() - start);
        // The slash link yields no text run, and the entity run survives as one empty text, so
        // exactly one run is kept.
        EXPECT_EQ(kept, 1u);
    }
    return best;
}

// A hostile page: one link of nothing but slashes and one run of nothing
// but entities, each half of the page.
std::string HostilePage(std::size_t bytes) {
    // For 512 KiB this is 262144 slashes and 43690 entities of six bytes each, 262140 bytes, so
    // each part is about half the page.
    std::string page = "<a href=\"" + std::string(bytes / 2, '/') + "\">";
    for (std::size_t i = 0; i < bytes / 12; ++i) {
        page += "&nbsp;";
    }
    return page + "<br>";
}

}  // namespace

// Eight times the page takes about eight times as long, not sixty-four: a
// page of several megabytes cannot hold the program up.
TEST(HostilePage, ReadingTimeGrowsWithTheSizeNotItsSquare) {
    const double small = ReadingSeconds(HostilePage(512 * 1024), kThursday);
    // 4 MiB is eight times 512 KiB.
    const double large = ReadingSeconds(HostilePage(4 * 1024 * 1024), kThursday);
    RecordProperty("seconds", std::to_string(small) + " and " + std::to_string(large));
    // Linear growth gives about 8 times and quadratic about 64; the bound of 24 leaves room for
    // noise. The floor of 1e-4 s keeps a tiny small reading from making the bound too tight.
    EXPECT_LT(large, 24 * std::max(small, 1e-4)) << small << " s and " << large << " s";
}
