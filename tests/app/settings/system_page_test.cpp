// The countries and time zones page: its filters and order, the sub-page
// changes that a row which cannot post refuses, the cascade delete and its
// question, the wheel on its grids, and pictures of its three sub-pages.
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

#include "system_fixture.h"

namespace {

using qvtest::SystemPageTest;

// Ontario and Ohio are built-in states, while Wales and Chile are the user's countries. Only the
// two countries may appear, in name order.
TEST_F(SystemPageTest, TheCountriesGridNeverListsTheBuiltInStates) {
    ShowSubPage(0);
    EXPECT_EQ(GridColumn(ui().grStates, 0), (QStringList{"Chile", "Wales"}));
    EXPECT_EQ(ui().grStates->model()->headerData(0, Qt::Horizontal).toString(), "Country");

    ShowSubPage(1);
    // Of the three stored links, Ontario–EST belongs to a built-in state and is hidden, which
    // leaves two rows.
    EXPECT_EQ(GridColumn(ui().grStateTZ, 0), (QStringList{"Chile", "Wales"}));
    EXPECT_EQ(GridColumn(ui().grStateTZ, 1), (QStringList{"EST", "GMT"}));
    // The country column's pick list is filtered the same way, so a new link cannot be made to a
    // built-in state.
    EXPECT_EQ(ui().grStateTZ->Model()->PickList(0), (std::vector<std::string>{"Chile", "Wales"}));
}

TEST_F(SystemPageTest, SortByTimeZoneOrdersTheLinksByZoneName) {
    ShowSubPage(1);
    // Called with the default choice, this keeps the links ordered by country name.
    page_->cbSortStateTZChange();
    EXPECT_EQ(GridColumn(ui().grStateTZ, 0), (QStringList{"Chile", "Wales"}));
    ui().cbSortStateTZ->setCurrentIndex(1);
    page_->cbSortStateTZChange();
    EXPECT_EQ(dm_->tblStateTZ.IndexName(), "IdxTZName");
    EXPECT_EQ(GridColumn(ui().grStateTZ, 1), (QStringList{"EST", "GMT"}));
    // With the filter off, all three links show. "EST, EST, GMT" proves the order comes from the
    // zone-name index and not from insertion.
    dm_->tblStateTZ.SetFiltered(false);
    ui().grStateTZ->Refresh();
    EXPECT_EQ(GridColumn(ui().grStateTZ, 1), (QStringList{"EST", "EST", "GMT"}));
}

// Names are compared regardless of case, so "ONTARIO" collides with the built-in Ontario and the
// row cannot post.
TEST_F(SystemPageTest, ASubPageWithARowThatCannotPostIsKeptAndTheStatusSaysWhy) {
    ShowSubPage(0);
    dm_->tblStates.Insert();
    // A country may not take a built-in state's name, in any case.
    ASSERT_TRUE(ui().grStates->model()->setData(ui().grStates->model()->index(2, 0), "ONTARIO"));
    ShowSubPage(2);
    // The refused post keeps the countries sub-page current and the new row in insert state, so
    // the user's typing is not lost.
    EXPECT_EQ(ui().pgSystem->currentWidget(), ui().tsCountries);
    EXPECT_EQ(dm_->tblStates.State(), qv::DataSetState::Insert);
    ASSERT_FALSE(host_->statuses.empty());
    // An rfind starting at position 0 is a prefix test: the status must begin with "Not saved: ".
    EXPECT_EQ(host_->statuses.back().rfind("Not saved: ", 0), 0u);

    // Once the name is valid, the same sub-page change posts the row. The new country is stored
    // with country code 4, like the other countries.
    dm_->tblStates.FieldByName("Name").SetAsString("Peru");
    ShowSubPage(2);
    EXPECT_EQ(ui().pgSystem->currentWidget(), ui().tsTZ);
    EXPECT_EQ(dm_->GetStateCountryCode(dm_->GetStateIDByName("Peru")), 4);
}

// Opening a lookup list moves focus into a popup. This must neither post nor drop the half-made
// link.
TEST_F(SystemPageTest, OpeningTheListOfANewLinkKeepsTheRowAndStoresNothing) {
    // "+", a double click on the new row's Country cell, its list opened.
    ShowSubPage(1);
    qv::DBGrid* grid = ui().grStateTZ;
    page_->activateWindow();
    // The window must be active before the test can check focus and popup behaviour as a user
    // would see them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get()));
    grid->setFocus();
    const int links = Links();
    const int rows = grid->model()->rowCount();
    ui().navStateTZ->Button(qv::NavButton::Insert)->click();
    ASSERT_EQ(grid->model()->rowCount(), rows + 1);
    const QModelIndex cell = grid->model()->index(rows, 0);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // QPointer turns null if the editor combo is destroyed, so the later checks never touch a
    // deleted widget.
    const QPointer<QComboBox> list = grid->findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
    list->showPopup();
    QApplication::processEvents();
    EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the list stays open";
    qvtest::SaveScreenshot(*page_, "country_time_zones_new_link");
    EXPECT_EQ(grid->model()->rowCount(), rows + 1) << "the new row is still there";
    EXPECT_EQ(dm_->tblStateTZ.State(), qv::DataSetState::Insert);
    // Links reads through a separate unfiltered cursor, so it counts stored rows only, not the row
    // being edited.
    EXPECT_EQ(Links(), links);
    if (list != nullptr) {
        list->hidePopup();
    }
}

// A link needs both a country and a zone, and a country–zone pair may appear only once. Each
// refusal must leave the row in insert state and explain why in plain words.
TEST_F(SystemPageTest, ALinkIsStoredOnlyWithACountryAndAZoneAndARefusalSaysWhy) {
    // Left without a zone, then made twice: refused in the program's words,
    // and the status is cleared once the page is left.
    ShowSubPage(1);
    const int links = Links();
    qv::Table& t = dm_->tblStateTZ;
    t.Insert();
    t.FieldByName("loState").SetAsString("Chile");
    page_->grStateTZExit();
    EXPECT_EQ(t.State(), qv::DataSetState::Insert);
    EXPECT_EQ(Links(), links);
    ASSERT_FALSE(host_->statuses.empty());
    EXPECT_EQ(host_->statuses.back(),
              "Not saved: Choose a country and a time zone for the link. Correct it, or press "
              "Esc to drop it.");

    // Chile–EST was linked in the fixture, so this row would duplicate it.
    t.FieldByName("loTZ").SetAsString("EST");  // Chile - EST exists already
    page_->grStateTZExit();
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(host_->statuses.back(),
              "Not saved: Chile is already connected to EST. Correct it, or press Esc to drop "
              "it.");
    // The duplicate must be reported in the program's own words, with none of the database's
    // constraint text.
    EXPECT_EQ(host_->statuses.back().find("UNIQUE"), std::string::npos);

    t.FieldByName("loTZ").SetAsString("GMT");
    // With GMT the pair is new. CanLeavePage posts it, adds one stored link and resets the status
    // to "Idle.".
    EXPECT_TRUE(page_->CanLeavePage());
    EXPECT_EQ(Links(), links + 1);
    EXPECT_EQ(host_->statuses.back(), "Idle.");
}

// Every view of the page follows a change made through any cursor at once:
// the grids, a lookup cell's open list, the zone editor.
TEST_F(SystemPageTest, EveryViewFollowsAChangeMadeThroughAnotherCursor) {
    // Opens its own cursor on the same database and posts a change. Every check that follows
    // depends on the page noticing writes it did not make itself.
    const auto write = [this](const char* Table, const std::function<void(qv::Table&)>& Change) {
        qv::Table t(Table);
        t.SetDatabase(dm_->Database());
        t.Open();
        Change(t);
        t.Post();
    };
    ShowSubPage(1);
    qv::DBGrid* links = ui().grStateTZ;
    ui().navStateTZ->Click(qv::NavButton::Insert);
    const QModelIndex cell = links->model()->index(links->model()->rowCount() - 1, 0);
    links->setCurrentIndex(cell);
    links->edit(cell);
    const QPointer<QComboBox> list = links->findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    // Peru is added while the new link's country list is open. The list must survive and offer
    // Peru.
    write("tblStates", [](qv::Table& t) {
        t.Append();
        t.FieldByName("Name").SetAsString("Peru");
        t.FieldByName("CountryCode").SetAsInteger(4);
    });
    ASSERT_NE(list, nullptr) << "the open list stays open";
    EXPECT_GE(list->findText("Peru"), 0) << "and lists the new country";
    // Cancelling the half-made link keeps it out of the grid checks that follow.
    dm_->tblStateTZ.Cancel();

    // Renaming Wales must show up at once through the link grid's lookup column and in the
    // countries grid, which also lists Peru.
    write("tblStates", [](qv::Table& t) {
        ASSERT_TRUE(t.Locate("Name", qv::Value{std::string("Wales")}));
        t.Edit();
        t.FieldByName("Name").SetAsString("Cymru");
    });
    EXPECT_EQ(GridColumn(links, 0), (QStringList{"Chile", "Cymru"}));
    ShowSubPage(0);
    EXPECT_EQ(GridColumn(ui().grStates, 0), (QStringList{"Chile", "Cymru", "Peru"}));

    ShowSubPage(2);
    PickZone("EST");
    // EST is shown in the editor with offset 5. Changing it to 4 through another cursor must
    // refresh the spin box.
    write("tblTZ", [this](qv::Table& t) {
        ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{est_}}));
        t.Edit();
        t.FieldByName("OffsetHour").SetAsInteger(4);
    });
    EXPECT_EQ(ui().speOfsHours->value(), 4);
}

// Wales gets three locations. Toledo, in Ohio, gets a map, a result and weather of the same kinds
// to show that the cascade stays inside Wales.
TEST_F(SystemPageTest, DeletingACountryNamesItsLocationsAndTakesExactlyThemWithIt) {
    const int cardiff = AddLocationRow("Cardiff", wales_, gmt_);
    const int swansea = AddLocationRow("Swansea", wales_, gmt_);
    AddLocationRow("Bangor", wales_, gmt_);
    const int toledo = AddLocationRow("Toledo", ohio_, est_);
    const int cardiffMap = AddLinkedMap(cardiff);
    const int toledoMap = AddLinkedMap(toledo);
    AddResult(swansea, now_);
    AddResult(toledo, now_);
    AddWeather(cardiff, now_, 3);
    AddWeather(toledo, now_, 4);
    ShowSubPage(0);
    ASSERT_TRUE(dm_->tblStates.Locate("Name", qv::Value{std::string("Wales")}));

    // The first answer is No. The question must count Wales's three locations, and nothing may be
    // deleted.
    dialogs_().script(qv::DialogAnswer::No);
    ui().navCountries->Click(qv::NavButton::Delete);
    ASSERT_EQ(dialogs_().shown().size(), 1u);
    EXPECT_EQ(dialogs_().shown()[0].text,
              "Delete Wales and its 3 locations with their maps and results?");
    EXPECT_EQ(Count(dm_->tblLocations, "IDState", wales_), 3);

    // With Yes, everything tied to Wales's locations goes, along with its one link.
    dialogs_().script(qv::DialogAnswer::Yes);
    ui().navCountries->Click(qv::NavButton::Delete);
    EXPECT_EQ(dm_->GetStateIDByName("Wales"), -1);
    EXPECT_EQ(Count(dm_->tblLocations, "IDState", wales_), 0);
    EXPECT_EQ(Count(dm_->tblLocationMaps, "IDLocation", cardiff), 0);
    EXPECT_EQ(Count(dm_->tblMaps, "ID", cardiffMap), 0);
    EXPECT_EQ(Count(dm_->tblResults, "IDLocation", swansea), 0);
    EXPECT_EQ(Count(dm_->tblWeather, "IDLocation", cardiff), 0);
    EXPECT_EQ(Count(dm_->tblStateTZ, "IDState", wales_), 0);
    // Nothing else went.
    EXPECT_EQ(Count(dm_->tblLocations, "ID", toledo), 1);
    EXPECT_EQ(Count(dm_->tblMaps, "ID", toledoMap), 1);
    EXPECT_EQ(Count(dm_->tblResults, "IDLocation", toledo), 1);
    EXPECT_EQ(Count(dm_->tblWeather, "IDLocation", toledo), 1);
    // Two of the three links remain, since only the Wales–GMT link was tied to Wales.
    EXPECT_EQ(dm_->tblStateTZ.RecordCount() + 0, 2);
    EXPECT_EQ(GridColumn(ui().grStates, 0), (QStringList{"Chile"}));
}

TEST_F(SystemPageTest, ACascadeThatFailsHalfWayDeletesNothing) {
    const int cardiff = AddLocationRow("Cardiff", wales_, gmt_);
    AddLocationRow("Swansea", wales_, gmt_);
    AddWeather(cardiff, now_, 3);
    AddResult(cardiff, now_);
    ShowSubPage(2);
    PickZone("GMT");
    // The trigger makes every weather delete fail. Cardiff's weather row stops the GMT cascade
    // partway through.
    dm_->Database()->ExecuteScript(
        "CREATE TRIGGER \"locked\" BEFORE DELETE ON \"tblWeather\" "
        "BEGIN SELECT RAISE(ABORT, 'the weather rows are locked'); END;");
    dialogs_().script(qv::DialogAnswer::Yes);
    ui().navEditTZ->Click(qv::NavButton::Delete);
    // Cardiff and Swansea are both in GMT, which gives the count of 2 locations.
    EXPECT_EQ(dialogs_().shown().back().text,
              "Delete GMT and its 2 locations with their maps and results?");
    // Whatever the cascade removed before the abort must be restored: the zone, both locations,
    // Cardiff's result and weather, and the Wales–GMT link.
    EXPECT_NE(dm_->GetTZIDByName("GMT"), -1);
    EXPECT_EQ(Count(dm_->tblLocations, "TZ", gmt_), 2);
    EXPECT_EQ(Count(dm_->tblResults, "IDLocation", cardiff), 1);
    EXPECT_EQ(Count(dm_->tblWeather, "IDLocation", cardiff), 1);
    EXPECT_EQ(Count(dm_->tblStateTZ, "IDTZ", gmt_), 1);
    ASSERT_FALSE(host_->statuses.empty());
    EXPECT_NE(host_->statuses.back().find("locked"), std::string::npos);
}

TEST_F(SystemPageTest, TheWheelDoesNotScrollTheGrids) {
    for (int i = 0; i < 60; ++i) {
        // Sixty extra zones give the zone grid a scroll range, so a wheel scroll would be visible.
        AddRuleZone("Zone " + std::to_string(100 + i), 1, 0, false);
    }
    ShowSubPage(2);
    ui().grTZ->Refresh();
    QScrollBar* bar = ui().grTZ->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int row = dm_->tblTZ.RecNo();
    const int scrolled = bar->value();
    QWidget* viewport = ui().grTZ->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // A delta of -240 is two notches downward. Neither the scroll bar nor the current zone row may
    // move.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(dm_->tblTZ.RecNo(), row);
}

TEST_F(SystemPageTest, PicturesOfTheThreeSubPages) {
    AddLocationRow("Cardiff", wales_, gmt_);
    const char* names[] = {"countries", "country_time_zones", "time_zones"};
    for (int i = 0; i < 3; ++i) {
        ShowSubPage(i);
        if (i == 2) {
            // On the time zones sub-page, EST is picked so the editor shows a zone with daylight
            // saving in the picture.
            PickZone("EST");
        }
        const QImage shot = qvtest::SaveScreenshot(*page_, names[i]);
        EXPECT_GT(qvtest::DistinctColours(shot), 5) << names[i];
    }
}

}  // namespace
