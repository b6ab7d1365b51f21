// Whether the viewer is installed, and fetching and running its setup, with
// a registry of the tests' own, the loopback server and a launcher that
// records what it would have run.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "earthview/ge_install.h"
#include "earthview/ge_panel.h"
#include "platform/launcher.h"
#include "services/registry_store.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unreadable_answers.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "web/site_config.h"

namespace {

using namespace std::chrono_literals;
using qv::DialogAnswer;
using qv::test::CannedResponse;
using qv::test::LoopbackHttpServer;

const std::string kViewerPlugin = QUORVANE_EARTH_VIEWER_DIR "/quorvane_earth_viewer.so";
// Contents served as the setup: 64 KiB of the letter s followed by an end marker. Tests compare
// what lands on disk with this byte for byte, and hash it for GESHA256 when an offer should match.
const std::string kSetup = std::string(64 * 1024, 's') + "setup end";

// Lower-case hexadecimal SHA-256 of data, the form the tests write after GESHA256=. Hashing any
// other text gives a checksum the served setup cannot meet.
std::string Sha256Hex(const std::string& data) {
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A launcher that starts nothing. runAndWait records each call and reports success, so an install
// step can be checked without running a program. startDetached always reports failure.
class RecordingLauncher final : public qv::Launcher {
  public:
    bool startDetached(const std::string&, const std::vector<std::string>&) override {
        return false;
    }
    bool runAndWait(const std::string& program,
                    const std::vector<std::string>& arguments) override {
        // The file's contents and its owner-execute permission are read at the moment of the call.
        // A test can therefore check exactly what would have been run, even after the file is
        // later changed or deleted.
        runs.push_back(
            {program, arguments, qv::test::readFile(program),
             QFile::permissions(QString::fromStdString(program)).testFlag(QFile::ExeOwner)});
        return true;
    }
    // One recorded runAndWait call. executable tells whether the owner could execute the file when
    // the call was made.
    struct Run {
        std::string program;
        std::vector<std::string> arguments;
        std::string contents;
        bool executable;
    };
    std::vector<Run> runs;
};

// Each test gets a temporary folder, a registry file inside it, an HTTP client limited to 5 s for
// connecting and for stalls, and a loopback server that serves kSetup at the setup path.
class Install : public ::testing::Test {
  protected:
    Install() : http(dialogs, "Quorvane 6") {
        // The current-user registry is pointed at a file in the temporary folder, so registry
        // writes in Viewer stay inside the test. The destructor resets it with an empty path.
        SetCurrentUserRegistryFile(dir / "registry.ini");
        THTTPLimits limits;
        limits.ConnectTimeout = 5s;
        limits.StallTime = 5s;
        http.SetLimits(limits);
        // Serves kSetup as an octet stream. A test that needs another answer routes the same path
        // again before offering it.
        server.route("/earth/QuorvaneEarthSetup",
                     CannedResponse::ok(kSetup, "application/octet-stream"));
        // The program folder doubles as AppDir. The options file and the downloaded setup both
        // live here.
        std::filesystem::create_directory(dir / "program");
    }
    ~Install() override { SetCurrentUserRegistryFile({}); }

    // Ends in a separator, so installerPath can append the file name by plain concatenation.
    std::string programDir() const { return dir / "program/"; }
    std::string installerPath() const { return programDir() + "QuorvaneEarthSetup"; }

    // The remote options of the program folder, these entries after FileID.
    void Options(const std::vector<std::string>& entries) {
        // Each entry becomes one CRLF-terminated line after the FileID line.
        std::string text = "FileID=Quorvane upgrade info\r\n";
        for (const std::string& e : entries) {
            text += e + "\r\n";
        }
        qv::test::writeFile(programDir() + "quorvane.txt", text);
        // A new TdmRemoteOpt replaces any earlier one after the file is written, so a test that
        // calls Options twice gets the second set of entries.
        remote = std::make_unique<TdmRemoteOpt>(http, programDir());
    }
    // The viewer installed in a folder of the registry, with its version.
    void Viewer(const std::string& folderValue, const std::string& version) {
        std::filesystem::create_directories(dir / "viewer");
        // Overwriting lets Viewer run more than once in a test. A real plugin file is needed so
        // the version check has version information to read.
        std::filesystem::copy_file(kViewerPlugin, dir / "viewer/viewer.so",
                                   std::filesystem::copy_options::overwrite_existing);
        TRegistry& registry = CurrentUserRegistry();
        registry.OpenKey("Software\\Velmora\\Earth Viewer", true);
        // The folder is stored exactly as given, with or without a trailing separator. GEDirKey
        // and GEDirName below point the lookup at this value, and GEFile names the copied plugin
        // inside it.
        registry.WriteString("InstallDir", folderValue);
        registry.CloseKey();
        Options({"GEDirKey=Software\\Velmora\\Earth Viewer", "GEDirName=InstallDir",
                 "GEFile=viewer.so", "GEVersion=" + version});
    }
    void Offer(const std::string& checksum) {
        // The download address is the loopback server's URL for the setup path, and the checksum
        // is whatever the test passes.
        Options({"GEDownload=" + server.url("/earth/QuorvaneEarthSetup"), "GESHA256=" + checksum});
    }
    // Hands out references to the fixture's members, so remote must already be set by Options,
    // Viewer, Offer or the test itself.
    TGEInstallContext Context() {
        return {.RemoteOpt = *remote,
                .HTTP = http,
                .Dialogs = dialogs,
                .Launcher = launcher,
                .AppDir = programDir()};
    }

    qvtest::TempFolder dir;
    // Declared before http, so it is already constructed when http's constructor receives it.
    qv::test::ScriptedDialogs dialogs;
    // Built with the dialogs and an application name. Its limits are set in the fixture
    // constructor.
    THTTP http;
    LoopbackHttpServer server;
    RecordingLauncher launcher;
    // Stays null until Options, or the test, creates it.
    std::unique_ptr<TdmRemoteOpt> remote;
};

TEST_F(Install, WithoutRemoteOptionsNothingIsInstalled) {
    remote = std::make_unique<TdmRemoteOpt>(http, programDir());  // no "quorvane.txt"
    EXPECT_FALSE(GEInstalled(*remote));
    // No options file means no setup file name is known, so only the folder comes back.
    EXPECT_EQ(GEInstallerPath(Context()), programDir()) << "the bare program folder";
}

// required is the text written after GEVersion=. installed is what GEInstalled is expected to
// answer against the copied plugin.
struct VersionCase {
    const char* required;
    bool installed;
};

class InstallVersion : public Install, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(InstallVersion, TheViewersMajorVersionMustReachGEVersion) {
    Viewer(dir / "viewer", GetParam().required);  // the viewer's version is 4.3.0.0
    EXPECT_EQ(GEInstalled(*remote), GetParam().installed);
}

INSTANTIATE_TEST_SUITE_P(Versions, InstallVersion,
                         ::testing::Values(VersionCase{"5", false}, VersionCase{"4", true},
                                           VersionCase{"four", true}, VersionCase{"", true},
                                           VersionCase{"3", true}));

TEST_F(Install, AFolderWithATrailingSeparatorGetsNoSecond) {
    // The registry value ends in a separator. GEViewerFile must still join it with the file name
    // using exactly one separator.
    Viewer(dir / "viewer/", "4");
    EXPECT_EQ(GEViewerFile(*remote), dir / "viewer/viewer.so");
    EXPECT_TRUE(GEInstalled(*remote));
}

TEST_F(Install, AFileWithoutVersionInformationIsNotTheViewer) {
    Viewer(dir / "viewer", "1");
    // The copied plugin is replaced by plain text. The version check then finds no version
    // information, and fails even against a requirement as low as 1.
    qv::test::writeFile(dir / "viewer/viewer.so", "not a program");
    EXPECT_FALSE(GEInstalled(*remote));
}

TEST_F(Install, RunAndWaitOnAMissingFileFailsAtOnce) {
    // The missing file must be caught before the launcher is used at all, which the empty runs
    // list confirms.
    EXPECT_FALSE(RunAndWait(launcher, dir / "missing", ""));
    EXPECT_TRUE(launcher.runs.empty());
    // The real launcher on /bin/true shows that RunAndWait reports success for an existing program
    // that exits normally.
    qv::ProcessLauncher real;
    EXPECT_TRUE(RunAndWait(real, "/bin/true", ""));
}

TEST_F(Install, AMatchingSetupIsDownloadedAndRun) {
    // The checksum of the served contents, so both the download and the later check before running
    // succeed.
    Offer(Sha256Hex(kSetup));
    EXPECT_TRUE(DownloadGoogleEarth(Context(), nullptr));
    EXPECT_EQ(qv::test::readFile(installerPath()), kSetup);
    // Runs the setup at installerPath through the recording launcher. It must be passed no
    // arguments and must already be executable by its owner.
    InstallGoogleEarth(Context());
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0].program, installerPath());
    EXPECT_TRUE(launcher.runs[0].arguments.empty());
    EXPECT_TRUE(launcher.runs[0].executable);
    // A successful download and install show no dialog.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(std::filesystem::exists(installerPath())) << "the setup stays";
}

TEST_F(Install, ASetupThatDoesNotMatchIsDeletedAndNothingRuns) {
    // A checksum of other text, so the downloaded setup cannot match.
    Offer(Sha256Hex("something else"));
    EXPECT_FALSE(DownloadGoogleEarth(Context(), nullptr));
    // A download that fails its check is removed, and exactly one error box names the mismatch.
    EXPECT_FALSE(std::filesystem::exists(installerPath()));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0],
              qv::standardMessage(qv::MessageKind::Error, kGEChecksumMismatchText));
    // A setup left in the folder is checked before it runs, too.
    qv::test::writeFile(installerPath(), kSetup);
    // InstallGoogleEarth checks the file first. It deletes the mismatching setup and never reaches
    // the launcher.
    InstallGoogleEarth(Context());
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_FALSE(std::filesystem::exists(installerPath()));
}

// The setup delivered with the program lies under the name a download
// takes: a download site that answers garbage, or nothing to check a
// download against, leaves it as it was.
TEST_F(Install, AFailedDownloadLeavesTheDeliveredSetupAsItWas) {
    // The delivered setup is written first, under the same name a download would take.
    qv::test::writeFile(installerPath(), kSetup);
    // The server now answers 80 KiB of random bytes as HTML, so the download's checksum cannot
    // equal the checksum of kSetup.
    server.route("/earth/QuorvaneEarthSetup",
                 CannedResponse::ok(qv::test::RandomBytes(80 * 1024), "text/html"));
    Offer(Sha256Hex(kSetup));
    EXPECT_FALSE(DownloadGoogleEarth(Context(), nullptr));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0],
              qv::standardMessage(qv::MessageKind::Error, kGEChecksumMismatchText));

    // Clears the first error, so the next check counts only the dialogs of the second attempt.
    dialogs.clear();
    Offer("");  // no checksum: nothing is fetched
    EXPECT_FALSE(DownloadGoogleEarth(Context(), nullptr));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0], qv::standardMessage(qv::MessageKind::Warning, kGENoChecksumText));
    // Still one request, which is the failed download above, so the attempt without a checksum
    // contacted nothing.
    EXPECT_EQ(server.requestCount(), 1u);

    // Neither attempt changed the delivered setup.
    EXPECT_EQ(qv::test::readFile(installerPath()), kSetup);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(programDir()),
                            std::filesystem::directory_iterator()),
              2)
        << "the options and the setup, no partial download";
    EXPECT_TRUE(launcher.runs.empty());
}

TEST_F(Install, StartUpOffersTheViewerAndRunsItsSetup) {
    Offer(Sha256Hex(kSetup));
    // The scripted Yes answers the confirmation that CheckGEAtStart shows before it downloads.
    dialogs.script(DialogAnswer::Yes);
    std::vector<std::string> steps;
    // Every host callback appends a step, so the expected list checks both which calls happen and
    // their order. DownloadProgress is left empty.
    const TGEStartHost host{
        .SetStatus = [&](const std::string& s) { steps.push_back("status " + s); },
        .SetProgress = [&](int p) { steps.push_back("progress " + std::to_string(p)); },
        .EnablePages = [&](bool e) { steps.push_back(e ? "pages on" : "pages off"); },
        .SetBusyCursor = [&](bool b) { steps.push_back(b ? "hourglass" : "cursor"); },
        .SetExpectedSize = [&](int n) { steps.push_back("size " + std::to_string(n)); },
        .DownloadProgress = nullptr};
    CheckGEAtStart(Context(), host);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0],
              qv::standardMessage(qv::MessageKind::Confirmation, kGEInstallQuestion));
    // Progress is reset and the expected size announced before the status changes. The busy cursor
    // and the disabled pages wrap the download, then the progress and the status are reset at the
    // end.
    EXPECT_EQ(steps,
              (std::vector<std::string>{
                  "progress 0", "size 15000000", "status Downloading Google Earth...", "hourglass",
                  "pages off", "pages on", "cursor", "progress 0", "status Idle."}));
    // The download was followed by a run of the setup.
    EXPECT_EQ(launcher.runs.size(), 1u);

    // Answered No: nothing is fetched.
    dialogs.script(DialogAnswer::No);
    launcher.runs.clear();
    CheckGEAtStart(Context(), host);
    EXPECT_TRUE(launcher.runs.empty());
    // Still the single request from the Yes round, so the No answer fetched nothing.
    EXPECT_EQ(server.requestCount(), 1u);
}

// A download address that names no site (as the delivered file writes it
// when the build was given none, or under a reserved example domain): no
// offer, no request (the proxy that every request would pass sees none), and
// the status bar says why. The address still names the local setup.
TEST_F(Install, WithoutADownloadSiteTheViewerIsNotOfferedAndNothingIsFetched) {
    // A loopback server in proxy mode. Every request through http passes it, so its request count
    // shows whether anything was fetched at all.
    LoopbackHttpServer proxy;
    proxy.setProxyMode();
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    // One address with no host at all, and one on a reserved example domain. Neither is treated as
    // a download site.
    for (const std::string address :
         {"/earth/QuorvaneEarthSetup", "https://dl.google.example/earth/QuorvaneEarthSetup"}) {
        Options({"GEDownload=" + address, "GESHA256=" + Sha256Hex(kSetup)});
        EXPECT_FALSE(GEDownloadConfigured(*remote)) << address;
        // The setup path still comes from the address's file name, even though nothing can be
        // downloaded.
        EXPECT_EQ(GEInstallerPath(Context()), installerPath());
        std::vector<std::string> steps;
        const TGEStartHost host{
            .SetStatus = [&](const std::string& s) { steps.push_back("status " + s); },
            .SetProgress = [&](int) { steps.push_back("progress"); },
            .EnablePages = [&](bool) { steps.push_back("pages"); },
            .SetBusyCursor = [&](bool) { steps.push_back("cursor"); },
            .SetExpectedSize = [&](int) { steps.push_back("size"); },
            .DownloadProgress = nullptr};
        CheckGEAtStart(Context(), host);
        // With no site, the only host call is a status line giving the reason: no progress, pages
        // or cursor changes.
        EXPECT_EQ(steps, (std::vector<std::string>{std::string("status ") +
                                                   kGEDownloadNotConfiguredText}));
        EXPECT_FALSE(DownloadGoogleEarth(Context(), nullptr));
    }
    // Across both addresses, neither the start-up check nor the direct download sent a request
    // through the proxy.
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_FALSE(std::filesystem::exists(installerPath()));
}

TEST_F(Install, TheSetupProgramUsesTheStoreThatTheEnvironmentNames) {
    // As the main program does: the store of QUORVANE_REGISTRY_FILE, not the
    // user's own, both when it registers the viewer and when it looks for it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and the XDG folders point into the test folder, and QUORVANE_REGISTRY_FILE names
    // store.ini. Nothing the setup writes can reach the real user's files.
    env.insert("HOME", QString::fromStdString(dir / "home"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir / "data"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir / "config"));
    env.insert("QUORVANE_REGISTRY_FILE", QString::fromStdString(dir / "store.ini"));
    // Runs the built setup with the given arguments and waits up to 30 s. It expects exit code 0,
    // showing stderr otherwise, and returns what the setup printed.
    const auto run = [&env](const QStringList& arguments) {
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.start(QUORVANE_PROGRAM_DIR "/QuorvaneEarthSetup", arguments);
        EXPECT_TRUE(setup.waitForFinished(30000));
        EXPECT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
        return setup.readAllStandardOutput().toStdString();
    };
    EXPECT_NE(run({}).find("was installed"), std::string::npos);
    // The default store under XDG_CONFIG_HOME was never created, so the setup wrote only to
    // store.ini.
    EXPECT_FALSE(std::filesystem::exists(dir / "config/Velmora/registry.ini"));
    // The test reads the same store.ini to see what the setup registered there.
    SetCurrentUserRegistryFile(dir / "store.ini");
    // The install folder recorded is the viewer's folder under XDG_DATA_HOME.
    EXPECT_EQ(ReadCurrentUserString("Software\\Velmora\\Earth Viewer", "InstallDir", ""),
              dir / "data/Velmora/Earth Viewer");
    EXPECT_EQ(run({"--if-needed"}), "") << "found in the same store: nothing to do";
    // A viewer of another build (here: one file changed) is replaced.
    const std::filesystem::path viewer = dir / "data/Velmora/Earth Viewer/quorvane_earth_viewer.so";
    const std::string built = qv::test::readFile(viewer.string());
    // Appending text makes the installed plugin differ from the built one.
    qv::test::writeFile(viewer.string(), built + "another build");
    // With --if-needed, the changed file counts as another build, so the setup installs again and
    // restores the built contents.
    EXPECT_NE(run({"--if-needed"}).find("was installed"), std::string::npos);
    EXPECT_EQ(qv::test::readFile(viewer.string()), built);
}

TEST_F(Install, TheSetupProgramInstallsAViewerThatConnects) {
    // The built setup, run for a user whose folders are the test's own.
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(dir / "home"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir / "data"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir / "config"));
    setup.setProcessEnvironment(env);
    setup.start(QUORVANE_PROGRAM_DIR "/QuorvaneEarthSetup", {});
    ASSERT_TRUE(setup.waitForFinished(30000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();

    // No QUORVANE_REGISTRY_FILE was given, so the setup used the store under XDG_CONFIG_HOME, and
    // the test reads that one.
    SetCurrentUserRegistryFile(dir / "config/Velmora/registry.ini");
    Options({"GEVersion=4", "GEDirKey=Software\\Velmora\\Earth Viewer", "GEDirName=InstallDir",
             "GEFile=quorvane_earth_viewer.so"});
    EXPECT_TRUE(GEInstalled(*remote));
    EXPECT_EQ(GEViewerFile(*remote), dir / "data/Velmora/Earth Viewer/quorvane_earth_viewer.so");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/Velmora/Earth Viewer/earth.jpg"));

    TKHInterface viewer(PluginConnector(GEViewerFile(*remote)));
    viewer.Connect();
    EXPECT_EQ(viewer.App().Version(), (std::array<int, 4>{4, 3, 0, 0}));
    // The panel reads its layer list from the current registry when it is built. A sorted list
    // here shows that the setup registered the viewer's layers too.
    TGEPanel panel(nullptr);
    EXPECT_EQ(panel.Layers, (QStringList{"Borders", "Grid", "Night lights", "Places", "Rivers",
                                         "Shorelines and lakes"}));
}

}  // namespace
