/*
 * Keeps the viewer's layer visibility in step with a check-box tree whose top-level folders gate
 * their child layers. State reaches the viewer by three paths that end in SendFolder or
 * ShowLayer_. A mouse click remembers the node on press and sends it after the tree has applied
 * the release. A Space or Select key is heeded through itemChanged only while the tree handles
 * that key. ApplyToViewer sends everything after embedding. Marks changed by code send nothing,
 * and an exception from ShowLayer_ is caught at each entry point and shown as an error dialog.
 */
#include "earthview/layers_tree.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/dialogs.h"
#include "platform/exception.h"

namespace {

bool IsChecked(const QTreeWidgetItem* item) {
    return item->checkState(0) == Qt::Checked;
}

// Equal texts, ignoring the case of A to Z only.
bool SameText(const QString& a, const QString& b) {
    // Folding keeps the number of code units, so differing sizes mean differing texts; letters
    // outside A to Z must match exactly, so "É" and "é" differ.
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (fold(x) != fold(y)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TLayersTree::TLayersTree(QTreeWidget& Tree, TShowLayer ShowLayer, TIsActive IsActive,
                         qv::DialogService& Dialogs)
    : QObject(&Tree),
      Tree_(Tree),
      Viewport_(Tree.viewport()),
      ShowLayer_(std::move(ShowLayer)),
      IsActive_(std::move(IsActive)),
      Dialogs_(Dialogs) {
    Tree_.setIndentation(19);
    Tree_.setToolTip("Drag and drop or right-click to organize");
    Tree_.setHeaderHidden(true);
    // Parented to the tree, this object goes when the tree does; the viewport brings mouse events,
    // the tree itself key events.
    Tree_.viewport()->installEventFilter(this);
    Tree_.installEventFilter(this);
    // Clicks and code also fire itemChanged; only keyboard changes are sent here, while clicks go
    // through tvLayersMouseUp.
    QObject::connect(&Tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (KeyboardToggle_) {
            tvLayersToggled(item);
        }
    });
}

QTreeWidgetItem* TLayersTree::FClickedLayer() const {
    return Clicked_.isValid() ? Tree_.itemFromIndex(Clicked_) : nullptr;
}

void TLayersTree::tvLayersMouseDown(const QPoint& Position) {
    // A press on empty space gives an invalid index, so the release that follows sends nothing.
    Clicked_ = QPersistentModelIndex(Tree_.indexAt(Position));
}

void TLayersTree::tvLayersMouseUp() {
    // The node pressed is the one sent, even when the release happens over another node; clearing
    // afterwards makes each press send at most once.
    if (QTreeWidgetItem* node = FClickedLayer()) {
        tvLayersToggled(node);
    }
    Clicked_ = QPersistentModelIndex();
}

void TLayersTree::SendFolder(QTreeWidgetItem* Folder) {
    const bool folderChecked = IsChecked(Folder);
    for (int i = 0; i < Folder->childCount(); ++i) {
        const QTreeWidgetItem* layer = Folder->child(i);
        // A layer shows only when both its folder and its own mark are checked: an unchecked
        // folder sends false for every child.
        ShowLayer_(layer->text(0), folderChecked && IsChecked(layer));
    }
}

void TLayersTree::tvLayersToggled(QTreeWidgetItem* Node) {
    if (Node == nullptr || !IsActive_()) {
        return;
    }
    try {
        if (QTreeWidgetItem* folder = Node->parent()) {
            // Under an unchecked folder the layer stays hidden whatever its own mark, so nothing
            // is sent.
            if (IsChecked(folder)) {
                ShowLayer_(Node->text(0), IsChecked(Node));
            }
        } else {
            SendFolder(Node);
        }
    } catch (const std::exception& e) {
        Dialogs_.messageDialog(qv::MessageKind::Error, e.what());
    }
}

bool TLayersTree::ViewEmbedded(const QStringList& ViewerLayers) {
    ApplyToViewer();
    return AddUnknownLayers(ViewerLayers);
}

void TLayersTree::ApplyToViewer() {
    if (!IsActive_()) {
        return;  // the view was given back before the message arrived
    }
    try {
        for (int i = 0; i < Tree_.topLevelItemCount(); ++i) {
            SendFolder(Tree_.topLevelItem(i));
        }
    } catch (const std::exception& e) {
        Dialogs_.messageDialog(qv::MessageKind::Error, e.what());
    }
}

bool TLayersTree::AddUnknownLayers(const QStringList& Layers) {
    bool added = false;
    // Blocks itemChanged while nodes are made and checked, until the function returns.
    const QSignalBlocker silent(&Tree_);
    for (const QString& name : Layers) {
        bool known = false;
        // Only children of top-level nodes count as layers when looking for a known name.
        for (int i = 0; i < Tree_.topLevelItemCount() && !known; ++i) {
            const QTreeWidgetItem* folder = Tree_.topLevelItem(i);
            for (int j = 0; j < folder->childCount() && !known; ++j) {
                known = SameText(folder->child(j)->text(0), name);
            }
        }
        if (known) {
            continue;
        }
        QTreeWidgetItem* unfiled = nullptr;
        // The Unfiled folder is looked up again for each name, in any letter case.
        for (int i = 0; i < Tree_.topLevelItemCount() && unfiled == nullptr; ++i) {
            if (SameText(Tree_.topLevelItem(i)->text(0), "Unfiled")) {
                unfiled = Tree_.topLevelItem(i);
            }
        }
        // Owned by the tree.
        auto* node = unfiled != nullptr ? new QTreeWidgetItem(unfiled, QStringList{name})
                                        : new QTreeWidgetItem(&Tree_, QStringList{name});
        // Without auto-tristate a folder's mark never follows or drives its children's marks.
        node->setFlags((node->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
        added = true;
    }
    return added;
}

bool TLayersTree::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Viewport_) {
        if (Event->type() == QEvent::MouseButtonPress) {
            tvLayersMouseDown(static_cast<QMouseEvent*>(Event)->position().toPoint());
        } else if (Event->type() == QEvent::MouseButtonRelease) {
            // The tree sets the mark when it handles the release, after this
            // filter: the state is sent once it has.
            QMetaObject::invokeMethod(
                this, [this] { tvLayersMouseUp(); }, Qt::QueuedConnection);
        }
        // Returning false lets the tree handle every viewport event as usual.
        return false;
    }
    if (Watched == &Tree_ && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select) {
            // Marks changed while the tree handles this key are the user's.
            KeyboardToggle_ = true;
            // QTreeWidget's event is protected; called through QObject, where it is public, the
            // virtual call still reaches the tree's own handling.
            const bool handled = static_cast<QObject&>(Tree_).event(Event);
            KeyboardToggle_ = false;
            return handled;
        }
    }
    return false;
}
