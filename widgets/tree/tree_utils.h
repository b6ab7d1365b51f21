#pragma once

#include <QByteArray>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Operations shared by the two trees of the main window: the location tree
// (folders with locations under them) and the check tree of earth-view
// layers. A node's data is one integer (a location's ID) kept in the item's
// Qt::UserRole. A check tree is a QTreeWidget marked with
// MarkAsCheckTree; its nodes carry check boxes and its "toggled" handler is
// connected to QTreeWidget::itemChanged, so that setting a mark from code
// with signals blocked runs no handler.

void MarkAsCheckTree(QTreeWidget* Tree);
bool IsCheckTree(const QTreeWidget* Tree);

int NodeData(const QTreeWidgetItem* Node);
void SetNodeData(QTreeWidgetItem* Node, int Data);
// 0 at the top level.
int NodeLevel(const QTreeWidgetItem* Node);

// True when some top-level node has children and is not expanded.
bool AnyTopNodeCollapsed(const QTreeWidget* Tree);
// True when some top-level node is expanded.
bool AnyTopNodeExpanded(const QTreeWidget* Tree);
void ExpandAllNodes(QTreeWidget* Tree);
void CollapseAllNodes(QTreeWidget* Tree);

// Texts compare with the letters A to Z folded to lower case, nothing else.
bool SameNodeText(const QString& A, const QString& B);
QTreeWidgetItem* FindTopNodeByText(const QTreeWidget* Tree, const QString& Text);
// Below the top level, in pre-order.
QTreeWidgetItem* FindChildNodeByText(const QTreeWidget* Tree, const QString& Text);
QTreeWidgetItem* FindChildNodeByData(const QTreeWidget* Tree, int Data);

// In a check tree the node shows a check box; nothing otherwise.
void EnableNodeCheckBox(QTreeWidget* Tree, QTreeWidgetItem* Node);
// After the last node of Sibling's level (the end of the top level when
// Sibling is none); unchecked.
QTreeWidgetItem* AddCheckedNode(QTreeWidget* Tree, QTreeWidgetItem* Sibling, const QString& Text);
// Just before Sibling; unchecked.
QTreeWidgetItem* InsertCheckedNode(QTreeWidget* Tree, QTreeWidgetItem* Sibling,
                                   const QString& Text);
// The last child of Parent (the end of the top level when Parent is none);
// unchecked.
QTreeWidgetItem* AddCheckedChildNode(QTreeWidget* Tree, QTreeWidgetItem* Parent,
                                     const QString& Text);
// In a check tree, sets the mark with the tree's signals blocked, so no
// toggled handler runs; nothing otherwise.
void SetNodeCheckedSilently(QTreeWidget* Tree, QTreeWidgetItem* Node, bool Checked);
bool NodeChecked(const QTreeWidgetItem* Node);
void CopyNodeChecked(QTreeWidget* Tree, const QTreeWidgetItem* Source, QTreeWidgetItem* Target);

// Moves Node with its children next to or under Target (none: to the end of
// the top level):
//   top-level Target, top-level Node:   just before Target
//   top-level Target, child Node:       last child of Target, Target expanded
//   child Target, child Node:           just before Target, same parent
//   child Target, top-level Node:       just before Target's parent
// The new node takes the text, data and check mark (no toggled handler
// runs), its children are re-created in order, the old node is deleted and
// Node is cleared; the new node becomes the selected one. Nothing happens
// (result none) when Node is none or is Target itself.
QTreeWidgetItem* MoveTreeNode(QTreeWidget* Tree, QTreeWidgetItem*& Node, QTreeWidgetItem* Target);

// The tree-state stream: one line per node in pre-order, the level in TABs,
// "-" expanded or "+" collapsed, "1"/"0" checked in a check tree or "2" in
// any other, the text, CR LF. Written as UTF-8 after the marker line
// kTreeStateMarker, with every control character of the text and the
// backslash written as "\" and two hexadecimal digits (a line feed as
// "\0A"), so that any text reads back exactly. A stream with the marker of
// the version before (kTreeStateMarkerV2) holds its texts unescaped; one
// without a marker was written in the Windows-1252 code page and is read as
// such.
inline constexpr const char* kTreeStateMarker = "#quorvane-tree-state 3 utf-8";
inline constexpr const char* kTreeStateMarkerV2 = "#quorvane-tree-state 2 utf-8";
QByteArray SaveTreeState(const QTreeWidget* Tree);
// Replaces the tree's nodes with those of Stream (an empty stream: none);
// expanded states and, in a check tree, check marks are restored without
// running handlers. Node data is 0; the caller binds IDs.
void LoadTreeState(QTreeWidget* Tree, const QByteArray& Stream);

// Windows-1252 bytes as text (the code page of streams without the marker).
QString FromWindows1252(const QByteArray& Bytes);
