#pragma once

#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "widgets/db_grid_model.h"

namespace qv {

// A data-aware grid: the rows of a table under its order and filter, the
// current row following the table's cursor both ways, titles, an indicator
// column, cell editing where allowed (lookup columns pick from a list), and a
// question before a row is deleted (Ctrl+Delete). The highlight is always
// the table's current row, the row that the record marker, a navigator and
// every command of the table take: a click, a drag or a re-sort of the rows
// never leaves it elsewhere. An open cell editor writes its value into the
// row whenever the table is about to post or leave it, whoever asks.
class DBGrid : public QTableView {
    Q_OBJECT

  public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    // Shows the table of `source` with these columns; `dialogs` asks before
    // a delete (nullptr: rows cannot be deleted from the grid).
    void Bind(DataSource& source, std::vector<DBColumn> columns, DialogService* dialogs);
    DBGridModel* Model() const { return model_.get(); }
    void SetReadOnly(bool readOnly);
    // Re-reads the rows after the table's order or filter was changed.
    void Refresh();
    // Asks (the DeleteQuestion text, "Delete record?" without one) and
    // deletes the current row; false when declined, empty or refused.
    bool DeleteCurrentRow();

    // The question asked before a delete.
    std::function<std::string()> DeleteQuestion;
    // A change or move that the table refused, with the reason.
    std::function<void(const std::string&)> OnError;
    // The focus left the grid (and its cell editor).
    std::function<void()> OnExit;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void FollowTable(int row);
    void UserMoved(const QModelIndex& current);
    // Puts the highlight back on the table's current row.
    void HighlightCurrent();
    // Writes the open cell editor's value into the row and closes it.
    void CommitEditor();
    void Report(const std::string& text);
    void FocusChanged(QWidget* old, QWidget* now);

    std::unique_ptr<DBGridModel> model_;
    DialogService* dialogs_ = nullptr;
    bool syncing_ = false;
    bool pressing_ = false;  // a mouse press is being handled
};

// Asks the question through `dialogs` (a confirmation with Yes and No) and
// deletes the table's current row with everything its events delete. False
// when declined, when there is no row, or when the delete was refused (the
// reason goes to onError).
bool ConfirmAndDelete(Table& table, DialogService& dialogs, const std::string& question,
                      const std::function<void(const std::string&)>& onError);

inline constexpr const char* kDeleteRecordQuestion = "Delete record?";

}  // namespace qv
