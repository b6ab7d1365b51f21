/*
 * Tests SiteConfigured, which counts an address as configured only when it has an http or https
 * scheme (in any case) and a host. Hosts under the reserved example names or ".invalid" do not
 * count, while loopback addresses, ".test" names and names that merely contain "example" do. It
 * also tests TNotConfiguredNotice: Take returns its text only the first time, Repeat returns it on
 * every call, and the log receives one line per notice.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/log.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_folder.h"
#include "web/site_config.h"

namespace {

// An address and whether it should count as naming a real site.
struct SiteCase {
    const char* address;
    bool configured;
};

// The address is printed in quotes so that the empty case can be seen in test output.
void PrintTo(const SiteCase& c, std::ostream* os) {
    *os << '"' << c.address << '"';
}

class Site : public ::testing::TestWithParam<SiteCase> {};

TEST_P(Site, IsConfiguredOnlyWithARealHost) {
    EXPECT_EQ(SiteConfigured(GetParam().address), GetParam().configured);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, Site,
    ::testing::Values(
        // Not given, or given without a site.
        SiteCase{"", false}, SiteCase{"/earth/QuorvaneEarthSetup", false},
        SiteCase{"weather.velmora.com", false}, SiteCase{"ftp://files.velmora.com/a", false},
        SiteCase{"https://", false}, SiteCase{"file:///tmp/quorvane.txt", false},
        // Names kept for examples, in any case and with a final dot.
        SiteCase{"https://www.velmora.example", false},
        SiteCase{"https://dl.google.example/earth/GE4/GoogleEarthWin.exe", false},
        SiteCase{"https://Maps.Google.EXAMPLE./maps?q={query}&output=kml", false},
        SiteCase{"http://weather.example.com", false}, SiteCase{"https://example.org", false},
        SiteCase{"https://mobile.weather.example.net:8443/x", false},
        SiteCase{"http://nothing.invalid", false},
        // Real sites, the tests' loopback servers among them.
        SiteCase{"http://127.0.0.1:40123", true}, SiteCase{"https://www.velmora.com", true},
        SiteCase{"HTTPS://maps.velmora.com/maps?q={query}&output=kml", true},
        SiteCase{"https://example.company.com", true}, SiteCase{"https://notexample.com", true},
        SiteCase{"http://weather.lan.test", true}, SiteCase{"http://[::1]:8080/", true}));

// Take tells once; Repeat tells every time. Either is logged once.
TEST(NotConfiguredNotice, IsToldOnceOrEveryTimeAndLoggedOnce) {
    // Logging is switched on by the marker file in the folder passed to OpenLog.
    qvtest::TempFolder dir;
    qv::test::writeFile(dir / kLogMarkerFileName, "");
    OpenLog(dir.Path().string() + "/");
    // Take gives the text once and "" after that.
    TNotConfiguredNotice once(kWeatherNotConfiguredText);
    EXPECT_EQ(once.Take(), kWeatherNotConfiguredText);
    EXPECT_EQ(once.Take(), "");
    EXPECT_EQ(once.Take(), "");
    TNotConfiguredNotice each(kPlaceSearchNotConfiguredText);
    // Repeat with an argument returns that text; without one it returns the text given at
    // construction.
    EXPECT_EQ(each.Repeat(kPlaceSearchNotConfiguredViewText), kPlaceSearchNotConfiguredViewText);
    EXPECT_EQ(each.Repeat(), kPlaceSearchNotConfiguredText);
    EXPECT_EQ(each.Repeat(), kPlaceSearchNotConfiguredText);
    CloseLog();
    // Each log line begins with a 14-character time prefix. The log holds exactly two lines: the
    // weather text and the view text Repeat was first given. The later calls of Take and Repeat
    // log nothing.
    const std::string log = qv::test::readFile(dir / kLogFileName);
    ASSERT_GT(log.size(), 14u);
    const std::size_t second = log.find("\r\n") + 2;
    EXPECT_EQ(log.substr(14, second - 14), std::string(kWeatherNotConfiguredText) + "\r\n");
    EXPECT_EQ(log.substr(second + 14), std::string(kPlaceSearchNotConfiguredViewText) + "\r\n");
}

}  // namespace
