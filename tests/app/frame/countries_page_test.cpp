// The countries and time zones page in the program as its entry composes it,
// over a copy of the delivered database, driven as a user drives it: the
// tab and the task band, the navigators' buttons, clicks on the grids' rows
// and keys into their cell editors. What the user sees selected is what
// every command acts on, and no way of leaving loses an open editor's value.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <functional>
#include <utility>

#include "app/locations/location_dialogs.h"
#include "app/locations/locations_page.h"
#include "frame_fixture.h"
#include "platform/termination_signals.h"
#include "ui_location_dialog.h"
#include "ui_locations_page.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/task_band.h"

namespace qvtest {
namespace {

using qv::DialogAnswer;
using qv::NavButton;

enum TSubPage { kCountries = 0, kCountryTimeZones = 1, kTimeZones = 2 };

class CountriesPage : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        std::filesystem::remove(folder_.DatabaseFile());
        CopyDeliveredDatabase(folder_.Path());
    }

    // A country of the user's, stored before the start.
    void StoreCountry(const std::string& Name) {
        qv::Table& t = dm().tblStates;
        t.Append();
        t.FieldByName("Name").SetAsString(Name);
        t.Post();
    }
    void StoreLink(const std::string& Country, const std::string& Zone) {
        qv::Table& t = dm().tblStateTZ;
        t.Append();
        t.FieldByName("loState").SetAsString(Country);
        t.FieldByName("loTZ").SetAsString(Zone);
        t.Post();
    }

    // A start that is not the first, the window active at its own size, and
    // the sub-page shown through the tab and the task band.
    TfrmQuorvane6& Open(TSubPage SubPage) {
        TfrmQuorvane6& w = StartedAgain();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        ClickTab(TfrmQuorvane6::pgSystem);
        ClickItem(SubPage);
        return w;
    }
    Ui::TSystemPage& S() { return Window().System().Form(); }

    void ClickTab(int Index) {
        QTabBar* bar = pgMain().tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Index).center());
    }
    void ClickItem(TSubPage SubPage) {
        QTest::mouseClick(Window().ui().tbSystem->Groups()[0]->Items()[SubPage], Qt::LeftButton);
    }
    void Click(qv::DBNavigator* Navigator, NavButton Button) {
        QTest::mouseClick(Navigator->Button(Button), Qt::LeftButton);
    }
    // A click on a cell, at a point of it that the grid shows.
    void ClickCell(qv::DBGrid* Grid, int Row, int Column = 0) {
        const QRect cell = Grid->visualRect(Grid->model()->index(Row, Column))
                               .intersected(Grid->viewport()->rect());
        ASSERT_FALSE(cell.isEmpty()) << "row " << Row << " is out of sight";
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // A click on a zone's row of the zone list, scrolled to it as a user
    // scrolls.
    void ClickZone(const QString& Name) {
        ClickZoneRow(Name);
        ASSERT_EQ(S().edTZName->text(), Name);
    }
    void ClickZoneRow(const QString& Name) {
        qv::DBGrid* zones = S().grTZ;
        const QModelIndexList found = zones->model()->match(
            zones->model()->index(0, 0), Qt::DisplayRole, Name, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Name.toStdString() << " is not listed";
        zones->scrollTo(found[0]);
        ClickCell(zones, found[0].row());
    }
    // The editor open in the grid's current cell.
    static QWidget* CellEditor(qv::DBGrid* Grid) {
        QWidget* editor = Grid->indexWidget(Grid->currentIndex());
        EXPECT_NE(editor, nullptr) << "no cell editor is open";
        return editor;
    }
    // Return in a cell editor: its value goes into the row once the events
    // that it queued have run.
    static void Return(qv::DBGrid* Grid) {
        QTest::keyClick(CellEditor(Grid), Qt::Key_Return);
        QApplication::processEvents();
    }
    // Opens the current cell's editor (F2).
    static QWidget* EditCell(qv::DBGrid* Grid) {
        QTest::keyClick(Grid, Qt::Key_F2);
        return CellEditor(Grid);
    }
    // Chooses Item in the list of the cell editor that is open, or of the
    // current cell's, by typing its name as a user does in a closed list.
    // (The list's drop-down is not used: offscreen, closing it takes the
    // window's activation along, which a desktop gives back.)
    void ChooseInList(qv::DBGrid* Grid, const QString& Item) {
        QWidget* editor = Grid->indexWidget(Grid->currentIndex());
        auto* list = qobject_cast<QComboBox*>(editor != nullptr ? editor : EditCell(Grid));
        ASSERT_NE(list, nullptr) << "the cell has no list";
        QTest::keyClicks(list, Item);
        ASSERT_EQ(list->currentText(), Item);
    }

    // "+" on the links' navigator, the country and the zone chosen in the
    // new row's lists (Tab between them); the zone's editor stays open.
    void NewLink(const QString& Country, const QString& Zone) {
        qv::DBGrid* links = S().grStateTZ;
        Click(S().navStateTZ, NavButton::Insert);
        ChooseInList(links, Country);
        QTest::keyClick(CellEditor(links), Qt::Key_Tab);  // on to the zone's list
        ChooseInList(links, Zone);
    }

    // The first column's text of the rows the grid highlights, and of the
    // row its record marker shows.
    static std::string Highlighted(qv::DBGrid* Grid) {
        QStringList rows;
        for (const QModelIndex& i : Grid->selectionModel()->selectedIndexes()) {
            rows << Grid->model()->index(i.row(), 0).data().toString();
        }
        return rows.join(", ").toStdString();
    }
    static std::string Marked(qv::DBGrid* Grid) {
        const int row = Grid->Model()->CurrentRow();
        return row < 0 ? "" : Grid->model()->index(row, 0).data().toString().toStdString();
    }
    // The countries and links stored, in name order, joined by ", ".
    std::string Countries() {
        return Stored("SELECT \"Name\" FROM \"tblStates\" WHERE \"CountryCode\" = 4");
    }
    std::string Links() {
        return Stored(
            "SELECT \"StateName\" || '/' || \"TZName\" FROM \"tblStateTZ\" "
            "WHERE \"CountryCode\" = 4");
    }
    std::string Stored(const std::string& Sql) {
        std::string rows;
        qv::Statement s(*dm().Database(), Sql + " ORDER BY 1");
        while (s.Step()) {
            rows += (rows.empty() ? "" : ", ") + s.ColumnText(0);
        }
        return rows;
    }
    // The session ends (the process is asked to end, as by the desktop's
    // logout) through the bridge that the program's entry installs.
    void EndSession() {
        TfrmQuorvane6& w = Window();
        const qv::TerminationSignals ending([&w](int) { w.EndSession(); });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_TRUE(WaitUntil([&w] { return !w.isVisible(); }, 5000));
    }
    std::string Status() { return Window().ui().labProgress->text().toStdString(); }
    static void SavePicture(const QImage& Picture, const QString& Name) {
        QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
        EXPECT_TRUE(Picture.save(QString(QUORVANE_ARTIFACTS_DIR "/%1.png").arg(Name)));
    }
};

// ---------------------------------------------------------- one current row

TEST_F(CountriesPage, TheRowHighlightedAfterAPostReSortsTheGridIsTheRowDeleted) {
    StoreCountry("Atlantis");
    StoreLink("Atlantis", "PST");
    Open(kCountries);
    qv::DBGrid* countries = S().grStates;
    Click(S().navCountries, NavButton::Insert);
    QTest::keyClicks(EditCell(countries), "Aaland");
    Return(countries);

    ClickItem(kCountryTimeZones);
    ASSERT_EQ(Countries(), "Aaland, Atlantis");
    qv::DBGrid* links = S().grStateTZ;
    NewLink("Aaland", "EST");
    Return(links);
    ClickCell(links, 0);  // Atlantis: the new row posts, and the rows re-sort
    ASSERT_EQ(Links(), "Aaland/EST, Atlantis/PST");
    EXPECT_EQ(Highlighted(links), "Atlantis") << "the row clicked";
    EXPECT_EQ(Marked(links), "Atlantis");
    dialogs_.script(DialogAnswer::Yes);
    Click(S().navStateTZ, NavButton::Delete);
    EXPECT_EQ(Links(), "Aaland/EST") << "the row that was highlighted went";
}

TEST_F(CountriesPage, AZoneClickedIsTheZoneHighlightedAndEdited) {
    Open(kTimeZones);
    qv::DBGrid* zones = S().grTZ;
    ClickCell(zones, 0);
    // The splitter dragged so that the list shows half of its last row.
    const int rowHeight = zones->verticalHeader()->defaultSectionSize();
    const int half = rowHeight / 2 - zones->viewport()->height() % rowHeight;
    QList<int> sizes = S().splTZ->sizes();
    sizes[0] += half;
    sizes[1] -= half;
    S().splTZ->setSizes(sizes);
    QApplication::processEvents();
    const int partly = zones->rowAt(zones->viewport()->height() - 1);
    ASSERT_GT(partly, 0);
    ASSERT_GE(zones->visualRect(zones->model()->index(partly, 0)).bottom(),
              zones->viewport()->height());
    const std::string zone = zones->model()->index(partly, 0).data().toString().toStdString();

    ClickCell(zones, partly);
    EXPECT_EQ(Highlighted(zones), zone);
    EXPECT_EQ(Marked(zones), zone);
    EXPECT_EQ(S().edTZName->text().toStdString(), zone) << "the editor shows the zone clicked";
    EXPECT_EQ(zones->rowAt(zones->viewport()->height() - 1), partly) << "the list stood still";
}

// The Help tab leaves the page shown as it was: its grids still list only
// the user's countries and their links.
TEST_F(CountriesPage, AfterTheHelpTabTheGridsListOnlyTheUsersCountries) {
    StoreCountry("Atlantis");
    StoreLink("Atlantis", "PST");
    const std::pair<TSubPage, qv::DBGrid * Ui::TSystemPage::*> sheets[] = {
        {kCountries, &Ui::TSystemPage::grStates}, {kCountryTimeZones, &Ui::TSystemPage::grStateTZ}};
    for (const auto& [sheet, grid] : sheets) {
        SCOPED_TRACE(sheet);
        Open(sheet);
        ClickTab(TfrmQuorvane6::pgHelp);
        ASSERT_FALSE(help_.ShownTopic().empty());
        EXPECT_EQ(pgMain().currentIndex(), TfrmQuorvane6::pgSystem);
        EXPECT_EQ((S().*grid)->model()->rowCount(), 1);
        EXPECT_EQ((S().*grid)->model()->index(0, 0).data().toString(), "Atlantis");
    }
}

// ------------------------------------------------------ leaving the page

// Every way of leaving the row's sub-page settles the cell editor that is
// still open, as leaving by a tab always did; the name is stored without the
// blanks typed around it.
TEST_F(CountriesPage, ACountryTypedAndLeftByAnyWayIsStored) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"task band", [this] { ClickItem(kTimeZones); }},
        {"tab", [this] { ClickTab(TfrmQuorvane6::pgResults); }},
        {"navigator", [this] { Click(S().navCountries, NavButton::Insert); }},
        {"closing",
         [this] {
             dialogs_.script(DialogAnswer::Yes);
             EXPECT_TRUE(Window().close());
         }},
        {"the session's end", [this] { EndSession(); }},
    };
    QStringList stored;
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        Open(kCountries);
        Click(S().navCountries, NavButton::Insert);
        const QString name = QString("Left by %1").arg(way);
        QTest::keyClicks(EditCell(S().grStates), "  " + name + " ");  // stored without blanks
        leave();
        stored << name;
        stored.sort();
        program_.reset();  // a new start reads what was stored
        EXPECT_EQ(Countries(), stored.join(", ").toStdString());
    }
}

// "+" while the focus is elsewhere on the page: what the user types next is
// the new row's first cell, a country's name or its link's country.
TEST_F(CountriesPage, AfterPlusTheNameTypedGoesIntoTheNewRow) {
    StoreCountry("Atlantis");
    Open(kCountries);  // the task band clicked last
    ASSERT_FALSE(S().grStates->hasFocus());
    Click(S().navCountries, NavButton::Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Narnia");
    ClickItem(kCountryTimeZones);
    EXPECT_EQ(Countries(), "Atlantis, Narnia");

    S().cbSortStateTZ->setFocus();  // the sort order beside the links' navigator
    Click(S().navStateTZ, NavButton::Insert);
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    EXPECT_TRUE(S().grStateTZ->isAncestorOf(typedInto)) << "the focus stayed outside the grid";
    QTest::keyClicks(typedInto, "Narnia");
    QTest::keyClick(typedInto, Qt::Key_Tab);
    ChooseInList(S().grStateTZ, "EST");
    ClickItem(kCountries);
    EXPECT_EQ(Links(), "Narnia/EST");
}

TEST_F(CountriesPage, ALinkChosenInTheCellsListsAndLeftByTheTaskBandIsStored) {
    StoreCountry("Atlantis");
    Open(kCountryTimeZones);
    NewLink("Atlantis", "CST");
    ClickItem(kCountries);
    EXPECT_EQ(S().pgSystem->currentWidget(), S().tsCountries);
    EXPECT_EQ(Links(), "Atlantis/CST");
}

// A link made twice is refused with a message that the window shows whole,
// and that goes once Esc has dropped the row.
TEST_F(CountriesPage, TheRefusalOfALinkMadeTwiceShowsWholeAndGoesWithTheRow) {
    StoreCountry("Atlantis");
    StoreLink("Atlantis", "PST");
    Open(kCountryTimeZones);
    qv::DBGrid* links = S().grStateTZ;
    NewLink("Atlantis", "PST");
    Return(links);
    ClickItem(kCountries);
    EXPECT_EQ(S().pgSystem->currentWidget(), S().tsStateTZ);
    EXPECT_EQ(Links(), "Atlantis/PST");
    EXPECT_THAT(Status(), ::testing::HasSubstr("Atlantis is already connected to PST"));
    EXPECT_THAT(Status(), ::testing::HasSubstr("Esc"));
    const QLabel* status = Window().ui().labProgress;
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
              status->contentsRect().width())
        << "cut short at the window's own width";
    SavePicture(Window().grab().toImage(), "countries_page_link_refused_780x580");

    QTest::keyClick(links, Qt::Key_Escape);
    EXPECT_EQ(dm().tblStateTZ.State(), qv::DataSetState::Browse);
    EXPECT_EQ(Status(), "Idle.");
    ClickItem(kCountries);
    EXPECT_EQ(S().pgSystem->currentWidget(), S().tsCountries);
}

// ------------------------------------------------------ the zone editor

// Every kind of field of the zone editor, changed through its own control,
// reaches the zone whole whichever way the user leaves it, with either clock
// in the hour lists: never the typed names without the rest, and the zone's
// name without the blanks typed around it.
TEST_F(CountriesPage, AZoneEditedAndLeftByAnyWayIsStoredWhole) {
    const std::string zone =
        "SELECT \"FullName\" || '|' || \"DSTName\" || '|' || \"OffsetHour\" || '|' || "
        "\"OffsetMinute\" || '|' || \"DSTStartWhich\" || '|' || \"DSTEndHour\" FROM \"tblTZ\" "
        "WHERE \"Name\" = 'ACST'";
    struct TWay {
        const char* Name;
        bool Hour24;
        std::function<void()> Leave;
    };
    const TWay ways[] = {
        {"a main tab", false, [this] { ClickTab(TfrmQuorvane6::pgLocations); }},
        {"a main tab, 24-hour clock", true, [this] { ClickTab(TfrmQuorvane6::pgResults); }},
        {"the task band", false, [this] { ClickItem(kCountries); }},
        {"another zone", true, [this] { ClickZone("EST"); }},
        {"the navigator", false, [this] { Click(S().navEditTZ, NavButton::Next); }},
        {"closing", true,
         [this] {
             dialogs_.script(DialogAnswer::Yes);
             EXPECT_TRUE(Window().close());
         }},
        {"the session's end", false, [this] { EndSession(); }},
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        program_.reset();
        std::filesystem::remove(folder_.DatabaseFile());
        CopyDeliveredDatabase(folder_.Path());
        ASSERT_EQ(Stored(zone),
                  "Australian Central Standard Time|Australian Central Daylight "
                  "Time|9|30|0|2");
        TfrmQuorvane6& w = StartedAgain();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        if (way.Hour24) {
            ClickTab(TfrmQuorvane6::pgOptions);
            QCheckBox* clock24 = w.OptionsPage().Form().chk24;
            ASSERT_TRUE(clock24->isVisible());
            QTest::mouseClick(clock24, Qt::LeftButton, {}, {8, clock24->height() / 2});
            ASSERT_TRUE(clock24->isChecked());
        }
        ClickTab(TfrmQuorvane6::pgSystem);
        ClickItem(kTimeZones);
        ClickZone("ACST");

        for (QLineEdit* edit : {S().edTZFullName, S().edDST}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString("Edited %1").arg(edit->objectName()));
        }
        // Its own name again between blanks: stored without them.
        QTest::keyClick(S().edTZName, Qt::Key_Home);
        QTest::keyClicks(S().edTZName, " ");
        QTest::keyClick(S().edTZName, Qt::Key_End);
        QTest::keyClicks(S().edTZName, "  ");
        QTest::keyClick(S().speOfsHours, Qt::Key_Up);
        QTest::keyClick(S().speOfsMinutes, Qt::Key_Up);
        QTest::keyClick(S().cbDSTWhich, Qt::Key_Down);
        QTest::keyClick(S().cbDSTEndHour, Qt::Key_Down);
        ASSERT_EQ(S().cbDSTEndHour->currentText().trimmed(), way.Hour24 ? "3" : "3 am");
        way.Leave();
        EXPECT_EQ(Stored(zone), "Edited edTZFullName|Edited edDST|10|40|1|3");
    }
}

// Zones are found by their names: a zone left without one, or with another
// zone's (in another case, between blanks), is refused whichever way the
// user leaves it, and stays as stored; the page, the sub-page and the window
// stay, and Esc, wherever the focus was, drops the change and shows the zone
// as stored. The session's end, which is never refused, stores nothing of it.
TEST_F(CountriesPage, AZoneWithoutANameOrWithAnothersIsRefusedByAnyWayOfLeaving) {
    const std::string zones =
        "SELECT \"Name\" || '|' || \"FullName\" || '|' || \"OffsetHour\" FROM "
        "\"tblTZ\" WHERE \"Name\" LIKE '%ST' OR \"Name\" = ''";
    const std::string stored = Stored(zones);
    ASSERT_THAT(stored, ::testing::HasSubstr("CST|Central Standard Time|6, "));
    struct TWay {
        const char* Name;
        std::function<void()> Leave;
        bool Stays;  // the page, sub-page and window stay shown
    };
    const TWay ways[] = {
        {"a main tab", [this] { ClickTab(TfrmQuorvane6::pgLocations); }, true},
        {"the task band", [this] { ClickItem(kCountries); }, true},
        {"another zone", [this] { ClickZoneRow("EST"); }, true},
        {"the navigator", [this] { Click(S().navEditTZ, NavButton::Next); }, true},
        {"closing",
         [this] {
             dialogs_.script(DialogAnswer::Yes);
             Window().close();
         },
         true},
        {"the session's end", [this] { EndSession(); }, false},
    };
    const char* const names[] = {"", " est "};
    int n = 0;
    for (const TWay& way : ways) {
        for (const char* name : names) {
            SCOPED_TRACE(std::string(way.Name) + ", name '" + name + "'");
            TfrmQuorvane6& w = Open(kTimeZones);
            ClickZone("CST");
            QLineEdit* edit = S().edTZName;
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, name);
            QTest::keyClick(S().speOfsHours, Qt::Key_Up);
            way.Leave();
            EXPECT_EQ(Stored(zones), stored);
            if (!way.Stays) {
                continue;
            }
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(pgMain().currentIndex(), TfrmQuorvane6::pgSystem);
            EXPECT_EQ(S().pgSystem->currentIndex(), kTimeZones);
            EXPECT_EQ(Status(), *name == '\0' ? "Not saved: A time zone needs a name. Correct it, "
                                                "or press Esc to drop it."
                                              : "Not saved: A time zone named EST is already "
                                                "stored. Correct it, or press Esc to drop it.");
            if (++n <= 2) {
                SavePicture(w.grab().toImage(),
                            QString("countries_page_zone_refused_%1_780x580").arg(n));
            }

            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Escape);
            EXPECT_EQ(dm().tblTZ.State(), qv::DataSetState::Browse);
            EXPECT_EQ(Status(), "Idle.");
            EXPECT_EQ(edit->text(), "CST");
            EXPECT_EQ(S().speOfsHours->value(), 6);
            way.Leave();  // now without a change to refuse
            EXPECT_EQ(Stored(zones), stored);
        }
    }
}

// Every refusal on the page says what is wrong as a person would, and stands
// whole in the status bar at the window's own size with its advice, however
// long the names it quotes: a name is shortened, never the advice.
TEST_F(CountriesPage, EveryRefusalSaysWhyAndStandsWholeInTheStatusBar) {
    const QString kingdom = "The United Kingdom of Great Britain and Northern I";
    ASSERT_EQ(kingdom.size(), 50);
    StoreCountry(kingdom.toStdString());
    StoreLink(kingdom.toStdString(), "AEST");
    StoreCountry("Testland");
    const auto newCountry = [this](const QString& Name) {
        Click(S().navCountries, NavButton::Insert);
        QTest::keyClicks(CellEditor(S().grStates), Name);
    };
    struct TRefusal {
        const char* Name;
        TSubPage Page;
        std::function<void()> Make;
        const char* Says;
    };
    const TRefusal refusals[] = {
        {"a hidden state's name in another case, the task band", kCountries,
         [&] {
             newCountry("georgia");
             ClickItem(kTimeZones);
         },
         "Not saved: A country or state named Georgia is already stored\\."},
        {"a stored name in another case between blanks", kCountries,
         [&] {
             newCountry(" TESTLAND ");
             ClickItem(kCountryTimeZones);
         },
         "Not saved: A country or state named Testland is already stored\\."},
        {"a long name again, another row clicked", kCountries,
         [&] {
             newCountry(kingdom);
             ClickCell(S().grStates, 0);
         },
         "Not saved: A country or state named The U.*… is already stored\\."},
        {"a long name again, the navigator", kCountries,
         [&] {
             newCountry(kingdom);
             Click(S().navCountries, NavButton::Insert);
         },
         "Not saved: A country or state named The U.*… is already stored\\."},
        {"a link made twice", kCountryTimeZones,
         [&] {
             NewLink(kingdom, "AEST");
             ClickItem(kCountries);
         },
         "Not saved: The United.*… is already connected to AEST\\."},
        {"a link without its zone", kCountryTimeZones,
         [&] {
             Click(S().navStateTZ, NavButton::Insert);
             ChooseInList(S().grStateTZ, kingdom);
             ClickItem(kCountries);
         },
         "Not saved: Choose a country and a time zone for the link\\."},
    };
    int picture = 0;
    for (const TRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        TfrmQuorvane6& w = Open(refusal.Page);
        const std::string countries = Countries(), links = Links();
        refusal.Make();
        EXPECT_EQ(S().pgSystem->currentIndex(), refusal.Page);
        EXPECT_EQ(Countries(), countries);
        EXPECT_EQ(Links(), links);
        EXPECT_THAT(Status(), ::testing::ContainsRegex(refusal.Says));
        EXPECT_THAT(Status(), ::testing::EndsWith(". Correct it, or press Esc to drop it."));
        EXPECT_THAT(Status(), ::testing::Not(::testing::ContainsRegex("[Kk]ey|constraint|tblS")));
        const QLabel* status = w.ui().labProgress;
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
                  status->contentsRect().width())
            << Status();
        SavePicture(w.grab().toImage(),
                    QString("countries_page_refusal_%1_780x580").arg(++picture));
    }
}

// ------------------------------------------------ the locations page's list

// The locations page's country list shows the countries as stored: one
// added or deleted with the countries page's grid and navigator is there or
// gone at once, "Add to Locations" stores no country that is gone, and the
// country chosen at close is chosen after a restart, wherever the list has
// it then.
TEST_F(CountriesPage, TheLocationsPagesCountryListFollowsTheCountriesGrid) {
    Parts().WeatherPages = TWeatherPages{"", ""};
    StoreCountry("New Zealand");
    StoreCountry("Norway");
    TfrmQuorvane6& w = Open(kCountries);
    Ui::TLocationsPage& l = w.Locations().Form();
    const auto listed = [&l] {
        QStringList items;
        for (int i = 0; i < l.cbStates->count(); ++i) {
            items << l.cbStates->itemText(i);
        }
        return items.join(", ").toStdString();
    };
    const auto choose = [&l](QComboBox* Box, const QString& Item) {
        Box->setCurrentIndex(Box->findText(Item));
        emit Box->activated(Box->currentIndex());
    };
    // A place added as the user adds one, with typed coordinates.
    const auto add = [&l](const char* Place, const char* Lat, const char* Lon) {
        l.edCity->clear();
        QTest::keyClicks(l.edCity, Place);
        QTimer::singleShot(0, [Lat, Lon] {
            auto* dialog = dynamic_cast<TLocationDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->Form().edLat->setText(Lat);
            dialog->Form().edLon->setText(Lon);
            dialog->btnOKClick();
        });
        l.btnLocationAdd->click();
    };
    QComboBox* results = w.Results().ui().cbLocation;
    ClickTab(TfrmQuorvane6::pgLocations);
    choose(l.cbCountry, "Other");
    choose(l.cbStates, "Norway");
    add("Nordkapp", "71.17", "25.78");
    ASSERT_NE(results->findText("Nordkapp"), -1);

    ClickTab(TfrmQuorvane6::pgSystem);
    qv::DBGrid* countries = S().grStates;
    Click(S().navCountries, NavButton::Insert);
    QTest::keyClicks(EditCell(countries), "Austria");
    Return(countries);
    Click(S().navCountries, NavButton::Post);
    ASSERT_EQ(Countries(), "Austria, New Zealand, Norway");
    EXPECT_EQ(listed(), "Austria, New Zealand, Norway");
    EXPECT_EQ(l.cbStates->currentText(), "Norway");

    ClickCell(countries, 2);
    ASSERT_EQ(Marked(countries), "Norway");
    dialogs_.script(DialogAnswer::Yes);
    Click(S().navCountries, NavButton::Delete);
    ASSERT_EQ(Countries(), "Austria, New Zealand");
    EXPECT_EQ(listed(), "Austria, New Zealand") << "a deleted country is still offered";
    EXPECT_EQ(countries->model()->rowCount(), 2) << "the grid shows other rows";
    // Its place went with it, from the results page's list too.
    EXPECT_EQ(results->findText("Nordkapp"), -1);

    // "Add to Locations" with the list as it shows now.
    ClickTab(TfrmQuorvane6::pgLocations);
    SavePicture(w.grab().toImage(), "locations_page_country_deleted_780x580");
    add("Lake Taupo", "38.8", "175.9");
    const int taupo = dm().GetLocationIDByName("Lake Taupo");
    ASSERT_GT(taupo, 0);
    EXPECT_EQ(dm().GetStateName(dm().GetLocationIDState(taupo)),
              l.cbStates->currentText().toStdString())
        << "stored with a country that is not stored";

    choose(l.cbStates, "New Zealand");
    dialogs_.script(DialogAnswer::Yes);  // "Close Quorvane?"
    ASSERT_TRUE(w.close());
    TfrmQuorvane6& again = StartedAgain();
    EXPECT_EQ(again.Locations().Form().cbCountry->currentText(), "Other");
    EXPECT_EQ(again.Locations().Form().cbStates->currentText(), "New Zealand");
}

// ------------------------------------------------------------- the look

TEST_F(CountriesPage, TheZoneListHasRoomToChooseAtTheWindowsOwnSize) {
    TfrmQuorvane6& w = Open(kTimeZones);
    ASSERT_EQ(w.size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
    qv::DBGrid* zones = S().grTZ;
    EXPECT_GE(zones->viewport()->height() / zones->verticalHeader()->defaultSectionSize(), 6);
    // The editor below is all there, scrolled where the window is short.
    auto* area = w.findChild<QScrollArea*>("scrTZEditor");
    ASSERT_NE(area, nullptr);
    QApplication::processEvents();  // laid out for the zone loaded
    area->ensureWidgetVisible(S().gbDSTEnd, 0, 0);
    EXPECT_EQ(S().gbDSTEnd->visibleRegion().boundingRect().size(), S().gbDSTEnd->size());
    EXPECT_GE(S().gbTimeZone->width(), S().gbTimeZone->minimumSizeHint().width());
    SavePicture(w.grab().toImage(), "countries_page_time_zones_scrolled_780x580");
    area->ensureWidgetVisible(S().edTZName);

    StoreCountry("Atlantis");
    StoreLink("Atlantis", "AEST");
    const char* names[] = {"countries", "country_time_zones", "time_zones"};
    for (const TSubPage page : {kCountries, kCountryTimeZones, kTimeZones}) {
        ClickItem(page);
        QApplication::processEvents();
        SavePicture(w.grab().toImage(), QString("countries_page_%1_780x580").arg(names[page]));
    }
}

}  // namespace
}  // namespace qvtest
