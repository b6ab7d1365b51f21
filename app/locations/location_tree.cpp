/*
 * Drives two tree widgets, the location tree and the layers tree, with one shared pop-up menu, a
 * rename delegate and a drop filter installed on each. Menu commands act on the tree the menu last
 * opened on (MenuTree_), and the cut node (FCutNode) is remembered until a paste, a drop or its
 * deletion. Location nodes carry their location's ID as node data, bound by name after the tree is
 * loaded. Every change to a location row is stored together with the "tvLocations" blob inside one
 * savepoint. The data module reports cascade deletions through a callback set in the constructor
 * and cleared in the destructor.
 */
#include "app/locations/location_tree.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_set>
#include <vector>

#include "datastore/data_module.h"
#include "platform/dialogs.h"
#include "platform/sqlite_db.h"
#include "platform/text_fold.h"
#include "widgets/tree_utils.h"

namespace {

// The folder that receives the children of a deleted folder; it can be neither deleted nor
// renamed.
constexpr const char* kUnfiled = "Unfiled";

bool IsUnfiledText(const QTreeWidgetItem* node) {
    return node != nullptr && node->text(0) == kUnfiled;  // exactly, not ignoring case
}

// True when node is outer itself or lies anywhere below it, found by walking node's parents
// upward; a null node gives false.
bool Contains(const QTreeWidgetItem* outer, const QTreeWidgetItem* node) {
    for (const QTreeWidgetItem* n = node; n != nullptr; n = n->parent()) {
        if (n == outer) {
            return true;
        }
    }
    return false;
}

// Any tree other than the location tree is stored under the layers blob name.
const char* BlobName(const QTreeWidget& tree, const QTreeWidget& locations) {
    return &tree == &locations ? "tvLocations" : "tvLayers";
}

// Renaming goes through the tree's rules: the delegate asks before an
// editor opens and hands the confirmed text over instead of writing it.
class RenameDelegate final : public QStyledItemDelegate {
  public:
    RenameDelegate(TLocationTree& owner, QTreeWidget& tree)
        : QStyledItemDelegate(&tree), owner_(owner), tree_(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Returning no editor keeps the item from being edited at all.
        if (!owner_.tvEditing(tree_, tree_.itemFromIndex(index))) {
            return nullptr;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // Nothing is written to the model here: tvEdited checks the text and sets it itself. An editor
    // that is not a line edit leaves the item unchanged.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            owner_.tvEdited(tree_, tree_.itemFromIndex(index), edit->text());
        }
    }

  private:
    TLocationTree& owner_;
    QTreeWidget& tree_;
};

// Drops are decided by the tree's rules and carried out by MoveTreeNode,
// never by the view's own move.
class DropFilter final : public QObject {
  public:
    DropFilter(TLocationTree& owner, QTreeWidget& tree)
        : QObject(&tree), owner_(owner), tree_(tree) {}

    // Drag enter, drag move and drop are all consumed (true), so the view's own drag handling
    // never sees them; every other event passes through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::DragMove && event->type() != QEvent::DragEnter &&
            event->type() != QEvent::Drop) {
            return false;
        }
        auto* drop = static_cast<QDropEvent*>(event);
        // Only a drag started in this same tree has a dragged node; a drag from another widget
        // gets null, and tvDragOver refuses it.
        QTreeWidgetItem* dragged = drop->source() == &tree_ ? tree_.currentItem() : nullptr;
        // Null when the pointer is below the last node, which tvDragOver also refuses.
        QTreeWidgetItem* over = tree_.itemAt(drop->position().toPoint());
        const bool accept = owner_.tvDragOver(tree_, dragged, over);
        if (event->type() == QEvent::Drop && accept) {
            owner_.tvDragDrop(tree_, dragged, over);
        }
        if (accept) {
            // With IgnoreAction the view that started the drag does not delete its item, as it
            // would after a move.
            drop->setDropAction(Qt::IgnoreAction);  // the move is ours
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }

  private:
    TLocationTree& owner_;
    QTreeWidget& tree_;
};

}  // namespace

// Each control character becomes a blank first, so trimming also removes the ones at the ends:
// "\tRome\n" becomes "Rome" and "A\tB" becomes "A B".
QString CleanNodeName(const QString& Text) {
    QString name = Text;
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    return name.trimmed();
}

std::string LocationNameTaken(TdmQuorvane& dm, const QString& Name, int ID) {
    const int other = dm.GetLocationIDByName(Name.toStdString());
    // Negative means no location has the name; the same ID means the location keeps its own name,
    // for example with only its case changed.
    if (other < 0 || other == ID) {
        return {};
    }
    return "Location names must be unique.\r\nAnother location is named " +
           dm.GetLocationName(other) + ".";
}

TLocationTree::TLocationTree(TdmQuorvane& dm, qv::DialogService& Dialogs, QTreeWidget& tvLocations,
                             QTreeWidget& tvLayers, THooks Hooks)
    : dm_(dm),
      Dialogs_(Dialogs),
      tvLocations_(tvLocations),
      tvLayers_(tvLayers),
      Hooks_(std::move(Hooks)),
      ppmTree_(std::make_unique<QMenu>()) {
    // The actions are built once; ppmTreePopup sets their visible and enabled states each time the
    // menu opens.
    miNavigateTo = ppmTree_->addAction("Show Map", [this] { miNavigateToClick(); });
    ppmTree_->addSeparator();
    miCollapseAll = ppmTree_->addAction("Collapse All", [this] { miCollapseAllClick(); });
    miExpandAll = ppmTree_->addAction("Expand All", [this] { miExpandAllClick(); });
    ppmTree_->addSeparator();
    miSortNode = ppmTree_->addAction("Sort Category", [this] { miSortNodeClick(); });
    ppmTree_->addSeparator();
    miCutNode = ppmTree_->addAction("Cut", [this] { miCutNodeClick(); });
    miPasteNode = ppmTree_->addAction("Paste", [this] { miPasteNodeClick(); });
    ppmTree_->addSeparator();
    miAddTreeFolder = ppmTree_->addAction("Add Folder", [this] { miAddTreeFolderClick(); });
    miDelTreeItem = ppmTree_->addAction("Delete Item", [this] { miDelTreeItemClick(); });
    ppmTree_->addSeparator();
    miTreeProperties = ppmTree_->addAction("Properties", [this] { miTreePropertiesClick(); });
    Install(tvLocations_);
    Install(tvLayers_);
    // Cleared again in the destructor so that the data module never calls into a destroyed tree.
    dm_.LocationsDeletedByCascade = [this](const std::vector<int>& IDs) {
        RemoveLocationNodes(IDs);
    };
}

TLocationTree::~TLocationTree() {
    dm_.LocationsDeletedByCascade = nullptr;
}

void TLocationTree::RemoveLocationNodes(const std::vector<int>& IDs) {
    // One pass over the tree for all of them, however many places went.
    const std::unordered_set<int> gone(IDs.begin(), IDs.end());
    std::vector<QTreeWidgetItem*> found;  // in pre-order, none inside another
    const std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* Node) {
        for (int i = 0; i < Node->childCount(); ++i) {
            QTreeWidgetItem* child = Node->child(i);
            // A matching node is taken with its whole subtree and not searched further, so no
            // found node lies inside another. Top-level folders themselves are never matched.
            if (gone.contains(NodeData(child))) {
                found.push_back(child);
            } else {
                visit(child);
            }
        }
    };
    for (int i = 0; i < tvLocations_.topLevelItemCount(); ++i) {
        visit(tvLocations_.topLevelItem(i));
    }
    // As with Delete Item, a selected place that goes leaves nothing
    // selected: the tree would make a neighbour current, a place the user
    // never selected, or its folder, which leaves the gone place shown.
    QTreeWidgetItem* current = tvLocations_.currentItem();
    // Contains also catches a current node lying inside a taken one; with no current node nothing
    // is changed.
    if (std::any_of(found.begin(), found.end(),
                    [current](const QTreeWidgetItem* Node) { return Contains(Node, current); })) {
        tvLocations_.setCurrentItem(nullptr);
        tvLocations_.clearSelection();
    }
    struct TTaken {
        QTreeWidgetItem* Parent;
        int Index;
        QTreeWidgetItem* Node;
    };
    // Taken out last first, so that each index is the one the node had
    // when it was taken; put back in the opposite order.
    std::vector<TTaken> taken;
    // Example: siblings at indexes 2 and 5 are taken 5 first, so index 2 still holds. Putting them
    // back 2 first and then 5 restores the original positions.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QTreeWidgetItem* parent = (*it)->parent();
        const int index = parent->indexOfChild(*it);
        taken.push_back({parent, index, parent->takeChild(index)});
    }
    // A failed store puts every node back and rethrows, so the cascade's transaction fails as a
    // whole.
    try {
        SaveTree(tvLocations_);
    } catch (...) {
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            it->Parent->insertChild(it->Index, it->Node);
        }
        throw;
    }
    // Taken items belong to this code until deleted; deleting them only after the store succeeded
    // is what lets them be reinserted on failure.
    for (const TTaken& t : taken) {
        DeleteNode(t.Node);
    }
    if (Hooks_.LocationChanged) {
        Hooks_.LocationChanged();
    }
}

void TLocationTree::Install(QTreeWidget& Tree) {
    Tree.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&Tree, &QWidget::customContextMenuRequested, this, [this, &Tree](const QPoint& at) {
        // The menu's states are set for this tree and its current item before the menu appears.
        ppmTreePopup(Tree);
        ppmTree_->popup(Tree.viewport()->mapToGlobal(at));
    });
    Tree.setItemDelegate(new RenameDelegate(*this, Tree));
    // Editing starts on a click on an already selected item or on the platform's edit key, never
    // on a double click.
    Tree.setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    Tree.setDragEnabled(true);
    Tree.setAcceptDrops(true);
    Tree.setDragDropMode(QAbstractItemView::DragDrop);
    Tree.setDefaultDropAction(Qt::MoveAction);
    // The filter goes on the viewport because a tree view's drag events are delivered to its
    // viewport.
    Tree.viewport()->installEventFilter(new DropFilter(*this, Tree));
}

QTreeWidget& TLocationTree::TreeOfMenu() const {
    // Before any menu has opened, commands act on the location tree.
    return MenuTree_ != nullptr ? *MenuTree_ : tvLocations_;
}

QTreeWidgetItem* TLocationTree::UnfiledFolder(QTreeWidget& Tree) const {
    return FindTopNodeByText(&Tree, kUnfiled);
}

// Only nodes directly inside top-level folders are bound; deeper nodes keep whatever data they
// had. All names are looked up in one call, and ids is read in step with nodes.
void TLocationTree::BindLocationIDs() {
    std::vector<QTreeWidgetItem*> nodes;
    std::vector<std::string> names;
    for (int i = 0; i < tvLocations_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* folder = tvLocations_.topLevelItem(i);
        for (int j = 0; j < folder->childCount(); ++j) {
            nodes.push_back(folder->child(j));
            names.push_back(nodes.back()->text(0).toStdString());
        }
    }
    const std::vector<int> ids = dm_.GetLocationIDsByNames(names);
    // A node's data is no text the view shows: the model tells no view of
    // it, which would look for the node's row among its thousands of
    // siblings each time.
    const QSignalBlocker quiet(tvLocations_.model());
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        SetNodeData(nodes[k], ids[k]);
    }
}

void TLocationTree::SaveTree(QTreeWidget& Tree) {
    const QByteArray stream = SaveTreeState(&Tree);
    dm_.SaveBlob(BlobName(Tree, tvLocations_),
                 std::vector<std::uint8_t>(stream.begin(), stream.end()));
}

void TLocationTree::LoadTree(QTreeWidget& Tree) {
    std::vector<std::uint8_t> stream;
    dm_.LoadBlob(BlobName(Tree, tvLocations_), stream);
    LoadTreeState(&Tree, QByteArray(reinterpret_cast<const char*>(stream.data()),
                                    static_cast<qsizetype>(stream.size())));
    // Only the location tree's nodes carry location IDs.
    if (&Tree == &tvLocations_) {
        BindLocationIDs();
    }
}

void TLocationTree::ppmTreePopup(QTreeWidget& Tree) {
    MenuTree_ = &Tree;
    const bool locations = &Tree == &tvLocations_;
    QTreeWidgetItem* node = Tree.currentItem();
    const bool gEActive = Hooks_.GEActive && Hooks_.GEActive();
    // Show Map appears only for a node inside a folder of the location tree, and only while the
    // earth view is embedded.
    miNavigateTo->setVisible(locations && node != nullptr && node->parent() != nullptr && gEActive);
    miCollapseAll->setEnabled(AnyTopNodeExpanded(&Tree));
    miExpandAll->setEnabled(AnyTopNodeCollapsed(&Tree));
    // Sorting needs a node inside a folder or a folder that has children.
    miSortNode->setEnabled(node != nullptr &&
                           (node->parent() != nullptr || node->childCount() > 0));
    miCutNode->setEnabled(true);
    // A cut node can be pasted only into the tree it was cut from.
    miPasteNode->setEnabled(FCutNode != nullptr && FCutNode->treeWidget() == &Tree);
    miAddTreeFolder->setEnabled(true);
    // Unfiled can never be deleted, and in the layers tree only folders can.
    miDelTreeItem->setEnabled(node != nullptr && !IsUnfiledText(node) &&
                              (locations || node->parent() == nullptr));
    // Properties is offered only for a location node at level 1 of the location tree.
    miTreeProperties->setVisible(locations && node != nullptr && NodeLevel(node) == 1);
}

void TLocationTree::miCollapseAllClick() {
    CollapseAllNodes(&TreeOfMenu());
}

void TLocationTree::miExpandAllClick() {
    ExpandAllNodes(&TreeOfMenu());
}

void TLocationTree::miSortNodeClick() {
    QTreeWidget& tree = TreeOfMenu();
    QTreeWidgetItem* node = tree.currentItem();
    if (node == nullptr) {
        return;
    }
    // A node inside a folder sorts that folder's children; a folder sorts its own children.
    QTreeWidgetItem* folder = node->parent() != nullptr ? node->parent() : node;
    QList<QTreeWidgetItem*> children = folder->takeChildren();
    // Sorted as a reader expects, not by the machine's locale (which may
    // be plain C): letters without regard to case first.
    std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return qv::CompareTextForSort(a->text(0).toStdString(), b->text(0).toStdString()) < 0;
    });
    folder->addChildren(children);
    // Taking the children out moved the selection to the folder; the node
    // the command was given on stays selected.
    tree.setCurrentItem(node);
}

void TLocationTree::miCutNodeClick() {
    // Nothing moves yet; with no current node this forgets any earlier cut.
    FCutNode = TreeOfMenu().currentItem();
}

void TLocationTree::miPasteNodeClick() {
    QTreeWidget& tree = TreeOfMenu();
    if (FCutNode == nullptr || FCutNode->treeWidget() != &tree) {
        return;
    }
    QTreeWidgetItem* target = tree.currentItem();
    // A non-null result means the node was moved; the panel is refreshed only for the location
    // tree.
    if (MoveTreeNode(&tree, FCutNode, target) != nullptr && Hooks_.LocationChanged &&
        &tree == &tvLocations_) {
        Hooks_.LocationChanged();
    }
}

void TLocationTree::miAddTreeFolderClick() {
    QTreeWidget& tree = TreeOfMenu();
    QTreeWidgetItem* selected = tree.currentItem();
    // With a node selected the folder is inserted by reference to that node's folder; with nothing
    // selected it is added at the top level.
    QTreeWidgetItem* folder =
        selected != nullptr
            ? InsertCheckedNode(&tree,
                                selected->parent() != nullptr ? selected->parent() : selected,
                                "New Folder")
            : AddCheckedNode(&tree, nullptr, "New Folder");
    tree.setCurrentItem(folder);
}

void TLocationTree::DeleteNode(QTreeWidgetItem* Node) {
    // Forgetting the cut node keeps FCutNode from pointing at a deleted item.
    if (FCutNode != nullptr && Contains(Node, FCutNode)) {
        FCutNode = nullptr;
    }
    delete Node;
}

void TLocationTree::miDelTreeItemClick() {
    QTreeWidget& tree = TreeOfMenu();
    QTreeWidgetItem* node = tree.currentItem();
    if (node == nullptr || IsUnfiledText(node)) {
        return;
    }
    // Confirmation is asked only when deleting a location row: a childless node at level 1 of the
    // location tree.
    if (node->childCount() == 0 && NodeLevel(node) == 1 && &tree == &tvLocations_) {
        const qv::DialogAnswer answer = Dialogs_.show(qv::standardMessage(
            qv::MessageKind::Confirmation, "Deleting a location cannot be undone.\r\nContinue?"));
        if (answer != qv::DialogAnswer::Yes) {
            return;
        }
    }
    // The selection is cleared before the node goes: a tree whose current
    // node is deleted makes its neighbour current, and the panel would show
    // a place the user never selected.
    tree.setCurrentItem(nullptr);
    tree.clearSelection();
    QTreeWidgetItem* unfiled = UnfiledFolder(tree);
    // A folder's children are copied into Unfiled with their data and check states, and then the
    // folder is deleted. No location row is deleted this way.
    if (node->childCount() > 0) {
        for (int i = 0; i < node->childCount(); ++i) {
            const QTreeWidgetItem* child = node->child(i);
            QTreeWidgetItem* copy = AddCheckedChildNode(&tree, unfiled, child->text(0));
            SetNodeData(copy, NodeData(child));
            CopyNodeChecked(&tree, child, copy);
            if (FCutNode == child) {
                FCutNode = copy;  // the same location, moved
            }
        }
        if (unfiled != nullptr) {
            unfiled->setExpanded(true);
        }
        DeleteNode(node);
    } else if (NodeLevel(node) == 1 && &tree == &tvLocations_) {
        DeleteLocation(NodeData(node));
    } else {
        DeleteNode(node);
    }
}

void TLocationTree::miTreePropertiesClick() {
    QTreeWidgetItem* node = tvLocations_.currentItem();
    if (node == nullptr || NodeLevel(node) != 1 || !Hooks_.EditLocation) {
        return;
    }
    const int id = NodeData(node);
    if (Hooks_.EditLocation(id, false) == 1) {
        // The name is read back from the data module, because the dialog may have changed it.
        node->setText(0, QString::fromStdString(dm_.GetLocationName(id)));
        if (Hooks_.LocationChanged) {
            Hooks_.LocationChanged();
        }
    }
}

void TLocationTree::miNavigateToClick() {
    QTreeWidgetItem* node = tvLocations_.currentItem();
    if (node != nullptr && node->parent() != nullptr && Hooks_.ShowMap) {
        Hooks_.ShowMap(NodeData(node));
    }
}

bool TLocationTree::tvDragOver(QTreeWidget& Tree, QTreeWidgetItem* Dragged,
                               QTreeWidgetItem* Over) const {
    // Refuses a drag from another tree or widget, a drop on empty space, and a drop of a node on
    // itself.
    return Dragged != nullptr && Dragged->treeWidget() == &Tree && Over != nullptr &&
           Over != Dragged;
}

void TLocationTree::tvDragDrop(QTreeWidget& Tree, QTreeWidgetItem* Dragged,
                               QTreeWidgetItem* Target) {
    // Contains also covers Dragged being FCutNode; after a successful move the cut is forgotten
    // whenever it was the dragged node or inside it.
    const bool wasCut = Dragged == FCutNode || (FCutNode != nullptr && Contains(Dragged, FCutNode));
    QTreeWidgetItem* node = Dragged;
    if (MoveTreeNode(&Tree, node, Target) != nullptr) {
        if (wasCut) {
            FCutNode = nullptr;
        }
        if (&Tree == &tvLocations_ && Hooks_.LocationChanged) {
            Hooks_.LocationChanged();
        }
    }
}

bool TLocationTree::tvEditing(QTreeWidget& Tree, QTreeWidgetItem* Node) const {
    if (Node == nullptr || IsUnfiledText(Node)) {
        return false;
    }
    // Unfiled is never renamed; in the location tree any other node may be, but in the layers tree
    // only folders.
    return &Tree == &tvLocations_ || Node->parent() == nullptr;
}

void TLocationTree::tvEdited(QTreeWidget& Tree, QTreeWidgetItem* Node, const QString& Text) {
    if (Node == nullptr) {
        return;
    }
    const QString name = CleanNodeName(Text);
    // The length is checked after cleaning: a 51-character name gives "This one has 51."
    if (name.size() > kMaxNameLength) {
        Dialogs_.show(qv::standardMessage(
            qv::MessageKind::Error, "Names can be at most 50 characters long.\r\nThis one has " +
                                        std::to_string(name.size()) + "."));
        return;
    }
    // Folders live only in the tree: their names must be unique among the top-level nodes, and a
    // rename touches no database row.
    if (Node->parent() == nullptr) {
        for (int i = 0; i < Tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem* other = Tree.topLevelItem(i);
            if (other != Node && SameNodeText(other->text(0), name)) {
                Dialogs_.show(qv::standardMessage(
                    qv::MessageKind::Error,
                    "Folder names must be unique.\r\nThis one already exists."));
                return;
            }
        }
        Node->setText(0, name);
        return;
    }
    // A layers node that is not a folder is never renamed here; tvEditing already refuses it.
    if (&Tree != &tvLocations_) {
        return;
    }
    const int id = NodeData(Node);
    if (const std::string taken = LocationNameTaken(dm_, name, id); !taken.empty()) {
        Dialogs_.show(qv::standardMessage(qv::MessageKind::Error, taken));
        return;
    }
    qv::Table& locations = dm_.tblLocations;
    // Filtering is turned off so that Locate can find any location row.
    locations.SetFiltered(false);
    if (!locations.Locate("ID", qv::Value(static_cast<std::int64_t>(id)))) {
        return;
    }
    // The row's new name and the stored tree are kept together: Release is reached only when Post
    // and SaveTree have both succeeded.
    qv::Savepoint together(*dm_.Database());
    locations.Edit();
    locations.FieldByName("Name").SetAsString(name.toStdString());
    try {
        locations.Post();
    } catch (const std::exception& e) {
        // The old name stays, and the user is told why.
        locations.Cancel();
        Dialogs_.show(qv::standardMessage(qv::MessageKind::Error, e.what()));
        return;
    }
    Node->setText(0, name);
    SaveTree(tvLocations_);
    together.Release();
}

void TLocationTree::DeleteLocation(int ID) {
    qv::Table& locations = dm_.tblLocations;
    locations.SetFiltered(false);
    // When no row has this ID, nothing is deleted and the node stays.
    if (locations.Locate("ID", qv::Value(static_cast<std::int64_t>(ID)))) {
        // The row's deletion, the node's removal and the stored tree go together: Release is
        // reached only when the deletion and the store have both succeeded.
        qv::Savepoint together(*dm_.Database());
        locations.Delete();
        if (QTreeWidgetItem* node = FindChildNodeByData(&tvLocations_, ID)) {
            DeleteNode(node);
        }
        SaveTree(tvLocations_);
        together.Release();
    }
}
