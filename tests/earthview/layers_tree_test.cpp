// The layers tree with a fake viewer that records what it is told.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "earthview/layers_tree.h"
#include "tests/support/scripted_dialogs.h"

namespace {

using Sent = std::vector<std::pair<QString, bool>>;

// Builds a layers tree over a real QTreeWidget. Its send callback records each layer name and
// visibility, or throws when failing is set. Its activity check returns active.
class LayersTree : public ::testing::Test {
  protected:
    LayersTree()
        : layers(
              tree,
              [this](const QString& name, bool visible) {
                  // The exception's message is what the error box test expects to see.
                  if (failing) {
                      throw std::runtime_error("The viewer has closed.");
                  }
                  sent.emplace_back(name, visible);
              },
              [this] { return active; }, dialogs) {
        // Water is checked and holds Rivers (checked) and Shorelines and lakes (unchecked). Land
        // is unchecked and holds a checked Borders. Unfiled is checked and empty. Expanding and
        // showing the tree gives every item an on-screen rectangle to click.
        tree.resize(300, 400);
        water = Folder("Water", true);
        Layer(water, "Rivers", true);
        Layer(water, "Shorelines and lakes", false);
        land = Folder("Land", false);
        Layer(land, "Borders", true);
        Folder("Unfiled", true);
        tree.expandAll();
        tree.show();
    }

    QTreeWidgetItem* Folder(const QString& name, bool checked) {
        auto* item = new QTreeWidgetItem(&tree, QStringList{name});  // owned by the tree
        Checkable(item, checked);
        return item;
    }
    QTreeWidgetItem* Layer(QTreeWidgetItem* folder, const QString& name, bool checked) {
        auto* item = new QTreeWidgetItem(folder, QStringList{name});  // owned by the tree
        Checkable(item, checked);
        return item;
    }
    // Without the user-checkable flag, neither a click nor the Space key would toggle the mark.
    static void Checkable(QTreeWidgetItem* item, bool checked) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    // A click with the left button at a point of the tree's viewport; the
    // state is sent once the tree has handled the click.
    void Click(const QPoint& at) {
        // Press and release go to the viewport, as a real click does. processEvents then runs
        // whatever the tree queued in response.
        QMouseEvent press(QEvent::MouseButtonPress, at, tree.viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree.viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &release);
        QApplication::processEvents();
    }
    void ClickCheckBox(QTreeWidgetItem* item) {
        const QRect r = tree.visualItemRect(item);
        // Ten pixels in from the item's left edge lands on the check box, and sixty on the label.
        // The first test asserts the mark changed, to confirm the check-box offset.
        Click(QPoint(r.left() + 10, r.center().y()));
    }
    void ClickLabel(QTreeWidgetItem* item) {
        const QRect r = tree.visualItemRect(item);
        Click(QPoint(r.left() + 60, r.center().y()));
    }
    QTreeWidgetItem* Find(const QString& text) {
        // value(0) yields null when no item matches.
        return tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    QTreeWidget tree;
    qv::test::ScriptedDialogs dialogs;
    // Declared after tree and dialogs, which its constructor receives.
    TLayersTree layers;
    QTreeWidgetItem* water = nullptr;
    QTreeWidgetItem* land = nullptr;
    Sent sent;
    bool active = true;
    bool failing = false;
};

// Borders starts checked. The first click unchecks it, and nothing is sent because Land is
// unchecked. The second click re-checks it, still unsent. Checking Land then sends Borders as
// visible.
TEST_F(LayersTree, ALayerInAnUncheckedFolderWaitsForItsFolder) {
    QTreeWidgetItem* borders = Find("Borders");
    ClickCheckBox(borders);
    ASSERT_EQ(borders->checkState(0), Qt::Unchecked) << "the click reached the check box";
    EXPECT_TRUE(sent.empty());
    ClickCheckBox(borders);
    ClickCheckBox(land);
    ASSERT_EQ(land->checkState(0), Qt::Checked);
    EXPECT_EQ(sent, (Sent{{"Borders", true}}));
    EXPECT_EQ(layers.FClickedLayer(), nullptr) << "forgotten once the button came up";
}

TEST_F(LayersTree, AnUncheckedFolderHidesAllItsLayersAndKeepsTheirMarks) {
    // Unchecking Water sends false for both of its layers, whatever their own marks.
    ClickCheckBox(water);
    EXPECT_EQ(sent, (Sent{{"Rivers", false}, {"Shorelines and lakes", false}}));
    EXPECT_EQ(Find("Rivers")->checkState(0), Qt::Checked) << "no cascading";
}

TEST_F(LayersTree, AClickOnALabelSendsTheUnchangedState) {
    // A label click changes no mark but still sends the layer's current state.
    ClickLabel(Find("Rivers"));
    EXPECT_EQ(sent, (Sent{{"Rivers", true}}));
    ClickLabel(Find("Unfiled"));
    EXPECT_EQ(sent.size(), 1u) << "a folder without layers sends nothing";
}

TEST_F(LayersTree, AKeyboardChangeOfAMarkIsSentToo) {
    QTreeWidgetItem* shores = Find("Shorelines and lakes");
    tree.setCurrentItem(shores);
    // Space on the current item toggles its mark, as a click on the box does.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&tree, &space);
    ASSERT_EQ(shores->checkState(0), Qt::Checked);
    EXPECT_EQ(sent, (Sent{{"Shorelines and lakes", true}}));
    // A mark set by the program is not the user's.
    Find("Rivers")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(LayersTree, NothingIsSentWhileTheViewIsNotEmbedded) {
    // With the view reported inactive, neither user clicks nor ApplyToViewer send anything.
    active = false;
    ClickCheckBox(water);
    layers.ApplyToViewer();
    EXPECT_TRUE(sent.empty());
}

TEST_F(LayersTree, EmbeddingAppliesEveryFolderInOrder) {
    layers.ApplyToViewer();
    // Folders are applied top to bottom, and each layer is sent as its own mark combined with its
    // folder's. Borders is checked but Land is not, so it goes out as false. The empty Unfiled
    // sends nothing.
    EXPECT_EQ(sent, (Sent{{"Rivers", true}, {"Shorelines and lakes", false}, {"Borders", false}}));
}

TEST_F(LayersTree, NewLayersGoUncheckedUnderUnfiledOnce) {
    // Names are compared without regard to case, so borders and RIVERS match existing layers. Grid
    // and Night lights are appended under Unfiled in the given order. The call returns true
    // because something was added, and false for the second list, where every name is already
    // known.
    EXPECT_TRUE(layers.AddUnknownLayers({"borders", "Grid", "Night lights", "RIVERS"}));
    QTreeWidgetItem* unfiled = Find("Unfiled");
    ASSERT_EQ(unfiled->childCount(), 2);
    EXPECT_EQ(unfiled->child(0)->text(0), "Grid");
    EXPECT_EQ(unfiled->child(1)->text(0), "Night lights");
    EXPECT_EQ(unfiled->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(unfiled->child(0)->flags().testFlag(Qt::ItemIsAutoTristate));
    EXPECT_TRUE(sent.empty()) << "new layers are not sent";
    EXPECT_FALSE(layers.AddUnknownLayers({"Grid", "night LIGHTS"}));
}

TEST_F(LayersTree, WithoutAnUnfiledFolderANewLayerBecomesATopLevelNode) {
    // With Unfiled gone, only Water and Land remain, and the new layer follows them as the third
    // top-level item.
    delete Find("Unfiled");
    EXPECT_TRUE(layers.AddUnknownLayers({"Grid"}));
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(2)->text(0), "Grid");
}

TEST_F(LayersTree, AViewerErrorGoesToTheErrorBox) {
    failing = true;
    // The viewer's exception reaches no caller. Its message is shown as an error box instead.
    ClickLabel(Find("Rivers"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0],
              qv::standardMessage(qv::MessageKind::Error, "The viewer has closed."));
}

TEST_F(LayersTree, ADeletedNodeIsForgotten) {
    QTreeWidgetItem* rivers = Find("Rivers");
    // Pressing on Rivers records it as the clicked layer until the button comes up.
    layers.tvLayersMouseDown(tree.visualItemRect(rivers).center());
    EXPECT_EQ(layers.FClickedLayer(), rivers);
    delete rivers;
    EXPECT_EQ(layers.FClickedLayer(), nullptr);
    // The recorded layer was cleared by the deletion, so releasing the button sends nothing.
    layers.tvLayersMouseUp();
    EXPECT_TRUE(sent.empty());
}

}  // namespace

// As the window holds it: the tree owns its layers tree and takes it along
// when it goes. The filter must not touch the tree while it is destroyed
// (a sanitizer build reports the member call on a half-destroyed tree).
TEST(LayersTreeInItsTree, GoesWithTheTreeWithoutTouchingIt) {
    qv::test::ScriptedDialogs dialogs;
    // A QPointer becomes null once its object is destroyed, which is how the end of the block is
    // checked.
    QPointer<TLayersTree> layers;
    {
        auto tree = std::make_unique<QTreeWidget>();
        layers = new TLayersTree(  // owned by the tree
            *tree, [](const QString&, bool) {}, [] { return true; }, dialogs);
        tree->show();
        // Lets the shown tree handle its events before it is destroyed at the end of the block.
        QApplication::processEvents();
    }
    EXPECT_TRUE(layers.isNull());
}
