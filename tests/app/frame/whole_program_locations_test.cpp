// The locations page as a user meets it in the whole program: what the
// panel and the map show after a place is deleted, the weather line without
// a weather source, the words of "Find it" without a search site, a search
// that waits and is stopped, the "Connected to Google Earth" switch during
// the start and across a disconnect, and the width of the page's left
// column.
#include <gtest/gtest.h>

#include <QToolButton>

#include "tests/support/unreadable_answers.h"
#include "web/coordinate_texts.h"
#include "whole_program_fixture.h"

namespace qvtest {
namespace {

// The value labels of the properties panel.
constexpr const char* kPanelValues[] = {"labCNameVal", "labCCityVal", "labCStateVal",  "labCLatVal",
                                        "labCLonVal",  "labCTZVal",   "labCWeatherVal"};

// ------------------------------------------------------------ delete item

TEST_F(WholeProgram, AfterDeleteItemNoPlaceIsSelectedNorShown) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Columbia River Mouth", "Oregon", "46.25", "124.05"), 0);
    const int kinloch = AddTyped("Kinloch Bay", "Michigan", "46.2", "84.6");
    ASSERT_GT(kinloch, 0);
    // The next place in the tree has a map of its own: green.
    const TempFolder files;
    QImage green(400, 300, QImage::Format_RGB32);
    green.fill(QColor(20, 110, 40));
    TJPEGImage map;
    map.Assign(green);
    map.SaveToFile(files / "kinloch.jpg");
    auto& tree = Named<QTreeWidget>("tvLocations");
    ClickNode(tree, Node("Kinloch Bay"));
    dialogs_.scriptFile(files / "kinloch.jpg");
    ChooseFromMenu(Named<QWidget>("imgGE"), "Load Map for this Location");
    ASSERT_GE(dm().GetLocationMapID(kinloch), 0);

    ClickNode(tree, Node("Columbia River Mouth"));
    ASSERT_EQ(L().labCNameVal->text(), "Columbia River Mouth");
    ASSERT_EQ(Node("Columbia River Mouth")->parent()->indexOfChild(Node("Kinloch Bay")), 1);
    dialogs_.script(DialogAnswer::Yes);  // "Deleting a location cannot be undone."
    ChooseFromMenu(*tree.viewport(), "Delete Item");
    ASSERT_EQ(Node("Columbia River Mouth"), nullptr);
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_locations_after_delete");

    // Nothing is selected, and the panel and the map show no place.
    EXPECT_EQ(tree.currentItem(), nullptr);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
    for (const char* value : kPanelValues) {
        EXPECT_EQ(Named<QLabel>(value).text().toStdString(), "") << value;
    }
    EXPECT_TRUE(W().Locations().ShowsPlaceholder()) << "Kinloch Bay's map is shown";
    EXPECT_GT(WhiteShare(Named<QWidget>("sbGE").grab().toImage()), 0.3);
    for (const char* button : {"btnCEdit", "btnGrabMap", "btnSaveMap"}) {
        EXPECT_FALSE(Named<QPushButton>(button).isEnabled()) << button;
    }
}

// A database of an earlier version may hold a map that two places link: it
// stays with the place that keeps it, whether the other place is deleted or
// gets a map of its own.
TEST_F(WholeProgram, AMapThatPlacesShareStaysWithThePlaceThatKeepsIt) {
    StartAgain(false);
    const int kinloch = AddTyped("Kinloch Bay", "Michigan", "46.2", "84.6");
    const int columbia = AddTyped("Columbia River Mouth", "Oregon", "46.25", "124.05");
    const int sebago = AddTyped("Sebago Lake", "Maine", "43.85", "70.55");
    ASSERT_GT(std::min({kinloch, columbia, sebago}), 0);
    const TempFolder files;
    const QColor green(20, 110, 40), blue(30, 60, 160);
    for (const auto& [name, colour] :
         {std::pair{"green.jpg", green}, std::pair{"blue.jpg", blue}}) {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(colour);
        TJPEGImage map;
        map.Assign(picture);
        map.SaveToFile(files / name);
    }
    auto& tree = Named<QTreeWidget>("tvLocations");
    ClickNode(tree, Node("Kinloch Bay"));
    dialogs_.scriptFile(files / "green.jpg");
    ChooseFromMenu(Named<QWidget>("imgGE"), "Load Map for this Location");
    const int shared = dm().GetLocationMapID(kinloch);
    ASSERT_GE(shared, 0);
    // Two more links to the same map, as earlier versions stored them.
    const auto link = [this, shared](int IDLocation) {
        qv::Statement& s = dm().Database()->Cached(
            "INSERT INTO \"tblLocationMaps\" (\"IDLocation\", \"IDMap\") VALUES (?1, ?2)");
        s.Bind(1, qv::Value{std::int64_t{IDLocation}});
        s.Bind(2, qv::Value{std::int64_t{shared}});
        s.Run();
        dm().Database()->Touch("tblLocationMaps");
    };
    link(columbia);
    link(sebago);
    // The map area once the place is selected anew (a loaded map shows at
    // the next selection), about half of it the map.
    const auto mapShown = [&](const char* Place, const QColor& Colour) {
        ClickNode(tree, Node(Place)->parent());
        ClickNode(tree, Node(Place));
        QApplication::processEvents();
        const QImage shown = Named<QWidget>("sbGE").grab().toImage();
        return !W().Locations().ShowsPlaceholder() && ShareOf(shown, Colour) > 0.4;
    };
    const auto linksStored = [this] {
        qv::Statement& s = dm().Database()->Cached("SELECT count(*) FROM \"tblLocationMaps\"");
        const int n = s.Step() ? static_cast<int>(s.ColumnInt(0)) : -1;
        s.Reset();
        return n;
    };

    ClickNode(tree, Node("Kinloch Bay"));
    dialogs_.script(DialogAnswer::Yes);  // "Deleting a location cannot be undone."
    ChooseFromMenu(*tree.viewport(), "Delete Item");
    ASSERT_EQ(Node("Kinloch Bay"), nullptr);
    EXPECT_EQ(dm().GetLocationMapID(columbia), shared);
    EXPECT_EQ(dm().GetLocationMapID(sebago), shared);
    EXPECT_EQ(dm().tblLocationMaps.RecordCount(), linksStored());
    EXPECT_TRUE(mapShown("Columbia River Mouth", green));
    SavePicture(W().grab().toImage(), "whole_program_locations_shared_map_kept");

    // A map loaded for one of them replaces its link, not the other's map.
    ClickNode(tree, Node("Columbia River Mouth"));
    dialogs_.scriptFile(files / "blue.jpg");
    ChooseFromMenu(Named<QWidget>("imgGE"), "Load Map for this Location");
    EXPECT_NE(dm().GetLocationMapID(columbia), shared);
    EXPECT_EQ(dm().GetLocationMapID(sebago), shared);
    EXPECT_EQ(dm().tblLocationMaps.RecordCount(), linksStored());
    EXPECT_EQ(linksStored(), 2);
    EXPECT_TRUE(mapShown("Columbia River Mouth", blue));
    EXPECT_TRUE(mapShown("Sebago Lake", green));

    // The last place that links it takes it along.
    dialogs_.script(DialogAnswer::Yes);
    ChooseFromMenu(*tree.viewport(), "Delete Item");
    ASSERT_EQ(Node("Sebago Lake"), nullptr);
    qv::Statement& maps =
        dm().Database()->Cached("SELECT count(*) FROM \"tblMaps\" WHERE \"ID\" = ?1");
    maps.Bind(1, qv::Value{std::int64_t{shared}});
    ASSERT_TRUE(maps.Step());
    EXPECT_EQ(maps.ColumnInt(0), 0);
    maps.Reset();
}

// ------------------------------------------------------------ no weather source

// Without a weather source nothing was asked of it: the panel says so, not
// that the weather failed; a source that knows no place says "Failed".
TEST_F(WholeProgram, ThePanelsWeatherLineSaysWhenThereIsNoWeatherSource) {
    struct Case {
        bool Configured;
        const char* Place;
        const char* Shown;
    };
    for (const Case c :
         {Case{false, "Lake Vermilion", "Not configured"}, Case{true, "Pelican Lake", "Failed"}}) {
        SCOPED_TRACE(c.Shown);
        adjustParts_ = [c](TProgramParts& Parts) {
            if (!c.Configured) {
                Parts.WeatherPages = TWeatherPages{"", ""};
            }
        };
        FailWeather();
        StartAgain(false);
        ASSERT_GT(AddTyped(c.Place, "Minnesota", "47.85", "92.35"), 0);
        ClickNode(Named<QTreeWidget>("tvLocations"), Node(c.Place));
        EXPECT_EQ(Named<QLabel>("labCWeatherVal").text().toStdString(), c.Shown);
        QApplication::processEvents();
        SavePicture(
            W().grab().toImage(),
            QString("whole_program_locations_weather_%1").arg(c.Configured ? "failed" : "none"));
        program_.reset();
    }
}

// ------------------------------------------------------------ no search site

// Without a search site "Find it" says what the user can do in the state
// the page is in: with the view shown "Add to Locations" takes the view's
// centre and asks no coordinates; with the view given back (the button
// keeps its state until the place or the country changes) it asks them.
TEST_F(WholeProgram, WithoutASearchSiteFindItSaysWhatTheUserCanDoNow) {
    struct Case {
        bool GiveViewBack;
        const char* Said;
    };
    const Case cases[] = {
        {false,
         "Place search is not configured; fly there, or untick Google Earth to type coordinates."},
        {true, "Place search is not configured; enter the place's coordinates."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.GiveViewBack ? "view given back" : "view shown");
        adjustParts_ = [](TProgramParts& Parts) { Parts.Sites.MapSearch.clear(); };
        ASSERT_NO_FATAL_FAILURE(StartReadyToFind());
        if (c.GiveViewBack) {
            L().chkGE->click();
            ASSERT_TRUE(WaitUntil([this] { return L().pgGE->currentWidget() == L().tsNoGE; }));
            ASSERT_TRUE(L().btnFind->isEnabled());
        }
        L().btnFind->click();
        EXPECT_EQ(W().ui().labProgress->text().toStdString(), c.Said);
        QApplication::processEvents();
        SavePicture(W().grab().toImage(), QString("whole_program_locations_find_unconfigured_%1")
                                              .arg(c.GiveViewBack ? "no_view" : "view"));
        // Read whole in the status bar of the window at its own size.
        EXPECT_EQ(W().ui().labProgress->toolTip().toStdString(), "") << "cut";
        bool typed = false;
        Add([&typed](TLocationDialog& Dialog) {
            typed = dynamic_cast<TfrmLocationCoordinates*>(&Dialog) != nullptr;
            if (typed) {
                Dialog.Form().edLat->setText("47.85");
                Dialog.Form().edLon->setText("92.35");
            }
            Dialog.btnOKClick();
        });
        EXPECT_EQ(typed, c.GiveViewBack) << "the dialog does not fit the words";
        program_.reset();
    }
}

// Each click of "Find it" without a search site says why nothing happens,
// also once other words (here a calculation's) took the status bar.
TEST_F(WholeProgram, WithoutASearchSiteEachClickOfFindItSaysWhy) {
    adjustParts_ = [](TProgramParts& Parts) { Parts.Sites.MapSearch.clear(); };
    ASSERT_NO_FATAL_FAILURE(StartReadyToFind());
    const std::string said = kPlaceSearchNotConfiguredViewText;
    QLabel& status = *W().ui().labProgress;
    L().btnFind->click();
    EXPECT_EQ(status.text().toStdString(), said);
    Add([](TLocationDialog& Dialog) { Dialog.btnOKClick(); });  // at the view's centre
    Pick("cbLocation", "Vermilion");
    Calculate(now_, now_);
    ASSERT_NE(status.text().toStdString(), said) << "nothing else took the status bar";
    ShowPage(TfrmQuorvane6::pgLocations);
    ASSERT_TRUE(L().btnFind->isEnabled());
    L().btnFind->click();
    EXPECT_EQ(status.text().toStdString(), said);
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_locations_find_unconfigured_again");
}

// ------------------------------------------------------------ answers without a place

// The map search answers, but with no place in it: a Wi-Fi sign-in page
// (one of them holding a coordinates element), random bytes, a KML without
// a placemark, a KML whose coordinates are out of range. Each is "could not
// find", and the view stays where it was, not zoomed in at its old centre.
// "Add to Locations" then shows in its dialog the place it takes, the
// centre of the view, which the dialog covers.
TEST_F(WholeProgram, AnAnswerWithoutAPlaceIsNotFoundAndTheViewStays) {
    const std::string noise = qv::test::RandomBytes(200000);
    struct Case {
        const char* What;
        std::string Body;
        const char* Type;
    };
    const Case cases[] = {
        {"a sign-in page", qv::test::kSignInPage, "text/html"},
        {"a sign-in page holding coordinates", qv::test::kSignInPageWithCoordinates, "text/html"},
        {"random bytes", noise, "application/octet-stream"},
        {"a KML without a placemark",
         "<?xml version=\"1.0\"?><kml><Document><name>Bergen, Norway</name></Document></kml>",
         "application/vnd.google-earth.kml+xml"},
        {"coordinates out of range",
         "<kml><Placemark><name>Bergen</name><Point><coordinates>5.32,95.4,0</coordinates>"
         "</Point></Placemark></kml>",
         "application/vnd.google-earth.kml+xml"}};
    ASSERT_NO_FATAL_FAILURE(StartReadyToFind());
    TypePlace("Bergen");
    const auto view = [this] { return W().GE().GEServer->App().CurrentView(0); };
    const TViewerView before = view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        server_.route("/maps", qv::test::CannedResponse::ok(c.Body, c.Type));
        dialogs_.clear();
        L().btnFind->click();
        std::vector<std::string> said;
        for (const qv::Message& m : dialogs_.shown()) {
            said.push_back(m.caption + ": " + m.text);
        }
        EXPECT_EQ(said, std::vector<std::string>{"Information: Google Earth could not find this "
                                                 "one. Try another place in the \r\nvicinity."});
    }
    QTest::qWait(600);  // a flight the answers started would be under way
    const TViewerView after = view();
    EXPECT_DOUBLE_EQ(after.Latitude, before.Latitude);
    EXPECT_DOUBLE_EQ(after.Longitude, before.Longitude);
    EXPECT_DOUBLE_EQ(after.Range, before.Range) << "zoomed in as if found";
    SavePicture(W().grab().toImage(), "whole_program_locations_not_found_view");

    QString shown;
    Add([&](TLocationDialog& Dialog) {
        auto* place = Dialog.findChild<QLabel*>("labPlaceVal");
        if (place == nullptr) {
            ADD_FAILURE() << "the dialog shows no place";
            Dialog.btnOKClick();
            return;
        }
        shown = place->text();
        EXPECT_TRUE(place->isVisible());
        // The dialog over the window, as the screen shows them.
        QImage screen = W().grab().toImage();
        QPainter(&screen).drawImage(Dialog.geometry().topLeft() - W().geometry().topLeft(),
                                    Dialog.grab().toImage());
        SavePicture(screen, "whole_program_locations_add_from_view");
        Dialog.btnOKClick();
    });
    EXPECT_EQ(shown.toStdString(),
              LatitudeToStr(before.Latitude, true) + "  " + LongitudeToStr(before.Longitude, true));
    const int id = dm().GetLocationIDByName("Bergen");
    ASSERT_GT(id, 0);
    EXPECT_NEAR(Stored(id, "Lat"), before.Latitude, 1e-9);
    EXPECT_NEAR(Stored(id, "Lon"), before.Longitude, 1e-9);
}

// ------------------------------------------------------------ a search that waits

// A map search that accepts and stalls: while "Find it" waits, the status
// bar says what for, beside the button that stops the wait, and Esc stops it
// at once: nothing found and nothing failed (no message), the view stays,
// and the next search finds the place.
TEST_F(WholeProgram, FindItSaysThatItWaitsAndEscStopsTheWait) {
    server_.route("/maps", qv::test::CannedResponse::stall(kFoundKML, 10));
    ASSERT_NO_FATAL_FAILURE(StartReadyToFind());
    TfrmQuorvane6& w = W();
    auto* stop = w.findChild<QToolButton*>("btnStopSearch");
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isVisible());
    const QString idle = w.ui().labProgress->text();
    const auto view = [this] { return W().GE().GEServer->App().CurrentView(0); };
    const TViewerView before = view();
    QString waiting;
    auto* poll = new QTimer(&w);  // presses Esc once the wait shows
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (stop->isVisible()) {
            poll->stop();
            waiting = w.ui().labProgress->text();
            SavePicture(w.grab().toImage(), "whole_program_search_wait");
            w.activateWindow();
            QTest::keyClick(&w, Qt::Key_Escape);
        }
    });
    poll->start(5);
    const std::size_t messagesBefore = dialogs_.shown().size();
    L().btnFind->click();
    EXPECT_EQ(waiting.toStdString(), "Searching for Vermilion, Minnesota...");
    EXPECT_EQ(dialogs_.shown().size(), messagesBefore)
        << "neither the network message nor \"could not find\"";
    EXPECT_FALSE(stop->isVisible());
    EXPECT_EQ(w.ui().labProgress->text(), idle);
    EXPECT_TRUE(L().btnFind->isEnabled());
    QTest::qWait(300);  // a flight the search started would be under way
    EXPECT_DOUBLE_EQ(view().Latitude, before.Latitude);
    EXPECT_DOUBLE_EQ(view().Longitude, before.Longitude);

    server_.route("/maps", qv::test::CannedResponse::ok(kFoundKML, "text/xml"));
    L().btnFind->click();
    EXPECT_TRUE(WaitForCentre(kFoundLat, kFoundLon));
}

// ------------------------------------------------------------ the earth-view switch

// During the start "Connected to Google Earth" is never drawn ticked while
// no viewer is installed.
TEST_F(WholeProgram, WithoutAViewerTheEarthViewSwitchIsClearedThroughTheStart) {
    TempFolder home;  // a user without the viewer
    SetCurrentUserRegistryFile(RegistryOf(home.Path()));
    std::vector<std::pair<bool, bool>> atQuestion;  // ticked, enabled
    dialogs_.onShow = [&](const qv::Message& Message) {
        if (Message.text == kGEInstallQuestion) {
            atQuestion.emplace_back(L().chkGE->isChecked(), L().chkGE->isEnabled());
            SavePicture(W().grab().toImage(), "whole_program_start_without_viewer");
        }
    };
    dialogs_.script(DialogAnswer::No);  // no viewer now
    Make();
    dm().SetOptBool("HasRun", true);
    dm().SetOptBool("Upgrade", false);
    dm().SetOptBool("AutoGE", true);
    dm().SetOptInt("pgMain", TfrmQuorvane6::pgLocations);  // the page of the switch
    Run();
    dialogs_.onShow = nullptr;
    ASSERT_EQ(atQuestion.size(), 1u) << "the start did not offer the viewer";
    EXPECT_FALSE(atQuestion[0].first) << "ticked while no viewer is installed";
    EXPECT_FALSE(atQuestion[0].second);
    EXPECT_FALSE(L().chkGE->isChecked());
    EXPECT_FALSE(L().chkGE->isEnabled());
}

// A start that connects by itself ticks the switch once the view is shown,
// not before.
TEST_F(WholeProgram, AStartThatConnectsTicksTheEarthViewSwitchOnceTheViewIsShown) {
    Make();
    dm().SetOptBool("HasRun", true);
    dm().SetOptBool("Upgrade", false);
    dm().SetOptBool("AutoGE", true);
    bool tickedEarly = false;
    QTimer watch;  // looks whenever the start lets events run
    QObject::connect(&watch, &QTimer::timeout, [&] {
        tickedEarly = tickedEarly || (L().chkGE->isChecked() && !ViewShown());
    });
    watch.start(0);
    Run();
    ASSERT_TRUE(WaitUntil([&] {
        tickedEarly = tickedEarly || (L().chkGE->isChecked() && !ViewShown());
        return ViewShown();
    }));
    watch.stop();
    EXPECT_FALSE(tickedEarly) << "drawn ticked before the view was there";
    EXPECT_TRUE(L().chkGE->isChecked());
    EXPECT_TRUE(L().chkGE->isEnabled());
}

// The view the user left is the view taken again.
TEST_F(WholeProgram, GivingTheViewBackAndTakingItAgainKeepsTheViewTheUserLeft) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Rainy Lake", "Minnesota", "48.6", "93.2"), 0);
    L().chkGE->click();
    ASSERT_TRUE(WaitForView());
    QTreeWidget* tree = L().tvLocations;
    ClickNode(*tree, Node("Rainy Lake"));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                       tree->visualItemRect(Node("Rainy Lake")).center());
    ASSERT_TRUE(WaitForCentre(48.6, -93.2, 10000));

    L().chkGE->click();  // given back
    ASSERT_TRUE(WaitUntil([this] { return L().pgGE->currentWidget() == L().tsNoGE; }));
    ASSERT_FALSE(W().GE().Active());
    L().chkGE->click();  // taken again
    ASSERT_TRUE(WaitForView());
    const TGEViewPoint centre = Centre();
    EXPECT_NEAR(centre.Latitude, 48.6, 0.01) << "the view starts over again";
    EXPECT_NEAR(centre.Longitude, -93.2, 0.01);
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_locations_view_taken_again");
}

// ------------------------------------------------------------ the left column

// The page's left column keeps its width whatever place the panel shows and
// when the view arrives with its layers sheet; a name longer than the column
// is cut with its whole text as tool tip.
TEST_F(WholeProgram, TheLocationsPagesLeftColumnKeepsItsWidth) {
    TfrmQuorvane6& w = StartAgain(false);
    struct Place {
        const char* Name;
        const char* State;
    };
    const Place places[] = {{"Erie", "Pennsylvania"},
                            {"Columbia River Mouth", "Oregon"},
                            {"Lake of the Woods, Northwest Angle Inlet", "Minnesota"}};
    for (const Place& p : places) {
        ASSERT_GT(AddTyped(p.Name, p.State, "45.5", "93.5"), 0) << p.Name;
    }
    ShowPage(TfrmQuorvane6::pgLocations);
    ASSERT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
    QApplication::processEvents();
    auto& column = Named<QWidget>("panMapsTasks");
    const int width = column.width();
    std::vector<int> widths;
    int shot = 0;
    for (const Place& p : places) {
        ClickNode(Named<QTreeWidget>("tvLocations"), Node(p.Name));
        QApplication::processEvents();
        SavePicture(w.grab().toImage(), QString("whole_program_locations_column_%1").arg(++shot));
        widths.push_back(column.width());
        EXPECT_EQ(L().labCNameVal->text().toStdString(), p.Name);
    }
    EXPECT_EQ(L().labCNameVal->toolTip().toStdString(), places[2].Name) << "cut without its tip";
    L().chkGE->click();
    ASSERT_TRUE(WaitForView());
    QApplication::processEvents();
    SavePicture(w.grab().toImage(), "whole_program_locations_column_view");
    widths.push_back(column.width());
    EXPECT_EQ(widths, std::vector<int>(std::size(places) + 1, width));
    EXPECT_LE(width, w.width() / 3);
}

}  // namespace
}  // namespace qvtest
