#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TdmQuorvane;
namespace qv {
class DialogService;
}

// The commands and rules shared by the location tree and the layers tree:
// the pop-up menu, cut and paste, drag and drop, renaming in place, adding
// and deleting folders, and deleting locations.
//
// Folders live only in the tree. The location tree is stored as the blob
// "tvLocations" when the program closes and, so that a crash cannot leave
// a location row without its node, also right after every change that
// touches a location row, in the same transaction as that row; the layers
// tree ("tvLayers") is stored at close only.
class TLocationTree : public QObject {
  public:
    // What the tree needs of the rest of the program; each may be empty.
    struct THooks {
        std::function<bool()> GEActive;                       // the earth view is embedded
        std::function<int(int ID, bool IsNew)> EditLocation;  // a location dialog; 1 saved
        std::function<void()> LocationChanged;                // refresh the properties panel
        std::function<void(int ID)> ShowMap;                  // "Show Map"
    };

    TLocationTree(TdmQuorvane& dm, qv::DialogService& Dialogs, QTreeWidget& tvLocations,
                  QTreeWidget& tvLayers, THooks Hooks);
    ~TLocationTree() override;

    // Binds every location node to the ID of the location of its name (-1
    // when none).
    void BindLocationIDs();
    // The nodes of locations that a country's or time zone's cascade deleted
    // go, and the tree is stored, in that cascade's transaction; when storing
    // fails the nodes come back and the error undoes the deletion.
    void RemoveLocationNodes(const std::vector<int>& IDs);
    // Stores a tree as its blob ("tvLocations" or "tvLayers").
    void SaveTree(QTreeWidget& Tree);
    void LoadTree(QTreeWidget& Tree);

    // The menu's items are enabled and shown for the tree it opens on.
    void ppmTreePopup(QTreeWidget& Tree);
    QMenu& Menu() { return *ppmTree_; }

    void miCollapseAllClick();
    void miExpandAllClick();
    void miSortNodeClick();
    void miCutNodeClick();
    void miPasteNodeClick();
    void miAddTreeFolderClick();
    void miDelTreeItemClick();
    void miTreePropertiesClick();
    void miNavigateToClick();

    // Dropping Node on Target (none: below the last node) of the same tree.
    bool tvDragOver(QTreeWidget& Tree, QTreeWidgetItem* Dragged, QTreeWidgetItem* Over) const;
    void tvDragDrop(QTreeWidget& Tree, QTreeWidgetItem* Dragged, QTreeWidgetItem* Target);
    // Renaming in place: whether Node may be edited, and the confirmed text.
    bool tvEditing(QTreeWidget& Tree, QTreeWidgetItem* Node) const;
    void tvEdited(QTreeWidget& Tree, QTreeWidgetItem* Node, const QString& Text);

    // Deletes the location row with this ID (with its maps, results and
    // weather) and its node.
    void DeleteLocation(int ID);

    QTreeWidgetItem* CutNode() const { return FCutNode; }

    static constexpr int kMaxNameLength = 50;

  private:
    QTreeWidget& TreeOfMenu() const;
    QTreeWidgetItem* UnfiledFolder(QTreeWidget& Tree) const;
    // Deletes Node; a remembered cut node inside it is forgotten.
    void DeleteNode(QTreeWidgetItem* Node);
    void Install(QTreeWidget& Tree);

    TdmQuorvane& dm_;
    qv::DialogService& Dialogs_;
    QTreeWidget& tvLocations_;
    QTreeWidget& tvLayers_;
    THooks Hooks_;
    QTreeWidget* MenuTree_ = nullptr;
    QTreeWidgetItem* FCutNode = nullptr;
    std::unique_ptr<QMenu> ppmTree_;
    QAction* miNavigateTo = nullptr;
    QAction* miCollapseAll = nullptr;
    QAction* miExpandAll = nullptr;
    QAction* miSortNode = nullptr;
    QAction* miCutNode = nullptr;
    QAction* miPasteNode = nullptr;
    QAction* miAddTreeFolder = nullptr;
    QAction* miDelTreeItem = nullptr;
    QAction* miTreeProperties = nullptr;
};

// Why Name (cleaned) cannot be the name of the location ID: another location
// has it, without regard to case (the tree finds its places by name); empty
// when it can. Moves the current row of tblLocations.
std::string LocationNameTaken(TdmQuorvane& dm, const QString& Name, int ID);

// A name as the tree takes it: blanks and control characters trimmed at both
// ends, control characters inside replaced by blanks.
QString CleanNodeName(const QString& Text);
