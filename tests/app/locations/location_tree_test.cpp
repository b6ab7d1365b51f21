/*
 * Tests TLocationTree, which keeps a tree of location folders in sync with location rows and
 * stores it in the "tvLocations" blob as a marker line plus one line per node, with children
 * indented by a tab. The fixture writes that blob, builds the tree object over a locations widget
 * and a layers check tree, and loads the locations widget from the blob. Tests then drive the
 * handlers directly: tvEditing and tvEdited for renames, ppmTreePopup before any menu click, and
 * tvDragOver and tvDragDrop for drags. Results are checked in node texts, the IDs bound as node
 * data, the stored blob and the data module rows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "app/locations/location_tree.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "widgets/tree_utils.h"

namespace {

// Locations "Erie" and "Huron" in "Lakes", "Moab" in "Unfiled"; the layers
// tree holds "Unfiled" and "Terrain" with "Rivers".
class LocationTreeTest : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        const int ohio = AddState("Ohio", 0);
        const int zone = AddZone("EST");
        erie = AddLocationRow("Erie", ohio, zone);
        huron = AddLocationRow("Huron", ohio, zone);
        moab = AddLocationRow("Moab", ohio, zone);
        // Erie gets a result row, which deleting the location must remove.
        AddResult(erie, 46000);
        const QByteArray stream =
            QByteArray(kTreeStateMarker) +
            "\r\n-2Lakes\r\n\t+2Erie\r\n\t+2Huron\r\n+2Unfiled\r\n\t+2Moab\r\n";
        // The blob is written before the tree is built and loaded, so the nodes come from it. The
        // layers nodes are added only after LoadTree.
        dm_->SaveBlob("tvLocations", std::vector<std::uint8_t>(stream.begin(), stream.end()));
        MarkAsCheckTree(&layers);
        // tree is declared after the widgets it is given, so it is destroyed before them.
        tree = std::make_unique<TLocationTree>(*dm_, dialogs, locations, layers, Hooks());
        tree->LoadTree(locations);
        AddCheckedNode(&layers, nullptr, "Unfiled");
        QTreeWidgetItem* terrain = AddCheckedNode(&layers, nullptr, "Terrain");
        AddCheckedChildNode(&layers, terrain, "Rivers");
    }

    TLocationTree::THooks Hooks() {
        TLocationTree::THooks hooks;
        // The lambda reads geActive on every call, so a test can flip it between popups.
        hooks.GEActive = [this] { return geActive; };
        return hooks;
    }

    // Looks at top-level nodes first, then one level of children. This is enough for the two-level
    // trees built here.
    QTreeWidgetItem* Node(const char* text) {
        QTreeWidgetItem* top = FindTopNodeByText(&locations, text);
        return top != nullptr ? top : FindChildNodeByText(&locations, text);
    }

    // Opens the menu's rules on a node of the location tree.
    QMenu& PopupOn(QTreeWidget& t, QTreeWidgetItem* node) {
        t.setCurrentItem(node);
        tree->ppmTreePopup(t);
        return tree->Menu();
    }
    // A caption counts only when its action is both enabled and visible. A caption not in the menu
    // reads false.
    bool Enabled(const char* caption) {
        for (QAction* a : tree->Menu().actions()) {
            if (a->text() == caption) {
                return a->isEnabled() && a->isVisible();
            }
        }
        return false;
    }

    qv::test::ScriptedDialogs dialogs;
    QTreeWidget locations;
    QTreeWidget layers;
    std::unique_ptr<TLocationTree> tree;
    bool geActive = false;
    int erie = 0, huron = 0, moab = 0;
};

TEST_F(LocationTreeTest, LoadingBindsLocationNodesToTheirIDs) {
    EXPECT_EQ(NodeData(Node("Erie")), erie);
    EXPECT_EQ(NodeData(Node("Moab")), moab);
    // "Gone" names no location, so rebinding sets that node's data to -1.
    locations.topLevelItem(0)->child(0)->setText(0, "Gone");
    tree->BindLocationIDs();
    EXPECT_EQ(NodeData(locations.topLevelItem(0)->child(0)), -1);
}

TEST_F(LocationTreeTest, FolderNamesStayUniqueIgnoringCase) {
    QTreeWidgetItem* lakes = Node("Lakes");
    // Unfiled cannot be renamed, but Lakes can.
    EXPECT_FALSE(tree->tvEditing(locations, Node("Unfiled")));
    EXPECT_TRUE(tree->tvEditing(locations, lakes));
    // The comparison ignores case, so Lakes' own name in capitals is no clash. The text is also
    // trimmed.
    tree->tvEdited(locations, lakes, "  LAKES ");  // its own name in other case
    EXPECT_EQ(lakes->text(0), "LAKES");
    // "unfiled" clashes with Unfiled ignoring case, so the name is kept and one message is shown.
    tree->tvEdited(locations, lakes, "unfiled");
    EXPECT_EQ(lakes->text(0), "LAKES");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Folder names must be unique.\r\nThis one already exists.");
    tree->tvEdited(locations, lakes, "\t");
    EXPECT_EQ(lakes->text(0), "");  // trims to nothing: accepted
}

TEST_F(LocationTreeTest, RenamingALocationPostsItsRowAndStoresTheTree) {
    QTreeWidgetItem* erieNode = Node("Erie");
    // The newline becomes a space. The row is posted and the stored tree holds the new name at its
    // indented place.
    tree->tvEdited(locations, erieNode, "Lake\nErie");
    EXPECT_EQ(erieNode->text(0), "Lake Erie");
    EXPECT_EQ(dm_->GetLocationName(erie), "Lake Erie");
    std::vector<std::uint8_t> stored;
    dm_->LoadBlob("tvLocations", stored);
    EXPECT_NE(std::string(stored.begin(), stored.end()).find("\t+2Lake Erie\r\n"),
              std::string::npos);

    // A name another location has, or one too long: refused, with why.
    tree->tvEdited(locations, erieNode, " huron ");
    tree->tvEdited(locations, erieNode, QString(51, u'x'));
    EXPECT_EQ(erieNode->text(0), "Lake Erie");
    EXPECT_EQ(dm_->GetLocationName(erie), "Lake Erie");
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text,
              "Location names must be unique.\r\nAnother location is named Huron.");
    EXPECT_EQ(dialogs.shown()[1].text,
              "Names can be at most 50 characters long.\r\nThis one has 51.");

    // A post the table refuses for another reason says the reason.
    dm_->Database()->ExecuteScript(
        "CREATE TRIGGER refuse BEFORE UPDATE ON tblLocations BEGIN SELECT RAISE(ABORT, 'The disk "
        "is full.'); END;");
    tree->tvEdited(locations, erieNode, "Erie Shore");
    EXPECT_EQ(erieNode->text(0), "Lake Erie");
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_NE(dialogs.shown()[2].text.find("The disk is full."), std::string::npos)
        << dialogs.shown()[2].text;
}

TEST_F(LocationTreeTest, DeletingAFolderMovesItsLocationsToUnfiled) {
    locations.setCurrentItem(Node("Lakes"));
    tree->ppmTreePopup(locations);
    // Deleting a folder moves its locations to Unfiled, appended after Moab, so Erie lands at
    // index 1. Unfiled is expanded and the location rows are kept.
    tree->miDelTreeItemClick();
    ASSERT_EQ(locations.topLevelItemCount(), 1);
    QTreeWidgetItem* unfiled = locations.topLevelItem(0);
    ASSERT_EQ(unfiled->childCount(), 3);
    EXPECT_EQ(unfiled->child(1)->text(0), "Erie");
    EXPECT_EQ(NodeData(unfiled->child(1)), erie);
    EXPECT_TRUE(unfiled->isExpanded());
    EXPECT_EQ(dm_->GetLocationName(erie), "Erie");  // still stored
}

TEST_F(LocationTreeTest, DeletingALocationAsksAndTakesItsRowsAlong) {
    locations.setCurrentItem(Node("Erie"));
    tree->ppmTreePopup(locations);
    // Answering No keeps both the node and the row.
    dialogs.script(qv::DialogAnswer::No);
    tree->miDelTreeItemClick();
    EXPECT_NE(Node("Erie"), nullptr);
    EXPECT_EQ(dm_->GetLocationName(erie), "Erie");

    locations.setCurrentItem(Node("Erie"));
    // Yes removes the node, the location row and Erie's result row. Two confirmations were shown
    // in all.
    dialogs.script(qv::DialogAnswer::Yes);
    tree->miDelTreeItemClick();
    EXPECT_EQ(Node("Erie"), nullptr);
    EXPECT_EQ(dm_->GetLocationName(erie), "");
    // Filtering is switched off so the count covers every result row.
    dm_->tblResults.SetFiltered(false);
    EXPECT_EQ(dm_->tblResults.RecordCount(), 0);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "Deleting a location cannot be undone.\r\nContinue?");
}

// Deleting the country (state) or the time zone of locations on the
// countries and time zones page: their nodes go with their rows, in the same
// transaction, and the stored tree follows.
class CascadeTest : public LocationTreeTest, public ::testing::WithParamInterface<bool> {
  protected:
    void DeleteStateOrZone() {
        const bool zone = GetParam();
        qv::Table& table = zone ? dm_->tblTZ : dm_->tblStates;
        table.SetFiltered(false);
        const int id = zone ? dm_->GetTZIDByName("EST") : dm_->GetStateIDByName("Ohio");
        ASSERT_TRUE(table.Locate("ID", qv::Value(static_cast<std::int64_t>(id))));
        table.Delete();
    }
    std::string StoredTree() {
        std::vector<std::uint8_t> stream;
        dm_->LoadBlob("tvLocations", stream);
        return std::string(stream.begin(), stream.end());
    }
};

TEST_P(CascadeTest, TakesTheLocationsNodesAlong) {
    // Huron is cut first, to check that a cut node is forgotten once its node goes.
    locations.setCurrentItem(Node("Huron"));
    tree->miCutNodeClick();
    DeleteStateOrZone();
    for (const char* name : {"Erie", "Huron", "Moab"}) {
        EXPECT_EQ(Node(name), nullptr) << name;
        EXPECT_EQ(StoredTree().find(name), std::string::npos) << name;
    }
    EXPECT_EQ(locations.topLevelItemCount(), 2) << "the folders stay";
    EXPECT_EQ(tree->CutNode(), nullptr);
    // Only the folder lines are left in the stored tree, in their original order.
    EXPECT_EQ(StoredTree(), std::string(kTreeStateMarker) + "\r\n-2Lakes\r\n+2Unfiled\r\n");
}

TEST_P(CascadeTest, ATreeThatCannotBeStoredUndoesTheWholeDeletion) {
    // The trigger aborts any blob update, so storing the tree fails and the deletion must be
    // undone.
    dm_->Database()->ExecuteScript(
        "CREATE TRIGGER fail_blob BEFORE UPDATE ON tblBlob BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END;");
    const std::string before = StoredTree();
    // Every node comes back with its ID and place, every row and the state survive, and the blob
    // is unchanged.
    EXPECT_THROW(DeleteStateOrZone(), std::exception);
    for (const auto& [name, id] :
         {std::pair{"Erie", erie}, std::pair{"Huron", huron}, std::pair{"Moab", moab}}) {
        ASSERT_NE(Node(name), nullptr) << name;
        EXPECT_EQ(NodeData(Node(name)), id);
        EXPECT_EQ(dm_->GetLocationName(id), name);
    }
    EXPECT_EQ(Node("Erie")->parent()->indexOfChild(Node("Erie")), 0) << "back in its place";
    EXPECT_EQ(dm_->GetStateIDByName("Ohio") > 0, true);
    EXPECT_EQ(StoredTree(), before);
}

INSTANTIATE_TEST_SUITE_P(StateOrZone, CascadeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Case) {
                             return std::string(Case.param ? "Zone" : "Country");
                         });

TEST_F(LocationTreeTest, CutAndPasteNeverKeepAGoneNode) {
    QTreeWidgetItem* erieNode = Node("Erie");
    // Erie is cut. Paste is offered on a node of the location tree but not on one in the layers
    // tree.
    locations.setCurrentItem(erieNode);
    tree->ppmTreePopup(locations);
    tree->miCutNodeClick();
    PopupOn(locations, Node("Moab"));
    EXPECT_TRUE(Enabled("Paste"));
    PopupOn(layers, layers.topLevelItem(0));
    EXPECT_FALSE(Enabled("Paste"));  // a node of the other tree

    // Dragging the cut node elsewhere forgets it.
    tree->tvDragDrop(locations, Node("Erie"), Node("Unfiled"));
    EXPECT_EQ(tree->CutNode(), nullptr);
    PopupOn(locations, Node("Moab"));
    EXPECT_FALSE(Enabled("Paste"));

    // So does deleting the folder it is in.
    PopupOn(locations, Node("Huron"));
    tree->miCutNodeClick();
    PopupOn(locations, Node("Lakes"));
    // Huron moves to Unfiled with its location rather than going, so the cut node is kept and
    // still reads Huron.
    tree->miDelTreeItemClick();
    EXPECT_NE(tree->CutNode(), nullptr);  // moved to Unfiled with its location
    EXPECT_EQ(tree->CutNode()->text(0), "Huron");
}

TEST_F(LocationTreeTest, DropsStayInTheirTreeAndNeverOnThemselves) {
    // Drops are refused onto the dragged node itself, onto no node, and into the layers tree. A
    // drop onto another location node is accepted.
    EXPECT_FALSE(tree->tvDragOver(locations, Node("Erie"), Node("Erie")));
    EXPECT_FALSE(tree->tvDragOver(locations, Node("Erie"), nullptr));
    EXPECT_FALSE(tree->tvDragOver(layers, Node("Erie"), layers.topLevelItem(0)));
    EXPECT_TRUE(tree->tvDragOver(locations, Node("Erie"), Node("Moab")));
}

TEST_F(LocationTreeTest, MenuRulesFollowTheNodeAndTheTree) {
    // Unfiled can be sorted but not deleted or opened. A location offers Properties, and Show Map
    // only while GEActive returns true. A layer child offers neither Delete nor Show Map and
    // cannot be renamed.
    PopupOn(locations, Node("Unfiled"));
    EXPECT_FALSE(Enabled("Delete Item"));
    EXPECT_FALSE(Enabled("Properties"));
    EXPECT_TRUE(Enabled("Sort Category"));
    PopupOn(locations, Node("Erie"));
    EXPECT_TRUE(Enabled("Properties"));
    EXPECT_FALSE(Enabled("Show Map"));
    geActive = true;
    PopupOn(locations, Node("Erie"));
    EXPECT_TRUE(Enabled("Show Map"));
    PopupOn(layers, layers.topLevelItem(1)->child(0));
    EXPECT_FALSE(Enabled("Delete Item"));  // a layer, not a folder
    EXPECT_FALSE(Enabled("Show Map"));
    EXPECT_FALSE(tree->tvEditing(layers, layers.topLevelItem(1)->child(0)));
}

}  // namespace
