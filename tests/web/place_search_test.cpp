/*
 * Tests the place search, which builds a search address from a template and fetches the resulting
 * KML through THTTP from a loopback server. The template is either the earth viewer's own search
 * address, read from a registry file in the temp folder, or the remote options' DefaultGESearch.
 * The query is percent-encoded into the template's first marker, and the whole address is then
 * passed through EncodeURLChars before it is sent. The fixture routes /maps and /custom to the
 * same canned KML. makeModules, usually reached through withRemoteOptionsFile, builds TdmRemoteOpt
 * and then TdmGESearch on it, so each test calls one of them before it uses search. Further tests
 * cover the not-configured notices, failed requests that clear the output, and Stop ending a
 * stalled wait.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "services/registry_store.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "web/http.h"
#include "web/place_search.h"
#include "web/remote_options.h"

namespace {

using namespace std::chrono_literals;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;

// A single placemark is served by both routes, so an output equal to this text shows the body was
// passed through unchanged.
const std::string kKML =
    "<?xml version=\"1.0\"?><kml><Placemark><name>Moab</name>"
    "<Point><coordinates>-109.5498,38.5733,0</coordinates></Point></Placemark></kml>";
// This is the key under which customTemplate writes the viewer's "Url" value; it is the same text
// the remote options give as GESearchKey by default.
const char* kSearchKey = "\\Software\\Google\\CustomSearch\\GoogleEarth";

class PlaceSearch : public ::testing::Test {
  protected:
    // The dialogs are handed to THTTP, so any network message is recorded instead of shown. The
    // five-second limits keep a failing request from holding a test for long.
    PlaceSearch() : http(dialogs, "Quorvane 6") {
        THTTPLimits limits;
        limits.ConnectTimeout = 5s;
        limits.StallTime = 5s;
        http.SetLimits(limits);
        // Registry reads go to the temp folder's file, so the real user's viewer settings cannot
        // supply a template.
        SetCurrentUserRegistryFile(dir / "registry.ini");
        // "/maps" is the path the default template appends to the map-search site, as in site +
        // "/maps?q={query}&output=kml".
        server.route("/maps", CannedResponse::ok(kKML, "application/vnd.google-earth.kml+xml"));
        server.route("/custom", CannedResponse::ok(kKML));
    }

    // The remote options as read from a file that names only its FileID,
    // the map search being the loopback server.
    void withRemoteOptionsFile() {
        // The file holds only its FileID line, so reading fills every other option from the
        // defaults, DefaultGESearch among them, built on server.url("").
        QFile f(QString::fromStdString(dir / "quorvane.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("FileID=Quorvane upgrade info\r\n");
        f.close();
        makeModules();
    }

    void makeModules() {
        // Only the third site, the map search, is given; the folder needs its trailing "/" because
        // "quorvane.txt" is appended to it.
        remote = std::make_unique<TdmRemoteOpt>(http, dir.Path().string() + "/",
                                                TRemoteSites{"", "", server.url("")});
        // search is built on the remote just made, so it is rebuilt whenever remote is replaced.
        search = std::make_unique<TdmGESearch>(*remote, http);
    }

    // Google Earth configured with a search address of its own.
    void customTemplate(const std::string& url) {
        // The value is written into the same file the registry was pointed at, and the fixture
        // points at it again after the write.
        TRegistry registry(dir / "registry.ini");
        ASSERT_TRUE(registry.OpenKey(kSearchKey, true));
        registry.WriteString("Url", url);
        registry.CloseKey();
        SetCurrentUserRegistryFile(dir / "registry.ini");
    }

    // The one request target the server saw.
    std::string requested() const {
        // Any count other than one gives a text such as "<0 requests>", so an equality check also
        // fails on no request or on repeats, and it shows the count.
        const auto requests = server.requests();
        return requests.size() == 1 ? requests[0].target
                                    : "<" + std::to_string(requests.size()) + " requests>";
    }

    // Members are built in declaration order: dialogs must come before http, whose constructor
    // takes it. remote must come before search, so that search is destroyed first.
    qvtest::TempFolder dir;
    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    LoopbackHttpServer server;
    std::unique_ptr<TdmRemoteOpt> remote;
    std::unique_ptr<TdmGESearch> search;
};

// The preset "left over" shows that Search replaces the output rather than appending to it. The
// comma in "Moab,Utah" arrives as %2C.
TEST_F(PlaceSearch, DefaultTemplateGetsTheEncodedQueryAndReturnsTheKML) {
    withRemoteOptionsFile();
    std::string kml = "left over";
    search->Search("Moab,Utah", kml);
    EXPECT_EQ(kml, kKML);
    EXPECT_EQ(requested(), "/maps?q=Moab%2CUtah&output=kml");
    EXPECT_TRUE(dialogs.shown().empty());
}

// A query and the exact percent-encoded text expected after "q=" in the request.
struct QueryCase {
    const char* query;
    const char* sent;  // the query value the server receives
};

class PlaceSearchQuery : public PlaceSearch, public ::testing::WithParamInterface<QueryCase> {};

// Each case runs the default template, so the only thing that varies is the encoding of the query.
TEST_P(PlaceSearchQuery, EveryCharacterThatIsNotPlainIsPercentEncoded) {
    withRemoteOptionsFile();
    std::string kml;
    search->Search(GetParam().query, kml);
    EXPECT_EQ(kml, kKML);
    EXPECT_EQ(requested(), std::string("/maps?q=") + GetParam().sent + "&output=kml");
}

// Each UTF-8 byte of é becomes its own escape, %C3%A9. &, =, # and + are escaped so that a query
// cannot add parameters or a fragment. % and the braces are escaped so that "{query}" typed by a
// user is not taken as a marker. "-", ".", "_" and "~" stay as they are, while the apostrophe
// becomes %27.
INSTANTIATE_TEST_SUITE_P(
    Queries, PlaceSearchQuery,
    ::testing::Values(QueryCase{"Moab,Utah", "Moab%2CUtah"},
                      QueryCase{"Salt Lake City,Utah", "Salt%20Lake%20City%2CUtah"},
                      QueryCase{"Sainte-Anne-des-Monts,Qu\xc3\xa9"
                                "bec",
                                "Sainte-Anne-des-Monts%2CQu%C3%A9bec"},
                      QueryCase{"A&output=json#x+y", "A%26output%3Djson%23x%2By"},
                      QueryCase{"100% {query}", "100%25%20%7Bquery%7D"},
                      QueryCase{"St. John's_~", "St.%20John%27s_~"}));

// BuildSearchURL finds the upper-case {QUERY} and encodes only the query, leaving "ll=1,2 3" as
// written. Search then runs EncodeURLChars over the whole address: the template's comma and blank
// become %2C and %20, and the %2C already present is kept because % is left alone.
TEST_F(PlaceSearch, ConfiguredTemplateWinsAndItsMarkerIsFoundInAnyCase) {
    withRemoteOptionsFile();
    customTemplate(server.url("/custom?where={QUERY}&ll=1,2 3"));
    std::string url;
    search->BuildSearchURL("Moab,Utah", url);
    EXPECT_EQ(url, server.url("/custom?where=Moab%2CUtah&ll=1,2 3")) << "before EncodeURLChars";
    std::string kml;
    search->Search("Moab,Utah", kml);
    EXPECT_EQ(kml, kKML);
    EXPECT_EQ(requested(), "/custom?where=Moab%2CUtah&ll=1%2C2%203");
}

// Only "{Query}", the first marker, is filled; the later "{query}" stays as literal text. A
// template with no marker is used unchanged, and the second call shows that url is overwritten.
TEST_F(PlaceSearch, OnlyTheFirstMarkerIsFilledAndATemplateWithoutOneStays) {
    withRemoteOptionsFile();
    customTemplate("https://maps.example/s?a={Query}&b={query}");
    std::string url;
    search->BuildSearchURL("x y", url);
    EXPECT_EQ(url, "https://maps.example/s?a=x%20y&b={query}");
    customTemplate("https://maps.example/fixed");
    search->BuildSearchURL("x y", url);
    EXPECT_EQ(url, "https://maps.example/fixed");
}

// Only blanks and commas are changed, so running it over an address that is already encoded
// changes nothing else. For example "a b" becomes "a%20b" and ",," becomes "%2C%2C", while &, #,
// +, % and the bytes of é pass through.
TEST(EncodeURLChars, BlanksAndCommasOnly) {
    EXPECT_EQ(TdmGESearch::EncodeURLChars("a b,c d,,&#+\xc3\xa9%"),
              "a%20b%2Cc%20d%2C%2C&#+\xc3\xa9%");
}

// A search address that names no site (no remote-options file, a map search
// the build was not given, or one under a reserved example domain) is not
// configured: nothing is asked (the proxy that every request would pass sees
// none), no message is shown and the user is told why.
TEST_F(PlaceSearch, WithoutASiteNothingIsAskedAndTheUserIsTold) {
    // Every request of http is routed through this proxy, so its count of zero shows that nothing
    // at all was attempted.
    LoopbackHttpServer proxy;
    proxy.setProxyMode();
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    // With no options file, Options stays empty, so DefaultGESearch reads "" and there is no
    // template.
    makeModules();  // no file: every remote option is empty
    std::string url = "left over";
    // The preset text shows that BuildSearchURL clears the address when there is no site.
    search->BuildSearchURL("Moab,Utah", url);
    EXPECT_EQ(url, "");
    EXPECT_FALSE(search->Configured());
    std::string kml = "left over";
    search->Search("Moab,Utah", kml);
    EXPECT_EQ(kml, "");
    // The false argument gives the plain notice and true gives the view's text; each call returns
    // its text again rather than only the first time.
    EXPECT_EQ(search->NotConfiguredNotice(false), kPlaceSearchNotConfiguredText);
    EXPECT_EQ(search->NotConfiguredNotice(true), kPlaceSearchNotConfiguredViewText)
        << "every time it is asked";

    // Now the file exists, so the defaults fill in. An empty site gives an empty DefaultGESearch,
    // and a site under a reserved example name is still not configured.
    qv::test::writeFile(dir / "quorvane.txt", "FileID=Quorvane upgrade info\r\n");
    for (const std::string site : {"", "https://maps.google.example"}) {
        remote = std::make_unique<TdmRemoteOpt>(http, dir.Path().string() + "/",
                                                TRemoteSites{"", "", site});
        search = std::make_unique<TdmGESearch>(*remote, http);
        EXPECT_FALSE(search->Configured()) << site;
        search->Search("Moab,Utah", kml);
        EXPECT_EQ(kml, "");
    }
    // Neither the proxy nor the loopback server saw a request, and no dialog was shown, across all
    // three unconfigured setups.
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
}

// The earth viewer's own search address counts as the site, whatever the
// remote options say.
TEST_F(PlaceSearch, AConfiguredTemplateIsASiteOfItsOwn) {
    // All three sites are empty, so only the registry template can make the search configured.
    qv::test::writeFile(dir / "quorvane.txt", "FileID=Quorvane upgrade info\r\n");
    remote =
        std::make_unique<TdmRemoteOpt>(http, dir.Path().string() + "/", TRemoteSites{"", "", ""});
    search = std::make_unique<TdmGESearch>(*remote, http);
    customTemplate(server.url("/custom?where={query}"));
    // A configured search has no notice, so NotConfiguredNotice returns "".
    EXPECT_TRUE(search->Configured());
    EXPECT_EQ(search->NotConfiguredNotice(false), "");
    std::string kml;
    search->Search("Moab,Utah", kml);
    EXPECT_EQ(kml, kKML);
    EXPECT_EQ(requested(), "/custom?where=Moab%2CUtah");
}

// A 500 answer whose body looks like KML is still a failure: the output is cleared and one dialog,
// the network message, is recorded.
TEST_F(PlaceSearch, AFailedRequestLeavesTheKMLEmpty) {
    withRemoteOptionsFile();
    server.route("/maps", CannedResponse::withStatus(500, "<kml>error</kml>"));
    std::string kml = "left over";
    search->Search("Moab,Utah", kml);
    EXPECT_EQ(kml, "");
    EXPECT_EQ(dialogs.shown().size(), 1u);
    // A failed request is not a stop, so Stopped stays false.
    EXPECT_FALSE(search->Stopped());
}

// A site that accepts and stalls: the search says what it waits for, and
// Stop ends the wait at once, without the network message.
TEST_F(PlaceSearch, StopEndsTheWaitWithoutTheNetworkMessage) {
    withRemoteOptionsFile();
    // The server accepts the connection and stalls, so Search is left waiting.
    server.route("/maps", CannedResponse::stall(kKML, 10));
    std::vector<std::string> told;
    // OnWaiting is called with the waiting text when the wait begins and with "" when it ends. The
    // single-shot timer fires only if Search processes Qt events while it waits.
    search->OnWaiting = [&](const std::string& Text) {
        told.push_back(Text);
        if (told.size() == 1) {  // the user stops the first wait
            QTimer::singleShot(50, [this] { search->Stop(); });
        }
    };
    std::string kml = "left over";
    // The third argument is the text shown while waiting; the later call shows that without it the
    // query itself is used.
    search->Search("Moab,Utah", kml, "Moab, Utah");
    EXPECT_EQ(kml, "");
    EXPECT_TRUE(search->Stopped());
    EXPECT_TRUE(dialogs.shown().empty());
    // The "" entry is the wait ending after Stop, with no network message shown.
    EXPECT_EQ(told, (std::vector<std::string>{"Searching for Moab, Utah...", ""}));

    // The next search is not stopped; Stop between searches does nothing.
    search->Stop();
    server.route("/maps", CannedResponse::ok(kKML));
    search->Search("Moab,Utah", kml);
    EXPECT_EQ(kml, kKML);
    EXPECT_FALSE(search->Stopped());
    // told.at(2) is the first text of the second search; its comma has no blank after it because
    // it comes from the query.
    EXPECT_EQ(told.at(2), "Searching for Moab,Utah...");
}

}  // namespace
