// The weather module wired to the real data module over a fresh database,
// reading canned pages from a loopback server.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "services/log.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "web/http.h"
#include "web/weather.h"
#include "web/weather_data.h"

namespace {

using namespace std::chrono_literals;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;

// Reads a fixture page byte for byte with no check, so a file that cannot be opened reads as an
// empty page.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QUORVANE_FIXTURES_DIR) + "/weather/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bytes go through unsigned char because std::tolower is undefined for negative values other than
// EOF, which bytes above 0x7F give where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Takes the place text already percent-encoded, e.g. "Salt%20Lake%20City%2CUtah", and gives the
// request target the server sees, so tests compare targets without encoding anything themselves.
std::string fiveDayQuery(const std::string& cityAndState) {
    return "/cgi-bin/forecast.cgi?zip=" + cityAndState + "&GO.x=0&GO.y=0";
}
std::string mobileQuery(const std::string& cityAndState) {
    return "/cgi-bin/findweather/getForecast?brand=mobile&query=" + cityAndState;
}

// Midnight of a Thursday; every stored day in these tests is this value plus a whole day offset.
const TDateTime kThursday = EncodeDate(2024, 1, 4);

// A stored weather row as (MorningWeather, MorningKind).
using Stored = std::pair<int, int>;
// Returned by row() when the location has no row for the day; it matches no pair a case expects.
const Stored kNoRow{-1, -1};

// Each test gets a fresh database from the base fixture and a loopback server whose two page paths
// answer with not-found pages, so a place is known only where a test routes a canned page to its
// exact query. Tests drive TdmWeather and read the results back from tblWeather.
class WeatherDataTest : public qvtest::DataModuleTest {
  protected:
    WeatherDataTest() : http(dialogs, "Quorvane 6") {
        // 10.0 / 24 of a day is 10:00. The clock handed to the module reads this member at each
        // call, so a test can move the time later, as the overwrite test does.
        now_ = kThursday + 10.0 / 24;  // the mobile page was read on a Thursday
        // Short limits keep a failed connection from holding a test up for long.
        THTTPLimits limits;
        limits.ConnectTimeout = 2s;
        limits.StallTime = 1s;
        http.SetLimits(limits);
        // Unknown places unless a test says otherwise.
        server.route("/cgi-bin/forecast.cgi",
                     CannedResponse::ok(fixture("fiveday_not_found.html")));
        // Server routes go in here, in the constructor body, after every member has been built.
        server.route("/cgi-bin/findweather/getForecast",
                     CannedResponse::ok(fixture("mobile_not_found.html")));
    }

    // data can only be built after the base SetUp, which makes dm_. Both locations share city and
    // state, so they send the same queries; tests use cabin to show that rows and marks stay with
    // the location asked about.
    void SetUp() override {
        DataModuleTest::SetUp();
        data = std::make_unique<TQuorvaneWeatherData>(*dm_);
        utah = AddState("Utah", 0, "s", "UT");
        std::string name = "Home";
        home = dm_->AddLocation(name, "Salt Lake City", utah, 40.76, -111.89, 0);
        name = "Cabin";
        cabin = dm_->AddLocation(name, "Salt Lake City", utah, 40.76, -111.89, 0);
    }

    void TearDown() override {
        // Logging off again for the next test: it is the program's one log.
        qvtest::TempFolder quiet;
        // The temporary folder holds no log marker file, so OpenLog there leaves logging off, as
        // setLogging(false) asserts, before the log is closed.
        OpenLog(quiet.Path().string());
        CloseLog();
    }

    std::unique_ptr<TdmWeather> makeWeather(std::string origin = {},
                                            TdmWeather::TPageLog logPage = {}) {
        // An empty origin means the loopback server, used for both page origins. The logPage
        // callback is passed on as given, empty unless a test logs pages.
        if (origin.empty()) {
            origin = server.url("");
        }
        return std::make_unique<TdmWeather>(
            *data, http, TWeatherPages{origin, origin}, [this] { return now_; },
            std::move(logPage));
    }

    // Request targets in the order the server received them, so an index names the n-th query.
    std::vector<std::string> targets() const {
        std::vector<std::string> list;
        for (const auto& r : server.requests()) {
            list.push_back(r.target);
        }
        return list;
    }

    // The stored row of a location and day, read from the table itself.
    Stored row(int location, int dayOffset) {
        // Locate also leaves the table cursor on the found row, which the overwrite test uses to
        // read a field row() does not return.
        qv::Table& t = dm_->tblWeather;
        if (!t.Locate("IDLocation;Date",
                      {qv::Value{std::int64_t{location}}, qv::Value{kThursday + dayOffset}})) {
            return kNoRow;
        }
        return {t.FieldByName("MorningWeather").AsInteger(),
                t.FieldByName("MorningKind").AsInteger()};
    }

    int rowCount() { return dm_->tblWeather.RecordCount(); }

    // Makes the database refuse to write the weather row of one day, as a
    // full disk or a damaged file would.
    void refuseDay(int dayOffset) {
        // Each refused day gets an insert trigger and an update trigger, named by offset so
        // several days can be refused in one database; the abort is what the module sees as a
        // failed write.
        const std::string when = "WHEN NEW.\"Date\" = " + std::to_string(kThursday + dayOffset) +
                                 " BEGIN SELECT RAISE(ABORT, 'refused'); END;\n";
        dm_->Database()->ExecuteScript("CREATE TRIGGER refuse_insert_" + std::to_string(dayOffset) +
                                       " BEFORE INSERT ON \"tblWeather\" " + when +
                                       "CREATE TRIGGER refuse_update_" + std::to_string(dayOffset) +
                                       " BEFORE UPDATE ON \"tblWeather\" " + when);
    }

    // What adding a place does with the answer of the check.
    void markIfKnown(TdmWeather& weather, int location) {
        // Marks only on a true answer; a false answer leaves the stored mark as it was.
        if (weather.CheckLocation(location)) {
            dm_->SetLocationWeatherOK(location, true);
        }
    }

    // dialogs must stay declared before http: members are built in declaration order, and http is
    // constructed with a reference to dialogs.
    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    LoopbackHttpServer server;
    std::unique_ptr<TQuorvaneWeatherData> data;
    int utah = 0;
    int home = 0;
    int cabin = 0;
};

// ------------------------------------------------------------ stored rows

struct SourceCase {
    const char* name;
    std::string target;  // the page that knows the place
    const char* page;
    std::size_t requests;      // until the page was read
    std::vector<Stored> days;  // from today on
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name;
}

class SourceRowsTest : public WeatherDataTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceRowsTest, StoresOneRowPerForecastDay) {
    const SourceCase& c = GetParam();
    // Only this case's query is routed; every other query still gets a not-found page, so the
    // request count shows where in its order the module stopped.
    server.route(c.target, CannedResponse::ok(fixture(c.page)));
    auto weather = makeWeather();
    EXPECT_TRUE(weather->UpdateWeather(home));
    EXPECT_EQ(server.requestCount(), c.requests);
    EXPECT_EQ(rowCount(), static_cast<int>(c.days.size()));
    for (std::size_t i = 0; i < c.days.size(); ++i) {
        const int day = static_cast<int>(i);
        EXPECT_EQ(row(home, day), c.days[i]) << "day " << day;
        // Read back as the period calculation reads it.
        EXPECT_EQ(dm_->GetWeatherKind(home, kThursday + day), c.days[i].first) << "day " << day;
    }
    // Whole days only; nothing else of the row is written.
    qv::Table& t = dm_->tblWeather;
    for (t.First(); !t.Eof(); t.Next()) {
        // now_ is 10:00, so a zero time part shows the module stores the day without the time.
        EXPECT_EQ(TimeOf(t.FieldByName("Date").AsDateTime()), 0.0);
        for (const char* other : {"MorningPressure", "MorningTemp", "EveningWeather",
                                  "EveningPressure", "EveningTemp", "EveningKind"}) {
            EXPECT_TRUE(t.FieldByName(other).IsNull()) << other;
        }
    }
    // A day without a row, and another location, count as unknown weather.
    EXPECT_EQ(dm_->GetWeatherKind(home, kThursday + static_cast<int>(c.days.size())), 1);
    EXPECT_EQ(dm_->GetWeatherKind(cabin, kThursday), 1);
}

// Each pair is (weather, kind) as ClassifyWeather gives it, e.g. partly cloudy gives weather 4 and
// kind 3, stored as {4, 3}. requests counts every query up to the answered one: the mobile case
// comes after three five-day misses, hence 4.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceRowsTest,
    ::testing::Values(
        // Partly cloudy, mostly sunny, scattered t-storms, rain and snow, showers.
        SourceCase{"FiveDayByStateName",
                   fiveDayQuery("Salt%20Lake%20City%2CUtah"),
                   "fiveday.html",
                   1,
                   {{4, 3}, {2, 1}, {6, 5}, {4, 3}, {5, 4}}},
        // Fair, cloudy, haze: the table ends after three days.
        SourceCase{"FiveDayByCountry",
                   fiveDayQuery("Salt%20Lake%20City%2CUS"),
                   "fiveday_three_days.html",
                   2,
                   {{2, 1}, {4, 3}, {4, 3}}},
        // Tonight, Friday, Saturday, Sunday, Monday (Wednesday comes too late).
        SourceCase{"Mobile",
                   mobileQuery("Salt%20Lake%20City%2CUtah"),
                   "mobile.html",
                   4,
                   {{4, 3}, {2, 1}, {6, 5}, {4, 3}, {5, 4}}}),
    [](const ::testing::TestParamInfo<SourceCase>& source) {
        // The case name becomes the test name suffix, so names must be unique and valid
        // identifiers.
        return std::string(source.param.name);
    });

TEST_F(WeatherDataTest, NotFoundPagesStoreNothing) {
    auto weather = makeWeather();
    EXPECT_FALSE(weather->UpdateWeather(home));
    // Three five-day queries and one mobile query, each answered with a not-found page.
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(dm_->GetWeatherKind(home, kThursday), 1);
    // A not-found page is an answer, not a failure, so no message is shown.
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(WeatherDataTest, SecondUpdateOnOneDayOverwritesTheRowsOfTheFirst) {
    // A row of today that carries more than the module writes.
    qv::Table& t = dm_->tblWeather;
    // Written straight to the table: weather 7 and a temperature the module never writes.
    t.Append();
    t.FieldByName("IDLocation").SetAsInteger(home);
    t.FieldByName("Date").SetAsDateTime(kThursday);
    t.FieldByName("MorningWeather").SetAsInteger(7);
    t.FieldByName("MorningTemp").SetAsFloat(-3.5);
    t.Post();

    const std::string target = fiveDayQuery("Salt%20Lake%20City%2CUtah");
    server.route(target, CannedResponse::ok(fixture("fiveday.html")));
    auto weather = makeWeather();
    EXPECT_TRUE(weather->UpdateWeather(home));
    EXPECT_EQ(rowCount(), 5);

    // Later the same day the page forecasts three days only.
    now_ = kThursday + 15.5 / 24;
    server.route(target, CannedResponse::ok(fixture("fiveday_three_days.html")));
    EXPECT_TRUE(weather->UpdateWeather(home));
    EXPECT_EQ(rowCount(), 5) << "one row per location and day";
    EXPECT_EQ(row(home, 0), (Stored{2, 1}));  // fair
    EXPECT_EQ(row(home, 1), (Stored{4, 3}));  // cloudy
    EXPECT_EQ(row(home, 2), (Stored{4, 3}));  // haze
    EXPECT_EQ(row(home, 3), (Stored{4, 3}));  // still the first update's rain and snow
    EXPECT_EQ(row(home, 4), (Stored{5, 4}));
    // Only moves the cursor to today's row for the next check; the returned pair is not needed.
    row(home, 0);
    // The update replaced weather and kind but kept MorningTemp, so the existing row was edited in
    // place rather than replaced.
    EXPECT_DOUBLE_EQ(t.FieldByName("MorningTemp").AsFloat(), -3.5);
}

TEST_F(WeatherDataTest, FailedRequestStoresNothingAndMarksNothing) {
    // This origin refuses connections, so both the check and the update fail on their first
    // request.
    auto weather = makeWeather(qv::test::closedLoopbackOrigin());
    markIfKnown(*weather, home);
    EXPECT_FALSE(dm_->GetLocationWeatherOK(home));
    EXPECT_FALSE(weather->UpdateWeather(home));
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(dialogs.shown().size(), 2u) << "one message for the check, one for the update";
}

TEST_F(WeatherDataTest, RefusedDayIsNotStoredAndTheOthersAre) {
    // The first update stores all five days; the second may not change day 2.
    const std::string target = fiveDayQuery("Salt%20Lake%20City%2CUtah");
    server.route(target, CannedResponse::ok(fixture("fiveday.html")));
    auto weather = makeWeather();
    ASSERT_TRUE(weather->UpdateWeather(home));
    // The triggers go in after the first update, so day 2 already holds scattered t-storms, {6,
    // 5}.
    refuseDay(2);
    server.route(target, CannedResponse::ok(fixture("fiveday_three_days.html")));
    EXPECT_TRUE(weather->UpdateWeather(home));
    EXPECT_EQ(row(home, 1), (Stored{4, 3}));  // cloudy
    EXPECT_EQ(row(home, 2), (Stored{6, 5})) << "the stored row stays whole as it was";
    // Browse shows the refused write was cancelled rather than left pending in insert or edit
    // state.
    EXPECT_EQ(dm_->tblWeather.State(), qv::DataSetState::Browse);
}

TEST_F(WeatherDataTest, FiveDayPageWhoseDaysAreAllRefusedCountsAsNoAnswer) {
    // Days 0 to 4 are every day fiveday.html forecasts, so no write can succeed.
    for (int day = 0; day < 5; ++day) {
        refuseDay(day);
    }
    server.route(fiveDayQuery("Salt%20Lake%20City%2CUtah"),
                 CannedResponse::ok(fixture("fiveday.html")));
    auto weather = makeWeather();
    // With nothing stored, the five-day answer counts as none and the search goes on.
    EXPECT_FALSE(weather->UpdateWeather(home));
    EXPECT_EQ(rowCount(), 0);
    // The other state texts and the mobile page were still asked.
    EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(WeatherDataTest, RefusedDayOfTheMobilePageReachesTheCaller) {
    refuseDay(2);
    server.route(mobileQuery("Salt%20Lake%20City%2CUtah"),
                 CannedResponse::ok(fixture("mobile.html")));
    auto weather = makeWeather();
    // On the mobile path the refusal is thrown out of UpdateWeather, while the five-day path goes
    // on.
    EXPECT_THROW(weather->UpdateWeather(home), Exception);
    // The days saved before the refusal stay; nothing after it was written.
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(row(home, 1), (Stored{2, 1}));
    EXPECT_EQ(dm_->tblWeather.State(), qv::DataSetState::Browse);
}

// ------------------------------------------------------ checks and WeatherOK

TEST_F(WeatherDataTest, CheckAnswersAndTheCallerMarksTheLocation) {
    // Only the abbreviation query is routed; the state name query before it gets a not-found page.
    server.route(fiveDayQuery("Salt%20Lake%20City%2CUT"),
                 CannedResponse::ok(fixture("fiveday.html")));
    auto weather = makeWeather();
    EXPECT_TRUE(weather->CheckLocation(home));
    EXPECT_FALSE(dm_->GetLocationWeatherOK(home)) << "the module itself marks nothing";
    markIfKnown(*weather, home);
    EXPECT_TRUE(dm_->GetLocationWeatherOK(home));
    EXPECT_FALSE(dm_->GetLocationWeatherOK(cabin));
    EXPECT_EQ(rowCount(), 0) << "a check stores no weather";
}

TEST_F(WeatherDataTest, UnknownPlaceLeavesTheLocationAsItWas) {
    // cabin is marked beforehand, so the test shows a false answer does not clear a mark.
    dm_->SetLocationWeatherOK(cabin, true);
    auto weather = makeWeather();
    markIfKnown(*weather, home);
    EXPECT_FALSE(weather->CheckLocation(cabin));
    EXPECT_FALSE(dm_->GetLocationWeatherOK(home));
    EXPECT_TRUE(dm_->GetLocationWeatherOK(cabin));
}

// The state texts come from the location's stored state.
struct StateCase {
    const char* name;
    // Codes 0 and 1 give US, 2 Australia, 3 Canada; with 4 the country text is the state's own
    // name.
    int countryCode;
    std::vector<std::string> stateTexts;  // name, abbreviation, country
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class StateTextsTest : public WeatherDataTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateTextsTest, CheckAsksWithTheStateTexts) {
    const StateCase& c = GetParam();
    const int state = AddState(c.name, c.countryCode, c.countryCode == 4 ? "c" : "s", "AB");
    std::string name = "Place";
    const int location = dm_->AddLocation(name, "Mill Town", state, 1, 1, 0);
    auto weather = makeWeather();
    EXPECT_FALSE(weather->CheckLocation(location));
    const auto t = targets();
    // No page knows Mill Town, so the check sends all five queries; the first three are the
    // five-day ones, in the order name, abbreviation, country.
    ASSERT_EQ(t.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t[i], fiveDayQuery("Mill%20Town%2C" + c.stateTexts[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    CountryCodes, StateTextsTest,
    ::testing::Values(StateCase{"Ohio", 0, {"Ohio", "AB", "US"}},
                      StateCase{"Guam", 1, {"Guam", "AB", "US"}},
                      StateCase{"Tasmania", 2, {"Tasmania", "AB", "Australia"}},
                      StateCase{"Ontario", 3, {"Ontario", "AB", "Canada"}},
                      StateCase{"Iceland", 4, {"Iceland", "AB", "Iceland"}}),
    [](const ::testing::TestParamInfo<StateCase>& state) { return std::string(state.param.name); });

TEST_F(WeatherDataTest, LocationOfAMissingStateIsAskedWithEmptyStateTexts) {
    auto weather = makeWeather();
    weather->CheckLocation(home);  // leaves Utah's texts in the module
    std::string name = "Lost";
    const int lost = dm_->AddLocation(name, "Mill Town", utah, 1, 1, 0);
    qv::Table& t = dm_->tblLocations;
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{lost}}));
    t.Edit();
    t.FieldByName("IDState").Clear();  // no state: one that is not stored cannot be named
    t.Post();
    EXPECT_FALSE(weather->CheckLocation(lost));
    // Index 5 is the first query for lost, after the five of the home check; the text after the
    // comma (%2C) is empty rather than Utah's.
    EXPECT_EQ(targets().at(5), fiveDayQuery("Mill%20Town%2C"));
    // Country is cleared too, not kept from the earlier check.
    EXPECT_EQ(weather->Country, "");
}

// ------------------------------------------------------------ page log

class WeatherClipboardTest : public WeatherDataTest {
  protected:
    // A marker file in the log folder turns logging on when OpenLog reads the folder; without it
    // logging stays off, which the assert confirms.
    void setLogging(bool on) {
        if (on) {
            std::ofstream(logFolder / kLogMarkerFileName).put('\n');
        }
        OpenLog(logFolder.Path().string());
        ASSERT_EQ(LoggingEnabled(), on);
    }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // A fresh folder for each test, so each test starts without a marker.
    qvtest::TempFolder logFolder;
};

TEST_F(WeatherClipboardTest, CheckedPageGoesOnTheClipboardLowerCased) {
    setLogging(true);
    server.route(fiveDayQuery("Salt%20Lake%20City%2CUtah"),
                 CannedResponse::ok(fixture("fiveday.html")));
    auto weather = makeWeather({}, &PutWeatherPageOnClipboard);
    ASSERT_TRUE(weather->CheckLocation(home));
    // The clipboard holds the page lowercased, the form the page readers work on.
    EXPECT_EQ(clipboardText().toStdString(), lower(fixture("fiveday.html")));
}

TEST_F(WeatherClipboardTest, ForecastOfTheFirstSourceGoesOnTheClipboard) {
    setLogging(true);
    server.route(mobileQuery("Salt%20Lake%20City%2CUtah"),
                 CannedResponse::ok(fixture("mobile.html")));
    auto weather = makeWeather({}, &PutWeatherPageOnClipboard);
    // Only the mobile page is routed, so the first page read is the five-day miss for the state
    // name.
    ASSERT_TRUE(weather->UpdateWeather(home));
    // The mobile page, read after the five-day pages, is not logged.
    EXPECT_EQ(clipboardText().toStdString(), lower(fixture("fiveday_not_found.html")));
}

TEST_F(WeatherClipboardTest, NothingGoesOnTheClipboardWhileLoggingIsOff) {
    setLogging(false);
    // Text placed by hand must survive both a check and an update.
    QGuiApplication::clipboard()->setText("the user's own text");
    server.route(fiveDayQuery("Salt%20Lake%20City%2CUtah"),
                 CannedResponse::ok(fixture("fiveday.html")));
    auto weather = makeWeather({}, &PutWeatherPageOnClipboard);
    ASSERT_TRUE(weather->CheckLocation(home));
    ASSERT_TRUE(weather->UpdateWeather(home));
    EXPECT_EQ(clipboardText(), "the user's own text");
}

TEST_F(WeatherClipboardTest, PageThatIsNoUtf8IsTakenAsLatin1) {
    setLogging(true);
    // The literal is split so the hex escape \xb0 ends before the f; "\xb0f" would be one escape.
    // The bytes 0xE9 and 0xB0 are not valid UTF-8, so each is taken as the Latin-1 character of
    // that value.
    PutWeatherPageOnClipboard(
        "caf\xe9 \xb0"
        "f");
    EXPECT_EQ(clipboardText(), QString::fromUtf8("caf\u00e9 \u00b0f"));
    // Valid UTF-8 is kept as UTF-8, not read a second time as Latin-1.
    PutWeatherPageOnClipboard("caf\u00e9");
    EXPECT_EQ(clipboardText(), QString::fromUtf8("caf\u00e9"));
}

}  // namespace
