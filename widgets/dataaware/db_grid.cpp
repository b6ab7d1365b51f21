/*
 * Puts a DBGridModel behind a QTableView and keeps the view's current cell on the table's current
 * row both ways. Moves of the table arrive through CurrentRowChanged and are applied by
 * FollowTable with syncing_ set, so the selection changes they cause are not taken as user moves.
 * User moves arrive through currentChanged and reach the table through MoveTo, after which the
 * highlight goes wherever the table ended up. FieldDelegate picks each cell's editor, and
 * ConfirmAndDelete asks before a delete.
 */
#include "widgets/db_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace qv {

namespace {

// Lookup columns edit through a list of the lookup table's values; text
// columns through a line edit as long as the field allows.
class FieldDelegate final : public QStyledItemDelegate {
  public:
    FieldDelegate(DBGridModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    // The field is found by the column's name; when the table has no such field, the default
    // editor is used with no length limit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        Table& t = model_.DataSet();
        const Field* field = t.FindField(model_.Columns()[Column(index)].FieldName);
        if (field != nullptr && field->IsLookup()) {
            auto* combo = new QComboBox(parent);
            // The list follows its lookup table while it is open: every
            // change of the rows reaches the model.
            const int column = index.column();
            // Rebuilds the items only when they differ, keeping the chosen text, and blocks
            // signals so the rebuild is not taken as a choice. A chosen text that is no longer
            // listed leaves no item selected, because findText gives -1.
            const auto fill = [this, combo, column] {
                QStringList items;
                for (const std::string& item : model_.PickList(column)) {
                    items << QString::fromStdString(item);
                }
                QStringList shown;
                for (int i = 0; i < combo->count(); ++i) {
                    shown << combo->itemText(i);
                }
                if (items != shown) {
                    const QString chosen = combo->currentText();
                    const QSignalBlocker quiet(combo);
                    combo->clear();
                    combo->addItems(items);
                    combo->setCurrentIndex(combo->findText(chosen));
                }
            };
            fill();
            connect(&model_, &QAbstractItemModel::dataChanged, combo, fill);
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line != nullptr && field != nullptr && field->DataType() == FieldType::String) {
            line->setMaxLength(field->Size());
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // When no item is chosen, nothing is written and the cell keeps its value.
            if (combo->currentIndex() >= 0) {
                model->setData(index, combo->currentText(), Qt::EditRole);
            }
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

  private:
    static std::size_t Column(const QModelIndex& index) {
        return static_cast<std::size_t>(index.column());
    }
    DBGridModel& model_;
};

}  // namespace

bool ConfirmAndDelete(Table& table, DialogService& dialogs, const std::string& question,
                      const std::function<void(const std::string&)>& onError) {
    // An empty table still has a row to delete while a new one is being inserted.
    if (!table.Active() || (table.State() != DataSetState::Insert && table.IsEmpty())) {
        return false;
    }
    if (dialogs.messageDialog(MessageKind::Confirmation, question) != DialogAnswer::Yes) {
        return false;
    }
    try {
        table.Delete();
        return true;
    } catch (...) {
        if (onError) {
            onError(CurrentErrorText());
        }
        return false;
    }
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one font line plus six pixels tall, and the fixed mode keeps the user from resizing
    // them.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setHighlightSections(false);
    // Focus changes are watched for the whole application, because the focus can go from an editor
    // inside the grid to any widget.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
}

DBGrid::~DBGrid() {
    // Detaches the model first: model_ is destroyed with the members, before the QTableView base
    // that would otherwise still point at it.
    setModel(nullptr);
}

void DBGrid::Bind(DataSource& source, std::vector<DBColumn> columns, DialogService* dialogs) {
    dialogs_ = dialogs;
    // The view and delegate get the new model before it moves into model_, so any previous model
    // is destroyed only after the view has let it go.
    auto model = std::make_unique<DBGridModel>(source, std::move(columns));
    model->OnError = [this](const std::string& text) { Report(text); };
    setModel(model.get());
    setItemDelegate(new FieldDelegate(*model, this));
    model_ = std::move(model);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int width = model_->Columns()[static_cast<std::size_t>(c)].Width;
        // A width of -1 or 0 keeps the view's default width.
        if (width > 0) {
            setColumnWidth(c, width);
        }
    }
    horizontalHeader()->setStretchLastSection(true);
    connect(model_.get(), &DBGridModel::CurrentRowChanged, this,
            [this](int row) { FollowTable(row); });
    connect(model_.get(), &DBGridModel::UpdateRecord, this, [this] { CommitEditor(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { UserMoved(current); });
    // A click selects the cell under the mouse after the move it caused:
    // when that move re-sorted or scrolled the rows, another row lies there.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { HighlightCurrent(); });
    // Puts the highlight on the table's current row at once, because the model announces only
    // later moves.
    FollowTable(model_->CurrentRow());
}

void DBGrid::SetReadOnly(bool readOnly) {
    if (model_) {
        model_->SetReadOnly(readOnly);
    }
    setEditTriggers(
        readOnly ? QAbstractItemView::NoEditTriggers
                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DBGrid::Refresh() {
    if (model_) {
        model_->Refresh();
    }
}

void DBGrid::FollowTable(int row) {
    // syncing_ is saved and restored rather than cleared, so a nested call leaves it set for the
    // outer one. While it is set, the selection changes made here do not reach UserMoved or
    // HighlightCurrent.
    const bool keep = syncing_;
    syncing_ = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        // Keeps the column the user was on; with no current cell it starts at column 0.
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex index = model_->index(row, column);
        const QItemSelection only(index, index);
        // Example: the current cell is on row 3 but a click selected row 5. The selection differs,
        // so it is reset to the one cell on row 3; when nothing differs, no signals are sent.
        if (index != currentIndex() || selectionModel()->selection() != only) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
        // The row just clicked stays under the mouse; one that a re-sort
        // took out of sight is brought into view.
        if (!pressing_ || !viewport()->rect().intersects(visualRect(index))) {
            scrollTo(index);
        }
    }
    syncing_ = keep;
}

void DBGrid::HighlightCurrent() {
    // Selecting the cell that becomes current comes before the move it
    // makes (UserMoved): only a selection elsewhere is put back.
    const QModelIndex current = currentIndex();
    // Only a selection that is not exactly the current cell is corrected, and FollowTable's own
    // changes are skipped through syncing_.
    if (syncing_ || !model_ || selectionModel()->selection() == QItemSelection(current, current)) {
        return;
    }
    FollowTable(model_->CurrentRow());
}

void DBGrid::CommitEditor() {
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DBGrid::UserMoved(const QModelIndex& current) {
    if (syncing_ || !model_ || !current.isValid()) {
        return;
    }
    try {
        // A refused post raises here, and the error is reported.
        model_->MoveTo(current.row());
    } catch (...) {
        Report(CurrentErrorText());
    }
    // Runs after success too: posting can re-read the rows in a new order, so the table's row may
    // sit at another model row than the one clicked. The highlight follows the table, not the
    // click.
    FollowTable(model_->CurrentRow());
}

void DBGrid::Report(const std::string& text) {
    if (OnError) {
        OnError(text);
    }
}

bool DBGrid::DeleteCurrentRow() {
    if (!model_ || dialogs_ == nullptr || model_->ReadOnly()) {
        return false;
    }
    const std::string question = DeleteQuestion ? DeleteQuestion() : kDeleteRecordQuestion;
    return ConfirmAndDelete(model_->DataSet(), *dialogs_, question,
                            [this](const std::string& text) { Report(text); });
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    // With no cell editor open, Escape goes to the table's Cancel and Ctrl+Delete to the confirmed
    // delete. Both keys are consumed, and other keys reach the view.
    if (model_ && state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
            DeleteCurrentRow();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            model_->DataSet().Cancel();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
    const bool keep = pressing_;
    // pressing_ is set only while the view handles the press. FollowTable, reached from the
    // selection change the press makes, then knows a click caused it and does not scroll a row
    // that is still in view.
    pressing_ = true;
    QTableView::mousePressEvent(event);
    pressing_ = keep;
}

void DBGrid::FocusChanged(QWidget* old, QWidget* now) {
    // The list of a cell's editor is a window of its own, whose parents lead
    // back to the grid: opening it does not leave the grid.
    const auto inside = [this](QWidget* w) {
        for (; w != nullptr; w = w->parentWidget()) {
            if (w == this) {
                return true;
            }
        }
        return false;
    };
    // OnExit fires once for each move of the focus from inside the grid to outside, and moves
    // within the grid do not fire it. A null widget counts as outside.
    if (inside(old) && !inside(now) && OnExit) {
        OnExit();
    }
}

}  // namespace qv
