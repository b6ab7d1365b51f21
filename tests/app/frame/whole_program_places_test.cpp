// A place's stored values as the whole program keeps them: its time zone
// through an edit after its country's link to the zone went, its name
// against the other places' names (typed with blanks at its ends, in the
// tree's in-place editor and in the dialog), what the window shows after a
// place or its country is deleted, and the location dialog's texts whole at
// the window's own size.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTabBar>

#include "tests/support/unreadable_answers.h"
#include "ui_system_page.h"
#include "whole_program_fixture.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"

namespace qvtest {
namespace {

class Places : public WholeProgram {
  protected:
    // The next start over the delivered database again (the program ended).
    void FreshDatabase() {
        program_.reset();
        fs::remove_all(folder_.Path() / "Data");
        CopyDeliveredDatabase(folder_.Path());
    }
    // Before the start: a country of the user's with a link to a zone.
    void StoreCountry(const std::string& Country, const std::string& Zone) {
        qv::Table& states = dm().tblStates;
        states.Append();
        states.FieldByName("Name").SetAsString(Country);
        states.Post();
        qv::Table& links = dm().tblStateTZ;
        links.Append();
        links.FieldByName("loState").SetAsString(Country);
        links.FieldByName("loTZ").SetAsString(Zone);
        links.Post();
    }
    TfrmQuorvane6& StartWith(const std::string& Country, const std::string& Zone) {
        Make();
        dm().SetOptBool("HasRun", true);
        dm().SetOptBool("Upgrade", false);
        dm().SetOptBool("AutoGE", false);
        StoreCountry(Country, Zone);
        TfrmQuorvane6& w = Run();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // A place in a country of the user's, with typed coordinates.
    int AddAbroad(const char* Name, const char* Country, const char* Lat, const char* Lon) {
        ShowPage(TfrmQuorvane6::pgLocations);
        ChooseState("Other", Country);
        TypePlace(Name);
        Add([&](TLocationDialog& Dialog) {
            Dialog.Form().edLat->setText(Lat);
            Dialog.Form().edLon->setText(Lon);
            Dialog.Form().cbLon->setCurrentText("E");
            Dialog.btnOKClick();
        });
        return dm().GetLocationIDByName(Name);
    }

    // ---- the countries page, driven as a user drives it
    Ui::TSystemPage& S() { return W().System().Form(); }
    void ClickTab(int Page) {
        QTabBar* bar = W().ui().pgMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Page).center());
    }
    // The sub-page of the countries page: 0 countries, 1 their zones.
    void ClickSubPage(int Item) {
        QTest::mouseClick(W().ui().tbSystem->Groups()[0]->Items()[Item], Qt::LeftButton);
    }
    // The grid's row whose first column reads Text, clicked and deleted with
    // the navigator, the question answered Yes.
    void DeleteRow(qv::DBGrid* Grid, qv::DBNavigator* Navigator, const QString& Text) {
        const QModelIndexList found = Grid->model()->match(
            Grid->model()->index(0, 0), Qt::DisplayRole, Text, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Text.toStdString() << " is not listed";
        Grid->scrollTo(found[0]);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                          Grid->visualRect(found[0]).center());
        dialogs_.script(DialogAnswer::Yes);
        QTest::mouseClick(Navigator->Button(qv::NavButton::Delete), Qt::LeftButton);
    }
    void DeleteCountry(const QString& Country) {
        ClickTab(TfrmQuorvane6::pgSystem);
        ClickSubPage(0);
        DeleteRow(S().grStates, S().navCountries, Country);
    }

    // ---- the location tree's in-place editor
    // A click on the node, unless it is selected: a click on the selected
    // node opens its in-place editor.
    void Select(QTreeWidgetItem* Node) {
        if (L().tvLocations->currentItem() != Node) {
            ClickNode(*L().tvLocations, Node);
        }
    }
    // F2 on the node, the text typed over its name and Return.
    void RenameInPlace(QTreeWidgetItem* Node, const QString& Text) {
        QTreeWidget* tree = L().tvLocations;
        ASSERT_NE(Node, nullptr);
        W().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
        Select(Node);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        QLineEdit* editor = nullptr;  // an editor closed before may wait for its deletion
        for (QLineEdit* open : tree->viewport()->findChildren<QLineEdit*>()) {
            editor = open->isVisible() ? open : editor;
        }
        ASSERT_NE(editor, nullptr) << "no in-place editor opened";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, Text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The messages shown since the last clear, caption and text.
    std::vector<std::string> Said() {
        std::vector<std::string> said;
        for (const qv::Message& m : dialogs_.shown()) {
            said.push_back(m.caption + ": " + m.text);
        }
        return said;
    }
};

// ------------------------------------------------------------ the zone

// Norway's link to AST is deleted on the countries page after a place in
// Norway was stored with it. Editing the place lists its zone, chosen, and
// saving unchanged keeps it: the place never loses the zone it has.
TEST_F(Places, AZoneWhoseLinkWentStaysThroughAnEditSavedUnchanged) {
    StartWith("Norway", "AST");
    const int place = AddAbroad("Lofoten", "Norway", "68.2", "14.5");
    ASSERT_GT(place, 0);
    const int ast = dm().GetTZIDByName("AST");
    ASSERT_EQ(dm().GetLocationTZ(place), ast);

    ClickTab(TfrmQuorvane6::pgSystem);
    ClickSubPage(1);
    DeleteRow(S().grStateTZ, S().navStateTZ, "Norway");
    ASSERT_EQ(dm().GetLocationTZ(place), ast) << "the link's delete took the place's zone";

    ClickTab(TfrmQuorvane6::pgLocations);
    ClickNode(*L().tvLocations, Node("Lofoten"));
    QString listed, chosen;
    QColor caption;
    const auto answered = WhenOpen<TLocationDialog>([&](TLocationDialog& Dialog) {
        QComboBox* zones = Dialog.Form().cbTZ;
        for (int i = 0; i < zones->count(); ++i) {
            listed += (i > 0 ? ", " : "") + zones->itemText(i);
        }
        chosen = zones->currentText();
        caption = Dialog.Form().labTZ->palette().color(QPalette::WindowText);
        SavePicture(Dialog.grab().toImage(), "whole_program_places_zone_link_gone_dialog");
        QTest::mouseClick(Dialog.Form().btnOK, Qt::LeftButton);  // "Save Changes"
    });
    QTest::mouseClick(L().btnCEdit, Qt::LeftButton);
    ASSERT_TRUE(*answered);
    EXPECT_EQ(listed.toStdString(), "AST");
    EXPECT_EQ(chosen.toStdString(), "AST");
    EXPECT_EQ(caption, QColor(Qt::black));
    EXPECT_EQ(dm().GetLocationTZ(place), ast) << "saved unchanged, the zone went";
    EXPECT_EQ(L().labCTZVal->text().toStdString(), "AST");
}

// ------------------------------------------------------------ names

// A place's name is the name typed without the blanks at its ends, and it
// is compared with the others' names as stored: " walleye bay " is taken
// when "Walleye Bay" is stored. A name refused says why, in the tree's
// in-place editor as in the dialog; the place keeps its name.
TEST_F(Places, NamesAreTakenWithoutTheirEndBlanksAndARefusalSaysWhy) {
    ServeWeather("fiveday.html", "mobile.html");
    StartAgain(false);
    ASSERT_GT(AddTyped("Walleye Bay", "Minnesota", "47.1", "94.5"), 0);
    const int pike = AddTyped("Pike Bay", "Minnesota", "47.2", "94.6");
    ASSERT_GT(pike, 0);
    const std::string taken =
        "Error: Location names must be unique.\r\nAnother location is named Walleye Bay.";

    struct Case {
        const char* How;
        const char* Typed;
        std::vector<std::string> Said;
        const char* Stored;  // Pike Bay's name afterwards
    };
    const Case cases[] = {
        {"in place", " walleye bay ", {taken}, "Pike Bay"},
        {"in place", "  Walleye Bay", {taken}, "Pike Bay"},
        {"in the dialog", " Walleye Bay  ", {taken}, "Pike Bay"},
        {"in place", " Pike Bay ", {}, "Pike Bay"},
        {"in the dialog", " Perch Bay ", {}, "Perch Bay"},
        {"in place", " Pike Bay ", {}, "Pike Bay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.How) + ": \"" + c.Typed + "\"");
        dialogs_.clear();
        QTreeWidgetItem* node = FindChildNodeByData(L().tvLocations, pike);
        ASSERT_NE(node, nullptr);
        bool stayedOpen = false;
        if (std::string(c.How) == "in place") {
            RenameInPlace(node, c.Typed);
        } else {
            Select(node);
            const auto answered = WhenOpen<TLocationDialog>([&](TLocationDialog& Dialog) {
                QLineEdit* name = Dialog.Form().edName;
                name->selectAll();
                QTest::keyClicks(name, c.Typed);
                QTest::mouseClick(Dialog.Form().btnOK, Qt::LeftButton);
                stayedOpen = Dialog.isVisible();
                if (stayedOpen) {
                    EXPECT_TRUE(name->hasSelectedText()) << "the name to correct";
                    QTest::mouseClick(Dialog.Form().btnDel, Qt::LeftButton);
                }
            });
            QTest::mouseClick(L().btnCEdit, Qt::LeftButton);
            ASSERT_TRUE(*answered);
            EXPECT_EQ(stayedOpen, !c.Said.empty());
        }
        EXPECT_EQ(Said(), c.Said);
        EXPECT_EQ(dm().GetLocationName(pike), c.Stored);
        node = FindChildNodeByData(L().tvLocations, pike);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0).toStdString(), c.Stored);
        EXPECT_EQ(L().labCNameVal->text().toStdString(), c.Stored) << "the panel";
        if (&c == &cases[0]) {
            QApplication::processEvents();
            SavePicture(W().grab().toImage(), "whole_program_places_rename_refused");
            SavePicture(BoxPicture(dialogs_.shown().front()),
                        "whole_program_places_rename_refused_box");
        }
    }

    // Added with blanks about a stored name: a copy of it, named without them.
    dialogs_.clear();
    ChooseState("US", "Minnesota");
    TypePlace("  Walleye Bay ");
    Add([](TLocationDialog& Dialog) {
        Dialog.Form().edLat->setText("47.3");
        Dialog.Form().edLon->setText("94.7");
        Dialog.btnOKClick();
    });
    EXPECT_GT(dm().GetLocationIDByName("Copy 1 of Walleye Bay"), 0);
    EXPECT_NE(Node("Copy 1 of Walleye Bay"), nullptr);

    // A folder's name likewise: " unfiled " is Unfiled's.
    L().tvLocations->setCurrentItem(nullptr);
    ChooseFromMenu(*L().tvLocations->viewport(), "Add Folder");
    QTreeWidgetItem* folder = FindTopNodeByText(L().tvLocations, "New Folder");
    ASSERT_NE(folder, nullptr);
    RenameInPlace(folder, " unfiled ");
    EXPECT_EQ(Said(), std::vector<std::string>{
                          "Error: Folder names must be unique.\r\nThis one already exists."});
    EXPECT_EQ(folder->text(0).toStdString(), "New Folder");
    RenameInPlace(folder, "  Bays ");
    EXPECT_EQ(folder->text(0).toStdString(), "Bays");
}

// ------------------------------------------------------------ deletes

// A place with calculated days is deleted, with its country on the
// countries page or alone with Delete Item: the count of days in the status
// bar and the properties panel follow at once, without the results page
// being opened, also when a folder was selected after the place was shown.
TEST_F(Places, AfterADeleteTheCountAndThePanelFollowAtOnce) {
    struct Case {
        const char* Name;
        bool CountryPage;   // deleted with its country, else by Delete Item
        bool FolderChosen;  // a folder selected after the place was shown
    };
    const Case cases[] = {{"with its country, the place selected", true, false},
                          {"with its country, its folder selected", true, true},
                          {"by Delete Item", false, false}};
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FreshDatabase();
        ServeWeather("fiveday.html", "mobile.html");
        StartWith("Testland", "EST");
        ASSERT_GT(AddTyped("Home Lake", "Minnesota", "46.5", "94.5"), 0);
        ASSERT_GT(AddAbroad("Spot 00001", "Testland", "50.1", "10.2"), 0);
        Pick("cbLocation", "Home Lake");
        Calculate(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 10));
        Pick("cbLocation", "Spot 00001");
        Calculate(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 30));
        ASSERT_EQ(W().ui().labResultTotal->text(), "40");

        ShowPage(TfrmQuorvane6::pgLocations);
        QTreeWidget& tree = *L().tvLocations;
        ClickNode(tree, Node("Spot 00001"));
        ASSERT_EQ(L().labCNameVal->text(), "Spot 00001");
        ASSERT_EQ(L().labCStateVal->text(), "Testland");
        if (c.FolderChosen) {
            ClickNode(tree, Node("Spot 00001")->parent());
            ASSERT_EQ(L().labCNameVal->text(), "Spot 00001") << "a folder keeps the place shown";
        }
        if (c.CountryPage) {
            DeleteCountry("Testland");
        } else {
            dialogs_.script(DialogAnswer::Yes);  // "Deleting a location cannot be undone."
            ChooseFromMenu(*tree.viewport(), "Delete Item");
        }
        ASSERT_EQ(dm().GetLocationIDByName("Spot 00001"), -1);
        EXPECT_EQ(W().ui().labResultTotal->text(), "10") << "the days of the place are gone";

        ClickTab(TfrmQuorvane6::pgLocations);
        QApplication::processEvents();
        SavePicture(W().grab().toImage(), QString("whole_program_places_deleted_%1").arg(++shot));
        for (QLabel* value : {L().labCNameVal, L().labCCityVal, L().labCStateVal, L().labCLatVal,
                              L().labCLonVal, L().labCTZVal, L().labCWeatherVal}) {
            EXPECT_EQ(value->text().toStdString(), "") << value->objectName().toStdString();
        }
        EXPECT_FALSE(L().btnCEdit->isEnabled());
    }
}

// ------------------------------------------------------------ whole texts

// What of a location dialog does not stand whole: a word-wrapped text given
// fewer lines than it needs, controls that cover each other, a dialog that
// leaves the screen. Empty when all is whole.
std::vector<std::string> NotWhole(const QDialog& Dialog) {
    std::vector<std::string> faults;
    std::vector<const QWidget*> shown;
    for (const QWidget* child : Dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible()) {
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(child);
        if (label != nullptr && label->wordWrap() &&
            label->height() < label->heightForWidth(label->width())) {
            faults.push_back(label->objectName().toStdString() + " is cut");
        }
        for (const QWidget* other : shown) {
            if (child->geometry().intersects(other->geometry())) {
                faults.push_back(child->objectName().toStdString() + " covers " +
                                 other->objectName().toStdString());
            }
        }
        shown.push_back(child);
    }
    if (!Dialog.screen()->availableGeometry().contains(Dialog.frameGeometry())) {
        faults.push_back("the dialog leaves the screen");
    }
    return faults;
}

// The location dialogs over the window at its own size, with their longest
// weather text after "Try Weather Again": the weather line and the red
// warning stand whole, and the buttons cover neither. The dialog of a new
// place from the view (the warning shown), and of a stored place with the
// view shown and without it (coordinates typed).
TEST_F(Places, TheLocationDialogsTextsStandWholeAfterTryWeatherAgain) {
    struct Case {
        const char* Name;
        bool New;
        bool View;
    };
    for (const Case c : {Case{"new", true, true}, Case{"edit_view", false, true},
                         Case{"edit_typed", false, false}}) {
        SCOPED_TRACE(c.Name);
        FreshDatabase();
        FailWeather();  // asked when the place is added: not found
        if (c.View) {
            ASSERT_NO_FATAL_FAILURE(StartReadyToFind());
        } else {
            StartAgain(false);
        }
        if (!c.New) {
            if (c.View) {
                Add([](TLocationDialog& Dialog) { Dialog.btnOKClick(); });
            } else {
                AddTyped("Vermilion", "Minnesota", "47.85", "92.35");
            }
            ClickNode(*L().tvLocations, Node("Vermilion"));
        }
        ASSERT_EQ(W().size(), QSize(TfrmQuorvane6::kWidth, TfrmQuorvane6::kHeight));
        std::vector<std::string> before, after;
        QString said;
        bool typed = false;
        const auto work = [&](TLocationDialog& Dialog) {
            Ui::TLocationDialog& f = Dialog.Form();
            typed = f.panCoordinates->isVisible();
            QApplication::processEvents();
            before = NotWhole(Dialog);
            // The pages answer the retry, with nothing a forecast is read from.
            server_.route(kFiveDayPath, qv::test::CannedResponse::ok(qv::test::kSignInPage));
            server_.route(kMobilePath, qv::test::CannedResponse::ok(qv::test::kSignInPage));
            f.edCityVal->setFocus();
            f.edCityVal->selectAll();
            QTest::keyClicks(f.edCityVal, "Tower");
            QTest::mouseClick(f.btnWeather, Qt::LeftButton);
            QApplication::processEvents();
            said = f.labWeather->text();
            after = NotWhole(Dialog);
            // The dialog over the window, as the screen shows them.
            QImage screen = W().grab().toImage();
            QPainter(&screen).drawImage(Dialog.geometry().topLeft() - W().geometry().topLeft(),
                                        Dialog.grab().toImage());
            SavePicture(screen, QString("whole_program_places_dialog_retried_%1").arg(c.Name));
            QTest::mouseClick(f.btnOK, Qt::LeftButton);
        };
        if (c.New) {
            Add(work);
        } else {
            const auto answered = WhenOpen<TLocationDialog>(work);
            QTest::mouseClick(L().btnCEdit, Qt::LeftButton);
            ASSERT_TRUE(*answered);
        }
        EXPECT_EQ(typed, !c.View) << "the other dialog";
        EXPECT_EQ(said.toStdString(), TLocationDialog::kWeatherUnreadable);
        EXPECT_EQ(before, std::vector<std::string>{}) << "as the dialog opened";
        EXPECT_EQ(after, std::vector<std::string>{}) << "after Try Weather Again";
    }
}

}  // namespace
}  // namespace qvtest
