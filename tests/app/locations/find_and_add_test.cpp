/*
 * Tests the Locations page's tool bar, which chooses a country and state, searches for a place,
 * flies the earth view there and adds the result as a location. The fixture builds a data module
 * with one zone, states in three of the five countries, the location Erie and a stored folder
 * tree, then builds the page around fakes that record each search query, flight and weather check.
 * Modal location dialogs are answered from zero-delay timers, which fire inside the dialog's own
 * event loop. WithoutSites routes the fakes through the real search and weather modules, built
 * with empty sites and a loopback proxy that counts requests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/frame/page_partners.h"
#include "app/locations/location_dialogs.h"
#include "app/locations/location_tree.h"
#include "app/locations/locations_page.h"
#include "services/registry_store.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/fake_page_partners.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/unreadable_answers.h"
#include "ui_location_dialog.h"
#include "ui_locations_page.h"
#include "web/http.h"
#include "web/place_search.h"
#include "web/remote_options.h"
#include "web/site_config.h"
#include "web/weather.h"
#include "web/weather_data.h"
#include "widgets/tree_utils.h"

namespace {

// KML gives coordinates as longitude, latitude, altitude, so this places Springfield at latitude
// 39.80, longitude -89.65, the same point SetUp gives the fake view's centre.
constexpr const char* kSpringfieldKML =
    "<kml><Placemark><name>Springfield</name><Point><coordinates>-89.65,39.80,0</coordinates>"
    "</Point></Placemark></kml>";

// The tool bar of the Locations page with the search, the earth view and the
// weather check replaced by fakes that record what they were asked.
class FindAndAddTest : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        // Every state is linked to this zone. The second argument of AddState matches the
        // country's index in cbCountry: 0 lists Illinois and Ohio, 1 Guam and 3 Ontario, which
        // TheStateListAndItsLabelFollowTheCountry relies on.
        zone = AddZone("CST");
        illinois = AddState("Illinois", 0);
        ohio = AddState("Ohio", 0);
        guam = AddState("Guam", 1, "t");
        ontario = AddState("Ontario", 3, "p");
        for (int state : {illinois, ohio, guam, ontario}) {
            Link(state, zone);
        }
        erie = AddLocationRow("Erie", ohio, zone);
        const QByteArray stream =
            QByteArray(kTreeStateMarker) + "\r\n+2Lakes\r\n\t+2Erie\r\n+2Unfiled\r\n";
        dm_->SaveBlob("tvLocations", std::vector<std::uint8_t>(stream.begin(), stream.end()));
        host = std::make_unique<qvtest::FakeHost>(*dm_);

        // The view's picture becomes the map of a location added while connected; its 320x240 size
        // is what the map test checks.
        view.picture = QImage(320, 240, QImage::Format_RGB888);
        view.picture.fill(QColor(30, 90, 160));
        view.centre = TGEViewPoint{39.8, -89.65};
        // Each fake request records whether either button was enabled at that moment, so tests can
        // show that both are disabled while the page waits for an answer.
        places.OnAsk = [this] { buttonsDuringWait.push_back(ButtonsEnabled()); };
        forecasts.OnAsk = [this] { buttonsDuringWait.push_back(ButtonsEnabled()); };
        MakePage();
    }

    // The page, made anew with its partners as they are now.
    void MakePage() {
        // The old page is destroyed before the new one is built, so only one page is ever
        // connected to the fakes and counted as showing countries.
        page.reset();
        page = std::make_unique<TLocationsPage>(*host, view, places, forecasts);
        QObject::connect(page.get(), &TLocationsPage::CountriesRequested,
                         [this] { ++countriesShown; });
        page->resize(900, 500);
        page->show();
        // The tree is loaded from the blob stored in SetUp, which is what StoredTree reads back
        // after additions.
        page->Tree().LoadTree(*f().tvLocations);
        // Every page starts on country 0, whose list is Illinois, Ohio.
        ChooseCountry(0);
    }

    Ui::TLocationsPage& f() { return page->Form(); }
    QTreeWidgetItem* Node(const char* name) { return FindChildNodeByText(f().tvLocations, name); }
    bool ButtonsEnabled() { return f().btnFind->isEnabled() || f().btnLocationAdd->isEnabled(); }

    void ChooseCountry(int index) {
        f().cbCountry->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand to run the page's handler.
        emit f().cbCountry->activated(index);
    }
    void ChooseState(const char* name) { f().cbStates->setCurrentText(name); }
    void Type(const QString& text) {
        f().edCity->clear();
        QTest::keyClicks(f().edCity, text);
    }
    void Select(const char* name) {
        QTreeWidgetItem* node = FindTopNodeByText(f().tvLocations, name);
        // Top-level folders are looked up first, so a folder name wins; any other name is searched
        // at every depth.
        f().tvLocations->setCurrentItem(node != nullptr ? node : Node(name));
    }

    // Answers the location dialog that "Add to Locations" opens: saves it or
    // leaves it with "Don't Add"; records which dialog it was.
    void AnswerDialog(bool save) {
        // btnLocationAdd's click blocks in the modal dialog, so the answer is queued with a zero
        // timer that fires inside the dialog's event loop. A failed assertion leaves only this
        // lambda, and the click then stays blocked.
        QTimer::singleShot(0, [this, save] {
            auto* dialog = dynamic_cast<TLocationDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialogs.push_back(dialog);
            // A coordinates dialog is opened when the view is not connected; the plain properties
            // dialog is opened when it is.
            withCoordinates.push_back(dynamic_cast<TfrmLocationCoordinates*>(dialog) != nullptr);
            latitudeShown.push_back(dialog->Form().edLat->text().toStdString());
            if (save) {
                dialog->btnOKClick();
            } else {
                dialog->Form().btnDel->click();
            }
        });
    }
    void Add(bool save) {
        AnswerDialog(save);
        f().btnLocationAdd->click();
    }
    // Adds without the view: the coordinates are typed into the dialog.
    void AddWithCoordinates(const char* lat, const char* lon) {
        QTimer::singleShot(0, [lat, lon] {
            auto* dialog = dynamic_cast<TLocationDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->Form().edLat->setText(lat);
            dialog->Form().edLon->setText(lon);
            dialog->btnOKClick();
        });
        f().btnLocationAdd->click();
    }

    // The filter is cleared first, so the count covers every row and not only the rows a page left
    // visible.
    int Count(qv::Table& table) {
        table.SetFiltered(false);
        return table.RecordCount();
    }
    std::string StoredTree() {
        std::vector<std::uint8_t> stream;
        dm_->LoadBlob("tvLocations", stream);
        return std::string(stream.begin(), stream.end());
    }

    std::unique_ptr<qvtest::FakeHost> host;
    qvtest::FakeEarthView view;
    qvtest::FakePlaceSearch places;
    qvtest::FakeWeatherCheck forecasts;
    std::unique_ptr<TLocationsPage> page;
    // These references are bound in declaration order, after view, places and forecasts exist, so
    // tests can read and set the fakes' state by short names.
    bool& active = view.active;
    // The view is connected and shown in the map area, or neither.
    void ShowView(bool Shown) {
        // The fake is marked connected before the page is told, so the page reads the new state
        // when it updates its buttons.
        active = Shown;
        page->ShowEarthView(Shown);
    }
    bool& weatherKnown = forecasts.known;
    std::string& answer = places.answer;
    std::vector<std::string>& queries = places.queries;
    std::vector<std::string>& flown = view.flown;
    std::vector<int>& checked = forecasts.checked;
    std::vector<bool> buttonsDuringWait;
    std::vector<void*> dialogs;
    std::vector<bool> withCoordinates;
    std::vector<std::string> latitudeShown;
    int countriesShown = 0;
    int zone = 0, illinois = 0, ohio = 0, guam = 0, ontario = 0, erie = 0;
};

TEST_F(FindAndAddTest, TheStateListAndItsLabelFollowTheCountry) {
    struct Case {
        int index;
        const char* caption;
        QStringList states;
    };
    const Case cases[] = {{0, "State:", {"Illinois", "Ohio"}},
                          {1, "Territory:", {"Guam"}},
                          {2, "State/Territory:", {}},
                          {3, "Province/Territory:", {"Ontario"}},
                          {4, "Country:", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ChooseCountry(c.index);
        EXPECT_EQ(f().labState->text(), c.caption);
        QStringList shown;
        for (int i = 0; i < f().cbStates->count(); ++i) {
            shown << f().cbStates->itemText(i);
        }
        EXPECT_EQ(shown, c.states);
        // An empty list has no current entry (-1); a filled one selects its first entry.
        EXPECT_EQ(f().cbStates->currentIndex(), c.states.isEmpty() ? -1 : 0);
        // Choosing a country must not leave the shared states table filtered to that country.
        EXPECT_FALSE(dm_->tblStates.Filtered()) << "the countries grid's table is filtered";
    }
    ChooseCountry(3);
    EXPECT_EQ(f().cbStates->currentData().toInt(), ontario);

    // "Add or edit countries" in the lists' pop-up menu opens the countries page.
    auto* menuItem = page->CountryMenu().findChild<QAction*>("miCountry");
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(), "Add or edit countries");
    // Triggering the action should emit CountriesRequested once, which the lambda connected in
    // MakePage counts.
    menuItem->trigger();
    EXPECT_EQ(countriesShown, 1);
}

// The state chosen at close comes back by its ID wherever the list has it;
// a database of an earlier version holds only its place in the list, which
// is read then.
TEST_F(FindAndAddTest, TheStoredStateComesBackByItsIDOrByAnOldPlace) {
    struct Case {
        const char* Stored;
        // StateID is never cleared between cases, so the place-only case must run first; the later
        // cases overwrite the stored ID.
        int ID;  // -1: not stored
        int Index;
        const char* Restored;
    };
    // The list of the US: Illinois, Ohio.
    const Case cases[] = {{"place only", -1, 1, "Ohio"},
                          {"ID", ohio, 0, "Ohio"},
                          {"ID of a state that is gone", 9999, 1, "Illinois"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        dm_->SetOptInt("CountryCode", 0);
        dm_->SetOptInt("StateIndex", c.Index);
        if (c.ID != -1) {
            dm_->SetOptInt("StateID", c.ID);
        }
        // The page is moved to another country first, so RestoreState must rebuild the list from
        // CountryCode 0 before it picks the state.
        ChooseCountry(3);
        page->RestoreState(host->Options());
        EXPECT_EQ(f().cbStates->currentText().toStdString(), c.Restored);
    }
    // Stored as both, for this version and for an earlier one.
    ChooseState("Illinois");
    page->StoreState(host->Options());
    // Illinois is stored both by its ID and by its place 0 in the list of Illinois, Ohio.
    EXPECT_EQ(dm_->GetOptInt("StateID", -1), illinois);
    EXPECT_EQ(dm_->GetOptInt("StateIndex", -1), 0);
}

TEST_F(FindAndAddTest, FindItNeedsTheViewAPlaceAndAState) {
    EXPECT_FALSE(f().btnFind->isEnabled());
    Type("Springfield");
    // Add works without the view; Find also needs the view connected.
    EXPECT_FALSE(f().btnFind->isEnabled()) << "the view is not connected";
    EXPECT_TRUE(f().btnLocationAdd->isEnabled());

    ShowView(true);
    // Text made of blanks and a tab counts as no place.
    Type(" \t ");
    EXPECT_FALSE(f().btnFind->isEnabled()) << "blanks only";
    Type("Springfield");
    EXPECT_TRUE(f().btnFind->isEnabled());

    // The connection ends: the button keeps its state until the text or the
    // country changes.
    ShowView(false);
    EXPECT_TRUE(f().btnFind->isEnabled());
    // The trailing blank changes the text, so the button is checked again and turns off now that
    // the view is gone.
    Type("Springfield ");
    EXPECT_FALSE(f().btnFind->isEnabled());

    ShowView(true);
    // Country 4 has no states, so Find has no state to ask with.
    ChooseCountry(4);  // no countries kept
    EXPECT_FALSE(f().btnFind->isEnabled());
    ChooseCountry(0);
    EXPECT_TRUE(f().btnFind->isEnabled());
}

TEST_F(FindAndAddTest, FindingAPlaceAsksForCityCommaStateAndFliesThere) {
    ShowView(true);
    Type("Springfield");
    ChooseState("Illinois");
    answer = kSpringfieldKML;
    f().btnFind->click();
    // The query is city, a comma and the state name, with no blank between them.
    EXPECT_EQ(queries, std::vector<std::string>{"Springfield,Illinois"});
    EXPECT_EQ(flown, std::vector<std::string>{kSpringfieldKML});
    EXPECT_EQ(page->LastFound(), kSpringfieldKML);
    // One request was made, and both buttons were off while it was waiting.
    EXPECT_EQ(buttonsDuringWait, std::vector<bool>{false});
    EXPECT_TRUE(f().btnFind->isEnabled());
    EXPECT_TRUE(f().btnLocationAdd->isEnabled());
    EXPECT_TRUE(host->dialogs.shown().empty());
    // The wait cursor is removed once the answer arrives, whether or not a place was found.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Nothing found: the message, and the last answer and the view stay.
    answer.clear();
    Type("Nowhere");
    f().btnFind->click();
    EXPECT_EQ(queries.back(), "Nowhere,Illinois");
    ASSERT_EQ(host->dialogs.shown().size(), 1u);
    EXPECT_EQ(host->dialogs.shown()[0].caption, "Information");
    EXPECT_EQ(host->dialogs.shown()[0].text,
              "Google Earth could not find this one. Try another place in the \r\nvicinity.");
    EXPECT_EQ(page->LastFound(), kSpringfieldKML);
    EXPECT_EQ(flown.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An answer that names no place the view can fly to is nothing found: the
// message, and the view and the last place found stay as they were.
TEST_F(FindAndAddTest, AnAnswerWithoutAPlaceIsNotFound) {
    struct Case {
        const char* What;
        std::string Answer;
    };
    const Case cases[] = {
        {"a sign-in page", qv::test::kSignInPage},
        {"a sign-in page holding coordinates", qv::test::kSignInPageWithCoordinates},
        {"random bytes", qv::test::RandomBytes(4096)},
        {"a KML without a placemark",
         "<kml><Document><name>Bergen, Norway</name></Document></kml>"},
        {"coordinates out of range",
         "<kml><Placemark><name>Bergen</name><Point><coordinates>5.32,95.4,0</coordinates>"
         "</Point></Placemark></kml>"},
        {"a latitude only",
         "<kml><Placemark><name>Bergen</name><latitude>60.39</latitude>"
         "</Placemark></kml>"}};
    ShowView(true);
    ChooseState("Illinois");
    Type("Springfield");
    // A first successful search sets the last place found and one flight, which every bad answer
    // below must leave unchanged.
    answer = kSpringfieldKML;
    f().btnFind->click();
    ASSERT_EQ(flown.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        host->dialogs.clear();
        answer = c.Answer;
        Type("Bergen");
        f().btnFind->click();
        ASSERT_EQ(host->dialogs.shown().size(), 1u);
        EXPECT_EQ(host->dialogs.shown()[0].caption, "Information");
        EXPECT_EQ(host->dialogs.shown()[0].text,
                  "Google Earth could not find this one. Try another place in the \r\nvicinity.");
        EXPECT_EQ(flown.size(), 1u) << "the view was sent somewhere";
        EXPECT_EQ(page->LastFound(), kSpringfieldKML);
    }
}

TEST_F(FindAndAddTest, AddingWhileConnectedTakesTheFoundNameTheViewCentreAndAMap) {
    ShowView(true);
    weatherKnown = true;
    Type("Springfield");
    ChooseState("Illinois");
    answer = kSpringfieldKML;
    f().btnFind->click();
    // The page keeps the name from the search, Springfield; the typed text becomes the new
    // location's city instead.
    Type("Sangamon");  // the found name wins over the typed place
    // With Erie selected, the new node goes into Erie's folder, Lakes.
    Select("Erie");
    const int before = Count(dm_->tblLocations);

    Add(true);
    ASSERT_EQ(Count(dm_->tblLocations), before + 1);
    const int id = dm_->GetLocationIDByName("Springfield");
    ASSERT_GT(id, 0);
    EXPECT_EQ(withCoordinates, std::vector<bool>{false});  // the properties dialog
    EXPECT_EQ(dm_->GetLocationCity(id), "Sangamon");
    EXPECT_EQ(dm_->GetLocationIDState(id), illinois);
    dm_->tblLocations.Locate("ID", qv::Value(static_cast<std::int64_t>(id)));
    EXPECT_DOUBLE_EQ(dm_->tblLocations.FieldByName("Lat").AsFloat(), 39.8);
    EXPECT_DOUBLE_EQ(dm_->tblLocations.FieldByName("Lon").AsFloat(), -89.65);
    EXPECT_TRUE(dm_->GetLocationWeatherOK(id));
    EXPECT_EQ(checked, std::vector<int>{id});
    // One entry was recorded for the search and one for the weather check of the new location; the
    // buttons were off during both.
    EXPECT_EQ(buttonsDuringWait, (std::vector<bool>{false, false}));  // search, weather check

    // The selected location's folder, as its last child, expanded, not selected.
    QTreeWidgetItem* node = Node("Springfield");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent()->text(0), "Lakes");
    EXPECT_EQ(node->parent()->indexOfChild(node), node->parent()->childCount() - 1);
    EXPECT_EQ(NodeData(node), id);
    EXPECT_TRUE(node->parent()->isExpanded());
    // The new node must not be made current; the selection stays where it was.
    EXPECT_NE(f().tvLocations->currentItem(), node);
    EXPECT_NE(StoredTree().find("Springfield"), std::string::npos);

    // The view's picture became the location's map.
    const int idMap = dm_->GetLocationMapID(id);
    ASSERT_GE(idMap, 0);
    TJPEGImage map;
    dm_->LoadMap(idMap, map);
    EXPECT_EQ(map.Image().size(), QSize(320, 240));

    // A second addition still takes the last found name, made unique.
    Add(true);
    // The second addition reuses the last found name, and the clash is resolved as "Copy 1 of
    // Springfield".
    EXPECT_GT(dm_->GetLocationIDByName("Copy 1 of Springfield"), 0);
    EXPECT_NE(Node("Copy 1 of Springfield"), nullptr);
}

TEST_F(FindAndAddTest, AFoundNameWithControlCharactersIsCleanedAndReachableAfterARestart) {
    // An answer whose name holds a line feed, a tab and blanks at its ends.
    ShowView(true);
    Type("Springfield");
    ChooseState("Illinois");
    answer =
        "<kml><Placemark><name> Lake\nSpring\tfield \r</name><Point><coordinates>-89.65,39.80"
        "</coordinates></Point></Placemark></kml>";
    f().btnFind->click();
    Select("Unfiled");
    QString nameInDialog;
    QTimer::singleShot(0, [&nameInDialog] {
        auto* dialog = dynamic_cast<TLocationDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        nameInDialog = dialog->Form().edName->text();  // as stored by the addition
        dialog->btnOKClick();
    });
    f().btnLocationAdd->click();
    // The line feed and tab become blanks and the blanks and carriage return at the ends are
    // trimmed, so " Lake\nSpring\tfield \r" ends up as "Lake Spring field".
    EXPECT_EQ(nameInDialog, "Lake Spring field");
    const int id = dm_->GetLocationIDByName("Lake Spring field");
    ASSERT_GT(id, 0);
    ASSERT_NE(Node("Lake Spring field"), nullptr);

    // The next start: the stored tree binds the node to its row, no stray node.
    QTreeWidget& tree = *f().tvLocations;
    // Saving and loading the tree simulates a restart; two top folders afterwards means the
    // cleaned name made no extra node.
    page->Tree().SaveTree(tree);
    page->Tree().LoadTree(tree);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* node = Node("Lake Spring field");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent()->text(0), "Unfiled");
    EXPECT_EQ(NodeData(node), id);
}

TEST_F(FindAndAddTest, CancellingANewLocationLeavesNothingBehind) {
    // Each pass checks that "Don't Add" leaves no location row, map, map link or tree node, with
    // the view off and then on.
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        ShowView(connected);
        Type("Moab Rim");
        ChooseState("Ohio");
        const int rows = Count(dm_->tblLocations);
        const int maps = Count(dm_->tblMaps);
        const int links = Count(dm_->tblLocationMaps);

        Add(false);
        // Without the view the coordinates dialog opens; with it the plain dialog opens.
        EXPECT_EQ(withCoordinates.back(), !connected);
        EXPECT_EQ(Count(dm_->tblLocations), rows);
        EXPECT_EQ(Count(dm_->tblMaps), maps);
        EXPECT_EQ(Count(dm_->tblLocationMaps), links);
        EXPECT_EQ(Node("Moab Rim"), nullptr);
        EXPECT_EQ(StoredTree().find("Moab Rim"), std::string::npos);
    }
}

TEST_F(FindAndAddTest, WithoutTheViewTheNewLocationHasNoCoordinatesAndGoesToItsFolder) {
    // Nothing typed and nothing found: "New Place, " and the state, in Unfiled.
    ChooseState("Illinois");
    // With nothing typed and nothing found, the dialog opens with the latitude empty.
    AnswerDialog(false);
    f().btnLocationAdd->click();
    EXPECT_EQ(withCoordinates, std::vector<bool>{true});
    EXPECT_EQ(latitudeShown.back(), "");  // not set

    // Coordinates are typed as degrees, minutes and seconds. No folder is selected, so the
    // location goes to Unfiled.
    AddWithCoordinates("40:00:0.00", "089:00:0.00");
    QTreeWidgetItem* node = Node("New Place, Illinois");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent()->text(0), "Unfiled");
    // A location added without the view gets no map; -1 means none.
    EXPECT_EQ(dm_->GetLocationMapID(NodeData(node)), -1);  // no map without the view

    // A selected folder takes the next one.
    Select("Lakes");
    Type("Kelleys Island");
    AddWithCoordinates("41:36:0.00", "082:42:0.00");
    ASSERT_NE(Node("Kelleys Island"), nullptr);
    EXPECT_EQ(Node("Kelleys Island")->parent()->text(0), "Lakes");

    // No state to choose: nothing is added and no dialog opens.
    ChooseCountry(4);
    const int rows = Count(dm_->tblLocations);
    // Country 4 has no states, so the click adds nothing; if a dialog opened here, the click would
    // stay blocked.
    f().btnLocationAdd->click();
    EXPECT_EQ(Count(dm_->tblLocations), rows);
}

// The place search and the weather pages of a build that was given no sites,
// plugged in as the program plugs them: every request would pass the proxy.
class WithoutSites : public FindAndAddTest {
  protected:
    void SetUp() override {
        FindAndAddTest::SetUp();
        // Registry reads and writes go to a file in the program folder, and TearDown clears this
        // again.
        SetCurrentUserRegistryFile(program_.Path() + "registry.ini");
        // This file names no search site, and neither do the empty sites and pages given below, so
        // every request is unconfigured.
        qv::test::writeFile(program_.Path() + "quorvane.txt", "FileID=Quorvane upgrade info\r\n");
        http = std::make_unique<THTTP>(host->dialogs, "Quorvane 6");
        // Every request goes through this loopback proxy, whose request count proves at the end
        // that nothing was sent.
        proxy.setProxyMode();
        http->SetProxy(proxy.address());
        http->SetProxyPort(std::to_string(proxy.port()));
        remote = std::make_unique<TdmRemoteOpt>(*http, program_.Path(), TRemoteSites{"", "", ""});
        search = std::make_unique<TdmGESearch>(*remote, *http);
        data = std::make_unique<TQuorvaneWeatherData>(*dm_);
        weather = std::make_unique<TdmWeather>(*data, *http, TWeatherPages{"", ""});
        searchModule = std::make_unique<TModulePlaceSearch>(search.get());
        weatherModule = std::make_unique<TModuleWeatherCheck>(weather.get());
        // The fakes forward each request to the real modules, which still lets them record button
        // states during a wait.
        places.Through = searchModule.get();
        forecasts.Through = weatherModule.get();
        MakePage();
    }
    void TearDown() override {
        // Objects are torn down in the reverse order of their use: the page before the modules its
        // fakes reach, and the search before the remote options it refers to.
        page.reset();
        weather.reset();
        search.reset();
        remote.reset();
        SetCurrentUserRegistryFile({});
        FindAndAddTest::TearDown();
    }

    qv::test::LoopbackHttpServer proxy;
    std::unique_ptr<THTTP> http;
    std::unique_ptr<TdmRemoteOpt> remote;
    std::unique_ptr<TdmGESearch> search;
    std::unique_ptr<TQuorvaneWeatherData> data;
    std::unique_ptr<TdmWeather> weather;
    std::unique_ptr<TModulePlaceSearch> searchModule;
    std::unique_ptr<TModuleWeatherCheck> weatherModule;
};

TEST_F(WithoutSites, FindAndAddAskNothingShowNoBoxAndSayWhy) {
    ShowView(true);
    Type("Springfield");
    ChooseState("Illinois");
    ASSERT_TRUE(f().btnFind->isEnabled());
    // Each click says why nothing happens, also after other words took the
    // status bar.
    f().btnFind->click();
    host->SetStatus("Idle.");
    f().btnFind->click();
    EXPECT_EQ(host->statuses, (std::vector<std::string>{kPlaceSearchNotConfiguredViewText, "Idle.",
                                                        kPlaceSearchNotConfiguredViewText}));
    EXPECT_TRUE(flown.empty());

    // Added without the view: the dialog says there is no weather source and
    // offers no retry, whatever nearest place is typed.
    ShowView(false);
    std::vector<std::string> weatherShown;
    std::vector<bool> retryOffered;
    for (const char* place : {"Springfield", "Peoria"}) {
        Type(place);
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<TLocationDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            weatherShown.push_back(dialog->Form().labWeather->text().toStdString());
            // A nearest place is typed and a weather retry is forced, yet the dialog must keep no
            // weather source and stay without a request.
            dialog->Form().edCityVal->setText("Decatur");
            retryOffered.push_back(dialog->Form().btnWeather->isEnabled());
            dialog->btnWeatherClick();
            dialog->Form().edLat->setText("39:48:0.00");
            dialog->Form().edLon->setText("089:39:0.00");
            dialog->btnOKClick();
        });
        f().btnLocationAdd->click();
        ASSERT_NE(Node(place), nullptr) << place;
        EXPECT_FALSE(dm_->GetLocationWeatherOK(NodeData(Node(place)))) << place;
    }
    EXPECT_EQ(weatherShown, (std::vector<std::string>(2, kWeatherNotConfiguredText)));
    EXPECT_EQ(retryOffered, (std::vector<bool>{false, false}));
    EXPECT_EQ(host->statuses, (std::vector<std::string>{kPlaceSearchNotConfiguredViewText, "Idle.",
                                                        kPlaceSearchNotConfiguredViewText,
                                                        kWeatherNotConfiguredText}));
    EXPECT_TRUE(host->dialogs.shown().empty());
    // No request reached the proxy, not from the searches and not from the weather retries.
    EXPECT_EQ(proxy.requestCount(), 0u);
}

// A configured search that fails keeps the network message, and the place
// is then not found, as with any failed search.
TEST_F(WithoutSites, AConfiguredSearchThatFailsShowsTheNetworkMessage) {
    // The proxy is cleared, so the search connects directly to a loopback origin where nothing
    // listens, and the request fails.
    http->SetProxy("");
    const std::string closed = qv::test::closedLoopbackOrigin();
    qv::test::writeFile(
        program_.Path() + "quorvane.txt",
        "FileID=Quorvane upgrade info\r\nDefaultGESearch=" + closed + "/maps?q={query}\r\n");
    // The search refers to the remote options, so it is destroyed before those are replaced; the
    // new options read the rewritten file.
    search.reset();
    remote = std::make_unique<TdmRemoteOpt>(*http, program_.Path(), TRemoteSites{"", "", ""});
    search = std::make_unique<TdmGESearch>(*remote, *http);
    searchModule = std::make_unique<TModulePlaceSearch>(search.get());
    places.Through = searchModule.get();
    Type("Springfield");
    // The view is not shown, so btnFind is disabled and its handler is called directly.
    page->btnFindClick();
    ASSERT_EQ(host->dialogs.shown().size(), 2u);
    // The failure shows the network message first, then the usual "not found" information, and
    // sets no status.
    EXPECT_EQ(host->dialogs.shown()[0].text, NetworkMessageText("Quorvane 6"));
    EXPECT_EQ(host->dialogs.shown()[1].kind, qv::MessageKind::Information);
    EXPECT_TRUE(host->statuses.empty());
}

TEST_F(FindAndAddTest, Screenshot) {
    ShowView(true);
    ChooseCountry(3);
    Type("Thunder Bay");
    // Pending layout and paint events are processed first, so the grabbed picture shows the
    // filled-in tool bar.
    QApplication::processEvents();
    const QString path = QString(QUORVANE_ARTIFACTS_DIR) + "/locations_find_and_add.png";
    ASSERT_TRUE(page->grab().save(path));
}

}  // namespace
