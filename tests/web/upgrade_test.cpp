// The upgrade check against the loopback server, with scripted answers and a
// launcher that only records what it would have started.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "services/app_info.h"
#include "services/log.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "web/upgrade.h"

namespace {

using qv::test::readFile;
using qv::test::writeFile;

using namespace std::chrono_literals;
using qv::DialogAnswer;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;

// The digest is given as lower-case hex, the form used for DownloadSHA256 in these tests.
std::string sha256Hex(const std::string& data) {
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Each char is converted to unsigned char first, because std::toupper is undefined for negative
// values other than EOF.
std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Records each start, with what the file held and whether it could run.
class FakeLauncher final : public qv::Launcher {
  public:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        std::string contents;
        bool executable;
    };

    // The file's contents and its owner-execute permission are read at start time, so a test can
    // show that the checked download is the file started and that it was made executable.
    // Reporting true stands for a successful start.
    bool startDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override {
        const QString file = QString::fromStdString(program);
        starts.push_back({program, arguments, readFile(program),
                          QFile::permissions(file).testFlag(QFile::ExeOwner)});
        return true;
    }
    // Waiting runs are never used here and always report failure.
    bool runAndWait(const std::string&, const std::vector<std::string>&) override { return false; }

    std::vector<Start> starts;
};

// 150 * 1024 'i' bytes plus the 13-byte tail give 153,613 bytes, the total the progress handler
// should end on.
const std::string kInstaller = std::string(150 * 1024, 'i') + "installer end";

class Upgrade : public ::testing::Test {
  protected:
    // The installer is served at the path of the default Download address.
    Upgrade() : http(dialogs, "Quorvane 6") {
        THTTPLimits limits;
        limits.ConnectTimeout = 5s;
        limits.StallTime = 5s;
        http.SetLimits(limits);
        server.route("/download/quorvane6setup.exe",
                     CannedResponse::ok(kInstaller, "application/octet-stream"));
    }

    // AppDir carries a trailing "/" so that file names can be appended to it.
    std::string folder() const { return dir.Path().string() + "/"; }
    std::string installerPath() const { return dir / "quorvane6setup.exe"; }
    std::string installerURL() const { return server.url("/download/quorvane6setup.exe"); }

    // Writes "quorvane.txt" with these entries after its FileID line and
    // reads it as the program does at start.
    void remoteOptions(const std::vector<std::string>& entries) {
        std::string text = "FileID=Quorvane upgrade info\r\n";
        for (const std::string& e : entries) {
            text += e + "\r\n";
        }
        writeFile(dir / "quorvane.txt", text);
        remote = std::make_unique<TdmRemoteOpt>(http, folder());
    }

    // An offer of version 6.2.0 at the loopback server with this checksum.
    void offer(const std::string& checksum) {
        // VMR 6.2.0 differs from the 6.1.0 that run passes, so the download is offered.
        remoteOptions({"VMR=6.2.0", "Download=" + installerURL(), "DownloadSHA256=" + checksum});
    }

    // The context uses the temp folder as the program's folder and "6.1.0" as its version. The
    // progress handler records sender.Total() on each call.
    bool run() {
        const TUpgradeContext context{.RemoteOpt = *remote,
                                      .HTTP = http,
                                      .Dialogs = dialogs,
                                      .Launcher = launcher,
                                      .AppDir = folder(),
                                      .VersionText = "6.1.0"};
        return ExecuteUpgrade(context, [this](THTTP& sender) { totals.push_back(sender.Total()); });
    }

    // The messages shown, by text.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const qv::Message& m : dialogs.shown()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    qvtest::TempFolder dir;
    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    LoopbackHttpServer server;
    FakeLauncher launcher;
    std::unique_ptr<TdmRemoteOpt> remote;
    std::vector<std::int64_t> totals;
};

// The installer is downloaded once, one confirmation is asked, and on Yes the file in the
// program's folder is started with no arguments.
TEST_F(Upgrade, RightChecksumAndYesStartsTheInstallerWithoutArguments) {
    offer(sha256Hex(kInstaller));
    dialogs.script(DialogAnswer::Yes);
    EXPECT_TRUE(run());
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/download/quorvane6setup.exe");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0],
              qv::standardMessage(qv::MessageKind::Confirmation,
                                  "A new version of Quorvane was found. Upgrading is free of "
                                  "\r\ncharge. Upgrade now?"));
    ASSERT_EQ(launcher.starts.size(), 1u);
    const FakeLauncher::Start& start = launcher.starts[0];
    EXPECT_EQ(start.program, installerPath());
    EXPECT_TRUE(start.arguments.empty());
    EXPECT_EQ(start.contents, kInstaller) << "the checked file is the one started";
    EXPECT_TRUE(start.executable);
    ASSERT_FALSE(totals.empty()) << "the progress handler follows the download";
    // The last total recorded equals the installer's full size.
    EXPECT_EQ(totals.back(), static_cast<std::int32_t>(kInstaller.size()));
}

// The checksum is read with its blanks trimmed and its hex digits compared without regard to case.
TEST_F(Upgrade, ChecksumIsReadInEitherCaseAndWithoutSurroundingBlanks) {
    offer(" " + upper(sha256Hex(kInstaller)) + " ");
    dialogs.script(DialogAnswer::Yes);
    EXPECT_TRUE(run());
    EXPECT_EQ(launcher.starts.size(), 1u);
}

// On No, the downloaded installer stays on disk and nothing is started.
TEST_F(Upgrade, NoLeavesTheInstallerAndStartsNothing) {
    offer(sha256Hex(kInstaller));
    dialogs.script(DialogAnswer::No);
    EXPECT_FALSE(run());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_EQ(readFile(installerPath()), kInstaller);
}

// A 404 shows only the network message; no question is asked.
TEST_F(Upgrade, NotFoundShowsTheNetworkMessageAsksNothingAndDeletesNothing) {
    offer(sha256Hex(kInstaller));
    server.route("/download/quorvane6setup.exe", CannedResponse::withStatus(404));
    writeFile(installerPath(), "an installer of an earlier try");
    dialogs.script(DialogAnswer::Yes);
    EXPECT_FALSE(run());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{NetworkMessageText("Quorvane 6")});
    EXPECT_TRUE(launcher.starts.empty());
    // Nothing is deleted before a download has arrived whole and checked.
    EXPECT_EQ(readFile(installerPath()), "an installer of an earlier try");
    // Only the options file and the earlier installer remain, so no partial download was left
    // behind.
    EXPECT_EQ(QDir(QString::fromStdString(folder())).entryList(QDir::Files),
              (QStringList{"quorvane.txt", "quorvane6setup.exe"}));
}

// A remote-options file that names a file of the program as the installer
// must not get it replaced or deleted: nothing is fetched.
class ProgramFileAsInstaller : public Upgrade, public ::testing::WithParamInterface<const char*> {};

// Each name is an existing file of the program, including "QUORVANE.TXT" in another case and the
// log "VX.log". The name is refused before any request, so the file stays and the server counts
// nothing.
TEST_P(ProgramFileAsInstaller, IsRefusedAndLeftAlone) {
    const std::string name = GetParam();
    writeFile(dir / name, "a file of the program");
    server.route("/download/" + name, CannedResponse::ok(kInstaller, "application/octet-stream"));
    remoteOptions({"VMR=6.2.0", "Download=" + server.url("/download/" + name),
                   "DownloadSHA256=" + sha256Hex(kInstaller)});
    dialogs.script(DialogAnswer::Yes);
    EXPECT_FALSE(run());
    EXPECT_EQ(readFile(dir / name), "a file of the program");
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(launcher.starts.empty());
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramFileAsInstaller,
                         ::testing::Values("Quorvane6", "lintera", "Orbisk", "QUORVANE.TXT",
                                           "VX.log", "Quorvane6.chm"));

// "Data" names a folder in the program's folder, and it is refused in the same way as a file name,
// before any request.
TEST_F(Upgrade, AFolderOfTheProgramIsNoInstallerName) {
    std::filesystem::create_directory(dir / "Data");
    writeFile(dir / "Data/Quorvane.db", "the database");
    remoteOptions({"VMR=6.2.0", "Download=" + server.url("/download/Data"),
                   "DownloadSHA256=" + sha256Hex(kInstaller)});
    EXPECT_FALSE(run());
    EXPECT_EQ(readFile(dir / "Data/Quorvane.db"), "the database");
    EXPECT_EQ(server.requestCount(), 0u);
}

// The checksum of different bytes makes the download fail its check. The file is fetched once and
// then deleted, a single error is shown with no question asked, and only the options file remains.
TEST_F(Upgrade, WrongChecksumDeletesTheFileTellsTheUserAndStartsNothing) {
    offer(sha256Hex(kInstaller + "tampered"));
    dialogs.script(DialogAnswer::Yes);
    EXPECT_FALSE(run());
    EXPECT_EQ(server.requestCount(), 1u);
    ASSERT_EQ(dialogs.shown().size(), 1u) << "no question is asked";
    EXPECT_EQ(dialogs.shown()[0],
              qv::standardMessage(qv::MessageKind::Error, kUpgradeChecksumMismatchText));
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(installerPath())));
    EXPECT_EQ(QDir(QString::fromStdString(folder())).entryList(QDir::Files),
              QStringList{"quorvane.txt"});
}

class UpgradeWithoutChecksum : public Upgrade, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpgradeWithoutChecksum, TellsTheUserAndFetchesNothing) {
    if (std::string(GetParam()) == "<none>") {
        remoteOptions({"VMR=6.2.0", "Download=" + installerURL()});
    } else {
        offer(GetParam());
    }
    dialogs.script(DialogAnswer::Yes);
    EXPECT_FALSE(run());
    EXPECT_EQ(server.requestCount(), 0u);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0],
              qv::standardMessage(qv::MessageKind::Warning, kUpgradeNoChecksumText));
    EXPECT_TRUE(launcher.starts.empty());
}

// A SHA-256 checksum in hex has 64 digits; an empty value, a wrong length and a non-hex letter are
// all refused.
INSTANTIATE_TEST_SUITE_P(
    Values, UpgradeWithoutChecksum,
    ::testing::Values("<none>", "",
                      // one digit short, one too many, a letter that is no digit
                      "6d1a2f0c9e8b7a6d5c4b3a29181706f5e4d3c2b1a09f8e7d6c5b4a3928170",
                      "6d1a2f0c9e8b7a6d5c4b3a29181706f5e4d3c2b1a09f8e7d6c5b4a392817065f0",
                      "6d1a2f0c9e8b7a6d5c4b3a29181706f5e4d3c2b1a09f8e7d6c5b4a392817065g"));

// The remote version against the program's 6.1.0: compared as text, any
// difference offers the download.
struct VersionCase {
    // remote is the VMR text written to the file; offered says whether the download and question
    // should happen.
    const char* remote;
    bool offered;
};

class UpgradeVersion : public Upgrade, public ::testing::WithParamInterface<VersionCase> {};

// The installer is fetched before the question, so an offer shows as one request and one dialog
// even though the scripted answer is No.
TEST_P(UpgradeVersion, OffersOnAnyDifference) {
    remoteOptions({std::string("VMR=") + GetParam().remote, "Download=" + installerURL(),
                   "DownloadSHA256=" + sha256Hex(kInstaller)});
    EXPECT_FALSE(run()) << "the scripted answer is No";
    EXPECT_EQ(server.requestCount(), GetParam().offered ? 1u : 0u);
    EXPECT_EQ(dialogs.shown().size(), GetParam().offered ? 1u : 0u);
    EXPECT_TRUE(launcher.starts.empty());
}

// Against "6.1.0", an older "6.0.9", a trailing blank and a shorter "6.1" each count as a
// difference.
INSTANTIATE_TEST_SUITE_P(Versions, UpgradeVersion,
                         ::testing::Values(VersionCase{"6.1.0", false}, VersionCase{"6.0.9", true},
                                           VersionCase{"6.1.0 ", true}, VersionCase{"6.1", true},
                                           VersionCase{"6.2.0", true}));

// Options is set directly so that "Download=" is not filled by a default. An empty address offers
// nothing and shows no message.
TEST_F(Upgrade, EmptyDownloadOffersNothing) {
    remoteOptions({});
    // Defaults fill an empty "Download" read from the file; here it stays empty.
    remote->Options = {"FileID=Quorvane upgrade info", "VMR=6.2.0",
                       "Download=", "DownloadSHA256=" + sha256Hex(kInstaller)};
    EXPECT_FALSE(run());
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
}

// An installer address that names no site is never asked, whatever the
// versions say: the proxy that every request would pass sees none.
TEST_F(Upgrade, AnAddressWithoutASiteIsNotConfiguredAndNeverAsked) {
    // A relative path, a reserved example name and an example.org host all name no site, so
    // neither the proxy nor the server is asked and no installer is written.
    LoopbackHttpServer proxy;
    proxy.setProxyMode();
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    for (const std::string download :
         {"/download/quorvane6setup.exe", "https://www.velmora.example/download/quorvane6setup.exe",
          "http://dl.example.org/quorvane6setup.exe"}) {
        remoteOptions(
            {"VMR=6.2.0", "Download=" + download, "DownloadSHA256=" + sha256Hex(kInstaller)});
        EXPECT_FALSE(UpgradeConfigured(*remote)) << download;
        EXPECT_FALSE(run()) << download;
    }
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(std::filesystem::exists(installerPath()));
    // A loopback address counts as a site, so the same check then passes.
    remoteOptions({"Download=" + installerURL()});
    EXPECT_TRUE(UpgradeConfigured(*remote));
}

// With no file, Options is empty and run returns false without any request or message.
TEST_F(Upgrade, WithoutTheRemoteOptionsFileNothingHappens) {
    remote = std::make_unique<TdmRemoteOpt>(http, folder());
    EXPECT_FALSE(run());
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Upgrade, AnAddressWithoutAPlainFileNameFetchesNothing) {
    // An empty last segment, "..", an encoded slash or an encoded blank gives no plain file name,
    // so nothing is fetched and nothing is shown.
    for (const std::string path : {"/download/", "/download/..", "/setup%2Fx.exe", "/a%20b.exe"}) {
        remoteOptions({"VMR=6.2.0", "Download=" + server.url(path),
                       "DownloadSHA256=" + sha256Hex(kInstaller)});
        EXPECT_FALSE(run()) << path;
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(launcher.starts.empty());
}

TEST_F(Upgrade, TheFolderAndVersionDefaultToTheProgramsOwn) {
    remoteOptions({});
    // With no AppDir or VersionText given, the context takes them from TAppInfo.
    const TUpgradeContext context{
        .RemoteOpt = *remote, .HTTP = http, .Dialogs = dialogs, .Launcher = launcher};
    const TAppInfo app;
    EXPECT_EQ(context.AppDir, app.GetAppDir(true));
    EXPECT_EQ(context.VersionText, app.GetVersionText(""));
    // A null progress handler is accepted; run returns false here.
    EXPECT_FALSE(ExecuteUpgrade(context, nullptr));
}

TEST_F(Upgrade, StartAndEndAreLogged) {
    qvtest::TempFolder logDir;
    // The marker file switches logging on, and the lines are read back from "VX.log".
    writeFile(logDir / "Logging.txt", "");
    OpenLog(logDir.Path().string());
    offer(sha256Hex(kInstaller));
    run();
    // After the offered run, a second run with VMR equal to the program's version logs only its
    // start.
    remoteOptions({"VMR=6.1.0"});
    run();
    CloseLog();
    const std::string log = readFile(logDir / "VX.log");
    std::vector<std::string> texts;
    // Each line must end in "\r\n" and be at least 14 characters long; the text is what follows
    // the time prefix.
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = log.find("\r\n", at);
        if (end == std::string::npos || end < at + 14) {
            ADD_FAILURE() << "not a log line: " << log.substr(at);
            break;
        }
        texts.push_back(log.substr(at + 14, end - at - 14));  // after "hh:nn:ss.zzz: "
        at = end + 2;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"ExecuteUpgrade start", "ExecuteUpgrade end",
                                               "ExecuteUpgrade start"}));
}

// A download address and the file name expected from it, where "" means refused.
struct FileNameCase {
    const char* url;
    const char* expected;
};

class SafeURLFileNameCases : public ::testing::TestWithParam<FileNameCase> {};

// The name is the last path segment, with the query and fragment dropped even when they contain
// "/".
TEST_P(SafeURLFileNameCases, LastPathSegmentWhenPlain) {
    EXPECT_EQ(SafeURLFileName(GetParam().url), GetParam().expected) << GetParam().url;
}

// A bare name with no scheme is accepted, and so is "...". No path or an empty last segment gives
// "", as do ".", "..", and any segment holding a percent escape, a backslash, a blank or a
// non-ASCII byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeURLFileNameCases,
    ::testing::Values(
        FileNameCase{"https://www.velmora.example/download/quorvane6setup.exe",
                     "quorvane6setup.exe"},
        FileNameCase{"https://h.example/a/Setup_6-2.0.exe?x=1/2#frag/b", "Setup_6-2.0.exe"},
        FileNameCase{"https://h.example/a/b.exe#x", "b.exe"},
        FileNameCase{"setup.exe", "setup.exe"}, FileNameCase{"https://h.example", ""},
        FileNameCase{"https://h.example/", ""}, FileNameCase{"https://h.example/a/", ""},
        FileNameCase{"https://h.example/a/.", ""}, FileNameCase{"https://h.example/a/..", ""},
        FileNameCase{"https://h.example/...", "..."},
        FileNameCase{"https://h.example/a%2F..%2Fx", ""},
        FileNameCase{"https://h.example/a/b\\..\\c.exe", ""},
        FileNameCase{"https://h.example/a/se tup.exe", ""},
        FileNameCase{"https://h.example/a/s\xc3\xa9tup.exe", ""}, FileNameCase{"", ""}));

}  // namespace
