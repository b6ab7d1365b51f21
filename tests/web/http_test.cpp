#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/scripted_dialogs.h"
#include "web/http.h"

namespace {

using qv::test::readFile;
using qv::test::writeFile;

using namespace std::chrono_literals;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;

// A body of every byte value, long enough to arrive in several blocks.
std::string binaryBody(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return body;
}

class HttpTest : public ::testing::Test {
  protected:
    HttpTest() : http(dialogs, "Quorvane 6") {
        THTTPLimits limits;
        limits.ConnectTimeout = 2s;
        limits.StallTime = 1s;
        http.SetLimits(limits);
    }

    QString path(const char* name) const { return dir.filePath(name); }

    // For answers that the test holds back: no stall time-out may end the
    // request, however slowly a loaded machine runs the test.
    void useLimitsThatNeverEndAHeldAnswer() {
        THTTPLimits limits;
        limits.ConnectTimeout = 2s;
        http.SetLimits(limits);
    }
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files); }

    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    LoopbackHttpServer server;
    QTemporaryDir dir;
};

struct FileNameCase {
    const char* url;
    const char* expected;
};

class ExtractURLFileName : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(ExtractURLFileName, TakesWhatFollowsTheLastSlash) {
    EXPECT_EQ(THTTP::ExtractURLFileName(GetParam().url), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractURLFileName,
    ::testing::Values(FileNameCase{"https://downloads.example.com/ge/GoogleEarthSetup.exe",
                                   "GoogleEarthSetup.exe"},
                      FileNameCase{"https://downloads.example.com/ge/", ""},
                      FileNameCase{"setup.exe", "setup.exe"}, FileNameCase{"", ""},
                      FileNameCase{"a/b?x=1/2", "2"}));

TEST_F(HttpTest, NetworkMessageTextNamesTheProgram) {
    EXPECT_EQ(NetworkMessageText("Quorvane 6"),
              "Quorvane 6 has encountered a problem connecting to the Internet.\r\n"
              "This may be temporary, so you can try again in ten minutes or so.\r\n"
              "If the problem persists, please contact:\r\n\r\n support@velmora.example\r\n\r\n"
              "for assistance.");
}

TEST_F(HttpTest, DownloadStoresTheBodyByteExactWithCountAndProgress) {
    const std::string body = binaryBody(300 * 1024);
    server.route("/setup.exe", CannedResponse::ok(body, "application/octet-stream"));
    writeFile(path("setup.exe"), "an older installer");
    std::vector<std::int64_t> totals;
    const bool ok = http.DownloadToFile(server.url("/setup.exe"), path("setup.exe").toStdString(),
                                        false, [&](THTTP& sender) {
                                            EXPECT_EQ(&sender, &http);
                                            totals.push_back(sender.Total());
                                        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFile(path("setup.exe")), body);
    EXPECT_EQ(http.Total(), static_cast<std::int64_t>(body.size()));
    ASSERT_GE(totals.size(), 2u) << "one call per received block";
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_GT(totals.front(), 0);
    EXPECT_EQ(totals.back(), static_cast<std::int32_t>(body.size()));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(filesInDir(), QStringList{"setup.exe"}) << "no temporary file is left";
}

TEST_F(HttpTest, DownloadWithoutProgressEventStillCounts) {
    server.route("/f", CannedResponse::ok("12345"));
    EXPECT_TRUE(http.DownloadToFile(server.url("/f"), path("f").toStdString(), true, nullptr));
    EXPECT_EQ(http.Total(), 5);
}

TEST_F(HttpTest, FixedRequestSettingsAreSent) {
    server.route("/page", CannedResponse::ok("x"));
    std::string s;
    ASSERT_TRUE(http.GetToString(server.url("/page"), s, true));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/page");
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0");
    EXPECT_EQ(r.header("Accept"), "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    EXPECT_FALSE(r.header("Pragma"));
    EXPECT_FALSE(r.header("Authorization"));
}

class FailingStatus : public HttpTest, public ::testing::WithParamInterface<int> {};

TEST_P(FailingStatus, LeavesAnExistingFileUntouchedAndShowsTheMessage) {
    server.route("/setup.exe", CannedResponse::withStatus(GetParam(), "error page"));
    writeFile(path("setup.exe"), "the good installer");
    int progressCalls = 0;
    EXPECT_FALSE(http.DownloadToFile(server.url("/setup.exe"), path("setup.exe").toStdString(),
                                     false, [&](THTTP&) { ++progressCalls; }));
    EXPECT_EQ(readFile(path("setup.exe")), "the good installer");
    EXPECT_EQ(filesInDir(), QStringList{"setup.exe"});
    EXPECT_EQ(progressCalls, 0) << "an error page is no body";
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const qv::Message& m = dialogs.shown()[0];
    EXPECT_EQ(m.caption, "Quorvane");
    EXPECT_EQ(m.icon, qv::MessageIcon::Information);
    EXPECT_EQ(m.buttons, qv::MessageButtons::Ok);
    EXPECT_TRUE(m.topmost);
    EXPECT_EQ(m.text, NetworkMessageText("Quorvane 6"));
}

TEST_P(FailingStatus, GetToStringReturnsNothingOfTheErrorPageAndSilentShowsNoMessage) {
    server.route("/page", CannedResponse::withStatus(GetParam(), "error page"));
    std::string s = "left over";
    EXPECT_FALSE(http.GetToString(server.url("/page"), s, true));
    EXPECT_EQ(s, "");
    std::vector<std::string> lines{"old"};
    EXPECT_FALSE(http.GetToStrings(server.url("/page"), lines, true));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(http.LastStatus(), GetParam()) << "the server's answer, for the caller to tell";
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailingStatus, ::testing::Values(404, 500, 401, 407));

TEST_F(HttpTest, GetToStringsSplitsAtEveryKindOfLineBreak) {
    server.route("/quorvane.txt", CannedResponse::ok("FileID=x\r\nA=1\nB=2\rC=3\r\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(http.GetToStrings(server.url("/quorvane.txt"), lines, true));
    EXPECT_EQ(lines, (std::vector<std::string>{"FileID=x", "A=1", "B=2", "C=3"}));
    EXPECT_EQ(http.LastStatus(), 200);
}

TEST_F(HttpTest, FiveRedirectsAreFollowedTheSixthFails) {
    for (int i = 0; i < 6; ++i) {
        server.route("/r" + std::to_string(i),
                     CannedResponse::redirect(i == 5 ? "/final" : "/r" + std::to_string(i + 1)));
    }
    server.route("/final", CannedResponse::ok("arrived"));
    std::string s;
    EXPECT_TRUE(http.GetToString(server.url("/r1"), s, true));
    EXPECT_EQ(s, "arrived");
    EXPECT_FALSE(http.GetToString(server.url("/r0"), s, true));
    EXPECT_EQ(s, "");
}

TEST_F(HttpTest, RedirectToAnotherSchemeIsRefused) {
    for (const std::string& location :
         {std::string("file:///etc/hostname"),
          "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"}) {
        server.route("/away", CannedResponse::redirect(location));
        writeFile(path("page"), "kept");
        EXPECT_FALSE(
            http.DownloadToFile(server.url("/away"), path("page").toStdString(), true, nullptr))
            << location;
        EXPECT_EQ(readFile(path("page")), "kept");
    }
}

TEST_F(HttpTest, OnlyHttpAndHttpsAddressesAreFetched) {
    std::string s;
    EXPECT_FALSE(http.GetToString("file:///etc/hostname", s, true));
    EXPECT_FALSE(http.GetToString("ftp://127.0.0.1/x", s, true));
    EXPECT_EQ(s, "");
}

TEST_F(HttpTest, CutBodyFailsAndLeavesNoPartialFile) {
    server.route("/setup.exe", CannedResponse::cut(binaryBody(100000), 40000));
    int progressCalls = 0;
    EXPECT_FALSE(http.DownloadToFile(server.url("/setup.exe"), path("setup.exe").toStdString(),
                                     true, [&](THTTP&) { ++progressCalls; }));
    EXPECT_GT(progressCalls, 0) << "the first blocks did arrive";
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST_F(HttpTest, DownloadIntoAMissingFolderFailsWithTheMessage) {
    server.route("/f", CannedResponse::ok("x"));
    EXPECT_FALSE(http.DownloadToFile(server.url("/f"), path("no/such/folder/f").toStdString(),
                                     false, nullptr));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(HttpTest, UnreachableServerFails) {
    std::string s;
    EXPECT_FALSE(http.GetToString(qv::test::closedLoopbackOrigin() + "/", s, false));
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(http.LastStatus(), 0) << "no answer came";
}

TEST_F(HttpTest, TextLongerThanSixteenMebibytesFails) {
    const std::size_t limit = 16u * 1024 * 1024;
    server.route("/big", CannedResponse::ok(std::string(limit + 1, 'a')));
    server.route("/fits", CannedResponse::ok(std::string(limit, 'b')));
    http.SetLimits(THTTPLimits{});  // the program's own limits
    std::string s;
    EXPECT_FALSE(http.GetToString(server.url("/big"), s, true));
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(http.GetToString(server.url("/fits"), s, true));
    EXPECT_EQ(s.size(), limit);
}

TEST_F(HttpTest, ProxyReceivesTheRequestWithItsLogin) {
    LoopbackHttpServer proxy;
    // "scout:tr0ut!" in Base64.
    proxy.setProxyMode("Basic c2NvdXQ6dHIwdXQh");
    proxy.route("/forecast", CannedResponse::ok("via proxy"));
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    http.SetProxyUsername("scout");
    http.SetProxyPassword("tr0ut!");
    http.SetProxyConnection("Keep-Alive");
    std::string s;
    ASSERT_TRUE(http.GetToString("http://weather.example.com/forecast?q=1", s, true));
    EXPECT_EQ(s, "via proxy");
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://weather.example.com/forecast?q=1");
    EXPECT_EQ(requests[0].header("Proxy-Authorization"), "Basic c2NvdXQ6dHIwdXQh");
    EXPECT_EQ(requests[0].header("Proxy-Connection"), "Keep-Alive");
    EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/4.0");
    EXPECT_EQ(requests[0].header("Accept"),
              "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");

    http.SetProxyPassword("wrong");
    EXPECT_FALSE(http.GetToString("http://weather.example.com/forecast", s, true))
        << "407 from the proxy is a failure";
}

// Sets an environment variable for the life of one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { unsetenv(name_); }

  private:
    const char* name_;
};

TEST_F(HttpTest, NoEnvironmentProxyLeaksIn) {
    LoopbackHttpServer proxy;
    proxy.setProxyMode();
    proxy.route("/page", CannedResponse::ok("from the proxy"));
    server.route("/page", CannedResponse::ok("direct"));
    const std::string proxyUrl = proxy.url("");
    const ScopedEnv a("http_proxy", proxyUrl), b("HTTP_PROXY", proxyUrl), c("ALL_PROXY", proxyUrl),
        d("all_proxy", proxyUrl);
    std::string s;
    ASSERT_TRUE(http.GetToString(server.url("/page"), s, true));
    EXPECT_EQ(s, "direct");
    EXPECT_EQ(proxy.requestCount(), 0u);

    // Nor does a no-proxy list send a proxied request past the proxy.
    const ScopedEnv e("no_proxy", "*"), f("NO_PROXY", "*");
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    ASSERT_TRUE(http.GetToString(server.url("/page"), s, true));
    EXPECT_EQ(s, "from the proxy");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpTest, SocksServerIsUsedNeverBypassed) {
    server.route("/page", CannedResponse::ok("direct"));
    http.SetSocksServer("127.0.0.1");
    http.SetSocksPort(std::to_string(qv::test::closedLoopbackPort()));
    std::string s;
    EXPECT_FALSE(http.GetToString(server.url("/page"), s, true));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpTest, LocalAddressIsUsed) {
    server.route("/page", CannedResponse::ok("x"));
    http.SetLocalAddr("127.0.0.2");
    std::string s;
    ASSERT_TRUE(http.GetToString(server.url("/page"), s, true));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].peerAddress, "127.0.0.2");
}

TEST_F(HttpTest, LoginIsSentToItsHostButNotAfterARedirectToAnother) {
    LoopbackHttpServer other("127.0.0.3");
    other.route("/landing", CannedResponse::ok("landed"));
    server.route("/members", CannedResponse::redirect(other.url("/landing")));
    http.SetUsername("angler");
    http.SetPassword("s3cret");
    std::string s;
    ASSERT_TRUE(http.GetToString(server.url("/members"), s, true));
    EXPECT_EQ(s, "landed");
    // "angler:s3cret" in Base64.
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Basic YW5nbGVyOnMzY3JldA==");
    ASSERT_EQ(other.requestCount(), 1u);
    EXPECT_FALSE(other.requests()[0].header("Authorization"));
}

struct BadSetting {
    const char* name;
    void (THTTP::*setter)(std::string);
    std::string value;
};

void PrintTo(const BadSetting& b, std::ostream* os) {
    *os << b.name;
}

class InvalidSetting : public HttpTest, public ::testing::WithParamInterface<BadSetting> {};

TEST_P(InvalidSetting, FailsTheRequestWithTheMessageAndSendsNothing) {
    server.route("/page", CannedResponse::ok("x"));
    const BadSetting& bad = GetParam();
    // Settings that are only used with a server get a usable server first.
    http.SetProxyPort(std::to_string(server.port()));
    http.SetSocksPort("1080");
    if (std::string(bad.name).starts_with("proxy port")) {
        http.SetProxy("127.0.0.1");
    }
    if (std::string(bad.name).starts_with("socks port")) {
        http.SetSocksServer("127.0.0.1");
    }
    (http.*bad.setter)(bad.value);
    std::string s;
    EXPECT_FALSE(http.GetToString(server.url("/page"), s, false));
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(server.requestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, InvalidSetting,
    ::testing::Values(
        BadSetting{"proxy with scheme", &THTTP::SetProxy, "http://127.0.0.1"},
        BadSetting{"proxy with login", &THTTP::SetProxy, "me@127.0.0.1"},
        BadSetting{"proxy with path", &THTTP::SetProxy, "127.0.0.1/x"},
        BadSetting{"proxy with blank", &THTTP::SetProxy, "127.0.0.1 "},
        BadSetting{"proxy port 0", &THTTP::SetProxyPort, "0"},
        BadSetting{"proxy port 65536", &THTTP::SetProxyPort, "65536"},
        BadSetting{"proxy port text", &THTTP::SetProxyPort, "eighty"},
        BadSetting{"proxy port empty", &THTTP::SetProxyPort, ""},
        BadSetting{"socks with scheme", &THTTP::SetSocksServer, "socks5://127.0.0.1"},
        BadSetting{"socks port 70000", &THTTP::SetSocksPort, "70000"},
        BadSetting{"local address with path", &THTTP::SetLocalAddr, "127.0.0.1/8"},
        BadSetting{"user name with line break", &THTTP::SetUsername, "a\r\nX-Evil: 1"},
        BadSetting{"password with NUL", &THTTP::SetPassword, std::string("pa\0ss", 5)},
        BadSetting{"proxy connection with line break", &THTTP::SetProxyConnection, "keep\nalive"},
        BadSetting{"proxy user with line break", &THTTP::SetProxyUsername, "u\n"},
        BadSetting{"socks user code with line break", &THTTP::SetSocksUsercode, "u\r"}));

TEST_F(HttpTest, TimersKeepFiringDuringASlowAnswer) {
    useLimitsThatNeverEndAHeldAnswer();
    // The rest of the body comes only after the tenth tick of the program's
    // own timer: the request gets it only if timers fire while it waits.
    const std::string body = binaryBody(4000);
    server.route("/slow", CannedResponse::held(body, 400));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 10) {
            server.release();
        }
    });
    timer.start(5);
    std::string s;
    ASSERT_TRUE(http.GetToString(server.url("/slow"), s, true));
    EXPECT_EQ(s, body);
    EXPECT_GE(ticks, 10);
}

TEST_F(HttpTest, StalledRequestEndsByItself) {
    server.route("/stall", CannedResponse::stall(binaryBody(10000), 0));
    writeFile(path("f"), "kept");
    EXPECT_FALSE(http.DownloadToFile(server.url("/stall"), path("f").toStdString(), true, nullptr));
    EXPECT_EQ(readFile(path("f")), "kept");
    EXPECT_EQ(filesInDir(), QStringList{"f"});
}

TEST_F(HttpTest, SecondRequestWhileOneWaitsFailsAtOnce) {
    useLimitsThatNeverEndAHeldAnswer();
    const std::string body = binaryBody(3000);
    server.route("/slow", CannedResponse::held(body, 300));
    server.route("/other", CannedResponse::ok("other"));
    std::optional<bool> nested;
    std::string nestedText = "untouched";
    // Once the first blocks are in, a handler run by the event loop starts a
    // second request; only then does the rest of the body come.
    const auto startNested = [&] {
        nested = http.GetToString(server.url("/other"), nestedText, false);
        server.release();
    };
    std::vector<std::int64_t> totals;
    ASSERT_TRUE(
        http.DownloadToFile(server.url("/slow"), path("f").toStdString(), true, [&](THTTP& h) {
            if (totals.empty()) {
                QTimer::singleShot(0, startNested);
            }
            totals.push_back(h.Total());
        }));
    ASSERT_TRUE(nested.has_value());
    EXPECT_FALSE(*nested);
    EXPECT_EQ(nestedText, "");
    EXPECT_EQ(dialogs.shown().size(), 1u) << "the nested request was not silent";
    EXPECT_EQ(readFile(path("f")), body);
    EXPECT_EQ(totals.back(), 3000) << "the waiting request kept its count and handler";
    for (const auto& r : server.requests()) {
        EXPECT_NE(r.target, "/other");
    }
}

TEST_F(HttpTest, ThrowingProgressHandlerFailsTheRequest) {
    server.route("/f", CannedResponse::ok("data"));
    writeFile(path("f"), "kept");
    EXPECT_FALSE(http.DownloadToFile(server.url("/f"), path("f").toStdString(), true,
                                     [](THTTP&) { throw std::runtime_error("handler broke"); }));
    EXPECT_EQ(readFile(path("f")), "kept");
}

TEST_F(HttpTest, QuittingTheProgramAbortsTheRequest) {
    useLimitsThatNeverEndAHeldAnswer();
    // The rest of the body is never released: only quitting can end the
    // request before the server's safety limit sends it whole.
    server.route("/slow", CannedResponse::held(binaryBody(2000), 100));
    std::optional<bool> result;
    bool quitting = false;
    QTimer::singleShot(0, [&] {
        result =
            http.DownloadToFile(server.url("/slow"), path("f").toStdString(), true, [&](THTTP&) {
                // The user quits while the rest is awaited.
                if (!quitting) {
                    quitting = true;
                    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
                }
            });
    });
    QCoreApplication::exec();
    EXPECT_TRUE(quitting);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_TRUE(filesInDir().isEmpty());

    // The module is ready for the next request afterwards.
    server.route("/after", CannedResponse::ok("after"));
    std::string s;
    EXPECT_TRUE(http.GetToString(server.url("/after"), s, true));
    EXPECT_EQ(s, "after");
}

}  // namespace

namespace {

// Bounded requests: the answers are held back by the test server, the
// limits are shortened, and the request has to end by itself.
class BoundedRequest : public HttpTest {
  protected:
    BoundedRequest() {
        // No stall time-out can end a held answer first.
        limits.ConnectTimeout = 2s;
        limits.StallTime = 600s;
    }
    THTTPLimits limits;
};

TEST_F(BoundedRequest, ATextRequestEndsAtItsTotalTimeWithTheMessage) {
    limits.TextTotalTime = 150ms;
    http.SetLimits(limits);
    server.route("/page", CannedResponse::held(std::string(1000, 'p'), 10));
    std::string s;
    EXPECT_FALSE(http.GetToString(server.url("/page"), s, false));
    EXPECT_TRUE(s.empty());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, NetworkMessageText("Quorvane 6"));
    server.release();
}

TEST_F(BoundedRequest, ADownloadThatStaysTooSlowEndsWithTheMessageAndLeavesNoFile) {
    limits.DownloadMinBytesPerSecond = 10000;
    limits.DownloadRateWindow = 100ms;  // 1000 bytes needed in each window
    http.SetLimits(limits);
    server.route("/setup.exe", CannedResponse::held(binaryBody(5000), 10));
    EXPECT_FALSE(http.DownloadToFile(server.url("/setup.exe"), path("setup.exe").toStdString(),
                                     false, nullptr));
    EXPECT_TRUE(filesInDir().isEmpty());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    server.release();
}

TEST_F(BoundedRequest, ADownloadThatKeepsItsRateIsNotEnded) {
    limits.DownloadMinBytesPerSecond = 1;
    limits.DownloadRateWindow = 10s;
    http.SetLimits(limits);
    const std::string body = binaryBody(300000);
    server.route("/setup.exe", CannedResponse::ok(body, "application/octet-stream"));
    EXPECT_TRUE(http.DownloadToFile(server.url("/setup.exe"), path("setup.exe").toStdString(), true,
                                    nullptr));
    EXPECT_EQ(readFile(path("setup.exe")), body);
}

TEST_F(BoundedRequest, ADownloadBeyondTheSizeLimitFailsAndLeavesNoPartialFile) {
    limits.MaxDownloadBytes = 100000;
    http.SetLimits(limits);
    server.route("/big.exe", CannedResponse::ok(binaryBody(100001), "application/octet-stream"));
    server.route("/fits.exe", CannedResponse::ok(binaryBody(100000), "application/octet-stream"));
    writeFile(path("big.exe"), "the old one");
    EXPECT_FALSE(
        http.DownloadToFile(server.url("/big.exe"), path("big.exe").toStdString(), false, nullptr));
    EXPECT_EQ(readFile(path("big.exe")), "the old one");
    EXPECT_EQ(filesInDir(), QStringList{"big.exe"});
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(http.DownloadToFile(server.url("/fits.exe"), path("fits.exe").toStdString(), true,
                                    nullptr));
    EXPECT_EQ(http.Total(), 100000);
}

// Downloads beyond 2 GiB are counted without overflow.
static_assert(std::is_same_v<decltype(std::declval<THTTP&>().Total()), std::int64_t>);

}  // namespace
