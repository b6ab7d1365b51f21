#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include "frame_fixture.h"

namespace qvtest {
namespace {

using qv::DialogAnswer;

// A page area with a page control of three sheets, as the preferences and
// countries pages have them.
QWidget* AreaWithSubPages(const char* PagesName) {
    auto* area = new QWidget;
    auto* pages = new QTabWidget(area);
    pages->setObjectName(PagesName);
    for (int i = 0; i < 3; ++i) {
        pages->addTab(new QWidget, QString::number(i));
    }
    return area;
}

void ClickTab(QTabWidget& Pages, int Index) {
    QTabBar* bar = Pages.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Index).center());
}

TEST_F(FrameTest, TheHelpTabOpensThePagesTopicAndStaysOnThePage) {
    TfrmQuorvane6& w = NewWindow();
    QWidget* options = AreaWithSubPages("pgOpt");
    w.SetPageArea(TfrmQuorvane6::pgOptions, options, {});
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();

    ClickTab(pgMain(), TfrmQuorvane6::pgResults);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_EQ(help_.ShownTopic(), "Peaks.html");
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsResults);

    ClickTab(pgMain(), TfrmQuorvane6::pgOptions);
    TTaskItem* times = w.ui().tbOpt->Groups()[0]->Items()[2];
    QTest::mouseClick(times, Qt::LeftButton);
    EXPECT_EQ(options->findChild<QTabWidget*>("pgOpt")->currentIndex(), 2);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_EQ(help_.ShownTopic(), "Times.html");
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsOptions);

    ClickTab(pgMain(), TfrmQuorvane6::pgLocations);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_EQ(help_.ShownTopic(), "Maps.html");

    // While long work runs, the Help tab does nothing.
    help_.Close();
    w.EnablePages(false);
    ClickTab(pgMain(), TfrmQuorvane6::pgHelp);
    EXPECT_FALSE(help_.Window()->isVisible());
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsLocations);
}

TEST_F(FrameTest, TheCountriesPageStaysWhileTheEditedZoneCannotBePosted) {
    TfrmQuorvane6& w = StartedAgain();
    ClickTab(pgMain(), TfrmQuorvane6::pgSystem);
    dm_->tblTZ.BeforePost = [](qv::Table&) { throw Exception("The offset is not valid."); };
    dm_->tblTZ.Append();
    dm_->tblTZ.FieldByName("Name").SetAsString("XST");
    ClickTab(pgMain(), TfrmQuorvane6::pgResults);
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsSystem);
    EXPECT_TRUE(dialogs_.shown().empty());
    dm_->tblTZ.BeforePost = nullptr;  // corrected
    ClickTab(pgMain(), TfrmQuorvane6::pgResults);
    EXPECT_EQ(pgMain().currentWidget(), w.ui().tsResults);
}

TEST_F(FrameTest, TheExitQuestionNoStoresNothingYesStoresEverything) {
    std::vector<std::string> stored;
    TPageAreaHooks hooks;
    hooks.SaveTreeState = [&](const std::string& Tree) {
        stored.push_back(Tree);
        return std::vector<std::uint8_t>{7};
    };
    hooks.chk24Click = [&](bool FromHourSwitch) {
        stored.push_back(FromHourSwitch ? "chk24Click(chk24)" : "chk24Click()");
    };
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgLocations, new QWidget, hooks);
    w.SetPageArea(TfrmQuorvane6::pgOptions, AreaWithSubPages("pgOpt"), {});
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    stored.clear();
    ClickTab(pgMain(), TfrmQuorvane6::pgOptions);

    EXPECT_FALSE(w.close());  // the script answers No
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0],
              qv::standardMessage(qv::MessageKind::Confirmation, "Close Quorvane?"));
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(dm_->GetOpt("pgMain", "none"), "none");
    EXPECT_EQ(dm_->GetOpt("AutoGE", "none"), "none");

    dialogs_.script(DialogAnswer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(stored, (std::vector<std::string>{"tvLayers", "tvLocations", "chk24Click()"}));
    std::vector<std::uint8_t> tree;
    dm_->LoadBlob("tvLocations", tree);
    EXPECT_EQ(tree, std::vector<std::uint8_t>{7});
    EXPECT_EQ(dm_->GetOptInt("pgMain", -1), 2);
    EXPECT_EQ(dm_->GetOptInt("pgOpt", -1), 0);
    EXPECT_EQ(dm_->GetOpt("Upgrade", "?"), "0");
    EXPECT_EQ(dm_->GetOpt("AutoGE", "?"), "1");
}

TEST_F(FrameTest, WithoutTheQuestionAndAtSessionEndTheStateIsStoredUnasked) {
    dm_->SetOptBool("ConfirmExit", false);
    TfrmQuorvane6& w = StartedAgain();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(dm_->GetOptInt("pgMain", -1), 0);

    dm_->SetOptBool("ConfirmExit", true);
    dm_->SetOptInt("pgMain", 9);
    TfrmQuorvane6& again = StartedAgain();
    again.WMQueryEndSession();
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(dm_->GetOptInt("pgMain", -1), 3);
    EXPECT_TRUE(again.close());
}

TEST_F(FrameTest, ACloseRequestWaitsWhileABlockingStepRuns) {
    TfrmQuorvane6& w = StartedAgain();
    {
        const TfrmQuorvane6::TBusy busy(w);
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(dialogs_.shown().empty());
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

TEST_F(FrameTest, ResultsTaskBandItemsRunTheirOperationByIdentity) {
    std::vector<std::string> ran;
    TPageAreaHooks hooks;
    hooks.CutToBest = [&] { ran.push_back("CutToBest"); };
    hooks.CutWorst = [&] { ran.push_back("CutWorst"); };
    hooks.CutOutdated = [&] { ran.push_back("CutOutdated"); };
    hooks.ClearResults = [&] { ran.push_back("ClearResults"); };
    hooks.SaveAsText = [&] { ran.push_back("SaveAsText"); };
    hooks.PrintReport = [&] { ran.push_back("PrintReport"); };
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgResults, new QWidget, hooks);
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    std::vector<TTaskItem*> items;
    for (TTaskGroup* g : w.ui().tbResults->Groups()) {
        items.insert(items.end(), g->Items().begin(), g->Items().end());
    }
    ASSERT_EQ(items.size(), 6u);
    items[3]->setEnabled(false);  // "Clear" with no rows
    for (TTaskItem* item : items) {
        QTest::mouseClick(item, Qt::LeftButton);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"CutToBest", "CutWorst", "CutOutdated", "SaveAsText",
                                             "PrintReport"}));
}

TEST_F(FrameTest, CountriesTaskBandAsksTheSubPageFirst) {
    bool mayLeave = false;
    int changes = 0;
    TPageAreaHooks hooks;
    hooks.pgSystemChanging = [&] { return mayLeave; };
    hooks.pgSystemChange = [&] { ++changes; };
    TfrmQuorvane6& w = NewWindow();
    QWidget* area = AreaWithSubPages("pgSystem");
    w.SetPageArea(TfrmQuorvane6::pgSystem, area, hooks);
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    ClickTab(pgMain(), TfrmQuorvane6::pgSystem);
    changes = 0;
    auto* pgSystem = area->findChild<QTabWidget*>("pgSystem");
    TTaskItem* zones = w.ui().tbSystem->Groups()[0]->Items()[2];
    QTest::mouseClick(zones, Qt::LeftButton);
    EXPECT_EQ(pgSystem->currentIndex(), 0);
    EXPECT_EQ(changes, 0);
    mayLeave = true;
    QTest::mouseClick(zones, Qt::LeftButton);
    EXPECT_EQ(pgSystem->currentIndex(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(pgSystem->tabBar()->isHidden());
}

TEST_F(FrameTest, TheResultsPageOffersCalculationOnlyWithLocations) {
    auto* area = new QWidget;
    auto* btnPeriod = new QPushButton("Calculate Peaks", area);
    btnPeriod->setObjectName("btnPeriod");
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgResults, area, {});
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    EXPECT_FALSE(btnPeriod->isEnabled());
}

TEST_F(FrameTest, TheWheelNeverMovesTheThreeGrids) {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    QStandardItemModel model(200, 2);
    QTableView* grids[2] = {new QTableView(area), new QTableView(area)};
    grids[0]->setObjectName("grTZ");
    grids[1]->setObjectName("grOther");
    for (QTableView* g : grids) {
        g->setModel(&model);
        layout->addWidget(g);
    }
    TfrmQuorvane6& w = StartedAgain();
    w.SetPageArea(TfrmQuorvane6::pgSystem, area, {});
    ClickTab(pgMain(), TfrmQuorvane6::pgSystem);
    for (QTableView* g : grids) {
        QWidget* viewport = g->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    EXPECT_EQ(grids[0]->verticalScrollBar()->value(), 0);
    EXPECT_GT(grids[1]->verticalScrollBar()->value(), 0);
}

// An earth-view area: the layer tree, the locations' sub-pages and the view pages.
struct EarthArea {
    QWidget* area = new QWidget;
    QTreeWidget* tvLayers = new QTreeWidget(area);
    QTabWidget* pgLocations = new QTabWidget(area);
    QTabWidget* pgGE = new QTabWidget(area);
    QWidget* tsCoordinates = new QWidget;
    QWidget* tsLayers = new QWidget;
    QWidget* tsNoGE = new QWidget;
    QWidget* tsGE = new QWidget;

    EarthArea() {
        tvLayers->setObjectName("tvLayers");
        pgLocations->setObjectName("pgLocations");
        pgGE->setObjectName("pgGE");
        tsCoordinates->setObjectName("tsCoordinates");
        tsLayers->setObjectName("tsLayers");
        tsNoGE->setObjectName("tsNoGE");
        tsGE->setObjectName("tsGE");
        pgLocations->addTab(tsCoordinates, "Coordinates");
        pgLocations->addTab(tsLayers, "Layers");
        pgGE->addTab(tsNoGE, "none");
        pgGE->addTab(tsGE, "view");
        Folder("Roads and borders", true, {{"Roads", true}, {"Borders", false}});
        Folder("Water", false, {{"Rivers", true}});
        Folder("unfiled", true, {});
    }
    QTreeWidgetItem* Folder(const char* Name, bool On,
                            std::vector<std::pair<const char*, bool>> Layers) {
        auto* folder = new QTreeWidgetItem(tvLayers, QStringList{Name});
        folder->setCheckState(0, On ? Qt::Checked : Qt::Unchecked);
        for (const auto& [layer, on] : Layers) {
            auto* node = new QTreeWidgetItem(folder, QStringList{layer});
            node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
        return folder;
    }
};

TEST_F(FrameTest, EarthViewMessages) {
    EarthArea earth;
    std::vector<std::string> shown;
    int refreshes = 0;
    bool runningAtStart = false;
    TPageAreaHooks hooks;
    hooks.GELayers = [] { return std::vector<std::string>{"ROADS", "Lakes", "Terrain"}; };
    hooks.ShowLayer = [&](const std::string& Layer, bool Visible) {
        shown.push_back(Layer + (Visible ? "+" : "-"));
    };
    hooks.tvLocationsChange = [&] { ++refreshes; };
    hooks.GERunningAtStart = [&] { return runningAtStart; };
    hooks.GoogleEarthExePath = [] { return std::string("/opt/earthview/viewer"); };
    TfrmQuorvane6& w = NewWindow();
    w.SetPageArea(TfrmQuorvane6::pgLocations, earth.area, hooks);
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.tmStartTimer();
    EXPECT_FALSE(earth.pgLocations->isTabVisible(1));
    EXPECT_EQ(earth.pgGE->currentWidget(), earth.tsNoGE);

    QApplication::postEvent(&w, new TGEMessage(kGEEmbedded));
    QApplication::sendPostedEvents(&w);
    EXPECT_EQ(shown, (std::vector<std::string>{"Roads+", "Borders-", "Rivers-"}));
    QTreeWidgetItem* unfiled = earth.tvLayers->topLevelItem(2);
    ASSERT_EQ(unfiled->childCount(), 2);
    EXPECT_EQ(unfiled->child(0)->text(0), "Lakes");
    EXPECT_EQ(unfiled->child(1)->text(0), "Terrain");
    EXPECT_EQ(unfiled->child(1)->checkState(0), Qt::Unchecked);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].text, "New Google layers were added in the \"Unfiled\" folder.");
    EXPECT_TRUE(earth.pgLocations->isTabVisible(1));
    EXPECT_EQ(earth.pgLocations->currentWidget(), earth.tsLayers);
    EXPECT_EQ(earth.pgGE->currentWidget(), earth.tsGE);
    EXPECT_EQ(refreshes, 1);

    w.WMGE(7);  // the same layers again: no new ones, no box
    EXPECT_EQ(dialogs_.shown().size(), 1u);

    w.WMGE(6);
    EXPECT_FALSE(earth.pgLocations->isTabVisible(1));
    EXPECT_EQ(earth.pgLocations->currentWidget(), earth.tsCoordinates);
    EXPECT_EQ(earth.pgGE->currentWidget(), earth.tsNoGE);
    EXPECT_TRUE(launcher_.started.empty()) << "the viewer did not run before";
    runningAtStart = true;
    w.WMGE(6);
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].second, std::vector<std::string>{"/opt/earthview/viewer"});

    dialogs_.clear();
    const std::size_t before = LogLines().size();
    w.WMGE(0);
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(LogLines().size(), before + 1);
    EXPECT_EQ(LogLines().back(), "WM_GE");

    w.SetCheckedSilently("chkGE", true);
    w.WMGE(5);
    EXPECT_FALSE(w.Checked("chkGE"));
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0], qv::standardMessage(qv::MessageKind::Information,
                                                       "The Google Earth connection timed out."));
}

TEST_F(FrameTest, RendersTheWindowAtItsFormSize) {
    TfrmQuorvane6& w = StartedAgain();
    EXPECT_EQ(w.size(), QSize(780, 580));
    w.SetResultTotal(42);
    w.SetStatus("Idle");
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    const char* names[] = {"results", "locations", "preferences", "countries"};
    for (int page = 0; page < 4; ++page) {
        ClickTab(pgMain(), page);
        QApplication::processEvents();
        const QImage image = w.grab().toImage();
        ASSERT_EQ(image.size(), QSize(780, 580));
        image.save(QString(QUORVANE_ARTIFACTS_DIR) + "/main_window_" + names[page] + ".png");
    }
    // The status text and the total are drawn in the status bar, and every
    // tab but the hidden Monitor page is there.
    const QImage image = w.grab().toImage();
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
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(tabs->isTabVisible(i));
        EXPECT_GT(tabs->tabRect(i).width(), 40);
    }
    EXPECT_EQ(tabs->tabText(0), "Fishing - Hunting Peaks");
    EXPECT_EQ(tabs->tabText(3), "Countries - Time Zones");
}

}  // namespace
}  // namespace qvtest
