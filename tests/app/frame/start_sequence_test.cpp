#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

#include "app/frame/quorvane_application.h"
#include "earthview/ge_install.h"
#include "frame_fixture.h"
#include "platform/sqlite_db.h"
#include "services/app_info.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "web/site_config.h"
#include "widgets/control_helpers.h"
#include "widgets/db_grid.h"
#include "widgets/task_band.h"
#include "widgets/tree_utils.h"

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

// The status text stands whole: its lines at the label's width, as the
// label wraps them, fit its height, and no word is wider than the label.
bool StatusWhole(const QLabel& Status) {
    const QRect room = Status.contentsRect();
    const QRect needed = Status.fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                           Qt::TextWordWrap, Status.text());
    EXPECT_LE(needed.height(), room.height()) << Status.text().toStdString();
    EXPECT_LE(needed.width(), room.width()) << Status.text().toStdString();
    EXPECT_EQ(Status.toolTip().toStdString(), "") << "read only by hovering";
    return needed.height() <= room.height() && needed.width() <= room.width() &&
           Status.toolTip().isEmpty();
}

const std::vector<std::string> kStepLines = {
    "Build Taskbands",      "Build Buttons",         "Build images",     "Init Pages",
    "Build Trees",          "Init options",          "Init Persistence", "Init database",
    "Update Results",       "Check update on first", "Checking GE",      "Showing first time help",
    "Checking GEInstalled", "pgMainChange"};

TEST_F(FrameTest, FirstStartAsksBothQuestionsAndASecondStartNeither) {
    // The upgrade check and the viewer's download have sites: the maker names
    // their addresses (nothing is asked of them when both are declined).
    qv::test::LoopbackHttpServer maker;
    qv::test::writeFile(
        QString::fromStdString(folder_.Path() + kRemoteOptionsFileName),
        "FileID=Quorvane upgrade info\r\nDownload=" + maker.url("/download/quorvane6setup.exe") +
            "\r\nGEDownload=" + maker.url("/earth/QuorvaneEarthSetup") + "\r\n");
    dialogs_.script(DialogAnswer::No);   // no upgrade check
    dialogs_.script(DialogAnswer::No);   // the viewer stays missing
    dialogs_.script(DialogAnswer::Yes);  // open the Quick Start topic
    TfrmQuorvane6& w = Started();
    EXPECT_TRUE(w.Started());
    EXPECT_EQ(Only(LogLines(), kStepLines), kStepLines);
    ASSERT_EQ(dialogs_.shown().size(), 3u);
    const qv::Message& update = dialogs_.shown()[0];
    EXPECT_EQ(update.caption, "Quorvane");
    EXPECT_EQ(update.text, "Shall Quorvane check if a newer version is available?");
    EXPECT_EQ(update.buttons, qv::MessageButtons::YesNo);
    EXPECT_EQ(update.icon, qv::MessageIcon::Question);
    EXPECT_TRUE(update.topmost);
    EXPECT_EQ(dialogs_.shown()[1],
              qv::standardMessage(qv::MessageKind::Confirmation, kGEInstallQuestion));
    EXPECT_EQ(dialogs_.shown()[2].text,
              "If this is the first time you use Quorvane, you may want to look at the \"Quick "
              "Start\" topic in Help.\r\nOpen \"Quick Start\" now?");
    EXPECT_EQ(help_.ShownTopic(), "QuickStart.html");
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsLocations);
    EXPECT_TRUE(dm().GetOptBool("HasRun", false));
    EXPECT_FALSE(w.OptionsPage().Form().chkUpgrade->isChecked());
    EXPECT_EQ(w.windowTitle().toStdString(), TAppInfo().GetTitle(""));
    EXPECT_EQ(w.ui().labProgress->text(), "Idle.");
    EXPECT_TRUE(pgMain().isEnabled());
    // Without a viewer the earth view cannot be switched on.
    EXPECT_FALSE(w.Locations().Form().chkGE->isEnabled());
    EXPECT_FALSE(w.Locations().Form().chkGE->isChecked());

    // Closing stores the start-up switches and the page.
    dialogs_.script(DialogAnswer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dm().GetOpt("Upgrade", "?"), "0");
    EXPECT_EQ(dm().GetOpt("AutoGE", "?"), "1");
    EXPECT_EQ(dm().GetOptInt("pgMain", -1), 1);

    // The next start asks only for the missing viewer again.
    dialogs_.clear();
    TfrmQuorvane6& again = Started();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].text, kGEInstallQuestion);
    EXPECT_EQ(pgMain().currentWidget(), again.ui().tsLocations);
    EXPECT_FALSE(again.OptionsPage().Form().chkUpgrade->isChecked());
    EXPECT_EQ(maker.requestCount(), 0u);
}

// The sites of a build that was given none, with the delivered remote
// options: the first start asks nothing that needs a site and requests
// nothing (the proxy of the stored connection settings, which every request
// would pass, sees none); the status bar and the log say what is missing.
// Without a site the upgrade check cannot run: its switch on the
// preferences page is shown unticked, says so and cannot be changed, and the
// close stores the user's choice as it was, for a build with a site.
TEST_F(FrameTest, WithoutAnUpgradeSiteTheSwitchSaysWhyAndKeepsItsValue) {
    dm().SetOptBool("ConfirmExit", false);
    dm().SetOptBool("HasRun", true);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        dm().SetOptBool("Upgrade", stored);
        TfrmQuorvane6& w = Started();
        pgMain().setCurrentIndex(TfrmQuorvane6::pgOptions);
        const Ui::TOptionsPage& page = w.OptionsPage().Form();
        EXPECT_FALSE(page.chkUpgrade->isEnabled());
        EXPECT_FALSE(page.chkUpgrade->isChecked()) << "no check runs";
        EXPECT_EQ(page.chkUpgrade->toolTip().toStdString(), kUpgradeNotConfiguredText);
        EXPECT_TRUE(page.labUpgradeNotConfigured->isVisible());
        EXPECT_EQ(page.labUpgradeNotConfigured->text().toStdString(), kUpgradeNotConfiguredText);
        QTest::mouseClick(page.chkUpgrade, Qt::LeftButton, {},
                          QPoint(8, page.chkUpgrade->height() / 2));
        EXPECT_FALSE(page.chkUpgrade->isChecked());
        if (stored) {
            QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
            EXPECT_TRUE(
                w.grab().save(QUORVANE_ARTIFACTS_DIR "/preferences_upgrade_not_configured.png"));
        }
        EXPECT_TRUE(w.close());
        EXPECT_EQ(dm().GetOptBool("Upgrade", !stored), stored);
    }

    // With a site the switch works as ever.
    qv::test::LoopbackHttpServer maker;
    qv::test::writeFile(QString::fromStdString(folder_.Path() + kRemoteOptionsFileName),
                        "FileID=Quorvane upgrade info\r\nDownload=" +
                            maker.url("/download/quorvane6setup.exe") + "\r\n");
    TfrmQuorvane6& w = Started();
    pgMain().setCurrentIndex(TfrmQuorvane6::pgOptions);
    const Ui::TOptionsPage& page = w.OptionsPage().Form();
    EXPECT_TRUE(page.chkUpgrade->isEnabled());
    EXPECT_FALSE(page.labUpgradeNotConfigured->isVisible());
    QTest::mouseClick(page.chkUpgrade, Qt::LeftButton, {},
                      QPoint(8, page.chkUpgrade->height() / 2));
    EXPECT_TRUE(page.chkUpgrade->isChecked());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dm().GetOptBool("Upgrade", false));
    EXPECT_EQ(maker.requestCount(), 0u);
}

TEST_F(FrameTest, FirstStartWithoutSitesAsksNothingOfTheWebAndSaysWhatIsMissing) {
    std::filesystem::copy_file(std::string(QUORVANE_PROGRAM_DIR) + "/" + kRemoteOptionsFileName,
                               folder_.Path() + kRemoteOptionsFileName);
    Parts().Sites = TRemoteSites{"", "", ""};
    Parts().WeatherPages = TWeatherPages{"", ""};
    qv::test::LoopbackHttpServer proxy;
    proxy.setProxyMode();
    dm().SetOpt("HTTPProxy", proxy.address());
    dm().SetOpt("HTTPProxyPort", std::to_string(proxy.port()));
    dialogs_.script(DialogAnswer::No);  // the Quick Start topic: not web
    TfrmQuorvane6& w = Started();

    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_NE(dialogs_.shown()[0].text.find("Quick Start"), std::string::npos);
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_EQ(http().Proxy(), proxy.address()) << "the proxy was in place";
    const std::string told =
        std::string(kUpgradeNotConfiguredText) + " " + kGEDownloadNotConfiguredText;
    EXPECT_EQ(w.ui().labProgress->text().toStdString(), told);
    EXPECT_EQ(Only(LogLines(), {kUpgradeNotConfiguredText, kGEDownloadNotConfiguredText}),
              (std::vector<std::string>{kUpgradeNotConfiguredText, kGEDownloadNotConfiguredText}));
    EXPECT_FALSE(w.OptionsPage().Form().chkUpgrade->isChecked()) << "no check runs";
    EXPECT_TRUE(w.OptionsPage().UpgradeCheckWanted()) << "not asked: the stored choice stays";
    EXPECT_TRUE(dm().GetOptBool("HasRun", false));
    QApplication::processEvents();
    EXPECT_LE(w.frameGeometry().width(), 1280) << "the whole text, on a 1280 pixel screen";
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(w.grab().save(QUORVANE_ARTIFACTS_DIR "/start_without_sites.png"));
    // Wider than one line of the status bar at the window's own size: read
    // whole all the same, without a tool tip.
    EXPECT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
    EXPECT_TRUE(StatusWhole(*w.ui().labProgress));
    EXPECT_TRUE(w.grab().save(QUORVANE_ARTIFACTS_DIR "/start_without_sites_780x580.png"));

    // The next start says it again, once: the check is still switched on.
    dialogs_.clear();
    TfrmQuorvane6& again = Started();
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(again.ui().labProgress->text().toStdString(), told);
    EXPECT_EQ(proxy.requestCount(), 0u);
}

// Without a remote options file at all the start says the same, whole at
// the window's own size.
TEST_F(FrameTest, WithoutTheRemoteOptionsFileTheStartsNoticesStandWhole) {
    ASSERT_FALSE(std::filesystem::exists(folder_.Path() + kRemoteOptionsFileName));
    Parts().Sites = TRemoteSites{"", "", ""};
    dm().SetOptBool("HasRun", true);
    TfrmQuorvane6& w = Started();
    QApplication::processEvents();
    EXPECT_EQ(w.ui().labProgress->text().toStdString(),
              std::string(kUpgradeNotConfiguredText) + " " + kGEDownloadNotConfiguredText);
    EXPECT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
    EXPECT_TRUE(StatusWhole(*w.ui().labProgress));
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(w.grab().save(QUORVANE_ARTIFACTS_DIR "/start_without_remote_options_780x580.png"));
}

// The user's database from the build folder of an earlier layout: carried
// over at the first start in the user's own folder and said once, in a box
// that names both files whole; the status bar keeps its room for the
// start's other notice, which then reads whole at the window's own size.
TEST_F(FrameTest, ADatabaseOfAnEarlierBuildIsCarriedOverAndSaidOnce) {
    TempFolder build;
    {
        qvtest::CopyDeliveredDatabase(build.Path());
        TdmQuorvane earlier(build.Path().string());
        earlier.DataModuleCreate();
        earlier.SetOptBool("HasRun", true);
        earlier.SetOptBool("Upgrade", false);
        std::string name = "Lake Harriet";
        earlier.AddLocation(name, "Minneapolis", earlier.GetStateIDByName("Minnesota"), 44.9, -93.3,
                            0);
    }
    std::filesystem::remove(folder_.DatabaseFile());
    Parts().EarlierProgramDir = build.Path().string();
    const std::string earlier = (build.Path() / "Data" / "Quorvane.db").string();
    const std::string bytes = qv::test::readFile(earlier);
    TfrmQuorvane6& w = Started();
    EXPECT_TRUE(qv::test::readFile(earlier + ".carried-over") == bytes)
        << "the old file is kept byte for byte";
    EXPECT_NE(dm().GetLocationIDByName("Lake Harriet"), -1);

    ASSERT_EQ(dialogs_.shown().size(), 1u) << "not a first start: only the notice";
    const qv::Message told = dialogs_.shown()[0];
    EXPECT_EQ(told, qv::standardMessage(
                        qv::MessageKind::Information,
                        "Your database was carried over from the earlier build folder. Quorvane "
                        "now keeps it as:\r\n" +
                            folder_.DatabaseFile() +
                            "\r\n\r\nThe old file is kept as it was, renamed:\r\n" + earlier +
                            ".carried-over"));
    const std::string logged =
        "Your database was carried over from the earlier build folder to \"" +
        folder_.DatabaseFile() + "\"; the old file is kept as \"" + earlier + ".carried-over\".";
    EXPECT_EQ(Only(LogLines(), {logged}), std::vector<std::string>{logged});

    // At the window's own size the status bar's notice reads whole.
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
    const QLabel* status = w.ui().labProgress;
    EXPECT_EQ(status->text().toStdString(), kGEDownloadNotConfiguredText);
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
              status->contentsRect().width());
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(w.grab().save(QUORVANE_ARTIFACTS_DIR "/start_database_carried_over.png"));
    const QImage box = BoxPicture(told);
    EXPECT_TRUE(box.save(QUORVANE_ARTIFACTS_DIR "/start_database_carried_over_box.png"));
    EXPECT_LE(box.width(), 1280);
    EXPECT_LE(box.height(), 900);

    dialogs_.clear();
    EXPECT_EQ(Started().ui().labProgress->text().toStdString(), kGEDownloadNotConfiguredText);
    EXPECT_TRUE(dialogs_.shown().empty()) << "said once";
    EXPECT_EQ(Only(LogLines(), {logged}), std::vector<std::string>{logged}) << "said once";
}

// Closed on the countries page, the program shows that page behind the box
// of a start that carries the database over, as it does once entered: each
// sheet lists only the user's own countries and their links, and the zone
// editor shows the zone its list marks.
TEST_F(FrameTest, TheCountriesPageShowsAsEnteredBehindTheStartsBox) {
    const auto column = [](qv::DBGrid* Grid) {
        QStringList rows;
        for (int r = 0; r < Grid->model()->rowCount(); ++r) {
            rows << Grid->model()->index(r, 0).data().toString() + "/" +
                        Grid->model()->index(r, 1).data().toString();
        }
        return rows.join(", ").toStdString();
    };
    const auto zoneShown = [this] {
        Ui::TSystemPage& s = Window().System().Form();
        return s.edTZName->text().toStdString() + " " + std::to_string(s.speOfsHours->value());
    };
    const auto zoneMarked = [this] {
        qv::DBGrid* zones = Window().System().Form().grTZ;
        const std::string name =
            zones->model()->index(zones->Model()->CurrentRow(), 0).data().toString().toStdString();
        qv::Statement s(*dm().Database(),
                        "SELECT \"OffsetHour\" FROM \"tblTZ\" WHERE \"Name\" = ?1");
        s.Bind(1, qv::Value{name});
        return name + " " + (s.Step() ? s.ColumnText(0) : "?");
    };
    for (const int sheet : {0, 1, 2}) {
        SCOPED_TRACE(sheet);
        TempFolder build;
        {
            qvtest::CopyDeliveredDatabase(build.Path());
            TdmQuorvane earlier(build.Path().string());
            earlier.DataModuleCreate();
            earlier.SetOptBool("HasRun", true);
            earlier.SetOptBool("Upgrade", false);
            earlier.SetOptInt("pgMain", TfrmQuorvane6::pgSystem);
            earlier.SetOptInt("pgSystem", sheet);
            earlier.tblStates.Append();
            earlier.tblStates.FieldByName("Name").SetAsString("Atlantis");
            earlier.tblStates.Post();
            earlier.tblStateTZ.Append();
            earlier.tblStateTZ.FieldByName("loState").SetAsString("Atlantis");
            earlier.tblStateTZ.FieldByName("loTZ").SetAsString("PST");
            earlier.tblStateTZ.Post();
        }
        program_.reset();
        std::filesystem::remove(folder_.DatabaseFile());
        Parts().EarlierProgramDir = build.Path().string();
        std::string shown, expected;
        dialogs_.onShow = [&](const qv::Message&) {
            Ui::TSystemPage& s = Window().System().Form();
            EXPECT_TRUE(s.pgSystem->isVisible());
            EXPECT_EQ(s.pgSystem->currentIndex(), sheet);
            shown = sheet == 0   ? column(s.grStates)
                    : sheet == 1 ? column(s.grStateTZ)
                                 : zoneShown();
            expected = sheet == 0 ? "Atlantis/" : sheet == 1 ? "Atlantis/PST" : zoneMarked();
            QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
            EXPECT_TRUE(Window().grab().save(
                QString(QUORVANE_ARTIFACTS_DIR "/start_carried_over_countries_sheet_%1.png")
                    .arg(sheet)));
        };
        Started();
        dialogs_.onShow = nullptr;
        ASSERT_EQ(dialogs_.shown().size(), 1u) << "the carry-over's box";
        EXPECT_EQ(shown, expected);
        dialogs_.clear();
    }
}

TEST_F(FrameTest, AConfiguredViewerDownloadIsStillOffered) {
    qv::test::LoopbackHttpServer downloads;
    qv::test::writeFile(QString::fromStdString(folder_.Path() + kRemoteOptionsFileName),
                        "FileID=Quorvane upgrade info\r\nGEDownload=" +
                            downloads.url("/earth/QuorvaneEarthSetup") + "\r\n");
    Parts().Sites = TRemoteSites{"", "", ""};
    dm().SetOptBool("HasRun", true);
    dm().SetOptBool("Upgrade", false);
    dialogs_.script(DialogAnswer::No);
    TfrmQuorvane6& w = Started();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, qv::MessageKind::Confirmation);
    EXPECT_EQ(dialogs_.shown()[0].text, kGEInstallQuestion);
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
    qv::test::writeFile(QString::fromStdString(folder_.Path() + kRemoteOptionsFileName),
                        "FileID=Quorvane upgrade info\r\nVMR=9.9.9\r\nDownload=" +
                            server.url("/download/quorvane6setup.exe") +
                            "\r\nDownloadSHA256=" + checksum + "\r\n");
    Parts().Sites.Maker = server.url("");
    dialogs_.script(DialogAnswer::Yes);  // check for a newer version
    dialogs_.script(DialogAnswer::Yes);  // upgrade now
    TfrmQuorvane6& w = Started();
    EXPECT_TRUE(w.UpgradeStarted());
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].first, folder_.Path() + "quorvane6setup.exe");
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(std::find(log.begin(), log.end(), "Checking GE"), log.end());
    EXPECT_FALSE(w.Started());

    dialogs_.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(dm().GetOpt("HasRun", "none"), "none");
    EXPECT_EQ(dm().GetOpt("pgMain", "none"), "none");
    EXPECT_EQ(dm().GetOpt("Upgrade", "none"), "none");
    // The start told the event loop to end, which would end every later
    // loop at once (modal dialogs included): one loop runs to its end, so
    // that the next test starts clean.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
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
        captions(w.Results().ui().tbResults),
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
    dm().SetOptInt("pgMain", GetParam().first);
    TfrmQuorvane6& w = StartedAgain();
    EXPECT_EQ(pgMain().currentIndex(), GetParam().second);
    EXPECT_FALSE(w.ui().tsHelp == pgMain().currentWidget());
    EXPECT_TRUE(help_.Window() == nullptr) << "restoring runs no page handler";
}

INSTANTIATE_TEST_SUITE_P(Pages, StoredPageTest,
                         ::testing::Values(std::pair{0, 0}, std::pair{2, 2}, std::pair{3, 3},
                                           std::pair{4, 3}, std::pair{5, 3}, std::pair{-7, 0}));

TEST_F(FrameTest, RestoresTheStoredStateIntoThePages) {
    // A country of the user's own, a stored location tree and layer tree,
    // the 24-hour clock, Canada as the country and the second sub-pages.
    qv::Table& states = dm().tblStates;
    states.Append();
    states.FieldByName("Name").SetAsString("Norway");
    states.Post();
    const int ontario = static_cast<int>(states.LastInsertRowId());
    std::string name = "Oslofjord";
    const int lake = dm().AddLocation(name, "North Bay", ontario, 46.2, -79.8, 0);
    const QByteArray locations =
        QByteArray(kTreeStateMarker) + "\r\n-2Fjords\r\n\t+2Oslofjord\r\n-2Unfiled\r\n";
    dm().SaveBlob("tvLocations", std::vector<std::uint8_t>(locations.begin(), locations.end()));
    const QByteArray layers = QByteArray(kTreeStateMarker) + "\r\n-1Unfiled\r\n\t+1Grid\r\n";
    dm().SaveBlob("tvLayers", std::vector<std::uint8_t>(layers.begin(), layers.end()));
    dm().SetOptBool("Hr24", true);
    dm().SetOptInt("CountryCode", 4);
    dm().SetOptInt("pgOpt", 1);
    dm().SetOptInt("pgSystem", 2);
    dm().SetOptInt("cbHours", 1);
    TfrmQuorvane6& w = StartedAgain();

    const Ui::TLocationsPage& f = w.Locations().Form();
    ASSERT_EQ(f.tvLocations->topLevelItemCount(), 2);
    QTreeWidgetItem* node = f.tvLocations->topLevelItem(0)->child(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeData(node), lake) << "bound to its location by name";
    ASSERT_EQ(f.tvLayers->topLevelItemCount(), 1);
    EXPECT_EQ(f.tvLayers->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(f.labState->text(), "Country:") << "the country's change ran";
    EXPECT_EQ(f.cbStates->currentText(), "Norway");
    EXPECT_TRUE(w.OptionsPage().Form().chk24->isChecked());
    EXPECT_EQ(w.System().Form().cbDSTHour->itemText(14).trimmed(), "14")
        << "the countries page's hour lists follow the clock";
    EXPECT_EQ(w.OptionsPage().Form().pgOpt->currentIndex(), 1);
    EXPECT_EQ(w.System().Form().pgSystem->currentIndex(), 2);
    EXPECT_EQ(w.Results().ui().cbLocation->currentText(), "Oslofjord");
    EXPECT_EQ(w.Results().ui().cbHours->currentIndex(), 1);
    EXPECT_TRUE(w.Results().ui().btnPeriod->isEnabled());
}

TEST_F(FrameTest, RestoresStoredControlStatesWithoutTheirHandlers) {
    TfrmQuorvane6& w = NewWindow();
    QComboBox* cbHours = w.Results().ui().cbHours;
    QComboBox* cbFishing = w.Results().ui().cbFishing;
    int handlers = 0;
    QObject::connect(cbHours, &QComboBox::activated, [&] { ++handlers; });
    QObject::connect(cbFishing, &QComboBox::activated, [&] { ++handlers; });
    dm().SetOptInt("cbFishing", 9);  // beyond the list: no selection
    dm().SetOptBool("HasRun", true);
    dm().SetOptBool("Upgrade", false);
    w.tmStartTimer();
    EXPECT_EQ(cbHours->currentIndex(), 2);  // its default
    EXPECT_EQ(cbFishing->currentIndex(), -1);
    EXPECT_EQ(handlers, 0);
    SafeSetItemIndex(cbHours, -4);
    EXPECT_EQ(cbHours->currentIndex(), 0);
}

// The rating boxes come back as stored without their clicks: the start
// runs no rating change over the stored days. Their Chance takes the
// restored rating only where it differs (a run that ended before storing
// its choices), in one statement.
TEST_F(FrameTest, RestoringTheRatingIsNoCommand) {
    {
        qv::Savepoint quick(*dm().Database());
        for (int i = 0; i < 300; ++i) {
            StoreLocation(*dm().Database(), 1);
            qv::Table& t = dm().tblResults;
            t.Append();
            t.FieldByName("IDLocation").SetAsInteger(1);
            t.FieldByName("Date").SetAsDateTime(EncodeDate(2024, 1, 1) + i);
            t.FieldByName("031").SetAsInteger(i % 5);
            t.FieldByName("032").SetAsInteger((i + 2) % 5);
            t.FieldByName("Chance").SetAsInteger((i + 2) % 5);  // fishing, all day, with weather
            t.Post();
        }
        quick.Release();
    }
    const auto chanceIs = [this](const char* Column) {
        qv::Statement& s = dm().Database()->Cached(
            std::string("SELECT count(*) FROM \"tblResults\" WHERE \"Chance\" IS NOT \"") + Column +
            "\"");
        const bool all = s.Step() && s.ColumnInt(0) == 0;
        s.Reset();
        return all;
    };
    for (const bool weather : {true, false}) {
        SCOPED_TRACE(weather ? "Chance as stored" : "Chance of another rating");
        dm().SetOptBool("chkWeather", weather);
        dm().SetOptInt("cbSorting", 5);  // Chance leads the order
        TfrmQuorvane6& w = NewWindow();
        int clicks = 0;
        for (QCheckBox* box : {w.Results().ui().chkWeather, w.Results().ui().chkReverse}) {
            QObject::connect(box, &QCheckBox::clicked, [&clicks] { ++clicks; });
        }
        dm().SetOptBool("HasRun", true);
        dm().SetOptBool("Upgrade", false);
        qv::Database& db = *dm().Database();
        const std::uint64_t rows = db.RowsRead();
        w.tmStartTimer();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(w.Results().ui().chkWeather->isChecked(), weather);
        EXPECT_TRUE(chanceIs(weather ? "032" : "031"));
        EXPECT_EQ(dm().Results().Order(), "IdxCDL");
        // The start reads the stored days' order once for the rows it shows,
        // not once a day.
        EXPECT_LT(db.RowsRead() - rows, 3000u);
    }
}

TEST_F(FrameTest, ResultRowsCarryTheirIndex) {
    TfrmQuorvane6& w = StartedAgain();
    TResultsPage& page = w.Results();
    QWidget* panel = page.ui().panResultImg;
    const QWidget* first = panel->findChild<QWidget*>("pbResult00");
    const QWidget* last = panel->findChild<QWidget*>("pbResult29");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(page.RowIndex(first), 0);
    EXPECT_EQ(page.RowIndex(last), 29);
    EXPECT_EQ(page.RowIndex(panel), -1);
    EXPECT_EQ(first->font().family(), "Arial");
    EXPECT_EQ(first->height(), page.RowHeight());
}

TEST_F(FrameTest, AppliesTheStoredConnectionSettingsAndKeepsTheRest) {
    dm().SetOpt("HTTPProxy", "proxy.lan");
    dm().SetOpt("HTTPProxyUserName", "angler");
    dm().SetOpt("HTTPSocksPort", "1080");
    StartedAgain();
    EXPECT_EQ(http().Proxy(), "proxy.lan");
    EXPECT_EQ(http().ProxyUsername(), "angler");
    EXPECT_EQ(http().SocksPort(), "1080");
    EXPECT_EQ(http().ProxyPort(), "80");  // no key: the component's own value
    EXPECT_EQ(http().LocalAddr(), "0.0.0.0");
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
