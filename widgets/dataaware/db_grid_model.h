#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/table.h"
#include "widgets/data_link.h"

namespace qv {

// A column of a data-aware grid: a field of the table (a lookup field too).
struct DBColumn {
    std::string FieldName;
    std::string Title{};  // empty: the field name
    int Width = -1;       // pixels; -1: the view's default
    // For a lookup field: the data set whose rows the pick list offers (its
    // current filter and order apply); nullptr: the lookup table unfiltered.
    Table* PickListSource = nullptr;
};

// The rows of a table under its active index and filter as a table model.
// The model never moves the table to read a row: it reads through a cursor
// of its own and re-reads only when the rows, the order or the filter
// changed, through this table's cursor or any other (the table's change
// announcement). The same rows re-read keep the model's indexes: only
// their texts change. The row being edited or inserted shows the table's
// row buffer; an inserted row is shown after the last row.
class DBGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    DBGridModel(DataSource& source, std::vector<DBColumn> columns, QObject* parent = nullptr);
    ~DBGridModel() override;

    Table& DataSet() const { return link_.DataSet(); }
    const std::vector<DBColumn>& Columns() const { return columns_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnly() const { return readOnly_; }

    // The model row of the table's current row (-1 without one).
    int CurrentRow() const;
    // Makes the table's current row the one shown at `row`: a pending edit
    // is posted (or dropped when unchanged) first. Raises when that post
    // fails; the table then stays where it was.
    void MoveTo(int row);
    // Re-reads the rows when they, the order or the filter changed.
    void Refresh();
    // The values a lookup column's pick list offers, in the source's order.
    std::vector<std::string> PickList(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Reports a change the table refused (the message of the error).
    std::function<void(const std::string&)> OnError;

  signals:
    // The table's current row moved (or the rows were re-read).
    void CurrentRowChanged(int row);
    // The table is about to post or leave its row: a view writes the value
    // its open cell editor holds.
    void UpdateRecord();

  private:
    struct ReadKey {
        std::vector<std::uint64_t> generations;
        std::string index, filter;
        bool filtered = false;
        bool operator==(const ReadKey&) const = default;
    };

    ReadKey CurrentKey() const;
    // The rows and their texts as stored now.
    void ReadRows(std::vector<std::int64_t>& ids, std::vector<std::vector<QString>>& texts);
    Table& Reader();
    void DataChanged(Field* field);
    void StateChanged();
    bool IsBufferRow(int row) const;
    int StoredRows() const { return static_cast<int>(rowIds_.size()); }

    DataLink link_;
    std::vector<DBColumn> columns_;
    bool readOnly_ = false;
    std::unique_ptr<Table> reader_;
    ReadKey readKey_;
    bool read_ = false;
    std::vector<std::int64_t> rowIds_;
    std::vector<std::vector<QString>> texts_;  // [row][column]
    bool inserting_ = false;                   // an extra row after the stored rows
    int settingData_ = 0;
    bool refreshPending_ = false;
};

// The text a grid shows for a field's value.
QString DisplayText(const Field& field);

}  // namespace qv
