// The program as a user meets it: composed as its entry composes it, over a
// copy of the delivered database, with the real earth viewer installed by
// its setup program into a data folder of the test's own, the web sites at
// a loopback server, on a 1280 x 900 screen (and a 1024 x 768 one beside
// it). Pictures of the window go to the artifacts folder.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QSpinBox>
#include <QToolButton>

#include <set>
#include <string>
#include <tuple>

#include "tests/support/unreadable_answers.h"
#include "whole_program_fixture.h"

namespace qvtest {
namespace {

// The earth view's application object with one layer that fails, over the
// real viewer: every other call goes to the viewer.
class FailingLayerViewer final : public IEarthApplication {
  public:
    FailingLayerViewer(std::unique_ptr<IEarthApplication> Viewer, QString Failing,
                       std::vector<std::pair<QString, bool>>& Sent)
        : viewer_(std::move(Viewer)), failing_(std::move(Failing)), feature_(*this, Sent) {}
    std::array<int, 4> Version() const override { return viewer_->Version(); }
    TViewerView CurrentView(int Flag) const override { return viewer_->CurrentView(Flag); }
    void SetView(const TViewerView& View, int Flag, double Speed) override {
        viewer_->SetView(View, Flag, Speed);
    }
    IEarthFeature* FeatureByName(const QString& Name) override {
        feature_.name = Name;
        feature_.real = viewer_->FeatureByName(Name);
        return feature_.real != nullptr ? &feature_ : nullptr;
    }
    void SetPlaces(const std::vector<TViewerPlace>& Places) override { viewer_->SetPlaces(Places); }

  private:
    struct Feature final : IEarthFeature {
        Feature(FailingLayerViewer& Owner, std::vector<std::pair<QString, bool>>& Sent)
            : owner(Owner), sent(Sent) {}
        void SetVisibility(bool Visible) override {
            if (name == owner.failing_) {
                throw std::runtime_error("The viewer lost its layer.");
            }
            sent.emplace_back(name, Visible);
            real->SetVisibility(Visible);
        }
        FailingLayerViewer& owner;
        std::vector<std::pair<QString, bool>>& sent;
        QString name;
        IEarthFeature* real = nullptr;
    };
    std::unique_ptr<IEarthApplication> viewer_;
    QString failing_;
    Feature feature_;
};

// The real viewer, keeping the places it was handed last.
class PlacesKeepingViewer final : public IEarthApplication {
  public:
    PlacesKeepingViewer(std::unique_ptr<IEarthApplication> Viewer,
                        std::vector<TViewerPlace>& Handed, IEarthApplication*& Real)
        : viewer_(std::move(Viewer)), handed_(Handed) {
        Real = viewer_.get();
    }
    std::array<int, 4> Version() const override { return viewer_->Version(); }
    TViewerView CurrentView(int Flag) const override { return viewer_->CurrentView(Flag); }
    void SetView(const TViewerView& View, int Flag, double Speed) override {
        viewer_->SetView(View, Flag, Speed);
    }
    IEarthFeature* FeatureByName(const QString& Name) override {
        return viewer_->FeatureByName(Name);
    }
    void SetPlaces(const std::vector<TViewerPlace>& Places) override {
        handed_ = Places;
        viewer_->SetPlaces(Places);
    }

  private:
    std::unique_ptr<IEarthApplication> viewer_;
    std::vector<TViewerPlace>& handed_;
};

// ------------------------------------------------------------ first start

TEST_F(WholeProgram, FirstStartShowsTheViewersPictureInTheMapArea) {
    dialogs_.script(DialogAnswer::No);  // no upgrade check
    dialogs_.script(DialogAnswer::No);  // no Quick Start
    Make();
    TfrmQuorvane6& w = Run();
    // The viewer is there: no question about it; the Locations page shows.
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(w.ui().pgMain->currentWidget(), w.ui().tsLocations);
    EXPECT_TRUE(L().chkGE->isEnabled());

    // The earth view replaces the crossed-out globe in the map area: the
    // globe (the blue sea, black space around it), nothing of the white
    // placeholder.
    ASSERT_TRUE(WaitForView()) << "connects by itself at the first start";
    EXPECT_TRUE(L().chkGE->isChecked());
    EXPECT_EQ(L().pgGE->currentWidget(), L().tsGE);
    EXPECT_EQ(L().pgLocations->currentWidget(), L().tsLayers);
    EXPECT_TRUE(L().pgLocations->isTabVisible(L().pgLocations->indexOf(L().tsLayers)));
    QImage map;
    EXPECT_TRUE(WaitUntil([&] {
        map = w.grab().toImage().copy(QRect(L().pgGE->mapTo(&w, QPoint(0, 0)), L().pgGE->size()));
        return WhiteShare(map) < 0.05 && map.pixelColor(3, 3).lightness() < 40 &&
               OceanShare(map) > 0.15 && Colours(map) > 50;
    })) << "the map area does not show the globe: white "
        << WhiteShare(map) << ", sea " << OceanShare(map);
    EXPECT_GT(WhiteShare(TLocationsPage::NoMapPicture()), 0.3) << "unlike the placeholder";
    SavePicture(map, "whole_program_map_area_viewer");
    SavePicture(w.grab().toImage(), "whole_program_first_start_locations");

    // The layers of the delivered tree were sent to the viewer; none was new.
    EXPECT_EQ(std::count_if(dialogs_.shown().begin(), dialogs_.shown().end(),
                            [](const qv::Message& m) { return m.text == kNewLayersText; }),
              0);
}

TEST_F(WholeProgram, AViewerInstalledDuringTheStartConnectsAtOnce) {
    // A user without the viewer: its setup comes from the download site.
    TempFolder home;
    SetCurrentUserRegistryFile(RegistryOf(home.Path()));
    const QByteArray setup = [] {
        QFile file(kSetupProgram);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    server_.route("/earth/QuorvaneEarthSetup",
                  qv::test::CannedResponse::ok(setup.toStdString(), "application/octet-stream"));
    // The setup runs as the program runs it, for that user.
    const QProcessEnvironment before = QProcessEnvironment::systemEnvironment();
    const QProcessEnvironment user = UserEnvironment(home.Path());
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        qputenv(name, user.value(name).toLocal8Bit());
    }
    qv::ProcessLauncher launcher;
    dialogs_.script(DialogAnswer::No);   // no upgrade check
    dialogs_.script(DialogAnswer::Yes);  // install the viewer
    dialogs_.script(DialogAnswer::No);   // no Quick Start
    Make(&launcher);
    Run();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        qputenv(name, before.value(name).toLocal8Bit());
    }
    ASSERT_GE(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[1].text, kGEInstallQuestion);
    EXPECT_TRUE(fs::exists(home.Path() / "data/Velmora/Earth Viewer/quorvane_earth_viewer.so"));
    // The same start finds it, switches the view on and shows it.
    EXPECT_TRUE(L().chkGE->isEnabled());
    EXPECT_TRUE(WaitForView()) << "the viewer installed at the start did not connect";
    EXPECT_FALSE(W().GE().Layers.isEmpty()) << "its layers are known";
}

// A user without the viewer, whose download site answers garbage: what
// arrived is deleted and nothing runs, while the setup delivered with the
// program stays in the program folder as it was, for Orbisk to install.
TEST_F(WholeProgram, AGarbledDownloadOfTheViewerLeavesTheDeliveredSetup) {
    TempFolder home;
    SetCurrentUserRegistryFile(RegistryOf(home.Path()));
    const fs::path delivered = folder_.Path() / "QuorvaneEarthSetup";
    ASSERT_TRUE(fs::copy_file(kSetupProgram.toStdString(), delivered));
    const std::string intact = qv::test::readFile(delivered.string());
    server_.route("/earth/QuorvaneEarthSetup",
                  qv::test::CannedResponse::ok(qv::test::RandomBytes(300000), "text/html"));
    dialogs_.script(DialogAnswer::No);   // no upgrade check
    dialogs_.script(DialogAnswer::Yes);  // install the viewer
    Make();
    Run();
    std::vector<std::string> said;
    for (const qv::Message& m : dialogs_.shown()) {
        said.push_back(m.text);
    }
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[1], kGEInstallQuestion);
    EXPECT_EQ(said[2], kGEChecksumMismatchText);
    EXPECT_EQ(qv::test::readFile(delivered.string()), intact) << "the delivered setup was lost";
    EXPECT_FALSE(fs::exists(delivered.string() + ".download"));
    EXPECT_TRUE(launcher_.waited.empty()) << "something was run";
    EXPECT_FALSE(L().chkGE->isEnabled()) << "no viewer";
}

// ------------------------------------------------------------ places

TEST_F(WholeProgram, AddsAPlaceByTypedCoordinates) {
    TfrmQuorvane6& w = StartAgain(false);
    ShowPage(TfrmQuorvane6::pgLocations);
    ChooseState("US", "Minnesota");
    TypePlace("Lake Vermilion");
    std::string caption;
    Add([&](TLocationDialog& Dialog) {
        caption = Dialog.windowTitle().toStdString();
        EXPECT_NE(dynamic_cast<TfrmLocationCoordinates*>(&Dialog), nullptr);
        EXPECT_TRUE(Dialog.Form().edLat->text().isEmpty()) << "no coordinates yet";
        Dialog.Form().edLat->setText("47.85");
        Dialog.Form().edLon->setText("92:21:00");
        Dialog.Form().cbLon->setCurrentText("W");
        Dialog.btnOKClick();
    });
    // The dialog is captioned with the program's title as the window has it.
    EXPECT_EQ(caption, TAppInfo().GetTitle("Location Properties"));
    EXPECT_EQ(caption.rfind(w.windowTitle().toStdString() + " - ", 0), 0u) << caption;
    const int id = dm().GetLocationIDByName("Lake Vermilion");
    ASSERT_GT(id, 0);
    EXPECT_NEAR(Stored(id, "Lat"), 47.85, 1e-9);
    EXPECT_NEAR(Stored(id, "Lon"), -92.35, 1e-9);
    QTreeWidgetItem* node = Node("Lake Vermilion");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent()->text(0), "Unfiled");
    EXPECT_EQ(NodeData(node), id);
    // The results page offers it at once.
    EXPECT_NE(R().cbLocation->findText("Lake Vermilion"), -1);

    // The location's properties show when it is chosen, with its commands.
    L().tvLocations->setCurrentItem(node);
    EXPECT_EQ(L().labCNameVal->text(), "Lake Vermilion");
    EXPECT_EQ(L().labCLatVal->text().left(1), "N");
    EXPECT_TRUE(L().btnCEdit->isEnabled());
}

// A weather server that accepts and stalls: while "Add to Locations" waits
// for it the status bar says for what, and Esc goes on without the weather
// at once; the location dialog follows, with no network message.
TEST_F(WholeProgram, AddToLocationsGoesOnWithoutTheWeatherAtEsc) {
    const auto stalled = qv::test::CannedResponse::stall("<html>" + std::string(4000, ' '), 10);
    server_.route(kFiveDayPath, stalled);
    server_.route(kMobilePath, stalled);
    TfrmQuorvane6& w = StartAgain(false);
    ShowPage(TfrmQuorvane6::pgLocations);
    auto* goOn = w.findChild<QToolButton*>("btnWithoutWeather");
    ASSERT_NE(goOn, nullptr);
    EXPECT_FALSE(goOn->isVisible());
    const QString idle = w.ui().labProgress->text();
    QString waiting;
    auto* poll = new QTimer(&w);  // presses Esc once the wait shows
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (goOn->isVisible()) {
            poll->stop();
            waiting = w.ui().labProgress->text();
            EXPECT_TRUE(w.grab().save(QUORVANE_ARTIFACTS_DIR "/whole_program_weather_wait.png"));
            w.activateWindow();
            QTest::keyClick(&w, Qt::Key_Escape);
        }
    });
    poll->start(5);
    const std::size_t messagesBefore = dialogs_.shown().size();
    const int id = AddTyped("Stalled Lake", "Minnesota", "47.1", "93.5");
    EXPECT_EQ(waiting.toStdString(),
              "Waiting for the weather forecast of Stalled Lake, Minnesota...");
    EXPECT_GT(id, 0) << "the location dialog followed";
    EXPECT_EQ(server_.requestCount(), 1u) << "no page asked after Esc";
    EXPECT_EQ(dialogs_.shown().size(), messagesBefore) << "no network message";
    EXPECT_FALSE(goOn->isVisible());
    EXPECT_EQ(w.ui().labProgress->text(), idle);
}

TEST_F(WholeProgram, AddsAPlaceAtTheCentreOfTheViewTheUserSees) {
    ASSERT_NO_FATAL_FAILURE(StartReadyToFind());
    L().btnFind->click();  // the map search answers, the view flies there
    ASSERT_TRUE(WaitForCentre(kFoundLat, kFoundLon));
    Add([](TLocationDialog& Dialog) {
        // The coordinates come from the view: the dialog asks none.
        EXPECT_NE(dynamic_cast<TfrmLocationProperties*>(&Dialog), nullptr);
        Dialog.btnOKClick();
    });
    const int id = dm().GetLocationIDByName("Lake Vermilion");  // the search's name
    ASSERT_GT(id, 0);
    EXPECT_NEAR(Stored(id, "Lat"), kFoundLat, 0.01);
    EXPECT_NEAR(Stored(id, "Lon"), kFoundLon, 0.01);
    // The view became its map: the viewer's picture, not the placeholder.
    const int idMap = dm().GetLocationMapID(id);
    ASSERT_GE(idMap, 0);
    TJPEGImage stored;
    dm().LoadMap(idMap, stored);
    EXPECT_EQ(stored.Image().size(), W().GE().size());
    EXPECT_LT(WhiteShare(stored.Image()), 0.05);
    SavePicture(stored.Image(), "whole_program_grabbed_map");
}

TEST_F(WholeProgram, APlaceAddedBeforeTheViewArrivesTakesTypedCoordinates) {
    StartAgain(false);
    ShowPage(TfrmQuorvane6::pgLocations);
    ChooseState("US", "Minnesota");
    TypePlace("Pelican Lake");
    // The panel embeds the viewer; the window has not yet shown the view
    // (its report is still queued) when the user clicks "Add to Locations".
    TGEPanel& panel = W().GE();
    SetCheckedSilently(L().chkGE, true);
    panel.SetActive(true);
    panel.ConnectTimer.stop();
    panel.TimerTick();  // the viewer starts
    panel.ConnectTimer.stop();
    panel.TimerTick();  // its view is embedded
    panel.ConnectTimer.stop();
    ASSERT_TRUE(panel.Active());
    ASSERT_NE(L().pgGE->currentWidget(), L().tsGE);
    Add([](TLocationDialog& Dialog) {
        EXPECT_NE(dynamic_cast<TfrmLocationCoordinates*>(&Dialog), nullptr);
        EXPECT_TRUE(Dialog.Form().edLat->text().isEmpty());
        Dialog.Form().edLat->setText("46.7");
        Dialog.Form().edLon->setText("94.1");
        Dialog.Form().cbLon->setCurrentText("W");
        Dialog.btnOKClick();
    });
    const int id = dm().GetLocationIDByName("Pelican Lake");
    ASSERT_GT(id, 0);
    EXPECT_NEAR(Stored(id, "Lat"), 46.7, 1e-9) << "not the view's centre over the Atlantic";
    EXPECT_NEAR(Stored(id, "Lon"), -94.1, 1e-9);
    EXPECT_EQ(dm().GetLocationMapID(id), -1) << "no grab of a view nobody saw";
    ASSERT_TRUE(WaitForView());  // the report arrives: now the view is there
}

TEST_F(WholeProgram, ADoubleClickOnAPlaceFliesTheView) {
    StartAgain(false);
    const int id = AddTyped("Rainy Lake", "Minnesota", "48.6", "93.2");
    ASSERT_GT(id, 0);
    L().chkGE->click();  // the user connects
    ASSERT_TRUE(WaitForView());
    QTreeWidgetItem* node = Node("Rainy Lake");
    ASSERT_NE(node, nullptr);
    QTreeWidget* tree = L().tvLocations;
    const QPoint at = tree->visualItemRect(node).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(WaitForCentre(48.6, -93.2, 10000))
        << "the view stayed at " << Centre().Latitude << ", " << Centre().Longitude;

    // The viewer was handed the stored places: the place's red marker sits
    // in the middle of the view it flew to.
    const auto markerAtCentre = [this] {
        const QImage view = W().GE().grab().toImage();
        const QPoint middle(view.width() / 2, view.height() / 2);
        int red = 0;
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const QColor c = view.pixelColor(middle + QPoint(dx, dy));
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        }
        return red > 10;
    };
    EXPECT_TRUE(WaitUntil(markerAtCentre, 10000)) << "no marker of the place";
    SavePicture(W().GE().grab().toImage(), "whole_program_place_marker");
}

TEST_F(WholeProgram, SortCategoryPutsLettersBeforeCaseAndKeepsThePlaceSelected) {
    StartAgain(false);
    AddTyped("Walleye Bay", "Minnesota", "47.1", "94.5");
    AddTyped("Bass Point", "Minnesota", "47.2", "94.6");
    // In character code order these would sort "Lake Taupo", "Lake Zurich",
    // "Lake of the Woods".
    AddTyped("Lake Zurich", "Minnesota", "47.3", "94.7");
    AddTyped("Lake of the Woods", "Minnesota", "49.0", "94.9");
    AddTyped("Lake Taupo", "Minnesota", "47.4", "94.8");
    QTreeWidgetItem* node = Node("Walleye Bay");
    ASSERT_NE(node, nullptr);
    L().tvLocations->setCurrentItem(node);
    ASSERT_TRUE(L().btnCEdit->isEnabled());
    TLocationTree& trees = W().Locations().Tree();
    trees.ppmTreePopup(*L().tvLocations);
    QAction* sort = nullptr;
    for (QAction* action : trees.Menu().actions()) {
        if (action->text() == "Sort Category") {
            sort = action;
        }
    }
    ASSERT_NE(sort, nullptr);
    ASSERT_TRUE(sort->isEnabled());
    sort->trigger();
    QTreeWidgetItem* unfiled = node->parent();
    std::vector<std::string> order;
    for (int i = 0; i < unfiled->childCount(); ++i) {
        order.push_back(unfiled->child(i)->text(0).toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Bass Point", "Lake of the Woods", "Lake Taupo",
                                               "Lake Zurich", "Walleye Bay"}));
    EXPECT_EQ(L().tvLocations->currentItem(), node);
    EXPECT_TRUE(L().btnCEdit->isEnabled());
    EXPECT_EQ(L().labCNameVal->text(), "Walleye Bay");
}

// The data side's one announcement of changed locations reaches the results
// page's list, whichever command changed the row.
TEST_F(WholeProgram, TheResultsListFollowsARenamedAndADeletedPlace) {
    StartAgain(false);
    AddTyped("Walleye Bay", "Minnesota", "47.1", "94.5");
    ASSERT_NE(R().cbLocation->findText("Walleye Bay"), -1);

    L().tvLocations->setCurrentItem(Node("Walleye Bay"));
    const auto answered = WhenOpen<TLocationDialog>([](TLocationDialog& Dialog) {
        Dialog.Form().edName->setText("Pike Bay");
        Dialog.btnOKClick();
    });
    L().btnCEdit->click();
    EXPECT_TRUE(*answered);
    EXPECT_EQ(R().cbLocation->findText("Walleye Bay"), -1);
    EXPECT_NE(R().cbLocation->findText("Pike Bay"), -1);

    L().tvLocations->setCurrentItem(Node("Pike Bay"));
    dialogs_.script(DialogAnswer::Yes);  // "Deleting a location cannot be undone."
    ChooseFromMenu(*L().tvLocations->viewport(), "Delete Item");
    EXPECT_EQ(Node("Pike Bay"), nullptr);
    EXPECT_EQ(R().cbLocation->findText("Pike Bay"), -1);
}

// ------------------------------------------------------------ results

TEST_F(WholeProgram, CalculatesAMonthPaintsTheRowsAndScrollsThemByWheelAndKeys) {
    TfrmQuorvane6& w = StartAgain(false);
    const int id = AddTyped("Lake of the Woods", "Minnesota", "49.0", "94.9");
    ASSERT_GT(id, 0);
    R().cbLocation->setCurrentIndex(R().cbLocation->findText("Lake of the Woods"));
    Calculate(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 30));
    EXPECT_EQ(dm().tblResults.RecordCount(), 30);
    EXPECT_EQ(w.ui().labResultTotal->text(), "30");
    QApplication::processEvents();

    // The rows are drawn: a picture in each of the visible rows.
    QWidget* first = R().panResultImg->findChild<QWidget*>("pbResult00");
    ASSERT_NE(first, nullptr);
    const QImage row = first->grab().toImage();
    EXPECT_GT(Colours(row), 20) << "the first row is blank";
    SavePicture(w.grab().toImage(), "whole_program_results_month");

    // The wheel over a row scrolls the rows.
    ASSERT_TRUE(R().scrResult->isVisible());
    const int top = RowResult(0);
    QWidget* second = R().panResultImg->findChild<QWidget*>("pbResult01");
    const QPoint at = second->rect().center();
    QWheelEvent wheel(at, second->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(second, &wheel);
    EXPECT_GT(R().scrResult->value(), 1);
    EXPECT_NE(RowResult(0), top);

    // A click on a row takes the keyboard there: the keys scroll the rows
    // and leave the activity alone.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    R().cbFishing->setFocus();
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(R().cbFishing->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), R().panResultImg);
    const int position = R().scrResult->value();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(R().scrResult->value(), position + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(R().scrResult->value(), 1);
    EXPECT_EQ(RowResult(0), FirstResult());
    EXPECT_EQ(R().cbFishing->currentIndex(), 0);
}

// The period dialog's calendars as the keyboard works them: Enter in a
// calendar's year editor or month menu finishes that edit, the dialog stays
// open and the calendar selects the same day in the year and month typed;
// Esc in the year editor gives the edit up; Enter elsewhere than on a button
// does nothing, Esc leaves without calculating, and Enter on Calculate
// calculates the days the calendars show.
TEST_F(WholeProgram, ThePeriodDialogsCalendarsTakeTheYearAndMonthTypedIntoThem) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Red Lake", "Minnesota", "47.9", "95.0"), 0);
    Pick("cbLocation", "Red Lake");
    ShowPage(TfrmQuorvane6::pgResults);
    const TDateTime today = DateOf(now_);
    // The keys go where the dialog's focus is, as from the keyboard.
    const auto press = [](TfrmPeriod& d, Qt::Key Key) { QTest::keyClick(d.focusWidget(), Key); };
    const auto typeYear = [&press](TfrmPeriod& d, QCalendarWidget& Calendar, const char* Year,
                                   Qt::Key Last) {
        QTest::mouseClick(Calendar.findChild<QToolButton*>("qt_calendar_yearbutton"),
                          Qt::LeftButton);
        ASSERT_EQ(d.focusWidget(), Calendar.findChild<QSpinBox*>("qt_calendar_yearedit"));
        QTest::keyClick(d.focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d.focusWidget(), Year);
        press(d, Last);
    };
    // Chooses a month from the calendar's month menu with the arrow keys and Enter.
    const auto chooseMonth = [&press](QCalendarWidget& Calendar, const QString& Month) {
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no month menu";
            for (int i = 0; i < 13 && (menu->activeAction() == nullptr ||
                                       menu->activeAction()->text() != Month);
                 ++i) {
                QTest::keyClick(menu, Qt::Key_Down);
            }
            chosen = menu->activeAction() != nullptr && menu->activeAction()->text() == Month;
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(Calendar.findChild<QToolButton*>("qt_calendar_monthbutton"),
                          Qt::LeftButton);
        EXPECT_TRUE(chosen) << "the menu has no " << Month.toStdString();
    };

    // The Till calendar taken to 01/10/2025 by keys, then left with Esc.
    auto answered = WhenOpen<TfrmPeriod>([&](TfrmPeriod& d) {
        QCalendarWidget& till = *d.ui().calTill;
        typeYear(d, till, "2025", Qt::Key_Return);
        ASSERT_TRUE(d.isVisible()) << "Enter in the year editor closed the dialog";
        EXPECT_EQ(till.yearShown(), 2025);
        EXPECT_EQ(d.TillDate(), EncodeDate(2025, 6, 10));
        EXPECT_EQ(d.FromDate(), today);
        chooseMonth(till, "January");
        ASSERT_TRUE(d.isVisible()) << "Enter in the month menu closed the dialog";
        EXPECT_EQ(d.TillDate(), EncodeDate(2025, 1, 10));
        QApplication::processEvents();
        SavePicture(d.grab().toImage(), "whole_program_period_typed_year");

        // Esc in the year editor gives up that edit alone.
        typeYear(d, till, "2030", Qt::Key_Escape);
        ASSERT_TRUE(d.isVisible()) << "Esc in the year editor closed the dialog";
        EXPECT_EQ(till.yearShown(), 2025);
        EXPECT_EQ(d.TillDate(), EncodeDate(2025, 1, 10));

        // Enter on the weekday list leaves the dialog and the weekdays alone.
        QListWidget& list = *d.ui().lbInclude;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(6)).center());
        ASSERT_EQ(d.focusWidget(), &list);
        press(d, Qt::Key_Return);
        ASSERT_TRUE(d.isVisible()) << "Enter on the weekday list closed the dialog";
        EXPECT_TRUE(d.Included(6));
        press(d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    R().btnPeriod->click();
    ASSERT_TRUE(*answered);
    EXPECT_EQ(dm().tblResults.RecordCount(), 0) << "Esc calculated";

    // Shown again with the dates kept: Enter on Calculate calculates them.
    answered = WhenOpen<TfrmPeriod>([&](TfrmPeriod& d) {
        EXPECT_EQ(d.FromDate(), today);
        EXPECT_EQ(d.TillDate(), EncodeDate(2025, 1, 10));
        QListWidget& list = *d.ui().lbInclude;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(0)).center());
        for (int i = 0; i < 4 && d.focusWidget() != d.ui().btnOK; ++i) {
            press(d, Qt::Key_Tab);
        }
        ASSERT_EQ(d.focusWidget(), d.ui().btnOK);
        press(d, Qt::Key_Return);
    });
    R().btnPeriod->click();
    ASSERT_TRUE(*answered);
    const int days = static_cast<int>(EncodeDate(2025, 1, 10) - today) + 1;
    EXPECT_EQ(dm().tblResults.RecordCount(), days);
    EXPECT_TRUE(dm().tblResults.Locate("Date", qv::Value(EncodeDate(2025, 1, 10))));
}

TEST_F(WholeProgram, TheRowsMenuConnectsTheEarthView) {
    StartAgain(false);
    const int id = AddTyped("Leech Lake", "Minnesota", "47.15", "94.4");
    R().cbLocation->setCurrentIndex(R().cbLocation->findText("Leech Lake"));
    Calculate(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 3));
    ASSERT_GT(id, 0);
    TResultsPage& page = W().Results();
    // The viewer is installed and the view is off: the menu offers it.
    page.ppmImgPopup();
    ASSERT_TRUE(page.miGE().isEnabled());
    page.miGE().trigger();
    EXPECT_TRUE(L().chkGE->isChecked());
    ASSERT_TRUE(WaitForView());
    page.ppmImgPopup();
    EXPECT_FALSE(page.miGE().isEnabled()) << "already connected";
}

TEST_F(WholeProgram, ARestartRestoresThePageTheOrderAndTheTopRow) {
    StartAgain(false);
    const int id = AddTyped("Mille Lacs", "Minnesota", "46.2", "93.65");
    ASSERT_GT(id, 0);
    R().cbLocation->setCurrentIndex(R().cbLocation->findText("Mille Lacs"));
    Calculate(EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 10));
    // "Order: Date, Location, Chances", reversed: the last day on top.
    R().cbSorting->setCurrentIndex(1);
    emit R().cbSorting->activated(1);
    R().chkReverse->click();
    const int lastDay = FirstResult();
    ASSERT_EQ(lastDay, static_cast<int>(dm().tblResults.RecordCount()));
    Close();

    TfrmQuorvane6& w = StartAgain(false);
    EXPECT_EQ(w.ui().pgMain->currentWidget(), w.ui().tsResults);
    EXPECT_EQ(R().cbSorting->currentIndex(), 1);
    EXPECT_TRUE(R().chkReverse->isChecked());
    EXPECT_EQ(FirstResult(), lastDay);
    // The top row is the first of the restored order, the rows below it full.
    EXPECT_EQ(W().Results().FTopResultID, lastDay);
    EXPECT_EQ(RowResult(0), lastDay);
    EXPECT_NE(RowResult(1), -1) << "empty space below the top row";
    EXPECT_NE(Node("Mille Lacs"), nullptr) << "the tree was stored at the close";
}

// ------------------------------------------------------------ earth view

TEST_F(WholeProgram, AViewerErrorWhileTheLayersAreSentLeavesTheViewShown) {
    std::vector<std::pair<QString, bool>> sent;
    const std::string file =
        installed_->Path() / "data/Velmora/Earth Viewer/quorvane_earth_viewer.so";
    viewer_ = [file, &sent]() -> std::unique_ptr<IEarthApplication> {
        return std::make_unique<FailingLayerViewer>(PluginConnector(file)(), "Rivers", sent);
    };
    StartAgain(true);
    ASSERT_TRUE(WaitForView()) << "a failing layer kept the view hidden";
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(dialogs_.shown().begin(), dialogs_.shown().end(),
                           [](const qv::Message& m) { return m.caption == "Error"; });
    }));
    // The delivered tree was sent to the real viewer up to the failing layer.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), std::make_pair(QString("Shorelines and lakes"), true));
    // The rest of the step ran: the layers sheet and the find button.
    EXPECT_EQ(L().pgLocations->currentWidget(), L().tsLayers);
    TypePlace("Vermilion");
    EXPECT_TRUE(L().btnFind->isEnabled());
}

// Close places: the viewer gets the selected one first, whose name it
// always draws; the others' names give way where they would collide.
TEST_F(WholeProgram, TheSelectedPlaceIsHandedToTheViewerFirst) {
    std::vector<TViewerPlace> handed;
    IEarthApplication* real = nullptr;
    const std::string file =
        installed_->Path() / "data/Velmora/Earth Viewer/quorvane_earth_viewer.so";
    viewer_ = [file, &handed, &real]() -> std::unique_ptr<IEarthApplication> {
        return std::make_unique<PlacesKeepingViewer>(PluginConnector(file)(), handed, real);
    };
    StartAgain(false);
    struct Lake {
        const char* Name;
        const char* Lat;
        const char* Lon;
    };
    const Lake lakes[] = {
        {"Lake Minnetonka", "44.93", "93.58"},  {"Lake Waconia", "44.86", "93.78"},
        {"Lake Minnewashta", "44.88", "93.62"}, {"Prior Lake", "44.72", "93.42"},
        {"White Bear Lake", "45.08", "93.00"},  {"Forest Lake", "45.28", "92.98"},
        {"Lake Independence", "45.01", "93.65"}};
    for (const Lake& lake : lakes) {
        ASSERT_GT(AddTyped(lake.Name, "Minnesota", lake.Lat, lake.Lon), 0) << lake.Name;
    }
    L().chkGE->click();  // the user connects
    ASSERT_TRUE(WaitForView());
    ASSERT_NE(real, nullptr);
    real->SetView({44.95, -93.4, 300000, 0}, 0, 5.0);
    for (const char* name : {"Lake Minnewashta", "Prior Lake", "Lake Minnetonka"}) {
        QTreeWidgetItem* node = Node(name);
        ASSERT_NE(node, nullptr) << name;
        QTreeWidget* tree = L().tvLocations;
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(node).center());
        ASSERT_EQ(tree->currentItem(), node);
        ASSERT_FALSE(handed.empty());
        EXPECT_EQ(handed.front().Name.toStdString(), name);
        EXPECT_EQ(handed.size(), std::size(lakes));
    }
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_close_places");
}

// The viewer's places follow each change of the stored places, and a click
// on a place only puts it first: it reads none of the places again.
TEST_F(WholeProgram, TheViewersPlacesFollowEachChangeAndAClickReadsNoPlace) {
    std::vector<TViewerPlace> handed;
    IEarthApplication* real = nullptr;
    const std::string file =
        installed_->Path() / "data/Velmora/Earth Viewer/quorvane_earth_viewer.so";
    viewer_ = [file, &handed, &real]() -> std::unique_ptr<IEarthApplication> {
        return std::make_unique<PlacesKeepingViewer>(PluginConnector(file)(), handed, real);
    };
    StartAgain(false);
    constexpr std::size_t kPonds = 60;
    for (std::size_t i = 0; i < kPonds; ++i) {
        std::string pond = "Farm Pond " + std::to_string(i);
        dm().AddLocation(pond, "", dm().GetStateIDByName("Iowa"), 42 + 0.01 * i, -93.5, 0);
    }
    for (const auto& [name, lat, lon] : {std::tuple{"Clear Lake", "43.13", "93.38"},
                                         {"Spirit Lake", "43.42", "95.13"},
                                         {"Storm Lake", "42.63", "95.2"}}) {
        ASSERT_GT(AddTyped(name, "Iowa", lat, lon), 0) << name;
    }
    L().chkGE->click();
    ASSERT_TRUE(WaitForView());
    real->SetView({43, -94.5, 600000, 0}, 0, 5.0);
    const auto names = [&handed] {
        std::multiset<std::string> all;
        for (const TViewerPlace& p : handed) {
            all.insert(p.Name.toStdString());
        }
        return all;
    };
    ASSERT_EQ(handed.size(), kPonds + 3);

    QTreeWidget& tree = *L().tvLocations;
    const std::uint64_t before = dm().Database()->RowsRead();
    ClickNode(tree, Node("Spirit Lake"));
    EXPECT_LT(dm().Database()->RowsRead() - before, kPonds / 2) << "rows read by a click";
    EXPECT_EQ(handed.front().Name, "Spirit Lake");
    EXPECT_EQ(handed.size(), kPonds + 3);

    // Renamed in the tree: F2, the new name, Enter. The view shows it.
    ClickNode(tree, Node("Storm Lake"));
    const auto view = [this] { return W().GE().grab().toImage(); };
    const QImage named = view();
    QTest::keyClick(&tree, Qt::Key_F2);
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no editor";
    editor->selectAll();
    QTest::keyClicks(editor, "North Storm Lake");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor hands its text over after the key
    ASSERT_NE(Node("North Storm Lake"), nullptr);
    EXPECT_EQ(handed.front().Name, "North Storm Lake");
    EXPECT_EQ(names().count("Storm Lake"), 0u);
    EXPECT_EQ(handed.size(), kPonds + 3);
    EXPECT_NE(view(), named) << "the view shows the old name";

    // Deleted with Delete Item: gone.
    ClickNode(tree, Node("Clear Lake"));
    dialogs_.script(DialogAnswer::Yes);  // "Deleting a location cannot be undone."
    ChooseFromMenu(*tree.viewport(), "Delete Item");
    EXPECT_EQ(names().count("Clear Lake"), 0u);
    EXPECT_EQ(handed.size(), kPonds + 2);

    // Added at the view's centre: there.
    ChooseState("US", "Iowa");
    TypePlace("Okoboji Lake");
    Add([](TLocationDialog& Dialog) { Dialog.btnOKClick(); });
    EXPECT_EQ(names().count("Okoboji Lake"), 1u);
    EXPECT_EQ(handed.size(), kPonds + 3);
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_places_followed");
}

// ------------------------------------------------------------ the window

// The window opens at its own size, wholly on the screen, and nothing the
// pages show widens it.
TEST_F(WholeProgram, TheWindowOpensWhollyOnTheScreenAndKeepsItsSize) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    for (QScreen* screen : screens) {
        SCOPED_TRACE(screen->name().toStdString());
        Make();
        dm().SetOptBool("HasRun", true);
        dm().SetOptBool("Upgrade", false);
        dm().SetOptBool("AutoGE", false);
        TfrmQuorvane6& w = Run(screen);
        const QRect area = screen->availableGeometry();
        EXPECT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
        EXPECT_TRUE(area.contains(w.frameGeometry())) << "the window leaves the screen";
        EXPECT_LE(std::abs(w.frameGeometry().center().x() - area.center().x()), 2);
        EXPECT_LE(w.minimumSizeHint().width(), TfrmQuorvane6::kWidth);

        // Long texts and every sheet leave its size alone.
        w.SetStatus(std::string(300, 'x'));
        ShowPage(TfrmQuorvane6::pgLocations);
        ChooseState("Canada", "Ontario");  // "Province/Territory:"
        for (int sheet = 0; sheet < 3; ++sheet) {
            ShowPage(TfrmQuorvane6::pgSystem);
            w.System().ShowSheet(sheet);
            QApplication::processEvents();
        }
        ShowPage(TfrmQuorvane6::pgOptions);
        EXPECT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
        w.SetStatus("Idle.");

        // Where it opens on that screen.
        QImage desktop(screen->geometry().size(), QImage::Format_RGB32);
        desktop.fill(QColor(58, 110, 165));
        {
            QPainter p(&desktop);
            p.drawImage(w.geometry().topLeft() - screen->geometry().topLeft(), w.grab().toImage());
        }
        const QString size =
            QString("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
        SavePicture(desktop, "whole_program_screen_" + size);
        // Every page, at the window's own size and filling the screen.
        const char* pages[] = {"results", "locations", "preferences", "countries"};
        for (const QSize& at :
             {QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight), area.size()}) {
            w.resize(at);
            for (int page = 0; page < 4; ++page) {
                ShowPage(page);
                SavePicture(w.grab().toImage(), QString("whole_program_%1_%2_%3x%4")
                                                    .arg(pages[page], size)
                                                    .arg(w.width())
                                                    .arg(w.height()));
            }
        }
        program_.reset();
    }
}

// The Help tab brings the help window back when the user has minimised it:
// shown, in front and active, at the topic of the page.
TEST_F(WholeProgram, TheHelpTabBringsAMinimisedHelpWindowBack) {
    TfrmQuorvane6& w = StartAgain(false);
    QTabBar* tabs = w.ui().pgMain->tabBar();
    const auto clickHelp = [tabs] {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TfrmQuorvane6::pgHelp).center());
        QApplication::processEvents();
    };
    clickHelp();
    QWidget* help = help_.Window();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    help->showMinimized();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    ASSERT_TRUE(help->isMinimized());

    ShowPage(TfrmQuorvane6::pgLocations);
    clickHelp();
    EXPECT_FALSE(help->isMinimized());
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(WaitUntil([help] { return QApplication::activeWindow() == help; }))
        << "the help window is not the active window";
    EXPECT_EQ(help_.ShownTopic(), "Maps.html");
    EXPECT_EQ(w.ui().pgMain->currentIndex(), TfrmQuorvane6::pgLocations);
}

// The help window opens wholly on the screen the user works on.
TEST_F(WholeProgram, HelpOpensOnTheScreen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* small = screens.back();  // 1024 x 768 when the tests have two
    Make();
    dm().SetOptBool("HasRun", true);
    dm().SetOptBool("Upgrade", false);
    dm().SetOptBool("AutoGE", false);
    TfrmQuorvane6& w = Run(small);
    QApplication::setActiveWindow(&w);
    w.ShowHelp("Maps.html");
    QWidget* help = help_.Window();
    ASSERT_NE(help, nullptr);
    // Placed by the program: a desktop left to place it may put it partly
    // off the screen.
    EXPECT_TRUE(help->testAttribute(Qt::WA_Moved));
    EXPECT_TRUE(small->availableGeometry().contains(help->frameGeometry()))
        << "the help window leaves the screen";
    SavePicture(help->grab().toImage(), "whole_program_help");
}

// Every help topic, shown in the help window, names the controls as the
// program shows them (each name in bold is a caption of the window, its
// menus or its dialogs), names the choices of the lists it speaks of as the
// lists hold them, and no longer says what the program does not do.
TEST_F(WholeProgram, EveryHelpTopicNamesTheControlsAndChoicesAsShownAndSaysWhatTheProgramDoes) {
    TfrmQuorvane6& w = StartAgain(false);
    // Every caption the program shows: buttons, boxes, group boxes, sheets,
    // task items, menus, list items, and the buttons of the period and
    // location dialogs.
    std::set<QString> shown;
    auto take = [&shown](QString Text) {
        Text.remove('&');
        if (Text.endsWith(':')) {
            Text.chop(1);
        }
        shown.insert(Text.trimmed());
    };
    const TfrmLocationCoordinates location(TLocationDialogContext{dm(), dialogs_, nullptr, nullptr},
                                           0, true);
    for (const QWidget* widget :
         {static_cast<const QWidget*>(&w), static_cast<const QWidget*>(&W().Results().frmPeriod()),
          static_cast<const QWidget*>(&location)}) {
        for (QAbstractButton* b : widget->findChildren<QAbstractButton*>()) {
            take(b->text());
        }
        for (QLabel* label : widget->findChildren<QLabel*>()) {
            take(label->text());
        }
        for (QGroupBox* box : widget->findChildren<QGroupBox*>()) {
            take(box->title());
        }
        for (QComboBox* list : widget->findChildren<QComboBox*>()) {
            for (int i = 0; i < list->count(); ++i) {
                take(list->itemText(i));
            }
        }
        for (QTabWidget* tabs : widget->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                take(tabs->tabText(i));
            }
        }
    }
    for (TTaskItem* item : w.findChildren<TTaskItem*>()) {
        take(item->Caption());
    }
    for (QMenu* menu : {&W().Results().ppmImg(), &W().Locations().Tree().Menu(),
                        &W().Locations().CountryMenu()}) {
        for (QAction* action : menu->actions()) {
            take(action->text());
        }
    }
    const QDir folder(QUORVANE_SOURCE_DIR "/widgets/help/topics");
    const QStringList topics = folder.entryList({"*.html"}, QDir::Files, QDir::Name);
    ASSERT_EQ(topics.size(), 10);
    std::map<QString, QString> texts;
    for (const QString& topic : topics) {
        SCOPED_TRACE(topic.toStdString());
        const QString text =
            QString::fromStdString(qv::test::readFile(folder.filePath(topic).toStdString()));
        texts[topic] = text;
        const QRegularExpression bold("<b>([^<]*)</b>");
        for (auto it = bold.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1).simplified();
            EXPECT_TRUE(shown.count(name) == 1) << name.toStdString() << " is not on the screen";
        }
        // As the user reads it.
        w.ShowHelp(topic.toStdString());
        ASSERT_EQ(help_.ShownTopic(), topic.toStdString());
        SavePicture(help_.Window()->grab().toImage(),
                    "whole_program_help_" + QFileInfo(topic).baseName());
    }

    // The lists a topic speaks of, with their choices in quotes.
    const std::pair<const char*, const char*> lists[] = {{"CountryTimeZones.html", "cbSortStateTZ"},
                                                         {"Peaks.html", "cbFishing"},
                                                         {"Peaks.html", "cbHours"}};
    for (const auto& [topic, name] : lists) {
        const QComboBox& list = Named<QComboBox>(name);
        ASSERT_GT(list.count(), 1) << name;
        for (int i = 0; i < list.count(); ++i) {
            EXPECT_TRUE(texts[topic].contains('"' + list.itemText(i) + '"'))
                << topic << " does not name " << list.itemText(i).toStdString();
        }
    }

    // Claims the program contradicts. Hunting rows show the second major
    // peak at a minor's height and no minor peak; a country or time zone
    // with places is deleted with them after the question; the grid lines
    // mark the bar heights, not hours; a row shows the moon's phase, not
    // its age; the peaks sit a quarter of a lunar day from the majors.
    const std::pair<const char*, const char*> contradicted[] = {
        {"FishingAndHunting.html", "are shown for big and small game"},
        {"Countries.html", "cannot be deleted"},
        {"CountryTimeZones.html", "by country or by state"},
        {"GeneralSettings.html", "hour lines"},
        {"Peaks.html", "moon's age"},
        {"Peaks.html", "around moonrise and moonset"},
        {"TimeZones.html", "is not stored, and you are told"}};
    for (const auto& [topic, claim] : contradicted) {
        EXPECT_FALSE(texts[topic].contains(claim)) << topic << ": " << claim;
    }
    EXPECT_TRUE(texts["Peaks.html"].contains("a quarter of a lunar day"));
}

}  // namespace
}  // namespace qvtest
