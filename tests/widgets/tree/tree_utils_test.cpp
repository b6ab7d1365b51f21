/*
 * Checks the tree helpers on a two-level QTreeWidget: adding checkable nodes with integer data,
 * finding nodes by text or data, expanding and collapsing, and moving a node onto a target. It
 * also covers saving and loading the state stream. After a marker line the stream holds one CRLF
 * line per node: a tab per level, + for collapsed or - for expanded, a digit for the check state,
 * then the text, written so that no character in it breaks the line. Loading rebuilds texts,
 * levels, expanded states and check marks, but not node data.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <string>
#include <vector>

#include "widgets/tree_utils.h"

namespace {

// "Lakes" (expanded) with Erie and Huron, "Unfiled" (collapsed) with Moab,
// "Leases" empty.
class TreeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.setColumnCount(1);
        lakes = AddCheckedNode(&tree, nullptr, "Lakes");
        erie = AddCheckedChildNode(&tree, lakes, "Erie");
        // The IDs 11 to 13 let nodes be found by data and show that a move keeps them.
        SetNodeData(erie, 11);
        huron = AddCheckedChildNode(&tree, lakes, "Huron");
        SetNodeData(huron, 12);
        unfiled = AddCheckedNode(&tree, nullptr, "Unfiled");
        moab = AddCheckedChildNode(&tree, unfiled, "Moab");
        SetNodeData(moab, 13);
        leases = AddCheckedNode(&tree, nullptr, "Leases");
        // Only Lakes is expanded. Unfiled is collapsed with a child, and Leases has no children.
        lakes->setExpanded(true);
    }

    // "Lakes[Erie,Huron]" etc.: the tree's shape and texts.
    std::string Shape() const {
        // Walks two levels: top-level texts separated by spaces, each followed by its children in
        // brackets if it has any. The fixture reads "Lakes[Erie,Huron] Unfiled[Moab] Leases".
        std::string s;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* top = tree.topLevelItem(i);
            s += (i ? " " : "") + top->text(0).toStdString();
            if (top->childCount() > 0) {
                s += "[";
                for (int j = 0; j < top->childCount(); ++j) {
                    s += (j ? "," : "") + top->child(j)->text(0).toStdString();
                }
                s += "]";
            }
        }
        return s;
    }

    QTreeWidget tree;
    QTreeWidgetItem* lakes = nullptr;
    QTreeWidgetItem* erie = nullptr;
    QTreeWidgetItem* huron = nullptr;
    QTreeWidgetItem* unfiled = nullptr;
    QTreeWidgetItem* moab = nullptr;
    QTreeWidgetItem* leases = nullptr;
};

TEST_F(TreeFixture, FindsIgnoringOnlyTheCaseOfAToZ) {
    // The top-level search sees only top-level nodes, and the child search sees only their
    // children.
    EXPECT_EQ(FindTopNodeByText(&tree, "UNFILED"), unfiled);
    EXPECT_EQ(FindTopNodeByText(&tree, "Erie"), nullptr);  // not a top-level node
    EXPECT_EQ(FindChildNodeByText(&tree, "huron"), huron);
    EXPECT_EQ(FindChildNodeByData(&tree, 13), moab);
    EXPECT_EQ(FindChildNodeByData(&tree, 99), nullptr);
    // Case folds for A to Z alone. "Lac Érié" matches "LAC Érié" because the accented letters
    // agree, but "Érié" and "éRIé" differ at É and é.
    EXPECT_TRUE(SameNodeText("Lac Érié", "LAC Érié"));
    EXPECT_FALSE(SameNodeText("Érié", "éRIé"));
}

TEST_F(TreeFixture, ExpandAndCollapseStates) {
    EXPECT_TRUE(AnyTopNodeExpanded(&tree));
    EXPECT_TRUE(AnyTopNodeCollapsed(&tree));  // Unfiled has children, collapsed
    ExpandAllNodes(&tree);
    EXPECT_FALSE(AnyTopNodeCollapsed(&tree));
    CollapseAllNodes(&tree);
    EXPECT_FALSE(AnyTopNodeExpanded(&tree));
}

// One move: the node's text, the target's text (empty for no target) and the Shape expected
// afterwards. The name becomes the test's name.
struct MoveCase {
    const char* name;
    const char* node;
    const char* target;  // "" none
    const char* shape;
};

class Moves : public TreeFixture, public ::testing::WithParamInterface<MoveCase> {
  protected:
    // Looks for a top-level node first and then for a child, so a text found at both levels
    // resolves to the top-level node.
    QTreeWidgetItem* ByText(const std::string& text) {
        if (text.empty()) {
            return nullptr;
        }
        QTreeWidgetItem* top = FindTopNodeByText(&tree, QString::fromStdString(text));
        return top != nullptr ? top : FindChildNodeByText(&tree, QString::fromStdString(text));
    }
};

TEST_P(Moves, FollowTheTable) {
    const MoveCase c = GetParam();
    QTreeWidgetItem* node = ByText(c.node);
    // The data is read before the move, because MoveTreeNode clears the reference it is given. It
    // returns the node in its new place, which keeps the data and becomes current.
    const int data = NodeData(node);
    QTreeWidgetItem* moved = MoveTreeNode(&tree, node, ByText(c.target));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(node, nullptr);  // the reference is cleared
    EXPECT_EQ(Shape(), c.shape);
    EXPECT_EQ(NodeData(moved), data);
    EXPECT_EQ(tree.currentItem(), moved);
}

// With no target the node goes to the end of the top level. A folder onto a folder goes before it.
// A location onto another folder goes into it, and onto its own folder it moves to the end. A
// location onto a location goes before it in that folder. A folder onto its own child changes
// nothing, yet the node is still returned.
INSTANTIATE_TEST_SUITE_P(Tree, Moves,
                         ::testing::Values(MoveCase{"ToTheEnd", "Erie", "",
                                                    "Lakes[Huron] Unfiled[Moab] Leases Erie"},
                                           MoveCase{"FolderBeforeFolder", "Leases", "Lakes",
                                                    "Leases Lakes[Erie,Huron] Unfiled[Moab]"},
                                           MoveCase{"LocationIntoFolder", "Moab", "Leases",
                                                    "Lakes[Erie,Huron] Unfiled Leases[Moab]"},
                                           MoveCase{"LocationOnItsOwnFolder", "Erie", "Lakes",
                                                    "Lakes[Huron,Erie] Unfiled[Moab] Leases"},
                                           MoveCase{"LocationBeforeLocation", "Moab", "Huron",
                                                    "Lakes[Erie,Moab,Huron] Unfiled Leases"},
                                           MoveCase{"FolderOnItsOwnLocation", "Lakes", "Erie",
                                                    "Lakes[Erie,Huron] Unfiled[Moab] Leases"}),
                         [](const ::testing::TestParamInfo<MoveCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// Moving onto itself returns nullptr and leaves the reference alone. A null node also gives
// nullptr.
TEST_F(TreeFixture, MovingANodeOntoItselfDoesNothing) {
    QTreeWidgetItem* node = erie;
    EXPECT_EQ(MoveTreeNode(&tree, node, erie), nullptr);
    EXPECT_EQ(node, erie);
    QTreeWidgetItem* none = nullptr;
    EXPECT_EQ(MoveTreeNode(&tree, none, lakes), nullptr);
}

TEST_F(TreeFixture, StateStreamRoundTripsTextsLevelsAndExpandedStates) {
    unfiled->setExpanded(false);
    moab->setText(0, QString::fromUtf8("Łódź Reservoir ♦"));  // no Windows-1252 form
    // Nodes below the top keep their own expanded states, also inside a
    // collapsed folder.
    huron->setExpanded(true);
    moab->setExpanded(true);
    const QByteArray stream = SaveTreeState(&tree);
    // After the marker line Lakes shows -, Erie +, Huron - because it was expanded, and Unfiled +.
    // The digit 2 marks nodes of a tree that is not marked as a check tree.
    EXPECT_TRUE(stream.startsWith(QByteArray(kTreeStateMarker) + "\r\n"));
    EXPECT_TRUE(stream.contains("\r\n-2Lakes\r\n\t+2Erie\r\n\t-2Huron\r\n+2Unfiled\r\n\t-2"));

    QTreeWidget loaded;
    LoadTreeState(&loaded, stream);
    // Saving the loaded tree gives the same bytes again, so nothing stored is lost or changed on
    // the way.
    EXPECT_EQ(SaveTreeState(&loaded), stream);
    ASSERT_EQ(loaded.topLevelItemCount(), 3);
    EXPECT_TRUE(loaded.topLevelItem(0)->isExpanded());
    EXPECT_FALSE(loaded.topLevelItem(1)->isExpanded());
    EXPECT_EQ(loaded.topLevelItem(1)->child(0)->text(0), QString::fromUtf8("Łódź Reservoir ♦"));
    EXPECT_TRUE(loaded.topLevelItem(1)->child(0)->isExpanded());
    EXPECT_FALSE(loaded.topLevelItem(0)->child(0)->isExpanded());
    EXPECT_TRUE(loaded.topLevelItem(0)->child(1)->isExpanded());
    EXPECT_EQ(NodeData(loaded.topLevelItem(0)->child(0)), 0);  // IDs are bound by the caller
}

TEST(TreeState, CheckMarksAreRestoredWithoutRunningTheToggledHandler) {
    QTreeWidget layers;
    // In a check tree the digit is the check state: 1 for Rivers, which was set checked, and 0 for
    // the others.
    MarkAsCheckTree(&layers);
    QTreeWidgetItem* folder = AddCheckedNode(&layers, nullptr, "Terrain");
    QTreeWidgetItem* rivers = AddCheckedChildNode(&layers, folder, "Rivers");
    AddCheckedChildNode(&layers, folder, "Borders");
    SetNodeCheckedSilently(&layers, rivers, true);
    folder->setExpanded(true);
    const QByteArray stream = SaveTreeState(&layers);
    EXPECT_TRUE(stream.endsWith("\r\n-0Terrain\r\n\t+1Rivers\r\n\t+0Borders\r\n"));

    QTreeWidget loaded;
    MarkAsCheckTree(&loaded);
    int toggled = 0;
    QObject::connect(&loaded, &QTreeWidget::itemChanged, [&] { ++toggled; });
    // Loading sets marks silently, like SetNodeCheckedSilently, so itemChanged never fires. A
    // plain setCheckState does fire it.
    LoadTreeState(&loaded, stream);
    EXPECT_EQ(toggled, 0);
    EXPECT_TRUE(NodeChecked(loaded.topLevelItem(0)->child(0)));
    EXPECT_FALSE(NodeChecked(loaded.topLevelItem(0)->child(1)));
    QTreeWidgetItem* borders = loaded.topLevelItem(0)->child(1);
    SetNodeCheckedSilently(&loaded, borders, true);
    EXPECT_EQ(toggled, 0);
    borders->setCheckState(0, Qt::Unchecked);  // as a click would
    EXPECT_EQ(toggled, 1);
}

TEST(TreeState, StreamsWithoutTheMarkerAreWindows1252) {
    QTreeWidget tree;
    // "Unfiled", then "Lac Érié" (0xC9, 0xE9) and "Smith’s Pond" (0x92).
    LoadTreeState(&tree, QByteArray("-2Unfiled\r\n\t+2Lac \xC9ri\xE9\r\n\t+2Smith\x92s Pond\r\n"));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QString::fromUtf8("Lac Érié"));
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), QString::fromUtf8("Smith’s Pond"));
}

TEST(TreeState, EveryTextReadsBackExactlyWhateverControlCharactersItHolds) {
    // Each control character (C0, DEL, C1) at the start, inside and at the
    // end of a name, and backslashes that look like escapes.
    QTreeWidget tree;
    QTreeWidgetItem* folder = AddCheckedNode(&tree, nullptr, "Unfiled");
    std::vector<QString> texts;
    std::vector<char16_t> controls;
    // 32 C0 codes and 33 codes from DEL through C1 give 65 marks, each put at the start, in the
    // middle and at the end of one name.
    for (char16_t c = 0; c < 0x20; ++c) {
        controls.push_back(c);
    }
    for (char16_t c = 0x7F; c <= 0x9F; ++c) {
        controls.push_back(c);
    }
    for (const char16_t c : controls) {
        const QString mark(QChar{c});
        texts.push_back(mark + "Lake" + mark + "Erie" + mark);
    }
    texts.push_back(QString::fromUtf8("C:\\0A\\x \\ \\5c \\"));
    // A name that looks like stream lines must still load as a single node.
    texts.push_back(QString::fromUtf8("\t+2Fake line\r\n-2Stray folder"));
    for (const QString& text : texts) {
        AddCheckedChildNode(&tree, folder, text);
    }
    const QByteArray stream = SaveTreeState(&tree);
    // One line for the marker, one for the folder and one per name, so no character in a name
    // breaks a line.
    EXPECT_EQ(stream.count('\n'), 2 + static_cast<qsizetype>(texts.size())) << "one line per node";

    QTreeWidget loaded;
    LoadTreeState(&loaded, stream);
    ASSERT_EQ(loaded.topLevelItemCount(), 1) << "no stray folder";
    ASSERT_EQ(loaded.topLevelItem(0)->childCount(), static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(loaded.topLevelItem(0)->child(static_cast<int>(i))->text(0), texts[i]) << i;
    }
    EXPECT_EQ(SaveTreeState(&loaded), stream);
}

TEST(TreeState, StreamsOfTheVersionBeforeKeepTheirBackslashes) {
    QTreeWidget tree;
    // Under the earlier marker a backslash is plain text, so "C:\0A" reads back exactly as typed.
    LoadTreeState(&tree, QByteArray(kTreeStateMarkerV2) + "\r\n-2Unfiled\r\n\t+2C:\\0A\r\n");
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "C:\\0A");
}

TEST(TreeState, AnEmptyStreamEmptiesTheTree) {
    QTreeWidget tree;
    AddCheckedNode(&tree, nullptr, "Old");
    // An empty stream has no marker and no lines, and loading it still removes the existing nodes.
    LoadTreeState(&tree, QByteArray());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

}  // namespace
