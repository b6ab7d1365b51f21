/*
 * Tests the remote options. RemoteOptionDefaults builds thirteen name/value defaults from three
 * sites: maker, download and map search. TdmRemoteOpt reads "quorvane.txt" from a folder into
 * Options, one entry per line, keeps the file's lines only when its FileID line matches exactly,
 * and then fills empty values and appends missing names from the defaults. GetRemoteOption looks
 * names up ignoring case and takes the first match. DownloadOptions refreshes the file from the
 * maker's site over https only, and replaces the file and the list only when the answer is a whole
 * options file.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_io.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "web/http.h"
#include "web/remote_options.h"

namespace {

using qv::test::readFile;
using qv::test::writeFile;

using namespace std::chrono_literals;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;
using qv::test::LoopbackHttpsServer;
using Lines = std::vector<std::string>;

// The tests' own sites, whatever sites this build was configured with: names
// under reserved example domains, which serve here as texts only.
const TRemoteSites kPlaceholderSites{"https://www.velmora.example", "https://dl.google.example",
                                     "https://maps.google.example"};

// The default lines of the tests' sites, leaving out the names given.
Lines defaultsExcept(const std::set<std::string>& names) {
    // The lines come out in default order, which is the order in which reading appends the options
    // a file lacks.
    Lines lines;
    for (const auto& [name, value] : RemoteOptionDefaults(kPlaceholderSites)) {
        if (names.count(name) == 0) {
            lines.push_back(name + "=" + value);
        }
    }
    return lines;
}

// a is taken by value, so the caller's list is left as it was.
Lines join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Indices 3, 9 and 12 hold the three addresses built from the maker, download and map-search
// sites. RemoteOptionsURL is the maker's site with "/quorvane.txt" appended.
TEST(RemoteOptionDefaults, ThirteenKeysInOrderWithHttpsAddressesUnderExampleDomains) {
    const auto defaults = RemoteOptionDefaults(kPlaceholderSites);
    std::vector<std::string> names;
    for (const auto& d : defaults) {
        names.push_back(d.first);
    }
    EXPECT_EQ(names, (Lines{"FileID", "VMR", "GEVersion", "Download", "GEDirKey", "GEDirName",
                            "GEVersionKey", "GEVersionName", "GEFile", "GEDownload", "GESearchKey",
                            "GESearchName", "DefaultGESearch"}));
    const TRemoteSites& sites = kPlaceholderSites;
    EXPECT_EQ(defaults[3].second, "https://www.velmora.example/download/quorvane6setup.exe");
    EXPECT_EQ(defaults[9].second, "https://dl.google.example/earth/GE4/GoogleEarthWin.exe");
    EXPECT_EQ(defaults[12].second, "https://maps.google.example/maps?q={query}&output=kml");
    EXPECT_EQ(RemoteOptionsURL(sites), "https://www.velmora.example/quorvane.txt");
    EXPECT_EQ(defaults[10].second, "\\Software\\Google\\CustomSearch\\GoogleEarth");
}

// Each path is appended to its site as given, so the port in "a.example:8443" is kept.
TEST(RemoteOptionDefaults, FollowTheSitesGiven) {
    const TRemoteSites sites{"https://a.example:8443", "https://b.example", "https://c.example"};
    const auto defaults = RemoteOptionDefaults(sites);
    EXPECT_EQ(defaults[3].second, "https://a.example:8443/download/quorvane6setup.exe");
    EXPECT_EQ(defaults[9].second, "https://b.example/earth/GE4/GoogleEarthWin.exe");
    EXPECT_EQ(defaults[12].second, "https://c.example/maps?q={query}&output=kml");
    EXPECT_EQ(RemoteOptionsURL(sites), "https://a.example:8443/quorvane.txt");
}

// Empty sites empty only the three address values. The list keeps all 13 entries, and defaults
// that do not depend on a site, such as GEVersion "4", stay.
TEST(RemoteOptionDefaults, SitesNotGivenGiveNoAddresses) {
    const auto defaults = RemoteOptionDefaults(TRemoteSites{"", "", ""});
    EXPECT_EQ(defaults.size(), 13u);
    EXPECT_EQ(defaults[3], (std::pair<std::string, std::string>{"Download", ""}));
    EXPECT_EQ(defaults[9], (std::pair<std::string, std::string>{"GEDownload", ""}));
    EXPECT_EQ(defaults[12], (std::pair<std::string, std::string>{"DefaultGESearch", ""}));
    EXPECT_EQ(defaults[2].second, "4") << "the other defaults stay";

    // A file read with them leaves the three addresses missing.
    qvtest::TempFolder dir;
    // A FileID-only file gets the defaults of empty sites, so the three addresses read "" while
    // GEFile still reads its default.
    writeFile(dir / "quorvane.txt", "FileID=Quorvane upgrade info\r\n");
    qv::test::ScriptedDialogs dialogs;
    THTTP http(dialogs, "Quorvane 6");
    const TdmRemoteOpt remote(http, dir.Path().string() + "/", TRemoteSites{"", "", ""});
    EXPECT_EQ(remote.GetRemoteOption("Download"), "");
    EXPECT_EQ(remote.GetRemoteOption("GEDownload"), "");
    EXPECT_EQ(remote.GetRemoteOption("DefaultGESearch"), "");
    EXPECT_EQ(remote.GetRemoteOption("GEFile"), "googleearth.exe");
}

// One file at start: its contents (none: no file), the list that results,
// and what some names then read.
struct ReadingCase {
    // name labels the case. file is absent to mean no file at all. expected is the whole resulting
    // Options list, and reads maps option names to the values GetRemoteOption should give.
    const char* name;
    std::optional<std::string> file;
    Lines expected;
    std::map<std::string, std::string> reads;
};

// Test output prints a case by its name rather than as raw bytes.
void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoteOptionsReading : public ::testing::TestWithParam<ReadingCase> {};

// Each case writes its file if it has one, reads it with the placeholder sites, and checks the
// list, the reads, and that the file on disk was not altered.
TEST_P(RemoteOptionsReading, ListAndValues) {
    const ReadingCase& c = GetParam();
    qvtest::TempFolder dir;
    if (c.file) {
        writeFile(dir / "quorvane.txt", *c.file);
    }
    qv::test::ScriptedDialogs dialogs;
    THTTP http(dialogs, "Quorvane 6");
    const TdmRemoteOpt remote(http, dir.Path().string() + "/", kPlaceholderSites);
    // OptionsFile is the given folder with "quorvane.txt" appended.
    EXPECT_EQ(remote.OptionsFile, dir / "quorvane.txt");
    EXPECT_EQ(remote.Options, c.expected);
    for (const auto& [name, value] : c.reads) {
        EXPECT_EQ(remote.GetRemoteOption(name), value) << name;
    }
    if (c.file) {
        EXPECT_EQ(readFile(dir / "quorvane.txt"), *c.file) << "reading never writes";
    }
}

// This is the FileID line a file must carry for its other lines to count; its value is compared
// including case and trailing blanks.
const std::string kID = "FileID=Quorvane upgrade info";

// NoFile gives an empty list, with no defaults, so every read is "". EmptyFile, a FileID differing
// only in case, a missing FileID line, or a trailing blank each discard the file's lines and give
// all the defaults. An option the defaults lack, such as DownloadSHA256, then reads "".
INSTANTIATE_TEST_SUITE_P(
    Files, RemoteOptionsReading,
    ::testing::Values(
        ReadingCase{"NoFile",
                    std::nullopt,
                    {},
                    {{"VMR", ""}, {"FileID", ""}, {"Download", ""}, {"DefaultGESearch", ""}}},
        ReadingCase{"EmptyFile", "", defaultsExcept({}), {{"VMR", "6.1.0"}, {"GEVersion", "4"}}},
        ReadingCase{"WrongFileIDDiffersOnlyInCase",
                    "FileID=Quorvane Upgrade Info\r\nVMR=9.9.9\r\nDownloadSHA256=ab\r\n",
                    defaultsExcept({}),
                    {{"VMR", "6.1.0"}, {"DownloadSHA256", ""}}},
        ReadingCase{"NoFileIDLine", "VMR=9.9.9\r\n", defaultsExcept({}), {{"VMR", "6.1.0"}}},
        ReadingCase{"FileIDWithTrailingBlank",
                    "FileID=Quorvane upgrade info \r\nVMR=9.9.9\r\n",
                    defaultsExcept({}),
                    {{"VMR", "6.1.0"}}},
        ReadingCase{"PartialFileGetsTheOtherElevenAppended",
                    kID + "\r\nVMR=6.2.0\r\n",
                    join({kID, "VMR=6.2.0"}, defaultsExcept({"FileID", "VMR"})),
                    {{"VMR", "6.2.0"}, {"GEFile", "googleearth.exe"}}},
        ReadingCase{
            "NamesIgnoreCase",
            "fileid=Quorvane upgrade info\nvmr=6.2.0\n",
            join({"fileid=Quorvane upgrade info", "vmr=6.2.0"}, defaultsExcept({"FileID", "VMR"})),
            {{"VMR", "6.2.0"}, {"FILEID", "Quorvane upgrade info"}}},
        ReadingCase{"EmptyValueIsFilledInPlace",
                    kID + "\r\nGEFile=\r\nVMR=7.0.0\r\n",
                    join({kID, "GEFile=googleearth.exe", "VMR=7.0.0"},
                         defaultsExcept({"FileID", "VMR", "GEFile"})),
                    {{"GEFile", "googleearth.exe"}}},
        ReadingCase{"EmptyValueWithoutDefaultStaysMissing",
                    kID + "\r\nDownloadSHA256=\r\n",
                    join({kID, "DownloadSHA256="}, defaultsExcept({"FileID"})),
                    {{"DownloadSHA256", ""}}},
        ReadingCase{"DuplicateNamesTheFirstCounts",
                    kID + "\r\nVMR=6.2.0\r\nVMR=6.3.0\r\n",
                    join({kID, "VMR=6.2.0", "VMR=6.3.0"}, defaultsExcept({"FileID", "VMR"})),
                    {{"VMR", "6.2.0"}}},
        ReadingCase{"DuplicateWhoseFirstIsEmptyTakesTheDefaultThere",
                    kID + "\r\nVMR=\r\nVMR=6.3.0\r\n",
                    join({kID, "VMR=6.1.0", "VMR=6.3.0"}, defaultsExcept({"FileID", "VMR"})),
                    {{"VMR", "6.1.0"}}},
        ReadingCase{"ValuesKeptExactlyAndLinesWithoutEqualsNeverMatch",
                    kID + "\nGEFile\nVMR= 6.2.0 \rGEVersion=a=b\n",
                    join({kID, "GEFile", "VMR= 6.2.0 ", "GEVersion=a=b"},
                         defaultsExcept({"FileID", "VMR", "GEVersion"})),
                    {{"VMR", " 6.2.0 "}, {"GEVersion", "a=b"}, {"GEFile", "googleearth.exe"}}}),
    [](const ::testing::TestParamInfo<ReadingCase>& reading) { return reading.param.name; });

// An existing non-empty value is kept ("A=1"). An empty one is replaced in place, with the name
// written as given ("b=" becomes "B=2"). A missing name is appended at the end, and a second call
// for it changes nothing.
TEST(SetDefaultValue, FillsOnlyMissingValues) {
    Lines options{"A=1", "b=", "C=3"};
    SetRemoteOptionDefault(options, "A", "x");
    SetRemoteOptionDefault(options, "B", "2");
    SetRemoteOptionDefault(options, "D", "4");
    SetRemoteOptionDefault(options, "D", "5");
    EXPECT_EQ(options, (Lines{"A=1", "B=2", "C=3", "D=4"}));
}

// Refreshing the file from the maker's site, served over TLS.
class DownloadOptions : public ::testing::Test {
  protected:
    // MaxTextBytes is 64 KiB, which the 100 KiB case exceeds. The CA file makes the test server's
    // certificate trusted.
    DownloadOptions() : http(dialogs, "Quorvane 6") {
        THTTPLimits limits;
        limits.ConnectTimeout = 5s;
        limits.StallTime = 5s;
        limits.MaxTextBytes = 64 * 1024;  // the answers here are far smaller
        http.SetLimits(limits);
        http.SetCAFile(LoopbackHttpsServer::caFile());
    }

    // Only the maker's site is given, since DownloadOptions uses only that site.
    TdmRemoteOpt makeRemote(const std::string& maker) {
        return TdmRemoteOpt(http, dir.Path().string() + "/", TRemoteSites{maker, "", ""});
    }

    // This is the file each failure case must leave byte for byte; its VMR of 6.2.0 differs from
    // the default 6.1.0, so a reload would show.
    const std::string oldFile = kID + "\r\nVMR=6.2.0\r\nDownload=https://x.example/s.exe\r\n";
    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    LoopbackHttpsServer server;
    LoopbackHttpServer plain;
    qvtest::TempFolder dir;
};

// After the refresh, the file holds exactly the served bytes and Options holds just its two lines.
// Unlike the reading at construction, no defaults are appended.
TEST_F(DownloadOptions, ReplacesTheFileAndReloadsWithoutDefaults) {
    writeFile(dir / "quorvane.txt", oldFile);
    const std::string fresh = kID + "\r\nVMR=6.3.0\r\n";
    server.route("/quorvane.txt", CannedResponse::ok(fresh, "text/plain"));
    TdmRemoteOpt remote = makeRemote(server.url(""));
    ASSERT_EQ(remote.GetRemoteOption("VMR"), "6.2.0");
    remote.DownloadOptions();
    EXPECT_EQ(readFile(dir / "quorvane.txt"), fresh);
    EXPECT_EQ(remote.Options, (Lines{kID, "VMR=6.3.0"}));
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/quorvane.txt");
}

// reachesServer says whether the https server should count one request; told says whether the
// network message should be the single dialog.
struct FailedRefresh {
    const char* name;
    // Sets up the server; returns the maker's address.
    std::string (*maker)(LoopbackHttpsServer& server, LoopbackHttpServer& plain);
    bool reachesServer;
    bool told = true;  // the network message is shown
};

void PrintTo(const FailedRefresh& c, std::ostream* os) {
    *os << c.name;
}

class DownloadOptionsFailure : public DownloadOptions,
                               public ::testing::WithParamInterface<FailedRefresh> {};

// Whatever went wrong, the old file and the list from before stay, and the plain server is never
// asked.
TEST_P(DownloadOptionsFailure, KeepsTheFileThatWasThereAndTheList) {
    writeFile(dir / "quorvane.txt", oldFile);
    const std::string maker = GetParam().maker(server, plain);
    TdmRemoteOpt remote = makeRemote(maker);
    const Lines before = remote.Options;
    remote.DownloadOptions();
    EXPECT_EQ(readFile(dir / "quorvane.txt"), oldFile) << "byte for byte";
    EXPECT_EQ(remote.Options, before);
    ASSERT_EQ(dialogs.shown().size(), GetParam().told ? 1u : 0u);
    if (GetParam().told) {
        EXPECT_EQ(dialogs.shown()[0].text, NetworkMessageText("Quorvane 6"));
    }
    EXPECT_EQ(server.requestCount(), GetParam().reachesServer ? 1u : 0u);
    EXPECT_EQ(plain.requestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadOptionsFailure,
    ::testing::Values(
        FailedRefresh{"NotFound",
                      [](LoopbackHttpsServer& s, LoopbackHttpServer&) { return s.url(""); }, true},
        FailedRefresh{"CutShort",
                      [](LoopbackHttpsServer& s, LoopbackHttpServer&) {
                          // The 4000-byte body is cut short, so the download never arrives whole.
                          s.route("/quorvane.txt", CannedResponse::cut(std::string(4000, 'x'), 10));
                          return s.url("");
                      },
                      true},
        // A captive portal's page and a file far larger than an options
        // file (beyond the limit of a text request) are no options file.
        FailedRefresh{"CaptivePortalPage",
                      [](LoopbackHttpsServer& s, LoopbackHttpServer&) {
                          // This answer arrives whole, so no network message is shown, yet it is
                          // still not taken as an options file.
                          s.route("/quorvane.txt",
                                  CannedResponse::ok("<html><body>Sign in to the Wi-Fi to go "
                                                     "on.</body></html>"));
                          return s.url("");
                      },
                      true, false},
        FailedRefresh{"LargerThanATextRequestTakes",
                      [](LoopbackHttpsServer& s, LoopbackHttpServer&) {
                          // The body is over 100 KiB, beyond the fixture's 64 KiB MaxTextBytes.
                          s.route("/quorvane.txt",
                                  CannedResponse::ok(kID + "\r\n" + std::string(100 * 1024, 'x'),
                                                     "text/plain"));
                          return s.url("");
                      },
                      true},
        // Only https: a plain server that would answer is never asked, not
        // even through a redirect.
        FailedRefresh{"PlainHttpAddress",
                      [](LoopbackHttpsServer&, LoopbackHttpServer& p) {
                          // An http address is refused before any request, so neither server
                          // counts one.
                          p.route("/quorvane.txt", CannedResponse::ok(kID + "\r\nVMR=9\r\n"));
                          return p.url("");
                      },
                      false},
        FailedRefresh{"RedirectToPlainHttp",
                      [](LoopbackHttpsServer& s, LoopbackHttpServer& p) {
                          p.route("/quorvane.txt", CannedResponse::ok(kID + "\r\nVMR=9\r\n"));
                          // The https server is asked once, and its redirect to the plain server
                          // is not followed.
                          s.route("/quorvane.txt",
                                  CannedResponse::redirect(p.url("/quorvane.txt")));
                          return s.url("");
                      },
                      true}),
    [](const ::testing::TestParamInfo<FailedRefresh>& refresh) { return refresh.param.name; });

TEST_F(DownloadOptions, AServerWhoseCertificateIsNotTrustedIsRefused) {
    writeFile(dir / "quorvane.txt", oldFile);
    server.route("/quorvane.txt", CannedResponse::ok(kID + "\r\nVMR=9.9.9\r\n"));
    // With no CA file, the test server's certificate is not trusted and the connection fails
    // before any HTTP request is counted.
    http.SetCAFile("");
    TdmRemoteOpt remote = makeRemote(server.url(""));
    remote.DownloadOptions();
    EXPECT_EQ(readFile(dir / "quorvane.txt"), oldFile);
    EXPECT_EQ(remote.GetRemoteOption("VMR"), "6.2.0");
    EXPECT_EQ(server.requestCount(), 0u);
}

// A maker's site that the build was not given is never asked: every request
// of the module would pass the proxy, which sees none.
TEST_F(DownloadOptions, WithoutAMakersSiteNothingIsAskedAndNothingChanges) {
    // A proxy that counts requests shows that neither an empty maker site nor one under a reserved
    // example name is ever asked.
    LoopbackHttpServer proxy;
    proxy.setProxyMode();
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    writeFile(dir / "quorvane.txt", oldFile);
    for (const std::string maker : {"", "https://www.velmora.example"}) {
        TdmRemoteOpt remote = makeRemote(maker);
        const Lines before = remote.Options;
        remote.DownloadOptions();
        EXPECT_EQ(readFile(dir / "quorvane.txt"), oldFile) << maker;
        EXPECT_EQ(remote.Options, before) << maker;
    }
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
}

// With no file beforehand, the failed refresh (no route) writes no file and the list stays empty.
TEST_F(DownloadOptions, WithoutAFileAFailedRefreshWritesNone) {
    TdmRemoteOpt remote = makeRemote(server.url(""));
    remote.DownloadOptions();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir / "quorvane.txt")));
    EXPECT_TRUE(remote.Options.empty());
}

}  // namespace
