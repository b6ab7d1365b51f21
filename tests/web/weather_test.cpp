/*
 * Tests how the weather module finds a place and stores its forecast by pointing it at a loopback
 * HTTP server that answers with canned fixture pages. FakeWeatherData stands in for the data
 * module: it resolves location, city and state in memory and keeps stored forecasts as rows keyed
 * by location and day. Each test sets routes on the server and builds a TdmWeather through
 * makeWeather, which gives it the shared THTTP, a clock reading the fixture's `now` and a page
 * logger. The tests then check the request targets in arrival order, the dialogs shown, LastResult
 * and the stored rows.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/unreadable_answers.h"
#include "web/http.h"
#include "web/weather.h"

namespace {

using namespace std::chrono_literals;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;

// Reads the whole fixture file in binary mode, so a page's line endings reach the server exactly
// as stored.
std::string fixture(const char* name) {
    std::ifstream in(std::string(QUORVANE_FIXTURES_DIR) + "/weather/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Base day for every stored row: row() adds whole-day offsets to it, and `now` is a fraction of a
// day past it.
const TDateTime kThursday = EncodeDate(2024, 1, 4);

// The data module's part as the weather module sees it, in memory.
class FakeWeatherData final : public TWeatherData {
  public:
    // The three texts GetStateInfo hands back for one state ID.
    struct State {
        std::string country, name, abbreviation;
    };

    // An unknown location ID gives an empty city rather than an error.
    std::string GetLocationCity(std::int32_t ID) override {
        const auto it = cities.find(ID);
        return it == cities.end() ? std::string() : it->second;
    }
    // Returns -1 for a location with no state entry. A state ID that is mapped but has no entry in
    // `states` still reaches GetStateInfo, which then clears all three outputs.
    std::int32_t GetLocationIDState(std::int32_t ID) override {
        const auto it = locationStates.find(ID);
        return it == locationStates.end() ? -1 : it->second;
    }
    void GetStateInfo(std::int32_t ID, std::string& Country, std::string& StateName,
                      std::string& Abbreviation) override {
        const auto it = states.find(ID);
        if (it == states.end()) {
            Country.clear();
            StateName.clear();
            Abbreviation.clear();
            return;
        }
        Country = it->second.country;
        StateName = it->second.name;
        Abbreviation = it->second.abbreviation;
    }
    // When failPosts is set, this throws before rows or posts change. Otherwise it writes under
    // (location, date), so storing the same day twice overwrites one row while posts still counts
    // both.
    void StoreWeather(std::int32_t IDLocation, TDateTime Date,
                      const TWeatherDetails& Details) override {
        if (failPosts) {
            throw Exception("post failed");
        }
        rows[{IDLocation, Date}] = {Details.Weather, Details.Kind};
        ++posts;
    }

    // Location ID to city name.
    std::map<std::int32_t, std::string> cities;
    // Location ID to state ID.
    std::map<std::int32_t, std::int32_t> locationStates;
    // State ID to its country, name and abbreviation.
    std::map<std::int32_t, State> states;
    // (location, day) -> (weather value, kind)
    std::map<std::pair<std::int32_t, TDateTime>, std::pair<int, int>> rows;
    // Counts every successful store, overwrites included.
    int posts = 0;
    // Makes every StoreWeather throw, to test how failed saves are handled.
    bool failPosts = false;
};

// The bare paths carry the default "not found" routes. Tests that need one query to succeed route
// its full target to a real page.
constexpr const char* kFiveDayPath = "/cgi-bin/forecast.cgi";
constexpr const char* kMobilePath = "/cgi-bin/findweather/getForecast";

// Builds the exact target expected from the five-day source. The city and state must already be
// percent-encoded: "Salt%20Lake%20City%2CUT" becomes
// "/cgi-bin/forecast.cgi?zip=Salt%20Lake%20City%2CUT&GO.x=0&GO.y=0".
std::string fiveDayQuery(const std::string& cityAndState) {
    return std::string(kFiveDayPath) + "?zip=" + cityAndState + "&GO.x=0&GO.y=0";
}
// Same for the mobile source: the encoded text follows "?brand=mobile&query=".
std::string mobileQuery(const std::string& cityAndState) {
    return std::string(kMobilePath) + "?brand=mobile&query=" + cityAndState;
}

// The fixture has two places. Location 1 is in state 44 (US, Utah, UT) and location 2 in state 60
// (Canada, Ontario, ON).
class WeatherTest : public ::testing::Test {
  protected:
    // A 2 s connect and 1 s stall limit keep the failure tests short. The name given to THTTP is
    // the one NetworkMessageText is later checked against.
    WeatherTest() : http(dialogs, "Quorvane 6") {
        THTTPLimits limits;
        limits.ConnectTimeout = 2s;
        limits.StallTime = 1s;
        http.SetLimits(limits);
        data.cities[1] = "Salt Lake City";
        data.locationStates[1] = 44;
        data.states[44] = {"US", "Utah", "UT"};
        data.cities[2] = "Thunder Bay";
        data.locationStates[2] = 60;
        data.states[60] = {"Canada", "Ontario", "ON"};
        // Unknown places by default.
        serve(kFiveDayPath, "fiveday_not_found.html");
        serve(kMobilePath, "mobile_not_found.html");
    }

    // Answers the target with a page of tests/fixtures/weather.
    void serve(const std::string& target, const char* page) {
        server.route(target, CannedResponse::ok(fixture(page)));
    }

    // An empty origin means the loopback server for both sources, while a given origin, such as a
    // closed port, is used for both. The clock reads `now` on each call, so a test can move time
    // between actions.
    TdmWeather makeWeather(std::string origin = {}) {
        if (origin.empty()) {
            origin = server.url("");
        }
        return TdmWeather(
            data, http, TWeatherPages{origin, origin}, [this] { return now; },
            [this](const std::string& page) { logged.push_back(page); });
    }

    // Request targets in the order the server received them, which is how the order of queries is
    // checked.
    std::vector<std::string> targets() const {
        std::vector<std::string> list;
        for (const auto& r : server.requests()) {
            list.push_back(r.target);
        }
        return list;
    }

    // Returns (-1, -1) when nothing was stored for that location on kThursday plus dayOffset.
    std::pair<int, int> row(std::int32_t location, int dayOffset) const {
        const auto it = data.rows.find({location, kThursday + dayOffset});
        return it == data.rows.end() ? std::pair{-1, -1} : it->second;
    }

    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    LoopbackHttpServer server;
    FakeWeatherData data;
    // 10:00 on the base day: hours are fractions of a day, so 10.0 / 24 is about 0.4167.
    TDateTime now = kThursday + 10.0 / 24;
    std::vector<std::string> logged;
};

// With only "not found" pages, a check tries the five-day source by state name, abbreviation and
// country, then the mobile source by state name and country: five requests. None counts as a
// network failure, so no dialog appears.
TEST_F(WeatherTest, CheckAsksSourceAThenSourceBInTheirStateOrder) {
    TdmWeather weather = makeWeather();
    EXPECT_FALSE(weather.CheckLocation(1));
    EXPECT_EQ(targets(), (std::vector<std::string>{
                             fiveDayQuery("Salt%20Lake%20City%2CUtah"),
                             fiveDayQuery("Salt%20Lake%20City%2CUT"),
                             fiveDayQuery("Salt%20Lake%20City%2CUS"),
                             mobileQuery("Salt%20Lake%20City%2CUtah"),
                             mobileQuery("Salt%20Lake%20City%2CUS"),
                         }));
    EXPECT_TRUE(dialogs.shown().empty());
    // Only the first page of each source is logged.
    EXPECT_EQ(logged.size(), 2u);
}

// Outside the US the country term is "Canada" and the abbreviation is the province's.
TEST_F(WeatherTest, CheckOfACanadianPlaceUsesProvinceAbbreviationAndCanada) {
    TdmWeather weather = makeWeather();
    EXPECT_FALSE(weather.CheckLocation(2));
    const auto t = targets();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], fiveDayQuery("Thunder%20Bay%2COntario"));
    EXPECT_EQ(t[1], fiveDayQuery("Thunder%20Bay%2CON"));
    EXPECT_EQ(t[2], fiveDayQuery("Thunder%20Bay%2CCanada"));
}

// The second five-day query is the first to succeed, so no further page is asked and City takes
// the location's city.
TEST_F(WeatherTest, CheckPassesOnTheFirstPageThatKnowsThePlace) {
    serve(fiveDayQuery("Salt%20Lake%20City%2CUT"), "fiveday.html");
    TdmWeather weather = makeWeather();
    EXPECT_TRUE(weather.CheckLocation(1));
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(weather.City, "Salt Lake City");
}

// The mobile page is routed only for the last query, so all five requests are made before the
// check passes.
TEST_F(WeatherTest, MobileCheckNeedsAnObservation) {
    serve(mobileQuery("Salt%20Lake%20City%2CUS"), "mobile.html");
    TdmWeather weather = makeWeather();
    EXPECT_TRUE(weather.CheckLocation(1));
    EXPECT_EQ(server.requestCount(), 5u);
}

// The typed name is percent-encoded: space as %20, apostrophe as %27, ampersand as %26, with "."
// kept and %2C joining city and state. A failed CheckCity leaves City as it was.
TEST_F(WeatherTest, CheckCityUsesTheTypedNameEncoded) {
    TdmWeather weather = makeWeather();
    weather.City = "kept";
    EXPECT_FALSE(weather.CheckCity(1, "St. John's & Co"));
    EXPECT_EQ(targets().at(0), fiveDayQuery("St.%20John%27s%20%26%20Co%2CUtah"));
    EXPECT_EQ(weather.City, "kept");
}

// Every request to a closed port fails, but the user sees one dialog per action, not one per
// request.
TEST_F(WeatherTest, FailedRequestsFailTheCheckWithOneMessage) {
    TdmWeather weather = makeWeather(qv::test::closedLoopbackOrigin());
    EXPECT_FALSE(weather.CheckLocation(1));
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(weather.LastResult(), TWeatherResult::Failed);
    EXPECT_FALSE(weather.UpdateWeather(1));
    EXPECT_EQ(dialogs.shown().size(), 2u) << "once per check and once per update";
    EXPECT_EQ(weather.LastResult(), TWeatherResult::Failed);
    EXPECT_TRUE(data.rows.empty());
}

// Once a request to a site failed (and the user was told), the same check or
// update asks that site no further page; the other site is still asked, and
// the next action asks both anew.
TEST_F(WeatherTest, AFailedSiteIsAskedNothingMoreInTheSameAction) {
    // The first five-day query gets a 503, so the two later five-day queries are skipped while the
    // mobile site still gets both of its queries. The update then asks each site once.
    LoopbackHttpServer mobile;
    mobile.route(kMobilePath, CannedResponse::ok(fixture("mobile_not_found.html")));
    server.route(kFiveDayPath, CannedResponse::withStatus(503));
    TdmWeather weather(data, http, TWeatherPages{server.url(""), mobile.url("")},
                       [this] { return now; });
    EXPECT_FALSE(weather.CheckLocation(1));
    EXPECT_EQ(server.requestCount(), 1u) << "the failed site was asked again";
    EXPECT_EQ(mobile.requestCount(), 2u);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(weather.UpdateWeather(1));
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(mobile.requestCount(), 3u);
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

// Pages that answer with nothing a forecast can be read from (random bytes,
// a sign-in page, a five-day page without its table) are no answer: the
// check and the update fail without the network message, and say why.
TEST_F(WeatherTest, AnAnswerWithoutAForecastIsNoAnswer) {
    // Each case gives both sources a page and expects one result from both the check and the
    // update. The last case shows that one unreadable page gives Unreadable even when the other
    // page says the place is unknown.
    const std::string noise = qv::test::RandomBytes(200000);
    struct Case {
        const char* What;
        std::string FiveDay;
        std::string Mobile;
        TWeatherResult Result;
    };
    const std::string signIn = qv::test::kSignInPage;
    const Case cases[] = {
        {"random bytes", noise, noise, TWeatherResult::Unreadable},
        {"a sign-in page", signIn, signIn, TWeatherResult::Unreadable},
        {"a five-day page without its table, a mobile page without an observation",
         "<html><body>five-day forecast</body></html>",
         "<html><body>forecast tonight sunny</body></html>", TWeatherResult::Unreadable},
        {"pages that do not know the place", fixture("fiveday_not_found.html"),
         fixture("mobile_not_found.html"), TWeatherResult::NotKnown},
        {"random bytes and a page that does not know the place", noise,
         fixture("mobile_not_found.html"), TWeatherResult::Unreadable}};
    // Routes are replaced on each pass, so the cases do not leak into one another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        server.route(kFiveDayPath, CannedResponse::ok(c.FiveDay));
        server.route(kMobilePath, CannedResponse::ok(c.Mobile));
        TdmWeather weather = makeWeather();
        EXPECT_FALSE(weather.CheckLocation(1));
        EXPECT_EQ(weather.LastResult(), c.Result);
        EXPECT_FALSE(weather.UpdateWeather(1));
        EXPECT_EQ(weather.LastResult(), c.Result);
        EXPECT_TRUE(data.rows.empty());
        EXPECT_TRUE(dialogs.shown().empty());
    }
    // A real five-day page afterwards proves that the routes, not the module, caused the failures.
    serve(kFiveDayPath, "fiveday.html");
    TdmWeather weather = makeWeather();
    EXPECT_TRUE(weather.CheckLocation(1));
    EXPECT_EQ(weather.LastResult(), TWeatherResult::Found);
}

// A server that accepts and stalls: one action waits for it until its
// deadline (or until the user goes on), not five requests' stall limits,
// and the window hears what it waits for and when the wait is over.
class StalledWeather : public WeatherTest {
  protected:
    // The 60 s stall limit is far longer than any action deadline, so only the deadline or the
    // user can end the wait.
    StalledWeather() {
        THTTPLimits limits;
        limits.ConnectTimeout = 2s;
        limits.StallTime = 60s;
        http.SetLimits(limits);
        server.route(kFiveDayPath, CannedResponse::stall("<html>" + std::string(4000, ' '), 10));
        server.route(kMobilePath, CannedResponse::stall("<html>" + std::string(4000, ' '), 10));
    }
    // Texts passed to OnWaiting: a message when a wait starts and an empty text when it ends.
    std::vector<std::string> waits;
};

// A 300 ms action time cuts the first stalled request short. No later query is made, and exactly
// one network dialog names the application.
TEST_F(StalledWeather, OneCheckEndsAtItsDeadlineWithOneMessage) {
    TdmWeather weather = makeWeather();
    weather.SetActionTime(300ms);
    weather.OnWaiting = [this](const std::string& text) { waits.push_back(text); };
    EXPECT_FALSE(weather.CheckLocation(1));
    EXPECT_EQ(server.requestCount(), 1u) << "no page is asked after the deadline";
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, NetworkMessageText("Quorvane 6"));
    EXPECT_EQ(waits, (std::vector<std::string>{
                         "Waiting for the weather forecast of Salt Lake City, Utah...", ""}));
    EXPECT_FALSE(weather.UpdateWeather(1));
    EXPECT_EQ(server.requestCount(), 2u) << "the next action has its own deadline";
    EXPECT_TRUE(data.rows.empty());
}

// singleShot fires only while an event loop runs, so the user's key reaches GoOnWithout only if
// the wait processes events. Going on ends the update with WentOn and no dialog.
TEST_F(StalledWeather, TheUserGoesOnWithoutTheWeather) {
    TdmWeather weather = makeWeather();
    weather.OnWaiting = [&](const std::string& text) {
        waits.push_back(text);
        if (!text.empty()) {
            // The user's key, once the request waits.
            QTimer::singleShot(50ms, [&weather] { weather.GoOnWithout(); });
        }
    };
    EXPECT_FALSE(weather.UpdateWeather(1));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(weather.LastResult(), TWeatherResult::WentOn);
    EXPECT_TRUE(dialogs.shown().empty()) << "no network message for the user's choice";
    EXPECT_EQ(waits.size(), 2u);
    weather.GoOnWithout();  // with nothing under way: nothing happens
}

// Pages the build was not given, left empty or named under reserved example
// domains, are never asked: the proxy that every request would pass sees
// none, and no message is shown.
TEST_F(WeatherTest, WithoutAConfiguredPageNothingIsAskedAndTheUserIsToldOnce) {
    // A proxy-mode server is set as the proxy, so any request that left the module would be
    // counted there.
    LoopbackHttpServer proxy;
    proxy.setProxyMode();
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    // Both empty origins and reserved example domains count as not configured. Each new object
    // gives the notice once and an empty text after that.
    for (const TWeatherPages& pages :
         {TWeatherPages{"", ""},
          TWeatherPages{"https://weather.example.com", "http://mobile.weather.example.com"}}) {
        TdmWeather weather(
            data, http, pages, [this] { return now; },
            [this](const std::string& page) { logged.push_back(page); });
        EXPECT_FALSE(weather.Configured());
        EXPECT_FALSE(weather.CheckLocation(1));
        EXPECT_FALSE(weather.CheckCity(1, "Provo"));
        EXPECT_FALSE(weather.UpdateWeather(1));
        EXPECT_EQ(weather.LastResult(), TWeatherResult::NotConfigured);
        EXPECT_EQ(weather.NotConfiguredNotice(), kWeatherNotConfiguredText);
        EXPECT_EQ(weather.NotConfiguredNotice(), "") << "once per run";
    }
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(data.rows.empty());
    EXPECT_TRUE(logged.empty());
}

// With only the five-day origin set, the three five-day queries are made and the mobile source is
// never asked.
TEST_F(WeatherTest, OnlyTheConfiguredPageIsAsked) {
    TdmWeather weather(data, http, TWeatherPages{server.url(""), ""}, [this] { return now; });
    EXPECT_TRUE(weather.Configured());
    EXPECT_FALSE(weather.CheckLocation(1));
    EXPECT_EQ(targets(), (std::vector<std::string>{fiveDayQuery("Salt%20Lake%20City%2CUtah"),
                                                   fiveDayQuery("Salt%20Lake%20City%2CUT"),
                                                   fiveDayQuery("Salt%20Lake%20City%2CUS")}));
    EXPECT_EQ(weather.NotConfiguredNotice(), "");
}

// The first query succeeds, so one request stores five days starting at the base day as (weather,
// kind) pairs, and only that page is logged.
TEST_F(WeatherTest, UpdateStoresFiveDaysFromSourceA) {
    serve(fiveDayQuery("Salt%20Lake%20City%2CUtah"), "fiveday.html");
    TdmWeather weather = makeWeather();
    EXPECT_TRUE(weather.UpdateWeather(1));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(data.rows.size(), 5u);
    EXPECT_EQ(row(1, 0), (std::pair{4, 3}));  // partly cloudy
    EXPECT_EQ(row(1, 1), (std::pair{2, 1}));  // mostly sunny
    EXPECT_EQ(row(1, 2), (std::pair{6, 5}));  // scattered t-storms
    EXPECT_EQ(row(1, 3), (std::pair{4, 3}));  // rain and snow
    EXPECT_EQ(row(1, 4), (std::pair{5, 4}));  // showers
    EXPECT_EQ(logged.size(), 1u);
}

// An update orders the five-day terms as name, country, abbreviation, unlike a check, and tries
// the mobile source by state name only.
TEST_F(WeatherTest, UpdateAsksSourceAByNameCountryAbbreviationThenSourceB) {
    TdmWeather weather = makeWeather();
    EXPECT_FALSE(weather.UpdateWeather(1));
    EXPECT_EQ(targets(), (std::vector<std::string>{
                             fiveDayQuery("Salt%20Lake%20City%2CUtah"),
                             fiveDayQuery("Salt%20Lake%20City%2CUS"),
                             fiveDayQuery("Salt%20Lake%20City%2CUT"),
                             mobileQuery("Salt%20Lake%20City%2CUtah"),
                         }));
    EXPECT_TRUE(data.rows.empty());
    EXPECT_TRUE(dialogs.shown().empty());
}

// A table with three days stores three rows, at day offsets 0 to 2.
TEST_F(WeatherTest, ShortTableStoresTheDaysItHas) {
    serve(fiveDayQuery("Salt%20Lake%20City%2CUS"), "fiveday_three_days.html");
    TdmWeather weather = makeWeather();
    EXPECT_TRUE(weather.UpdateWeather(1));
    EXPECT_EQ(data.rows.size(), 3u);
    EXPECT_EQ(row(1, 2), (std::pair{4, 3}));  // haze
}

// The mobile page answers the fourth request, after the three five-day queries, and also yields
// five days.
TEST_F(WeatherTest, UpdateFromTheMobilePage) {
    serve(mobileQuery("Salt%20Lake%20City%2CUtah"), "mobile.html");
    TdmWeather weather = makeWeather();
    EXPECT_TRUE(weather.UpdateWeather(1));
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_EQ(data.rows.size(), 5u);
    EXPECT_EQ(row(1, 0), (std::pair{4, 3}));  // tonight: partly cloudy
    EXPECT_EQ(row(1, 1), (std::pair{2, 1}));  // friday: sunny
    EXPECT_EQ(row(1, 4), (std::pair{5, 4}));  // monday: showers
    EXPECT_TRUE(weather.Texts.empty());
}

// Every save from the good five-day page throws, so that source counts as not answered. The two
// remaining five-day queries and the mobile query follow, and the mobile 404 gives the one dialog.
TEST_F(WeatherTest, DayCountsOnlyWhenItsRowWasSaved) {
    serve(fiveDayQuery("Salt%20Lake%20City%2CUtah"), "fiveday.html");
    server.route(kMobilePath, CannedResponse::withStatus(404));
    data.failPosts = true;
    TdmWeather weather = makeWeather();
    EXPECT_FALSE(weather.UpdateWeather(1));
    // Source A's failed posts are passed over, so the next sources are asked.
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// A failed save of a mobile forecast is not passed over: the exception leaves UpdateWeather, and
// Texts is still empty.
TEST_F(WeatherTest, FailedPostOfTheMobileSourceReachesTheCaller) {
    serve(mobileQuery("Salt%20Lake%20City%2CUtah"), "mobile.html");
    data.failPosts = true;
    TdmWeather weather = makeWeather();
    EXPECT_THROW(weather.UpdateWeather(1), Exception);
    EXPECT_TRUE(weather.Texts.empty());
}

// The second update at 15:30 on the same day writes the same five (location, day) keys again: ten
// posts but five rows.
TEST_F(WeatherTest, TwoUpdatesOnOneDayLeaveOneRowPerDay) {
    serve(fiveDayQuery("Salt%20Lake%20City%2CUtah"), "fiveday.html");
    TdmWeather weather = makeWeather();
    EXPECT_TRUE(weather.UpdateWeather(1));
    now = kThursday + 15.5 / 24;
    EXPECT_TRUE(weather.UpdateWeather(1));
    EXPECT_EQ(data.posts, 10);
    EXPECT_EQ(data.rows.size(), 5u) << "rows are kept per whole day";
}

// State 999 has no entry, so the texts filled by the check of location 1 are cleared. The sixth
// request (index 5) is location 3's first, since location 1 made five, and it carries an empty
// state after "%2C".
TEST_F(WeatherTest, LocationWithoutStateClearsTheStateTexts) {
    data.locationStates[3] = 999;
    data.cities[3] = "Nowhere";
    TdmWeather weather = makeWeather();
    weather.CheckLocation(1);
    EXPECT_FALSE(weather.CheckLocation(3));
    EXPECT_EQ(weather.StateName, "");
    EXPECT_EQ(weather.Country, "");
    EXPECT_EQ(targets().at(5), fiveDayQuery("Nowhere%2C"));
}

}  // namespace
