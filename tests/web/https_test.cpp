// Requests over TLS: certificate checks against the CA-file setting, and the
// https-only rule for files that decide what the program runs.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/scripted_dialogs.h"
#include "web/http.h"

namespace {

using namespace std::chrono_literals;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;
using qv::test::LoopbackHttpsServer;

class HttpsTest : public ::testing::Test {
  protected:
    HttpsTest() : http(dialogs, "Quorvane 6") {
        THTTPLimits limits;
        limits.ConnectTimeout = 5s;
        limits.StallTime = 5s;
        http.SetLimits(limits);
        http.SetCAFile(LoopbackHttpsServer::caFile());
    }

    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    LoopbackHttpsServer server;
    LoopbackHttpServer plain;
};

TEST_F(HttpsTest, TrustedServerAnswersThroughTheFront) {
    server.route("/quorvane.txt", CannedResponse::ok("FileID=Quorvane upgrade info\r\n"));
    std::string s;
    ASSERT_TRUE(http.GetToString(server.url("/quorvane.txt?x=1"), s, true, TSchemes::HttpsOnly));
    EXPECT_EQ(s, "FileID=Quorvane upgrade info\r\n");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/quorvane.txt?x=1");
}

TEST_F(HttpsTest, DownloadOverHttpsOnlyStoresTheFile) {
    const std::string body(200 * 1024, 'q');
    server.route("/f", CannedResponse::ok(body, "application/octet-stream"));
    QTemporaryDir dir;
    const QString file = dir.filePath("f");
    ASSERT_TRUE(http.DownloadToFile(server.url("/f"), file.toStdString(), true, nullptr,
                                    TSchemes::HttpsOnly));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), body);
}

TEST_F(HttpsTest, ServerOutsideTheTrustedAuthoritiesIsRefused) {
    server.route("/page", CannedResponse::ok("secret"));
    // The system's authorities do not know the loopback certificate.
    http.SetCAFile("");
    std::string s = "left over";
    EXPECT_FALSE(http.GetToString(server.url("/page"), s, false));
    EXPECT_EQ(s, "");
    EXPECT_EQ(server.requestCount(), 0u) << "no request is sent to an unchecked server";
    EXPECT_EQ(dialogs.shown().size(), 1u) << "the network message";
}

TEST_F(HttpsTest, HttpsOnlyRefusesAPlainAddress) {
    plain.route("/quorvane.txt", CannedResponse::ok("FileID=Quorvane upgrade info"));
    std::string s;
    EXPECT_FALSE(http.GetToString(plain.url("/quorvane.txt"), s, true, TSchemes::HttpsOnly));
    EXPECT_EQ(plain.requestCount(), 0u);
    EXPECT_TRUE(http.GetToString(plain.url("/quorvane.txt"), s, true)) << "allowed otherwise";
}

TEST_F(HttpsTest, HttpsOnlyRefusesARedirectToPlainHttp) {
    plain.route("/quorvane.txt", CannedResponse::ok("FileID=Quorvane upgrade info"));
    server.route("/moved", CannedResponse::redirect(plain.url("/quorvane.txt")));
    QTemporaryDir dir;
    const std::string file = dir.filePath("quorvane.txt").toStdString();
    EXPECT_FALSE(
        http.DownloadToFile(server.url("/moved"), file, true, nullptr, TSchemes::HttpsOnly));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(plain.requestCount(), 0u) << "the plain address is never asked";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));

    std::string s;
    EXPECT_TRUE(http.GetToString(server.url("/moved"), s, true)) << "followed otherwise";
    EXPECT_EQ(plain.requestCount(), 1u);
}

}  // namespace
