// The main window's frame on the composed program: the Help tab, page
// changes, the task bands, the earth view's reports and closing.
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "app/locations/location_tree.h"
#include "earthview/layers_tree.h"
#include "frame_fixture.h"
#include "platform/termination_signals.h"
#include "tests/support/file_io.h"
#include "widgets/task_band.h"

namespace qvtest {
namespace {

using qv::DialogAnswer;

// Clicks the middle of the tab's rectangle in the tab bar, so the page change goes through the bar
// as a user's click does rather than being set on the widget; Index is one of the window's page
// constants, such as TfrmQuorvane6::pgHelp.
void ClickTab(QTabWidget& Pages, int Index) {
    QTabBar* bar = Pages.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Index).center());
}

// The Help tab shows the topic of the page, or of the sub-page, chosen last, and the window stays
// on that page instead of moving to the Help tab.
TEST_F(FrameTest, TheHelpTabOpensThePagesTopicAndStaysOnThePage) {
    TfrmQuorvane6& w = StartedAgain();

    // Results is chosen first, so the topic "Peaks.html" must come from it, and tsResults must
    // still be current after the Help click.
    ClickTab(pgMain(), TfrmQuorvane6::pgResults);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_EQ(help_.ShownTopic(), "Peaks.html");
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsResults);

    ClickTab(pgMain(), TfrmQuorvane6::pgOptions);
    // The third item of the options band's first group shows sub-page 2 of pgOpt; the topic then
    // follows that sub-page ("Times.html"), not the page.
    TTaskItem* times = w.ui().tbOpt->Groups()[0]->Items()[2];
    QTest::mouseClick(times, Qt::LeftButton);
    EXPECT_EQ(w.OptionsPage().Form().pgOpt->currentIndex(), 2);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_EQ(help_.ShownTopic(), "Times.html");
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsOptions);

    ClickTab(pgMain(), TfrmQuorvane6::pgSystem);
    // The second item of the system band's first group chooses the sub-page whose topic is
    // "CountryTimeZones.html".
    QTest::mouseClick(w.ui().tbSystem->Groups()[0]->Items()[1], Qt::LeftButton);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_EQ(help_.ShownTopic(), "CountryTimeZones.html");

    ClickTab(pgMain(), TfrmQuorvane6::pgLocations);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_EQ(help_.ShownTopic(), "Maps.html");

    // While long work runs, the Help tab does nothing.
    help_.Close();
    // The help window was closed first, so its staying hidden shows that this click opened
    // nothing; Locations, the page chosen last, stays current.
    w.EnablePages(false);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_FALSE(help_.Window()->isVisible());
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsLocations);
    w.EnablePages(true);
}

// An edited zone row that cannot be posted keeps the System page; once the post succeeds, the same
// click changes the page.
TEST_F(FrameTest, TheCountriesPageStaysWhileTheEditedZoneCannotBePosted) {
    TfrmQuorvane6& w = StartedAgain();
    ClickTab(pgMain(), TfrmQuorvane6::pgSystem);
    // Every post of tblTZ now throws, so the appended "XST" row stays in edit and leaving the page
    // must try, and fail, to post it.
    dm().tblTZ.BeforePost = [](qv::Table&) { throw Exception("The offset is not valid."); };
    dm().tblTZ.Append();
    dm().tblTZ.FieldByName("Name").SetAsString("XST");
    ClickTab(pgMain(), TfrmQuorvane6::pgResults);
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsSystem);
    // The failure shows no dialog; its message goes to the status text in labProgress instead.
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_NE(w.ui().labProgress->text().toStdString().find("The offset is not valid."),
              std::string::npos);
    // With the hook removed, the same click posts the row and the page changes.
    dm().tblTZ.BeforePost = nullptr;  // corrected
    ClickTab(pgMain(), TfrmQuorvane6::pgResults);
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsResults);
}

// The exit question: No leaves the stored state untouched, and Yes stores the trees, the pages and
// every preference.
TEST_F(FrameTest, TheExitQuestionNoStoresNothingYesStoresEverything) {
    TfrmQuorvane6& w = StartedAgain();
    ClickTab(pgMain(), TfrmQuorvane6::pgOptions);
    // Overwriting the stored value right after the click means a later "1" can only have been
    // written by the close.
    w.OptionsPage().Form().chkGrid->click();  // a preference stores itself at once
    dm().SetOpt("Grid", "was stored");        // so only the close can store it again

    EXPECT_FALSE(w.close());  // the script answers No
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0],
              qv::standardMessage(qv::MessageKind::Confirmation, "Close Quorvane?"));
    // After No, pgMain and AutoGE still return their fallback "none", and the tvLayers blob is
    // still empty.
    EXPECT_EQ(dm().GetOpt("pgMain", "none"), "none");
    EXPECT_EQ(dm().GetOpt("AutoGE", "none"), "none");
    EXPECT_EQ(dm().GetOpt("Grid", ""), "was stored");
    std::vector<std::uint8_t> tree;
    dm().LoadBlob("tvLayers", tree);
    EXPECT_TRUE(tree.empty());

    // With Yes the close succeeds; pgMain 2 is the Options tab clicked above, and pgOpt 0 is its
    // first sub-page.
    dialogs_.script(DialogAnswer::Yes);
    EXPECT_TRUE(w.close());
    dm().LoadBlob("tvLayers", tree);
    EXPECT_FALSE(tree.empty()) << "the trees are stored";
    EXPECT_EQ(dm().GetOpt("Grid", ""), "1") << "every preference is stored";
    EXPECT_EQ(dm().GetOptInt("pgMain", -1), 2);
    EXPECT_EQ(dm().GetOptInt("pgOpt", -1), 0);
    EXPECT_EQ(dm().GetOpt("Upgrade", "?"), "0");
    EXPECT_EQ(dm().GetOpt("AutoGE", "?"), "1");
    EXPECT_EQ(dm().GetOptInt("cbHours", -1), 2);
}

// With ConfirmExit off, close stores unasked; at session end the state is stored unasked even with
// ConfirmExit on.
TEST_F(FrameTest, WithoutTheQuestionAndAtSessionEndTheStateIsStoredUnasked) {
    dm().SetOptBool("ConfirmExit", false);
    TfrmQuorvane6& w = StartedAgain();
    dialogs_.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(dm().GetOptInt("pgMain", -1), 0);

    dm().SetOptBool("ConfirmExit", true);
    // The 9 stored here must be replaced by 3 after WMQueryEndSession, which shows that the
    // session end wrote the window's page.
    dm().SetOptInt("pgMain", 9);
    dialogs_.clear();
    TfrmQuorvane6& again = Started();
    dialogs_.clear();
    again.WMQueryEndSession();
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(dm().GetOptInt("pgMain", -1), 3);
    EXPECT_TRUE(again.close());
}

// While a TBusy lives, or while the pages are disabled, close is refused without a question; only
// afterwards does Yes close the window.
TEST_F(FrameTest, ACloseRequestWaitsWhileABlockingStepRuns) {
    TfrmQuorvane6& w = StartedAgain();
    dialogs_.clear();
    {
        const TfrmQuorvane6::TBusy busy(w);
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(dialogs_.shown().empty());
        // A refused close leaves a "Busy" text in the status label rather than a dialog.
        EXPECT_TRUE(w.ui().labProgress->text().startsWith("Busy"));
    }
    // A calculation keeps the pages disabled while it runs.
    w.EnablePages(false);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(dialogs_.shown().empty());
    w.EnablePages(true);
    dialogs_.script(DialogAnswer::Yes);
    EXPECT_TRUE(w.close());
}

// The process asked to end (SIGTERM, SIGINT) through the bridge the
// program entry installs: no question although "ConfirmExit" is on, what
// the user changed is stored, and the window closes even while a step runs.
TEST_F(FrameTest, AskedToEndItStoresUnaskedAndClosesEvenUnderARunningStep) {
    TfrmQuorvane6& w = StartedAgain();
    ClickTab(pgMain(), TfrmQuorvane6::pgOptions);
    dialogs_.clear();
    // The handler calls EndSession for either signal; Installed() must be true, or raising SIGTERM
    // below would not reach the window.
    const qv::TerminationSignals ending([&w](int) { w.EndSession(); });
    ASSERT_TRUE(ending.Installed());
    {
        const TfrmQuorvane6::TBusy busy(w);
        // The signal is raised while TBusy is held, so the window hiding within the 5000 bound
        // shows that ending overrides a running step.
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_TRUE(WaitUntil([&w] { return !w.isVisible(); }, 5000));
    }
    EXPECT_TRUE(dialogs_.shown().empty());
    // The page stored is the Options tab clicked at the start of the test, and the layer tree is
    // stored as well.
    EXPECT_EQ(dm().GetOptInt("pgMain", -1), TfrmQuorvane6::pgOptions);
    EXPECT_EQ(dm().GetOpt("AutoGE", "none"), "1");
    std::vector<std::uint8_t> tree;
    dm().LoadBlob("tvLayers", tree);
    EXPECT_FALSE(tree.empty());
}

// A window whose start has not yet put the stored state into its controls
// holds none of it: ending then stores nothing over the user's trees,
// preferences and pages.
TEST_F(FrameTest, EndingBeforeTheStartRestoredTheStateStoresNothing) {
    // A stored tree, page and preference are set before a window that has not started; after
    // EndSession each must read back exactly as stored.
    const std::string stored = "-2Unfiled\r\n\t+2Lake Taupo\r\n";
    dm().SaveBlob("tvLocations", std::vector<std::uint8_t>(stored.begin(), stored.end()));
    dm().SetOptInt("pgMain", 3);
    dm().SetOptBool("Grid", true);
    TfrmQuorvane6& w = NewWindow();
    ASSERT_FALSE(w.Started());
    w.EndSession();
    EXPECT_FALSE(w.isVisible());
    std::vector<std::uint8_t> tree;
    dm().LoadBlob("tvLocations", tree);
    EXPECT_EQ(std::string(tree.begin(), tree.end()), stored);
    EXPECT_EQ(dm().GetOptInt("pgMain", -1), 3);
    EXPECT_TRUE(dm().GetOptBool("Grid", false));
    // AutoGE was never stored before, and it still returns its fallback, so ending wrote no
    // preference at all.
    EXPECT_EQ(dm().GetOpt("AutoGE", "none"), "none");
}

// A fresh start shows the results page's own band, with every task disabled because there is no
// location yet.
TEST_F(FrameTest, TheResultsPageKeepsTheOnlyResultsTaskBand) {
    TfrmQuorvane6& w = StartedAgain();
    // One band, the page's, with its six items; none of the window's own.
    EXPECT_EQ(w.findChildren<TTaskBand*>().size(), 3u);
    TTaskBand* band = w.Results().ui().tbResults;
    EXPECT_TRUE(band->isVisible());
    // Indices 0 to 5 cover the six tasks of the results band, cast to TResultTask.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(w.Results().TaskItemEnabled(static_cast<TResultsPage::TResultTask>(i)));
    }
    // "Calculate Peaks" needs a location.
    EXPECT_FALSE(w.Results().ui().btnPeriod->isEnabled());
}

// A system band item switches pgSystem only after the current sub-page agrees to be left.
TEST_F(FrameTest, CountriesTaskBandAsksTheSubPageFirst) {
    TfrmQuorvane6& w = StartedAgain();
    ClickTab(pgMain(), TfrmQuorvane6::pgSystem);
    QStackedWidget* pgSystem = w.System().Form().pgSystem;
    const std::vector<TTaskItem*>& items = w.ui().tbSystem->Groups()[0]->Items();
    // The third item shows sub-page 2, the one whose zone row is edited below.
    QTest::mouseClick(items[2], Qt::LeftButton);
    EXPECT_EQ(pgSystem->currentIndex(), 2);

    // A zone that cannot be posted keeps its sub-page.
    dm().tblTZ.BeforePost = [](qv::Table&) { throw Exception("The offset is not valid."); };
    dm().tblTZ.Append();
    dm().tblTZ.FieldByName("Name").SetAsString("XST");
    // The post throws, so the first item's click is refused and sub-page 2 stays current.
    QTest::mouseClick(items[0], Qt::LeftButton);
    EXPECT_EQ(pgSystem->currentIndex(), 2);
    dm().tblTZ.BeforePost = nullptr;
    QTest::mouseClick(items[0], Qt::LeftButton);
    EXPECT_EQ(pgSystem->currentIndex(), 0);
}

// An earth-view layer tree: two folders with layers and "unfiled".
void FillLayers(QTreeWidget& Tree) {
    // Adds a top-level folder with its check state and one checked or unchecked child per layer;
    // the order of the calls below fixes "unfiled" at top-level index 2.
    auto folder = [&Tree](const char* Name, bool On,
                          std::vector<std::pair<const char*, bool>> Layers) {
        auto* node = new QTreeWidgetItem(&Tree, QStringList{Name});
        node->setCheckState(0, On ? Qt::Checked : Qt::Unchecked);
        for (const auto& [layer, on] : Layers) {
            auto* child = new QTreeWidgetItem(node, QStringList{layer});
            child->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    };
    folder("Roads and borders", true, {{"Roads", true}, {"Borders", false}});
    folder("Water", false, {{"Rivers", true}});
    folder("unfiled", true, {});
}

// Each earth-view message: embedded, disconnected, step done and timed out, with the layer tree,
// the tabs and any dialog each causes.
TEST_F(FrameTest, EarthViewMessages) {
    TfrmQuorvane6& w = StartedAgain();
    dialogs_.clear();
    Ui::TLocationsPage& f = w.Locations().Form();
    QTreeWidget& tvLayers = *f.tvLayers;
    tvLayers.clear();
    FillLayers(tvLayers);
    EXPECT_FALSE(f.pgLocations->isTabVisible(f.pgLocations->indexOf(f.tsLayers)));
    EXPECT_EQ(f.pgGE->currentWidget(), f.tsNoGE);

    // "ROADS" matches the existing "Roads" although its case differs, so only Lakes and Terrain
    // are added under unfiled, Terrain unchecked, with one notice.
    w.GE().Layers = {"ROADS", "Lakes", "Terrain"};
    w.WMGE(kGEEmbedded);
    QTreeWidgetItem* unfiled = tvLayers.topLevelItem(2);
    ASSERT_EQ(unfiled->childCount(), 2);
    EXPECT_EQ(unfiled->child(0)->text(0), "Lakes");
    EXPECT_EQ(unfiled->child(1)->text(0), "Terrain");
    EXPECT_EQ(unfiled->child(1)->checkState(0), Qt::Unchecked);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].text, "New Google layers were added in the \"Unfiled\" folder.");
    EXPECT_TRUE(f.pgLocations->isTabVisible(f.pgLocations->indexOf(f.tsLayers)));
    EXPECT_EQ(f.pgLocations->currentWidget(), f.tsLayers);
    EXPECT_EQ(f.pgGE->currentWidget(), f.tsGE);

    w.WMGE(kGEEmbedded);  // the same layers again: no new ones, no box
    EXPECT_EQ(dialogs_.shown().size(), 1u);

    // A disconnect hides the Layers tab and goes back to the coordinates and no-viewer pages; no
    // viewer runs, because it was not running at the start.
    w.WMGE(kGEDisconnected);
    EXPECT_FALSE(f.pgLocations->isTabVisible(f.pgLocations->indexOf(f.tsLayers)));
    EXPECT_EQ(f.pgLocations->currentWidget(), f.tsCoordinates);
    EXPECT_EQ(f.pgGE->currentWidget(), f.tsNoGE);
    EXPECT_TRUE(launcher_.started.empty()) << "the viewer did not run before";
    // A viewer that ran before the program is started again.
    const std::string viewer = registry_ / "googleearth.exe";
    qv::test::writeFile(QString::fromStdString(viewer), "#!/bin/sh\n");
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    TRegistry& registry = CurrentUserRegistry();
    registry.OpenKey("\\Software\\Google\\Google Earth Plus", true);
    registry.WriteString("InstallDir", registry_.Path().string());
    registry.CloseKey();
    w.GE().GERunningAtStart = true;
    w.WMGE(kGEDisconnected);
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].first, viewer);

    dialogs_.clear();
    const std::size_t before = LogLines().size();
    // A finished step shows no dialog and adds exactly one log line, "WM_GE".
    w.WMGE(kGEStepDone);
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(LogLines().size(), before + 1);
    EXPECT_EQ(LogLines().back(), "WM_GE");

    f.chkGE->setChecked(true);
    // A timeout unchecks chkGE and shows a single information message.
    w.WMGE(kGETimedOut);
    EXPECT_FALSE(f.chkGE->isChecked());
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0], qv::standardMessage(qv::MessageKind::Information,
                                                       "The Google Earth connection timed out."));
}

// The window is as large as its form's constants, and the status texts, tabs and fonts are drawn
// in it.
TEST_F(FrameTest, RendersTheWindowAtItsFormSize) {
    TfrmQuorvane6& w = StartedAgain();
    EXPECT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
    w.SetResultTotal(42);
    w.SetStatus("Idle");
    QApplication::processEvents();
    // The status text and the total are drawn in the status bar, and every
    // tab but the hidden Monitor page is there.
    const QImage image = w.grab().toImage();
    // Counts the pixels darker than lightness 110 inside the label's rectangle, mapped into window
    // coordinates; counts above 15, 5 and 30 show that text was drawn, not an empty label.
    auto darkPixels = [&image, &w](QWidget* Label) {
        const QRect r(Label->mapTo(&w, QPoint(0, 0)), Label->size());
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                dark += image.pixelColor(x, y).lightness() < 110 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_GT(darkPixels(w.ui().labProgress), 15);
    EXPECT_GT(darkPixels(w.ui().labResultTotal), 5);
    EXPECT_GT(darkPixels(w.ui().labResultTotalCaption), 30);
    QTabBar* tabs = pgMain().tabBar();
    // Tabs 0 to 4 are shown and wide enough for their captions, while tab 5 is hidden.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(tabs->isTabVisible(i));
        EXPECT_GT(tabs->tabRect(i).width(), 40);
    }
    EXPECT_FALSE(tabs->isTabVisible(5));
    EXPECT_EQ(tabs->tabText(0), "Fishing - Hunting Peaks");
    EXPECT_EQ(tabs->tabText(3), "Countries - Time Zones");
    // The face the windows are laid out for, or where it is missing the
    // condensed face of its widths, which scripts/install-deps installs.
    for (const QWidget* shown : {static_cast<QWidget*>(&w), static_cast<QWidget*>(tabs)}) {
        // QFontInfo gives the face actually used, not the one asked for, so a missing Tahoma falls
        // back to the condensed DejaVu Sans face accepted here.
        const QFontInfo face(shown->font());
        EXPECT_TRUE(face.family() == "Tahoma" ||
                    (face.family().startsWith("DejaVu Sans") && face.styleName() == "Condensed"))
            << face.family().toStdString() << " " << face.styleName().toStdString();
    }
}

}  // namespace
}  // namespace qvtest
