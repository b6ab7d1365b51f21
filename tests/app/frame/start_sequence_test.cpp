#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "app/frame/quorvane_application.h"
#include "frame_fixture.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "web/site_config.h"

namespace qvtest {
namespace {

using qv::DialogAnswer;

std::vector<std::string> Only(const std::vector<std::string>& Lines,
                              const std::vector<std::string>& Wanted) {
    std::vector<std::string> seen;
    for (const std::string& line : Lines) {
        if (std::find(Wanted.begin(), Wanted.end(), line) != Wanted.end()) {
            seen.push_back(line);
        }
    }
    return seen;
}

const std::vector<std::string> kStepLines = {
    "Build Taskbands",      "Build Buttons",         "Build images",     "Init Pages",
    "Build Trees",          "Init options",          "Init Persistence", "Init database",
    "Update Results",       "Check update on first", "Checking GE",      "Showing first time help",
    "Checking GEInstalled", "pgMainChange"};

TEST_F(FrameTest, FirstStartAsksBothQuestionsAndASecondStartNeither) {
    // The upgrade check has a site: the maker names the installer's address
    // (nothing is asked of it when the check is declined).
    qv::test::LoopbackHttpServer maker;
    qv::test::writeFile(QString::fromStdString(program_.Path() + kRemoteOptionsFileName),
                        "FileID=Quorvane upgrade info\r\nDownload=" +
                            maker.url("/download/quorvane6setup.exe") + "\r\n");
    remoteOpt_ = std::make_unique<TdmRemoteOpt>(http_, program_.Path());
    dialogs_.script(DialogAnswer::No);   // no upgrade check
    dialogs_.script(DialogAnswer::Yes);  // open the Quick Start topic
    TfrmQuorvane6& w = Started();
    EXPECT_TRUE(w.Started());
    EXPECT_EQ(Only(LogLines(), kStepLines), kStepLines);
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    const qv::Message& update = dialogs_.shown()[0];
    EXPECT_EQ(update.caption, "Quorvane");
    EXPECT_EQ(update.text, "Shall Quorvane check if a newer version is available?");
    EXPECT_EQ(update.buttons, qv::MessageButtons::YesNo);
    EXPECT_EQ(update.icon, qv::MessageIcon::Question);
    EXPECT_TRUE(update.topmost);
    EXPECT_EQ(dialogs_.shown()[1].text,
              "If this is the first time you use Quorvane, you may want to look at the \"Quick "
              "Start\" topic in Help.\r\nOpen \"Quick Start\" now?");
    EXPECT_EQ(help_.ShownTopic(), "QuickStart.html");
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsLocations);
    EXPECT_TRUE(dm_->GetOptBool("HasRun", false));
    EXPECT_FALSE(w.Checked("chkUpgrade"));
    EXPECT_EQ(w.windowTitle().toStdString(), TAppInfo().GetTitle(""));
    EXPECT_EQ(w.ui().labProgress->text(), "Idle.");
    EXPECT_TRUE(pgMain().isEnabled());

    // Closing stores the start-up switches and the page.
    dialogs_.script(DialogAnswer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dm_->GetOpt("Upgrade", "?"), "0");
    EXPECT_EQ(dm_->GetOpt("AutoGE", "?"), "1");
    EXPECT_EQ(dm_->GetOptInt("pgMain", -1), 1);

    dialogs_.clear();
    TfrmQuorvane6& again = Started();
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(pgMain().currentWidget(), again.ui().tsLocations);
    EXPECT_FALSE(again.Checked("chkUpgrade"));
    EXPECT_EQ(maker.requestCount(), 0u);
}

// The sites of a build that was given none, with the delivered remote
// options: the first start asks nothing that needs a site and requests
// nothing (the proxy of the stored connection settings, which every request
// would pass, sees none); the status bar and the log say what is missing.
TEST_F(FrameTest, FirstStartWithoutSitesAsksNothingOfTheWebAndSaysWhatIsMissing) {
    std::filesystem::copy_file(std::string(QUORVANE_PROGRAM_DIR) + "/" + kRemoteOptionsFileName,
                               program_.Path() + kRemoteOptionsFileName);
    remoteOpt_ = std::make_unique<TdmRemoteOpt>(http_, program_.Path(), TRemoteSites{"", "", ""});
    qv::test::LoopbackHttpServer proxy;
    proxy.setProxyMode();
    dm_->SetOpt("HTTPProxy", proxy.address());
    dm_->SetOpt("HTTPProxyPort", std::to_string(proxy.port()));
    // The earth view's part: the viewer is missing.
    int downloads = 0;
    TPageAreaHooks hooks;
    hooks.GEInstalled = [] { return false; };
    hooks.DownloadGoogleEarth = [&downloads] { return ++downloads > 0; };
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgLocations, new QWidget, hooks);
    dialogs_.script(DialogAnswer::No);  // the Quick Start topic: not web
    w.tmStartTimer();

    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_NE(dialogs_.shown()[0].text.find("Quick Start"), std::string::npos);
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(http_.Proxy(), proxy.address()) << "the proxy was in place";
    const std::string told =
        std::string(kUpgradeNotConfiguredText) + " " + kGEDownloadNotConfiguredText;
    EXPECT_EQ(w.ui().labProgress->text().toStdString(), told);
    EXPECT_EQ(Only(LogLines(), {kUpgradeNotConfiguredText, kGEDownloadNotConfiguredText}),
              (std::vector<std::string>{kUpgradeNotConfiguredText, kGEDownloadNotConfiguredText}));
    EXPECT_TRUE(w.Checked("chkUpgrade")) << "not asked: the stored choice stays";
    EXPECT_TRUE(dm_->GetOptBool("HasRun", false));
    w.resize(780, 580);
    QApplication::processEvents();
    EXPECT_LE(w.frameGeometry().width(), 1280) << "the whole text, on a 1280 pixel screen";
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(w.grab().save(QUORVANE_ARTIFACTS_DIR "/start_without_sites.png"));

    // The next start says it again, once: the check is still switched on.
    dialogs_.clear();
    TfrmQuorvane6& again = NewWindow();
    again.SetPageArea(TfrmQuorvane6::pgLocations, new QWidget, hooks);
    again.tmStartTimer();
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(again.ui().labProgress->text().toStdString(), told);
    EXPECT_EQ(proxy.requestCount(), 0u);
}

TEST_F(FrameTest, AConfiguredViewerDownloadIsStillOffered) {
    qv::test::LoopbackHttpServer downloads;
    qv::test::writeFile(QString::fromStdString(program_.Path() + kRemoteOptionsFileName),
                        "FileID=Quorvane upgrade info\r\nGEDownload=" +
                            downloads.url("/earth/QuorvaneEarthSetup") + "\r\n");
    remoteOpt_ = std::make_unique<TdmRemoteOpt>(http_, program_.Path(), TRemoteSites{"", "", ""});
    TPageAreaHooks hooks;
    hooks.GEInstalled = [] { return false; };
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgLocations, new QWidget, hooks);
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    dialogs_.script(DialogAnswer::No);
    w.tmStartTimer();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, qv::MessageKind::Confirmation);
    EXPECT_NE(dialogs_.shown()[0].text.find("Install Google Earth now?"), std::string::npos);
    EXPECT_EQ(w.ui().labProgress->text(), "Idle.");
    EXPECT_EQ(downloads.requestCount(), 0u);
}

TEST_F(FrameTest, AStartedUpgradeEndsTheProgramWithoutQuestionOrStore) {
    // The maker offers a newer version at the loopback server.
    const std::string installer(64 * 1024, 'i');
    qv::test::LoopbackHttpServer server;
    server.route("/download/quorvane6setup.exe",
                 qv::test::CannedResponse::ok(installer, "application/octet-stream"));
    const std::string checksum =
        QCryptographicHash::hash(QByteArray::fromStdString(installer), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    qv::test::writeFile(QString::fromStdString(program_.Path() + kRemoteOptionsFileName),
                        "FileID=Quorvane upgrade info\r\nVMR=9.9.9\r\nDownload=" +
                            server.url("/download/quorvane6setup.exe") +
                            "\r\nDownloadSHA256=" + checksum + "\r\n");
    TRemoteSites sites;
    sites.Maker = server.url("");
    remoteOpt_ = std::make_unique<TdmRemoteOpt>(http_, program_.Path(), sites);
    dialogs_.script(DialogAnswer::Yes);  // check for a newer version
    dialogs_.script(DialogAnswer::Yes);  // upgrade now
    TfrmQuorvane6& w = Started();
    EXPECT_TRUE(w.UpgradeStarted());
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].first, program_.Path() + "quorvane6setup.exe");
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(std::find(log.begin(), log.end(), "Checking GE"), log.end());
    EXPECT_FALSE(w.Started());

    dialogs_.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(dm_->GetOpt("HasRun", "none"), "none");
    EXPECT_EQ(dm_->GetOpt("pgMain", "none"), "none");
    EXPECT_EQ(dm_->GetOpt("Upgrade", "none"), "none");
}

TEST_F(FrameTest, BuildsTheTaskBandsAndHidesTheMonitorPage) {
    TfrmQuorvane6& w = StartedAgain();
    auto captions = [](TTaskBand* Band) {
        std::vector<std::string> all;
        for (TTaskGroup* g : Band->Groups()) {
            all.push_back("[" + g->Caption().toStdString() + "]");
            for (TTaskItem* i : g->Items()) {
                all.push_back(i->Caption().toStdString() + "=" + std::to_string(i->Tag()));
            }
        }
        return all;
    };
    EXPECT_EQ(
        captions(w.ui().tbResults),
        (std::vector<std::string>{"[Organize]", "Cut to best=0", "Cut worst=0", "Cut outdated=0",
                                  "Clear=0", "[File]", "Save as Text...=0", "Print...=0"}));
    EXPECT_EQ(captions(w.ui().tbOpt),
              (std::vector<std::string>{"[Edit]", "General=0", "Fishing/Hunting=1", "Times=2"}));
    EXPECT_EQ(captions(w.ui().tbSystem),
              (std::vector<std::string>{"[Edit]", "Countries=0", "Country Time Zones=1",
                                        "Time Zones=2"}));
    EXPECT_FALSE(pgMain().isTabVisible(5));
    EXPECT_TRUE(pgMain().isTabVisible(4));
}

class StoredPageTest : public FrameTest,
                       public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(StoredPageTest, IsClampedToARealPage) {
    dm_->SetOptInt("pgMain", GetParam().first);
    TfrmQuorvane6& w = StartedAgain();
    EXPECT_EQ(pgMain().currentIndex(), GetParam().second);
    EXPECT_FALSE(w.ui().tsHelp == pgMain().currentWidget());
    EXPECT_TRUE(help_.Window() == nullptr) << "restoring runs no page handler";
}

INSTANTIATE_TEST_SUITE_P(Pages, StoredPageTest,
                         ::testing::Values(std::pair{0, 0}, std::pair{2, 2}, std::pair{3, 3},
                                           std::pair{4, 3}, std::pair{5, 3}, std::pair{-7, 0}));

TEST_F(FrameTest, RunsTheAreasOperationsInTheStepsOrder) {
    std::vector<std::string> calls;
    TPageAreaHooks hooks;
    auto record = [&calls](const char* Name) { return [&calls, Name] { calls.push_back(Name); }; };
    hooks.LoadTreeState = [&](const std::string& Tree, const std::vector<std::uint8_t>& Stream) {
        calls.push_back("Load " + Tree + " " + std::to_string(Stream.size()));
    };
    hooks.BindLocationNodes = record("BindLocationNodes");
    hooks.InitOptions = record("InitOptions");
    hooks.chk24Click = [&](bool FromHourSwitch) {
        calls.push_back(FromHourSwitch ? "chk24Click(chk24)" : "chk24Click()");
    };
    hooks.FillLocationsCombo = record("FillLocationsCombo");
    hooks.cbSortingChange = record("cbSortingChange");
    hooks.cbCountryChange = record("cbCountryChange");
    hooks.SetMapDir = [&](const std::string& Folder) { calls.push_back("MapDir " + Folder); };
    hooks.cbSortStateTZChange = record("cbSortStateTZChange");
    hooks.UpdateResults = record("UpdateResults");
    dm_->SaveBlob("tvLocations", {1, 2, 3});
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgLocations, new QWidget, hooks);
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "Load tvLayers 0", "Load tvLocations 3", "BindLocationNodes", "InitOptions",
                  "chk24Click(chk24)", "FillLocationsCombo", "cbSortingChange", "cbCountryChange",
                  "MapDir C:\\", "cbSortStateTZChange", "UpdateResults", "UpdateResults"}));
}

TEST_F(FrameTest, RestoresStoredControlStatesWithoutTheirHandlers) {
    auto* area = new QWidget;
    auto* cbHours = new QComboBox(area);
    cbHours->setObjectName("cbHours");
    cbHours->addItems({"a", "b", "c"});
    auto* cbFishing = new QComboBox(area);
    cbFishing->setObjectName("cbFishing");
    cbFishing->addItems({"a", "b", "c"});
    int handlers = 0;
    QObject::connect(cbHours, &QComboBox::activated, [&] { ++handlers; });
    dm_->SetOptInt("cbFishing", 9);  // beyond the list: no selection
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgResults, area, {});
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    EXPECT_EQ(cbHours->currentIndex(), 2);  // its default
    EXPECT_EQ(cbFishing->currentIndex(), -1);
    EXPECT_EQ(handlers, 0);
    TfrmQuorvane6::SafeSetItemIndex(cbHours, -4);
    EXPECT_EQ(cbHours->currentIndex(), 0);
}

TEST_F(FrameTest, ResultRowsCarryTheirIndexUntilTheWindowCloses) {
    auto* area = new QWidget;
    auto* panResultImg = new QWidget(area);
    panResultImg->setObjectName("panResultImg");
    int resized = 0;
    TPageAreaHooks hooks;
    hooks.ResizeRows = [&] { ++resized; };
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgResults, area, hooks);
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    EXPECT_EQ(resized, 1);
    const QWidget* first = panResultImg->findChild<QWidget*>("pbResult00");
    const QWidget* last = panResultImg->findChild<QWidget*>("pbResult29");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(w.RowIndex(first), 0);
    EXPECT_EQ(w.RowIndex(last), 29);
    EXPECT_EQ(w.RowIndex(panResultImg), -1);
    EXPECT_EQ(first->font().family(), "Arial");
    dialogs_.script(DialogAnswer::Yes);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(w.RowIndex(first), -1);
}

TEST_F(FrameTest, AppliesTheStoredConnectionSettingsAndKeepsTheRest) {
    dm_->SetOpt("HTTPProxy", "proxy.lan");
    dm_->SetOpt("HTTPProxyUserName", "angler");
    dm_->SetOpt("HTTPSocksPort", "1080");
    StartedAgain();
    EXPECT_EQ(http_.Proxy(), "proxy.lan");
    EXPECT_EQ(http_.ProxyUsername(), "angler");
    EXPECT_EQ(http_.SocksPort(), "1080");
    EXPECT_EQ(http_.ProxyPort(), "80");  // no key: the component's own value
    EXPECT_EQ(http_.LocalAddr(), "0.0.0.0");
}

TEST_F(FrameTest, DownloadProgressIsClampedAndRounded) {
    TfrmQuorvane6& w = NewWindow();
    w.SetExpectedSize(0);  // treated as 1 byte: nothing received yet
    w.DownloadProgress();
    EXPECT_EQ(w.ui().Progress->value(), 0);
    for (const auto& [percent, shown] :
         std::vector<std::pair<int, int>>{{-5, 0}, {55, 55}, {250, 100}}) {
        w.SetProgress(percent);
        EXPECT_EQ(w.ui().Progress->value(), shown);
    }
}

TEST_F(FrameTest, AnExceptionInAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
    auto* app = static_cast<TQuorvaneApplication*>(QApplication::instance());
    app->SetDialogs(&dialogs_);
    bool after = false;
    QTimer::singleShot(0, [] { throw Exception("Table is read-only"); });
    QTimer::singleShot(1, [&] { after = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return after; }, 5000));
    app->SetDialogs(nullptr);
    EXPECT_TRUE(after);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "Error");
    EXPECT_EQ(dialogs_.shown()[0].text, "Table is read-only");
}

}  // namespace
}  // namespace qvtest
