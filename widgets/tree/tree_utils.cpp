/*
 * Helpers for a QTreeWidget used as an editable outline: check-tree marking, a per-node integer in
 * UserRole of column 0, searches, adding and moving nodes, and a line-based text format for saving
 * and restoring the tree. Check-tree status is a dynamic property read whenever a node is made, so
 * nodes made before MarkAsCheckTree get no check box unless EnableNodeCheckBox adds one. The add,
 * insert and check-setting functions block the tree's signals while they work. Loading builds
 * nodes apart from the tree, adds them in one step, then expands them by row paths.
 */
#include "widgets/tree_utils.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr const char* kCheckTreeProperty = "quorvaneCheckTree";

// Every node in pre-order.
void ForEachNode(const QTreeWidget* tree, const std::function<bool(QTreeWidgetItem*)>& visit) {
    // A false from visit stops the whole walk, not just the branch: it passes up through every
    // level and ends the top-level loop.
    std::function<bool(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        if (!visit(node)) {
            return false;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            if (!walk(node->child(i))) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!walk(tree->topLevelItem(i))) {
            return;
        }
    }
}

QTreeWidgetItem* FindBelowTop(const QTreeWidget* tree,
                              const std::function<bool(const QTreeWidgetItem*)>& match) {
    QTreeWidgetItem* found = nullptr;
    ForEachNode(tree, [&](QTreeWidgetItem* node) {
        // Top-level nodes are visited but never matched; the first match in pre-order wins.
        if (node->parent() != nullptr && match(node)) {
            found = node;
            return false;
        }
        return true;
    });
    return found;
}

QTreeWidgetItem* NewNode(QTreeWidget* tree, const QString& text) {
    auto* node = new QTreeWidgetItem(QStringList{text});
    // Every new node can be renamed, dragged and dropped on; in a check tree it also gets an
    // unchecked box.
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                   Qt::ItemIsDropEnabled);
    if (IsCheckTree(tree)) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    }
    return node;
}

// Inserts Node at Index of Parent's children (the top level when none).
void Place(QTreeWidget* tree, QTreeWidgetItem* parent, int index, QTreeWidgetItem* node) {
    if (parent != nullptr) {
        parent->insertChild(index, node);
    } else {
        tree->insertTopLevelItem(index, node);
    }
}

int IndexIn(const QTreeWidget* tree, QTreeWidgetItem* node) {
    return node->parent() != nullptr ? node->parent()->indexOfChild(node)
                                     : tree->indexOfTopLevelItem(node);
}

// The 32 characters where Windows-1252 differs from Latin-1 (0x80..0x9F);
// 0 marks the five unassigned codes, read as the C1 control of that code.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void MarkAsCheckTree(QTreeWidget* Tree) {
    Tree->setProperty(kCheckTreeProperty, true);
}

bool IsCheckTree(const QTreeWidget* Tree) {
    return Tree != nullptr && Tree->property(kCheckTreeProperty).toBool();
}

int NodeData(const QTreeWidgetItem* Node) {
    // Returns 0 both for a null node and for one whose data was never set.
    return Node != nullptr ? Node->data(0, Qt::UserRole).toInt() : 0;
}

void SetNodeData(QTreeWidgetItem* Node, int Data) {
    Node->setData(0, Qt::UserRole, Data);
}

int NodeLevel(const QTreeWidgetItem* Node) {
    int level = 0;
    for (const QTreeWidgetItem* p = Node->parent(); p != nullptr; p = p->parent()) {
        ++level;
    }
    return level;
}

bool AnyTopNodeCollapsed(const QTreeWidget* Tree) {
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = Tree->topLevelItem(i);
        // Only a top node with children counts as collapsed, whereas an expanded childless one
        // does count in AnyTopNodeExpanded.
        if (node->childCount() > 0 && !node->isExpanded()) {
            return true;
        }
    }
    return false;
}

bool AnyTopNodeExpanded(const QTreeWidget* Tree) {
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        if (Tree->topLevelItem(i)->isExpanded()) {
            return true;
        }
    }
    return false;
}

void ExpandAllNodes(QTreeWidget* Tree) {
    ForEachNode(Tree, [](QTreeWidgetItem* node) {
        node->setExpanded(true);
        return true;
    });
}

void CollapseAllNodes(QTreeWidget* Tree) {
    ForEachNode(Tree, [](QTreeWidgetItem* node) {
        node->setExpanded(false);
        return true;
    });
}

bool SameNodeText(const QString& A, const QString& B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (qsizetype i = 0; i < A.size(); ++i) {
        // Only ASCII A to Z fold: "Peaks" matches "PEAKS", but other letters must match exactly.
        auto fold = [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u;
        };
        if (fold(A[i]) != fold(B[i])) {
            return false;
        }
    }
    return true;
}

QTreeWidgetItem* FindTopNodeByText(const QTreeWidget* Tree, const QString& Text) {
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        if (SameNodeText(Tree->topLevelItem(i)->text(0), Text)) {
            return Tree->topLevelItem(i);
        }
    }
    return nullptr;
}

QTreeWidgetItem* FindChildNodeByText(const QTreeWidget* Tree, const QString& Text) {
    return FindBelowTop(
        Tree, [&](const QTreeWidgetItem* node) { return SameNodeText(node->text(0), Text); });
}

QTreeWidgetItem* FindChildNodeByData(const QTreeWidget* Tree, int Data) {
    return FindBelowTop(Tree, [&](const QTreeWidgetItem* node) { return NodeData(node) == Data; });
}

void EnableNodeCheckBox(QTreeWidget* Tree, QTreeWidgetItem* Node) {
    if (IsCheckTree(Tree) && Node != nullptr) {
        // The blocker lasts to the end of the block, so neither the flag change nor the state
        // change is signalled.
        const QSignalBlocker quiet(Tree);
        Node->setFlags(Node->flags() | Qt::ItemIsUserCheckable);
        // An existing check state is kept; only a node without one gets Unchecked.
        if (!Node->data(0, Qt::CheckStateRole).isValid()) {
            Node->setData(0, Qt::CheckStateRole, Qt::Unchecked);
        }
    }
}

QTreeWidgetItem* AddCheckedNode(QTreeWidget* Tree, QTreeWidgetItem* Sibling, const QString& Text) {
    const QSignalBlocker quiet(Tree);
    // The node is appended last in Sibling's level; a null Sibling or a top-level one puts it last
    // among the top-level nodes.
    QTreeWidgetItem* parent = Sibling != nullptr ? Sibling->parent() : nullptr;
    QTreeWidgetItem* node = NewNode(Tree, Text);
    Place(Tree, parent, parent != nullptr ? parent->childCount() : Tree->topLevelItemCount(), node);
    return node;
}

QTreeWidgetItem* InsertCheckedNode(QTreeWidget* Tree, QTreeWidgetItem* Sibling,
                                   const QString& Text) {
    if (Sibling == nullptr) {
        return AddCheckedNode(Tree, nullptr, Text);
    }
    const QSignalBlocker quiet(Tree);
    QTreeWidgetItem* node = NewNode(Tree, Text);
    // Taking Sibling's row puts the new node just before Sibling.
    Place(Tree, Sibling->parent(), IndexIn(Tree, Sibling), node);
    return node;
}

QTreeWidgetItem* AddCheckedChildNode(QTreeWidget* Tree, QTreeWidgetItem* Parent,
                                     const QString& Text) {
    const QSignalBlocker quiet(Tree);
    QTreeWidgetItem* node = NewNode(Tree, Text);
    Place(Tree, Parent, Parent != nullptr ? Parent->childCount() : Tree->topLevelItemCount(), node);
    return node;
}

void SetNodeCheckedSilently(QTreeWidget* Tree, QTreeWidgetItem* Node, bool Checked) {
    if (IsCheckTree(Tree) && Node != nullptr) {
        const QSignalBlocker quiet(Tree);
        // This acts only in a check tree; elsewhere nothing changes.
        Node->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    }
}

bool NodeChecked(const QTreeWidgetItem* Node) {
    // Partially checked counts as not checked.
    return Node != nullptr && Node->checkState(0) == Qt::Checked;
}

void CopyNodeChecked(QTreeWidget* Tree, const QTreeWidgetItem* Source, QTreeWidgetItem* Target) {
    SetNodeCheckedSilently(Tree, Target, NodeChecked(Source));
}

QTreeWidgetItem* MoveTreeNode(QTreeWidget* Tree, QTreeWidgetItem*& Node, QTreeWidgetItem* Target) {
    // The node is re-created at the target and the old one deleted. Node is then set to null so
    // the caller's pointer does not dangle. With no node, or a drop on itself, the function
    // returns null and changes nothing.
    if (Node == nullptr || Node == Target) {
        return nullptr;
    }
    QTreeWidgetItem* moved = nullptr;
    const bool nodeTop = Node->parent() == nullptr;
    // A null target appends at the top level. For a top-level target, a top node goes just before
    // it, and a child node becomes its last child and opens it. For a child target, a top node
    // goes before the target's parent, and a child node goes just before the target.
    if (Target == nullptr) {
        moved = AddCheckedNode(Tree, nullptr, Node->text(0));
    } else if (Target->parent() == nullptr) {
        moved = nodeTop ? InsertCheckedNode(Tree, Target, Node->text(0))
                        : AddCheckedChildNode(Tree, Target, Node->text(0));
        if (!nodeTop) {
            Target->setExpanded(true);
        }
    } else {
        moved = InsertCheckedNode(Tree, nodeTop ? Target->parent() : Target, Node->text(0));
    }
    SetNodeData(moved, NodeData(Node));
    CopyNodeChecked(Tree, Node, moved);
    // The text, data and check state of Node's direct children are copied under the new node.
    for (int i = 0; i < Node->childCount(); ++i) {
        const QTreeWidgetItem* child = Node->child(i);
        QTreeWidgetItem* copy = AddCheckedChildNode(Tree, moved, child->text(0));
        SetNodeData(copy, NodeData(child));
        CopyNodeChecked(Tree, child, copy);
    }
    delete Node;  // with its subtree; the tree lets go of it
    Node = nullptr;
    Tree->setCurrentItem(moved);
    return moved;
}

namespace {

constexpr char kEscape = '\\';

// Control characters would end or shift a line; the escape character itself
// must not be read as one.
bool NeedsEscape(unsigned char Byte) {
    return Byte < 0x20 || Byte == 0x7F || Byte == kEscape;
}

QByteArray EscapeText(const QByteArray& Text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray escaped;
    escaped.reserve(Text.size());
    for (const char c : Text) {
        const auto byte = static_cast<unsigned char>(c);
        // Each such byte becomes a backslash and two upper-case hex digits: a tab (0x09) gives
        // "\09", a backslash "\5C". All other bytes, including those of UTF-8 sequences, pass
        // unchanged.
        if (NeedsEscape(byte)) {
            escaped += kEscape;
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Lower-case digits are accepted too, although EscapeText writes upper case.
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A backslash not followed by two hexadecimal digits stands for itself.
QByteArray UnescapeText(const QByteArray& Text) {
    QByteArray text;
    text.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // The test i + 2 < size ensures both digits exist: "\5C" at the very end decodes, but a
        // lone "\5" at the end is kept as it is.
        if (Text[i] == kEscape && i + 2 < Text.size() && HexValue(Text[i + 1]) >= 0 &&
            HexValue(Text[i + 2]) >= 0) {
            text += static_cast<char>(HexValue(Text[i + 1]) * 16 + HexValue(Text[i + 2]));
            i += 2;
        } else {
            text += Text[i];
        }
    }
    return text;
}

}  // namespace

QByteArray SaveTreeState(const QTreeWidget* Tree) {
    const bool checkTree = IsCheckTree(Tree);
    QByteArray stream = QByteArray(kTreeStateMarker) + "\r\n";
    // A node's expanded state is asked by its model index, made from its
    // row as the walk counts it: a node asked itself finds its row by
    // searching its siblings, which over a folder of thousands of places
    // costs their square.
    const QAbstractItemModel* model = Tree->model();
    const std::function<void(QTreeWidgetItem*, const QModelIndex&, int)> write =
        [&](QTreeWidgetItem* Node, const QModelIndex& Index, int Level) {
            stream += QByteArray(Level, '\t');
            // Each line holds one tab per level, then '-' if expanded or '+' if not, then '1' or
            // '0' for the check state ('2' outside a check tree), then the escaped text. A
            // collapsed, checked level-1 node "Peaks" gives a tab, "+1Peaks" and CRLF.
            stream += Tree->isExpanded(Index) ? '-' : '+';
            stream += checkTree ? (NodeChecked(Node) ? '1' : '0') : '2';
            stream += EscapeText(Node->text(0).toUtf8());
            stream += "\r\n";
            for (int i = 0; i < Node->childCount(); ++i) {
                write(Node->child(i), model->index(i, 0, Index), Level + 1);
            }
        };
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        write(Tree->topLevelItem(i), model->index(i, 0), 0);
    }
    return stream;
}

void LoadTreeState(QTreeWidget* Tree, const QByteArray& Stream) {
    const QSignalBlocker quiet(Tree);
    Tree->clear();
    QList<QByteArray> lines = Stream.split('\n');
    const QByteArray first = lines.isEmpty() ? QByteArray() : lines.front().trimmed();
    // The first line picks the format. kTreeStateMarker means escaped UTF-8, kTreeStateMarkerV2
    // plain UTF-8, and anything else Windows-1252, in which case the first line is read as a node
    // too.
    const bool escaped = first == kTreeStateMarker;
    const bool utf8 = escaped || first == kTreeStateMarkerV2;
    if (utf8) {
        lines.removeFirst();
    }
    // The nodes are made apart from the tree and put into it at once, so
    // that the view lays out its rows once rather than at every node. The
    // expanded ones are then found by their rows from the top.
    const bool checkTree = IsCheckTree(Tree);
    std::vector<std::unique_ptr<QTreeWidgetItem>> top;  // each with its children
    std::vector<std::vector<int>> expanded;
    // The most recent node of each level and its rows from the top: a
    // line's parent is the last node one level up.
    std::vector<QTreeWidgetItem*> lastOfLevel;
    std::vector<int> rows;
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty()) {
            continue;
        }
        int level = 0;
        while (level < line.size() && line[level] == '\t') {
            ++level;
        }
        const QByteArray rest = escaped ? UnescapeText(line.mid(level)) : line.mid(level);
        // A line more than one level deeper than any parent can be is read
        // as the deepest level that has a parent.
        level = std::min<int>(level, static_cast<int>(lastOfLevel.size()));
        QTreeWidgetItem* parent =
            level > 0 ? lastOfLevel[static_cast<std::size_t>(level - 1)] : nullptr;
        const QString text = utf8 ? QString::fromUtf8(rest) : FromWindows1252(rest);
        // Dropping two characters removes the expand and check marks; a line shorter than that
        // gives an empty text.
        std::unique_ptr<QTreeWidgetItem> made(NewNode(Tree, text.mid(2)));
        QTreeWidgetItem* node = made.get();
        // rows becomes the path of row numbers from the top: the second child of the first top
        // node gives {0, 1}. Trimming to level first drops the rows of finished deeper branches.
        rows.resize(static_cast<std::size_t>(level));
        if (parent != nullptr) {
            rows.push_back(parent->childCount());
            // Ownership passes to the parent item; top-level nodes stay in top until the tree
            // takes them.
            parent->addChild(made.release());
        } else {
            rows.push_back(static_cast<int>(top.size()));
            top.push_back(std::move(made));
        }
        if (text.startsWith(u'-')) {
            // A copy of the path is kept, since rows changes with the next line.
            expanded.push_back(rows);
        }
        if (checkTree) {
            // Character 1 decides: "1" means checked, anything else unchecked.
            node->setCheckState(0, text.mid(1, 1) == u"1" ? Qt::Checked : Qt::Unchecked);
        }
        // Deeper entries are forgotten, so a later line cannot attach to a finished branch.
        lastOfLevel.resize(static_cast<std::size_t>(level));
        lastOfLevel.push_back(node);
    }
    QList<QTreeWidgetItem*> nodes;
    for (std::unique_ptr<QTreeWidgetItem>& node : top) {
        nodes.push_back(node.release());
    }
    Tree->addTopLevelItems(nodes);
    const QAbstractItemModel* model = Tree->model();
    for (const std::vector<int>& path : expanded) {
        QModelIndex index;
        for (const int row : path) {
            index = model->index(row, 0, index);
        }
        Tree->setExpanded(index, true);
    }
    Tree->viewport()->update();
}

QString FromWindows1252(const QByteArray& Bytes) {
    QString text;
    text.reserve(Bytes.size());
    for (const char byte : Bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Only bytes 0x80 to 0x9F go through the table. A 0 entry there, and every other byte,
        // gives the code point with the same number, so 0xE9 gives U+00E9.
        const char16_t high = (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : 0;
        text += QChar(high != 0 ? high : static_cast<char16_t>(b));
    }
    return text;
}
