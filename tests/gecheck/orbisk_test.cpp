// The earth-view check: its sequence against the loopback servers (the
// remote options over https, the installer over http), scripted answers in
// place of message boxes and a launcher that only records what it would
// have run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gecheck/orbisk_window.h"
#include "platform/launcher.h"
#include "services/log.h"
#include "services/name_value_list.h"
#include "services/registry_store.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/program_copies.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unreadable_answers.h"
#include "web/site_config.h"

namespace {

using namespace std::chrono_literals;
using qv::DialogAnswer;
using qv::test::CannedResponse;
using qv::test::readFile;
using qv::test::writeFile;

std::string sha256Hex(const std::string& data) {
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Records each run, with what the file held and whether it could run.
class FakeLauncher final : public qv::Launcher {
  public:
    struct Run {
        std::string program;
        std::string contents;
        bool executable;
    };
    bool startDetached(const std::string&, const std::vector<std::string>&) override {
        return false;
    }
    bool runAndWait(const std::string& program, const std::vector<std::string>&) override {
        runs.push_back(
            {program, readFile(program),
             QFile::permissions(QString::fromStdString(program)).testFlag(QFile::ExeOwner)});
        return true;
    }
    std::vector<Run> runs;
};

const std::string kInstaller = std::string(300 * 1024, 'g') + "installer end";
constexpr const char* kViewerKey = "Software\\Google\\Google Earth Plus";

class Orbisk : public ::testing::Test {
  protected:
    Orbisk() : http(dialogs, "Check Google Earth") {
        THTTPLimits limits;
        limits.ConnectTimeout = 5s;
        limits.StallTime = 5s;
        http.SetLimits(limits);
        http.SetCAFile(qv::test::LoopbackHttpsServer::caFile());
        installers.route("/earth/GoogleEarthWin.exe",
                         CannedResponse::ok(kInstaller, "application/octet-stream"));
    }
    ~Orbisk() override { CloseLog(); }

    std::string folder() const { return dir.Path().string() + "/"; }
    std::string installerPath() const { return dir / "GoogleEarthWin.exe"; }
    std::string installerURL() const { return installers.url("/earth/GoogleEarthWin.exe"); }

    // The remote options of the maker's site and of the program folder: the
    // FileID line and these entries.
    static std::string remoteFile(const std::vector<std::string>& entries) {
        std::string text = "FileID=Quorvane upgrade info\r\n";
        for (const std::string& e : entries) {
            text += e + "\r\n";
        }
        return text;
    }
    void localOptions(const std::vector<std::string>& entries) {
        writeFile(dir / "quorvane.txt", remoteFile(entries));
    }
    std::vector<std::string> installerOptions(const std::string& checksum) const {
        return {"GEDownload=" + installerURL(), "GESHA256=" + checksum};
    }

    // The viewer's folder in the current user's registry.
    void registerViewer(const std::string& viewerFolder) {
        TRegistry registry(registryFile);
        ASSERT_TRUE(registry.OpenKey(kViewerKey, true));
        registry.WriteString("InstallDir", viewerFolder);
    }

    TOrbiskContext context() {
        return {.Dialogs = dialogs,
                .Launcher = launcher,
                .HTTP = http,
                .AppDir = folder(),
                .RegistryFile = registryFile,
                .Sites = sites,
                .Terminate = terminate};
    }

    // The window, its start timer stopped: the tests run the sequence.
    TfrmOrbisk& form() {
        if (!form_) {
            form_ = std::make_unique<TfrmOrbisk>(context());
            form_->tmStart.stop();
        }
        return *form_;
    }

    // Closes the log and gives the texts of its lines, without their times.
    std::vector<std::string> loggedTexts() const {
        CloseLog();
        const std::string log = readFile(dir / "VX.log");
        std::vector<std::string> texts;
        for (std::size_t start = 0; start < log.size();) {
            const std::size_t end = log.find("\r\n", start);
            texts.push_back(log.substr(start + 14, end - start - 14));  // after "hh:nn:ss.zzz: "
            start = end + 2;
        }
        return texts;
    }

    void answer(DialogAnswer a) { dialogs.script(a); }
    std::size_t webRequests() const { return maker.requestCount() + installers.requestCount(); }
    int progress() { return form().findChild<QProgressBar*>("prg")->value(); }
    bool questionAsked() const {
        return !dialogs.shown().empty() && dialogs.shown()[0].text == kInstallGEQuestion;
    }

    qvtest::TempFolder dir;
    qvtest::TempFolder home;
    const std::string registryFile = home / "registry.ini";
    qv::test::ScriptedDialogs dialogs;
    FakeLauncher launcher;
    THTTP http;
    qv::test::LoopbackHttpsServer maker;
    qv::test::LoopbackHttpServer installers;
    // The maker's site and the installers' download site.
    TRemoteSites sites{.Maker = maker.url(""), .GEDownload = installers.url("")};
    int terminated = 0;
    std::function<void()> terminate = [this] { ++terminated; };

  private:
    std::unique_ptr<TfrmOrbisk> form_;
};

// The viewer is this test program, which carries the project's version
// block (major version 6).
struct ViewerCase {
    const char* name;
    const char* geVersion;
    bool asked;
};

class ViewerVersion : public Orbisk, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(ViewerVersion, ANewEnoughViewerNeedsNoQuestionAndNoWebAccess) {
    registerViewer(QCoreApplication::applicationDirPath().toStdString());
    localOptions({"GEFile=" + QCoreApplication::applicationName().toStdString(),
                  std::string("GEVersion=") + GetParam().geVersion});
    answer(DialogAnswer::No);
    form().tmStartTimer();
    EXPECT_EQ(questionAsked(), GetParam().asked);
    EXPECT_EQ(webRequests(), 0u);
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_EQ(terminated, 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, ViewerVersion,
                         ::testing::Values(ViewerCase{"Same", "6", false},
                                           ViewerCase{"Older", "4", false},
                                           ViewerCase{"NotANumberMeansFour", "four", false},
                                           ViewerCase{"Newer", "7", true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Orbisk, AViewerFileWithoutVersionInformationReadsAsMajorVersionZero) {
    writeFile(dir / "googleearth.exe", "not a program of ours");
    registerViewer(dir.Path().string());
    std::vector<std::string> info;
    form().ReadVersionInfo(info, dir / "googleearth.exe");
    EXPECT_EQ(info.size(), 14u);
    for (const std::string& line : info) {
        EXPECT_EQ(line.substr(line.find('=')), "=?") << line;
    }
    // The defaults apply without "quorvane.txt": GEVersion 4 against 0.
    form().tmStartTimer();
    EXPECT_TRUE(questionAsked());
}

TEST_F(Orbisk, ItsVersionReaderLogsAndNeedsAFileName) {
    writeFile(dir / "Logging.txt", "");
    OpenLog(folder());
    std::vector<std::string> info;
    form().ReadVersionInfo(info, QCoreApplication::applicationFilePath().toStdString());
    EXPECT_EQ(GetListValue(info, "MajorVersion"), "6");
    EXPECT_EQ(GetListValue(info, "FileVersion").substr(0, 2), "6.");
    form().ReadVersionInfo(info, "");
    EXPECT_EQ(GetListValue(info, "MajorVersion"), "?");
    EXPECT_EQ(GetListValue(info, "CompanyName"), "?");
    EXPECT_EQ(loggedTexts(),
              (std::vector<std::string>{"Orbisk: Form is created.", "ReadVersionInfo entered",
                                        "ReadVersionInfo done.", "ReadVersionInfo entered"}));
}

TEST_F(Orbisk, AnswerNoDownloadsAndRunsNothing) {
    localOptions(installerOptions(sha256Hex(kInstaller)));
    answer(DialogAnswer::No);
    form().tmStartTimer();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0], (qv::Message{.text = kInstallGEQuestion,
                                               .caption = "Quorvane Setup",
                                               .icon = qv::MessageIcon::Question,
                                               .buttons = qv::MessageButtons::YesNo,
                                               .topmost = true,
                                               .kind = std::nullopt}));
    EXPECT_EQ(webRequests(), 0u);
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_EQ(readFile(installerPath()), "<missing>");
    EXPECT_EQ(terminated, 1);
}

TEST_F(Orbisk, AnInstallerAlreadyThereAndMatchingRunsWithoutWebAccess) {
    localOptions(installerOptions(sha256Hex(kInstaller)));
    writeFile(installerPath(), kInstaller);
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_EQ(webRequests(), 0u);
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0].program, installerPath());
    EXPECT_TRUE(launcher.runs[0].executable);
    EXPECT_EQ(dialogs.shown().size(), 1u);  // the question alone
    EXPECT_EQ(terminated, 1);
}

TEST_F(Orbisk, AnInstallerAlreadyThereThatDoesNotMatchIsDeletedAndNotRun) {
    localOptions(installerOptions(sha256Hex("another installer")));
    writeFile(installerPath(), kInstaller);
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_EQ(webRequests(), 0u);
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_EQ(readFile(installerPath()), "<missing>");
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, kGEChecksumMismatchText);
    EXPECT_EQ(dialogs.shown()[1].kind, qv::MessageKind::Error);
}

TEST_F(Orbisk, AnInstallerThereWithoutAChecksumIsNotRun) {
    localOptions({"GEDownload=" + installerURL()});
    writeFile(installerPath(), kInstaller);
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_EQ(readFile(installerPath()), kInstaller);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, kGENoChecksumText);
}

TEST_F(Orbisk, AMissingInstallerIsDownloadedWithTheWebOptionsCheckedAndRun) {
    writeFile(dir / "Logging.txt", "");
    OpenLog(folder());
    // The local file knows no checksum; the maker's current one does.
    localOptions({"GEDownload=" + installerURL()});
    const std::string current = remoteFile(installerOptions(sha256Hex(kInstaller)));
    maker.route("/quorvane.txt", CannedResponse::ok(current, "text/plain"));
    answer(DialogAnswer::Yes);
    form().tmStartTimer();

    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0].contents, kInstaller);
    EXPECT_TRUE(launcher.runs[0].executable);
    EXPECT_EQ(maker.requestCount(), 1u);
    EXPECT_EQ(installers.requestCount(), 1u);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    // The web copy is read into memory only.
    EXPECT_EQ(readFile(dir / "quorvane.txt"), remoteFile({"GEDownload=" + installerURL()}));
    EXPECT_EQ(progress(), 2);  // 300 KiB of 15000000 bytes
    EXPECT_EQ(terminated, 1);

    EXPECT_EQ(loggedTexts(),
              (std::vector<std::string>{"Orbisk: Form is created.", "Orbisk: Quorvane.txt loaded",
                                        "GEOK Entered", "GEExists entered",
                                        "Loading QuorvaneText from web site", "Downloading GE",
                                        "Downloading GE", "GEExists entered", "Installing GE"}));
}

// The download site answers garbage: what arrived is deleted, nothing is
// left in the folder, and the message says what the user can do about it.
TEST_F(Orbisk, ADownloadThatDoesNotMatchIsDeletedAndNotRun) {
    maker.route(
        "/quorvane.txt",
        CannedResponse::ok(remoteFile(installerOptions(sha256Hex(kInstaller))), "text/plain"));
    installers.route("/earth/GoogleEarthWin.exe",
                     CannedResponse::ok(qv::test::RandomBytes(300 * 1024), "text/html"));
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_EQ(installers.requestCount(), 1u);
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_TRUE(QDir(QString::fromStdString(folder())).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    const std::string said = dialogs.shown()[1].text;
    EXPECT_EQ(said, kGEChecksumMismatchText);
    EXPECT_NE(said.find("Install Quorvane's program folder again"), std::string::npos) << said;
    EXPECT_EQ(said.find("try again later"), std::string::npos) << said;
    EXPECT_EQ(terminated, 1);
}

// A download that the site refuses says what happened: an answer of 404 is
// the site's word that it has no such file, not a failed connection (which
// the Offline cases below tell).
struct DownloadFailure {
    const char* name;
    int status;  // the download site's answer
    std::string said;
};

class FailedDownload : public Orbisk, public ::testing::WithParamInterface<DownloadFailure> {};

TEST_P(FailedDownload, SaysWhatHappened) {
    localOptions(installerOptions(sha256Hex(kInstaller)));
    installers.route("/earth/GoogleEarthWin.exe", CannedResponse::withStatus(GetParam().status));
    maker.route("/quorvane.txt", CannedResponse::withStatus(404));
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_TRUE(launcher.runs.empty());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, GetParam().said);
    EXPECT_EQ(dialogs.shown()[1].kind, qv::MessageKind::Warning);
    EXPECT_TRUE(QDir(QString::fromStdString(folder()))
                    .entryList(QDir::Files)
                    .filter("GoogleEarthWin")
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedDownload,
    ::testing::Values(DownloadFailure{"NotThere", 404, kGENotOnSiteText},
                      DownloadFailure{"ServerError", 503,
                                      "The Google Earth installer could not be downloaded: the "
                                      "download site answered with error 503.\r\nPlease try "
                                      "again later. Nothing was installed."}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The maker's site answers that it has no remote options: their defaults
// serve, without a checksum, so nothing is fetched; the message says what
// the site answered.
TEST_F(Orbisk, WithoutTheWebOptionsTheDefaultsServeAndNothingUncheckedIsFetched) {
    maker.route("/quorvane.txt", CannedResponse::withStatus(404));
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_EQ(maker.requestCount(), 1u);
    EXPECT_EQ(installers.requestCount(), 0u);
    EXPECT_EQ(RemoteOptionValue(form().RemoteOpts(), "GEFile"), "googleearth.exe");
    EXPECT_EQ(form().RemoteOpts().size(), 10u);
    EXPECT_EQ(form().InstallerPath(), folder() + "GoogleEarthWin.exe");
    EXPECT_TRUE(launcher.runs.empty());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, kGEOptionsNotOnSiteText);
    EXPECT_EQ(terminated, 1);
}

// Offline: neither the web copy of the remote options nor the installer
// arrives. The local file's values (its checksum among them) stay, and the
// user is told that the connection failed.
struct OfflineCase {
    const char* name;
    CannedResponse webOptions;
};

class Offline : public Orbisk, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(Offline, KeepsTheLocalOptionsAndSaysTheConnectionFailed) {
    localOptions({"GEDownload=http://127.0.0.1:1/earth/GoogleEarthWin.exe",
                  "GESHA256=" + sha256Hex(kInstaller), "GEVersion=5"});
    maker.route("/quorvane.txt", GetParam().webOptions);
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_EQ(maker.requestCount(), 1u);
    EXPECT_EQ(RemoteOptionValue(form().RemoteOpts(), "GESHA256"), sha256Hex(kInstaller));
    EXPECT_EQ(RemoteOptionValue(form().RemoteOpts(), "GEVersion"), "5");
    EXPECT_TRUE(launcher.runs.empty());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, kGEConnectionFailedText);
    EXPECT_EQ(dialogs.shown()[1].kind, qv::MessageKind::Warning);
    EXPECT_EQ(terminated, 1);
}

INSTANTIATE_TEST_SUITE_P(
    WebOptions, Offline,
    ::testing::Values(OfflineCase{"NotThere", CannedResponse::withStatus(404)},
                      OfflineCase{"NotOurs", CannedResponse::ok("<html>Sign in to the Wi-Fi</html>",
                                                                "text/html")}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Orbisk, AFileThatIsNotOursGivesWayToTheDefaults) {
    localOptions({"GEVersion=9"});
    writeFile(dir / "quorvane.txt", "FileID=quorvane upgrade info\r\nGEVersion=9\r\n");
    EXPECT_TRUE(form().LoadRemoteOptions(true));
    EXPECT_EQ(RemoteOptionValue(form().RemoteOpts(), "GEVersion"), "4");
    EXPECT_EQ(RemoteOptionValue(form().RemoteOpts(), "FileID"), "Quorvane upgrade info");
    EXPECT_EQ(RemoteOptionValue(form().RemoteOpts(), "GESearchKey"), "");  // not one of the ten
}

struct ProgressCase {
    std::int64_t bytes;
    int position;
};

class Progress : public Orbisk, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, TakesTheInstallerToBeFifteenMillionBytes) {
    std::int64_t left = GetParam().bytes;
    while (left > 0) {
        const std::int64_t block = std::min<std::int64_t>(left, 1 << 20);
        http.HTTPDocData(nullptr, static_cast<std::size_t>(block));
        left -= block;
    }
    form().HTTPProgress(http);
    EXPECT_EQ(progress(), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Progress,
                         ::testing::Values(ProgressCase{0, 0}, ProgressCase{75000, 0},
                                           ProgressCase{225000, 2}, ProgressCase{7500000, 50},
                                           ProgressCase{15000000, 100},
                                           ProgressCase{40000000, 100}));

TEST_F(Orbisk, ClosingDuringTheDownloadStopsItAndInstallsNothing) {
    // Closing the window ends the program, which ends the waiting request.
    terminate = [this] {
        ++terminated;
        QCoreApplication::quit();
    };
    maker.route(
        "/quorvane.txt",
        CannedResponse::ok(remoteFile(installerOptions(sha256Hex(kInstaller))), "text/plain"));
    installers.route("/earth/GoogleEarthWin.exe", CannedResponse::held(kInstaller, 160000));
    answer(DialogAnswer::Yes);
    // The user closes the window once the first part has arrived.
    QObject::connect(form().findChild<QProgressBar*>("prg"), &QProgressBar::valueChanged, &form(),
                     [this] { QTimer::singleShot(0, &form(), [this] { form().close(); }); });
    QTimer::singleShot(0, &form(), [this] { form().tmStartTimer(); });
    QCoreApplication::exec();

    EXPECT_EQ(installers.requestCount(), 1u);
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_TRUE(QDir(QString::fromStdString(folder())).entryList(QDir::Files).isEmpty());
    EXPECT_GE(terminated, 2);  // the close, then the end of the sequence
}

TEST_F(Orbisk, TheSequenceStartsByItselfAfterTheWindowIsCreated) {
    QEventLoop loop;
    terminate = [this, &loop] {
        ++terminated;
        loop.quit();
    };
    const TfrmOrbisk own(context());
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a safety limit only
    loop.exec();
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(questionAsked());
}

// Sites the build was not given: with no installer in the folder there is
// nothing to offer. The window says so instead of asking and stays open; no
// request is made (the proxy that every request would pass sees none).
TEST_F(Orbisk, WithoutAnInstallerOrADownloadSiteItAsksNothingAndSaysSo) {
    qv::test::LoopbackHttpServer proxy;
    proxy.setProxyMode();
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    writeFile(dir / "Logging.txt", "");
    OpenLog(folder());
    sites = {.Maker = "", .GEDownload = ""};
    form().show();
    form().tmStartTimer();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(terminated, 0) << "open until the user closes it";
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().findChild<QLabel*>("labStatus")->text().toStdString(),
              kGEDownloadNotConfiguredText);
    EXPECT_FALSE(form().findChild<QProgressBar*>("prg")->isVisible());
    EXPECT_EQ(proxy.requestCount() + webRequests(), 0u);
    QCoreApplication::processEvents();  // laid out as the user sees it
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(form().grab().save(QUORVANE_ARTIFACTS_DIR "/orbisk_not_configured.png"));
    form().close();
    EXPECT_EQ(terminated, 1);
    const std::vector<std::string> log = loggedTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), kGEDownloadNotConfiguredText), log.end());

    // A download address under a reserved example domain is no site either.
    dialogs.clear();
    localOptions({"GEDownload=https://dl.google.example/earth/GoogleEarthWin.exe",
                  "GESHA256=" + sha256Hex(kInstaller)});
    TfrmOrbisk again(context());
    again.tmStart.stop();
    again.tmStartTimer();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(proxy.requestCount(), 0u);
}

// The maker's current options may name a download site that the local ones
// lack; when they do not either, the window says so once asked.
TEST_F(Orbisk, TheMakersCurrentOptionsMayNameTheDownload) {
    sites.GEDownload = "";
    maker.route(
        "/quorvane.txt",
        CannedResponse::ok(remoteFile(installerOptions(sha256Hex(kInstaller))), "text/plain"));
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_TRUE(questionAsked());
    EXPECT_EQ(installers.requestCount(), 1u);
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(terminated, 1);

    maker.route("/quorvane.txt", CannedResponse::ok(remoteFile({"GEVersion=4"}), "text/plain"));
    QFile::remove(QString::fromStdString(installerPath()));
    dialogs.clear();
    answer(DialogAnswer::Yes);
    TfrmOrbisk again(context());
    again.tmStart.stop();
    again.tmStartTimer();
    EXPECT_TRUE(questionAsked());
    EXPECT_EQ(installers.requestCount(), 1u) << "no second download";
    EXPECT_EQ(again.findChild<QLabel*>("labStatus")->text().toStdString(),
              kGEDownloadNotConfiguredText);
    EXPECT_EQ(terminated, 1) << "open until the user closes it";
}

// The delivered file names the setup by its path alone when the build was
// given no download site: the setup in the program folder still installs.
TEST_F(Orbisk, TheDeliveredSetupInstallsWithoutAnySite) {
    sites = {.Maker = "", .GEDownload = ""};
    const std::vector<std::string> delivered = {"GEDownload=/earth/GoogleEarthWin.exe",
                                                "GESHA256=" + sha256Hex(kInstaller)};
    localOptions(delivered);
    writeFile(installerPath(), kInstaller);
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_TRUE(questionAsked());
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0].program, installerPath());
    EXPECT_EQ(webRequests(), 0u);
    EXPECT_EQ(terminated, 1);
}

// Without a maker's site the web copy is not asked for: the local list stays
// as it was (a failed request would have left only the defaults).
TEST_F(Orbisk, WithoutAMakersSiteTheLocalOptionsServe) {
    sites.Maker = "";
    localOptions(installerOptions(sha256Hex(kInstaller)));
    answer(DialogAnswer::Yes);
    form().tmStartTimer();
    EXPECT_EQ(RemoteOptionValue(form().RemoteOpts(), "GESHA256"), sha256Hex(kInstaller));
    EXPECT_EQ(maker.requestCount(), 0u);
    EXPECT_EQ(installers.requestCount(), 1u);
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0].contents, kInstaller);
    EXPECT_EQ(dialogs.shown().size(), 1u);  // the question alone
}

TEST_F(Orbisk, WindowScreenshot) {
    form().show();
    http.HTTPDocData(nullptr, 6000000);
    form().HTTPProgress(http);
    const QImage image = form().grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(form().windowTitle(), "Quorvane 6: Checking Google Earth");
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(image.save(QUORVANE_ARTIFACTS_DIR "/orbisk.png"));
}

// The real program with the store that QUORVANE_REGISTRY_FILE names, where a
// new enough viewer (this test program) is registered: it ends by itself,
// without its question (which would keep it waiting).
TEST_F(Orbisk, TheProgramUsesTheStoreThatTheEnvironmentNames) {
    registerViewer(QCoreApplication::applicationDirPath().toStdString());
    localOptions({"GEFile=" + QCoreApplication::applicationName().toStdString(), "GEVersion=4"});
    qvtest::TempFolder locks;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_PROGRAM_FOLDER", QString::fromStdString(folder()));
    env.insert("QUORVANE_LOCK_FOLDER", QString::fromStdString(locks.Path().string()));
    env.insert("QUORVANE_REGISTRY_FILE", QString::fromStdString(registryFile));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess orbisk;
    orbisk.setProcessEnvironment(env);
    orbisk.start(QUORVANE_ORBISK_PROGRAM, {});
    const bool ended = orbisk.waitForFinished(20000);
    if (!ended) {
        orbisk.kill();
        orbisk.waitForFinished();
    }
    EXPECT_TRUE(ended) << "it waits at its question: the viewer was not found";
    EXPECT_EQ(orbisk.exitCode(), 0);
}

// Two copies of the real program: the first waits at its question.
TEST_F(Orbisk, ASecondCopyEndsAtOnce) {
    qvtest::TempFolder locks;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_PROGRAM_FOLDER", QString::fromStdString(folder()));
    env.insert("QUORVANE_LOCK_FOLDER", QString::fromStdString(locks.Path().string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Path().string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    qv::test::ExpectASecondCopyEndsAtOnce(QUORVANE_ORBISK_PROGRAM, env, locks.Path().string(),
                                          "Orbisk");
}

TEST_F(Orbisk, WithoutADesktopItSaysSoPlainlyAndTouchesNothing) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_PROGRAM_FOLDER", QString::fromStdString(folder()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Path().string()));
    qv::test::ExpectWithoutADesktopItSaysSo(QUORVANE_ORBISK_PROGRAM, env, "Orbisk");
    EXPECT_FALSE(std::filesystem::exists(folder() + "VX.log"));
}

}  // namespace
