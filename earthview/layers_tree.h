#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
namespace qv {
class DialogService;
}

// The information message after new layers were added to the tree.
inline constexpr const char* kNewLayersText =
    "New Google layers were added in the \"Unfiled\" folder.";

// The check-box tree of the viewer's layers: top-level nodes are folders of
// the user's making (among them "Unfiled"), their children are layers named
// as the viewer names them. A folder's mark is a master switch: unchecked,
// it hides all its layers; checked, each layer shows by its own mark. Marks
// never cascade. A click sends the clicked node's state after the click to
// the viewer, and so does a change of a mark from the keyboard.
class TLayersTree final : public QObject {
  public:
    // Shows or hides one layer of the viewer; may throw.
    using TShowLayer = std::function<void(const QString& LayerName, bool Visible)>;
    // Whether the viewer's view is embedded (the panel's Active).
    using TIsActive = std::function<bool()>;

    // Sets up Tree (check boxes without tristate, indent, hint) and watches
    // its mouse and keyboard; an error of the viewer goes to Dialogs.
    TLayersTree(QTreeWidget& Tree, TShowLayer ShowLayer, TIsActive IsActive,
                qv::DialogService& Dialogs);

    // After the view was embedded, the merge of the tree with the viewer's
    // layers: ApplyToViewer, then AddUnknownLayers with the viewer's list.
    // An error of the viewer is shown and the merge goes on. True when new
    // layers were added.
    bool ViewEmbedded(const QStringList& ViewerLayers);
    // After the view was embedded: every folder, in order, by the folder
    // rule.
    void ApplyToViewer();
    // After the view was embedded: each name of Layers that no layer node
    // has (in any letter case) is added unchecked under "Unfiled" (a
    // top-level node when there is no such folder). True when any was.
    bool AddUnknownLayers(const QStringList& Layers);

    void tvLayersMouseDown(const QPoint& Position);
    void tvLayersMouseUp();
    // Sends Node's state to the viewer (nothing unless the view is embedded).
    void tvLayersToggled(QTreeWidgetItem* Node);

    // The node under the pointer when a button went down; none after the
    // button came up or once the node is deleted.
    QTreeWidgetItem* FClickedLayer() const;

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void SendFolder(QTreeWidgetItem* Folder);

    QTreeWidget& Tree_;
    // The tree's viewport, kept so that the filter tells the two apart by
    // address alone: it also sees the events of the tree's own destruction,
    // when the tree is no longer one to ask.
    const QObject* const Viewport_;
    TShowLayer ShowLayer_;
    TIsActive IsActive_;
    qv::DialogService& Dialogs_;
    QPersistentModelIndex Clicked_;
    bool KeyboardToggle_ = false;
};
