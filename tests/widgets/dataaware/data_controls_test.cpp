// The data-aware controls over the countries, links and zones of a fresh
// database: the grid's rows and current row, cell edits and their posts,
// lookup pick lists, the navigator's buttons and delete question, and the
// bound edit and check box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "tests/support/dm_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "widgets/db_controls.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"

namespace {

using qv::NavButton;

// Fixture over a fresh database holding four countries and two time zones. Each test binds its own
// controls to the data module's sources, and dialogs_ answers and records every question those
// controls ask.
class DataControlsTest : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first because it creates dm_. Countries are added as Ohio, Alabama,
        // Wales, Chile, which name order shows as Alabama, Chile, Ohio, Wales. EST is added before
        // CST, yet name order puts CST first.
        DataModuleTest::SetUp();
        // Record order of additions differs from name order on purpose.
        ohio_ = AddState("Ohio", 0);
        AddState("Alabama", 0);
        AddState("Wales", 4, "c");
        AddState("Chile", 4, "c");
        est_ = AddZone("EST");
        cst_ = AddZone("CST");
        // Both tables go to their first row, so each test starts with Alabama and CST current and
        // the grid's current row at 0.
        dm_->tblStates.First();
        dm_->tblTZ.First();
    }

    // Reads one column's display texts through the grid's model, top to bottom, to compare with an
    // expected list. A grid with no rows gives an empty list.
    QStringList Column(const qv::DBGrid& grid, int column = 0) {
        QStringList texts;
        for (int r = 0; r < grid.model()->rowCount(); ++r) {
            texts << grid.model()->index(r, column).data().toString();
        }
        return texts;
    }

    // Texts passed to a grid's OnError, one per refused post.
    std::vector<std::string> errors_;
    qv::test::ScriptedDialogs dialogs_;
    // Record IDs from AddState and AddZone. est_ and cst_ are compared with stored keys and used
    // to Locate zones.
    int ohio_ = 0, est_ = 0, cst_ = 0;
};

TEST_F(DataControlsTest, GridListsTheRowsInOrderUnderTheFilterAndFollowsTheCursorBothWays) {
    qv::DBGrid grid;
    // A column spec names the field and optionally a header. A column without a header shows its
    // field name, as the second header check shows.
    grid.Bind(dm_->dsStatesGrid, {{"Name", "Country", 200}, {"Abbreviation"}}, &dialogs_);
    EXPECT_EQ(Column(grid), (QStringList{"Alabama", "Chile", "Ohio", "Wales"}));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Country");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "Abbreviation");
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Two Next calls from Alabama reach Ohio, which is row 2.
    dm_->tblStates.Next();
    dm_->tblStates.Next();
    EXPECT_EQ(grid.currentIndex().row(), 2);  // the grid follows the table

    grid.setCurrentIndex(grid.model()->index(3, 0));  // the table follows the grid
    EXPECT_EQ(dm_->tblStates.FieldByName("Name").AsString(), "Wales");

    // The filter on CountryCode 4 leaves Chile and Wales. RecNo counts from 1, so the grid's row
    // is RecNo minus one.
    dm_->tblStates.SetFilter("CountryCode = 4");
    dm_->tblStates.SetFiltered(true);
    EXPECT_EQ(Column(grid), (QStringList{"Chile", "Wales"}));
    EXPECT_EQ(grid.currentIndex().row(), dm_->tblStates.RecNo() - 1);

    dm_->tblStates.SetFiltered(false);
    // The IdxID index lists the rows in the order the fixture added them. The check runs after
    // Refresh has re-read the rows.
    dm_->tblStates.SetIndexName("IdxID");
    grid.Refresh();
    EXPECT_EQ(Column(grid), (QStringList{"Ohio", "Alabama", "Wales", "Chile"}));
}

TEST_F(DataControlsTest, ACellEditPostsWhenTheRowIsLeftAndARefusedPostKeepsTheRow) {
    qv::DBGrid grid;
    grid.Bind(dm_->dsStatesGrid, {{"Name"}, {"Abbreviation"}}, &dialogs_);
    grid.OnError = [this](const std::string& text) { errors_.push_back(text); };
    dm_->tblStates.BeforePost = nullptr;  // the countries' post rules are not under test

    // Row 0, column 1 is Alabama's abbreviation. setData alone puts the table into Edit without
    // posting.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, 1), "AL"));
    EXPECT_EQ(dm_->tblStates.State(), qv::DataSetState::Edit);
    // Leaving the row posts it and returns the table to Browse.
    grid.setCurrentIndex(grid.model()->index(1, 1));
    EXPECT_EQ(dm_->tblStates.State(), qv::DataSetState::Browse);
    // ID 1 still names Ohio, because the post changed only Alabama's row.
    EXPECT_EQ(dm_->GetStateName(1), "Ohio");
    dm_->tblStates.Locate("Name", qv::Value{std::string("Alabama")});
    EXPECT_EQ(dm_->tblStates.FieldByName("Abbreviation").AsString(), "AL");

    // "Wales" exists already (names are unique without regard to case).
    grid.setCurrentIndex(grid.model()->index(1, 0));
    // Renaming Chile (row 1) to WALES clashes with Wales, so the post on leaving the row is
    // refused. The table stays in Edit, the grid stays on row 1 showing the typed text, and
    // OnError gets one message.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(1, 0), "WALES"));
    grid.setCurrentIndex(grid.model()->index(2, 0));
    EXPECT_EQ(dm_->tblStates.State(), qv::DataSetState::Edit);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "WALES");
    ASSERT_EQ(errors_.size(), 1u);
    // Cancel drops the refused edit, and the grid shows the four original names again.
    dm_->tblStates.Cancel();
    EXPECT_EQ(Column(grid), (QStringList{"Alabama", "Chile", "Ohio", "Wales"}));
}

TEST_F(DataControlsTest, ALookupColumnPicksFromItsFilteredSourceAndSetsTheKey) {
    dm_->tblStates.SetFilter("CountryCode = 4");
    dm_->tblStates.SetFiltered(true);
    qv::DBGrid grid;
    // The fourth member of a column spec is a lookup column's source table. Its pick list comes
    // from that table's visible rows.
    grid.Bind(dm_->dsStateTZGrid,
              {{"loState", "Country", -1, &dm_->tblStates}, {"loTZ", "Time Zone", -1, &dm_->tblTZ}},
              &dialogs_);
    // The filtered country source yields only Chile and Wales. The zones come in name order, CST
    // before EST.
    EXPECT_EQ(grid.Model()->PickList(0), (std::vector<std::string>{"Chile", "Wales"}));
    EXPECT_EQ(grid.Model()->PickList(1), (std::vector<std::string>{"CST", "EST"}));

    // tblStateTZ starts empty, so the inserted row is the grid's only row and is current.
    dm_->tblStateTZ.Insert();
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // Picking texts writes the key fields: the zone CST is stored as its ID cst_ in IDTZ, and the
    // country is stored as StateName.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, 0), "Wales"));
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, 1), "CST"));
    dm_->tblStateTZ.Post();
    EXPECT_EQ(dm_->tblStateTZ.FieldByName("IDTZ").AsInteger(), cst_);
    EXPECT_EQ(dm_->tblStateTZ.FieldByName("StateName").AsString(), "Wales");
    EXPECT_EQ(Column(grid, 1), (QStringList{"CST"}));
}

// The highlight is the table's current row, the row a navigator acts on:
// a click that posts a row which sorts before the row clicked re-sorts the
// rows under the mouse, and a click on a row the grid shows in part scrolls
// it; the cell under the mouse afterwards is another row.
TEST_F(DataControlsTest, AClickHighlightsTheRowItMovedTheTableTo) {
    qv::DBGrid grid;
    grid.Bind(dm_->dsStatesGrid, {{"Name"}}, &dialogs_);
    grid.resize(300, 200);
    grid.show();
    // Texts of the selected cells, which show the grid's highlight.
    const auto highlighted = [&grid] {
        QStringList rows;
        for (const QModelIndex& i : grid.selectionModel()->selectedIndexes()) {
            rows << i.data().toString();
        }
        return rows;
    };
    // Clicks the middle of the row's visible part, so a row cut off at the bottom edge is still
    // hit inside the viewport.
    const auto click = [&grid](int row) {
        const QRect cell =
            grid.visualRect(grid.model()->index(row, 0)).intersected(grid.viewport()->rect());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };
    dm_->tblStates.BeforePost = nullptr;  // the countries' post rules are not under test
    // The new row Aaland is pending when row 1 is clicked. The click posts it, Aaland sorts first
    // and Chile moves to row 2, yet the table and the highlight land on Chile.
    dm_->tblStates.Insert();
    dm_->tblStates.FieldByName("Name").SetAsString("Aaland");
    click(1);  // Chile: the new row posts and becomes the first
    EXPECT_EQ(dm_->tblStates.FieldByName("Name").AsString(), "Chile");
    EXPECT_EQ(highlighted(), QStringList{"Chile"});
    EXPECT_EQ(grid.Model()->CurrentRow(), 2);

    // Five rows in a list that shows two and a half.
    grid.resize(
        300, grid.horizontalHeader()->height() + grid.rowHeight(0) * 5 / 2 + 2 * grid.frameWidth());
    // Clicking row 0 first scrolls the list to the top before the partly shown row is looked up.
    click(0);
    const int partly = grid.rowAt(grid.viewport()->height() - 1);
    ASSERT_EQ(partly, 2);
    click(partly);
    EXPECT_EQ(dm_->tblStates.FieldByName("Name").AsString(), "Chile");
    EXPECT_EQ(highlighted(), QStringList{"Chile"});
    // The bottom edge still shows row 2, so the click on the cut-off row did not scroll the list.
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 1), partly) << "the rows stood still";
}

// An open cell editor's value goes into the row before the table posts or
// leaves it, whoever asks.
TEST_F(DataControlsTest, AnOpenCellEditorIsWrittenBeforeThePostOrTheMove) {
    qv::DBGrid grid;
    grid.Bind(dm_->dsStatesGrid, {{"Name"}, {"Abbreviation"}}, &dialogs_);
    grid.show();
    dm_->tblStates.BeforePost = nullptr;
    // F2 opens the editor on Alabama's abbreviation.
    grid.setCurrentIndex(grid.model()->index(0, 1));  // Alabama's abbreviation
    QTest::keyClick(&grid, Qt::Key_F2);
    // The grid's open editor is reached through indexWidget so the test can type into it.
    QWidget* editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "AL");
    // Here the table moves while the grid keeps focus, so only the move itself can write the
    // editor's text into the row.
    dm_->tblStates.Next();  // e.g. a navigator's button, which takes no focus
    EXPECT_EQ(grid.indexWidget(grid.model()->index(0, 1)), nullptr) << "the editor closed";
    // Locate returns false when no row matches, and the assert guards the read below it.
    ASSERT_TRUE(dm_->tblStates.Locate("Name", qv::Value{std::string("Alabama")}));
    EXPECT_EQ(dm_->tblStates.FieldByName("Abbreviation").AsString(), "AL");
}

TEST_F(DataControlsTest, NavigatorButtonsFollowTheStateAndDeleteAsksFirst) {
    qv::DBNavigator nav;
    nav.Bind(dm_->dsStatesGrid, dialogs_);
    // Buttons left out of the first list, such as Post, are hidden. The second list gives each
    // listed button its tooltip, by position.
    nav.SetVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                           NavButton::Insert, NavButton::Delete, NavButton::Edit},
                          {"First", "Previous", "Next", "Last", "Add", "Delete", "Edit"});
    EXPECT_TRUE(nav.Button(NavButton::Post)->isHidden());
    EXPECT_EQ(nav.Button(NavButton::Prior)->toolTip(), "Previous");
    // On the first row First is disabled and Next is enabled.
    EXPECT_FALSE(nav.Button(NavButton::First)->isEnabled());
    EXPECT_TRUE(nav.Button(NavButton::Next)->isEnabled());

    // Last reaches Wales, the last name in order. Next turns off and Prior turns on.
    nav.Click(NavButton::Last);
    EXPECT_EQ(dm_->tblStates.FieldByName("Name").AsString(), "Wales");
    EXPECT_FALSE(nav.Button(NavButton::Next)->isEnabled());
    EXPECT_TRUE(nav.Button(NavButton::Prior)->isEnabled());

    nav.Click(NavButton::Edit);
    EXPECT_EQ(dm_->tblStates.State(), qv::DataSetState::Edit);
    // While the table is editing, Edit is disabled. Cancel returns to Browse so the delete checks
    // start from there.
    EXPECT_FALSE(nav.Button(NavButton::Edit)->isEnabled());
    dm_->tblStates.Cancel();

    // The scripted No refuses the default question, shown with the caption Confirm, so no row is
    // deleted.
    dialogs_.script(qv::DialogAnswer::No);
    nav.Click(NavButton::Delete);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].text, "Delete record?");
    EXPECT_EQ(dialogs_.shown()[0].caption, "Confirm");
    EXPECT_EQ(dm_->tblStates.RecordCount(), 4);

    // DeleteQuestion replaces the question's text. The Yes answer deletes the current row, Wales,
    // so its name no longer finds an ID and gives -1.
    nav.DeleteQuestion = [] { return std::string("Delete Wales?"); };
    dialogs_.script(qv::DialogAnswer::Yes);
    nav.Click(NavButton::Delete);
    EXPECT_EQ(dialogs_.shown().back().text, "Delete Wales?");
    EXPECT_EQ(dm_->tblStates.RecordCount(), 3);
    EXPECT_EQ(dm_->GetStateIDByName("Wales"), -1);
}

TEST_F(DataControlsTest, BoundEditAndCheckBoxWriteTheirFieldsAndShowEachNewRow) {
    qv::DBEdit name;
    // Both controls bind to the zones' source, whose current row after SetUp is CST with UseDST
    // off.
    name.Bind(dm_->dsTZGrid, "Name");
    qv::DBCheckBox dst;
    dst.Bind(dm_->dsTZGrid, "UseDST");
    EXPECT_EQ(name.text(), "CST");
    EXPECT_EQ(name.maxLength(), 50);
    EXPECT_FALSE(dst.isChecked());
    EXPECT_EQ(name.cursorPosition(), 0) << "a value is shown from its start";

    // Typing at the end writes each key into the field at once: the table is in Edit and already
    // holds CSTX before Post.
    QTest::keyClick(&name, Qt::Key_End);
    QTest::keyClicks(&name, "X");
    EXPECT_EQ(dm_->tblTZ.State(), qv::DataSetState::Edit);
    EXPECT_EQ(dm_->tblTZ.FieldByName("Name").AsString(), "CSTX");
    // One click on the box sets UseDST within the same pending edit.
    dst.click();
    EXPECT_TRUE(dm_->tblTZ.FieldByName("UseDST").AsBoolean());
    dm_->tblTZ.Post();

    // Moving to EST and back to CST shows each row's stored values, so the posted CSTX and UseDST
    // were kept.
    dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{est_}});
    EXPECT_EQ(name.text(), "EST");
    EXPECT_FALSE(dst.isChecked());
    dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{cst_}});
    EXPECT_EQ(name.text(), "CSTX");
    EXPECT_TRUE(dst.isChecked());
}

TEST_F(DataControlsTest, GridDeleteKeyAsksAndAReadOnlyGridNeitherEditsNorDeletes) {
    qv::DBGrid grid;
    grid.Bind(dm_->dsTZGrid, {{"Name"}}, &dialogs_);
    // Ctrl+Delete asks first. With the scripted Yes the current row, CST, goes and EST remains.
    dialogs_.script(qv::DialogAnswer::Yes);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(Column(grid), (QStringList{"EST"}));

    // A read-only grid drops the editable flag, and DeleteCurrentRow returns false without asking,
    // so the dialog count stays at one.
    grid.SetReadOnly(true);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.DeleteCurrentRow());
    EXPECT_EQ(dialogs_.shown().size(), 1u);
}

}  // namespace
