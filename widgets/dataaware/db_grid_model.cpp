/*
 * Presents a table's rows as a Qt table model without moving the table. Rows are read through a
 * second Table on the same database, and their ids and display texts are cached. Refresh re-reads
 * the cache when the read key, the insert state or a closed first read calls for it; the key is
 * made of the database's generations for the table and its lookup tables plus the index and
 * filter. Every data or state change of the table calls Refresh, which then signals repaints and
 * the current row. The row being edited is read from the table's buffer, not the cache.
 */
#include "widgets/db_grid_model.h"

#include <algorithm>

#include "nav_glyphs.h"

namespace qv {

QString DisplayText(const Field& field) {
    if (field.DataType() == FieldType::Boolean && !field.IsNull()) {
        return field.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString::fromStdString(field.AsString());
}

namespace {

const FieldDef* FindDef(const Table& table, const std::string& name) {
    for (const FieldDef& def : table.FieldDefs()) {
        if (def.name == name) {
            return &def;
        }
    }
    return nullptr;
}

}  // namespace

DBGridModel::DBGridModel(DataSource& source, std::vector<DBColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), link_(source), columns_(std::move(columns)) {
    link_.OnDataChange = [this](Field*) { DataChanged(nullptr); };
    link_.OnStateChange = [this] { StateChanged(); };
    link_.OnUpdateRecord = [this] { emit UpdateRecord(); };
    if (DataSet().Active()) {
        ReadRows(rowIds_, texts_);
        readKey_ = CurrentKey();
        read_ = true;
        inserting_ = DataSet().State() == DataSetState::Insert;
    }
}

DBGridModel::~DBGridModel() = default;

DBGridModel::ReadKey DBGridModel::CurrentKey() const {
    const Table& t = DataSet();
    ReadKey key;
    Database* db = t.GetDatabase();
    if (db != nullptr) {
        key.generations.push_back(db->Generation(t.TableName()));
        for (const FieldDef& def : t.FieldDefs()) {
            if (def.isLookup) {
                key.generations.push_back(db->Generation(def.lookupTable));
            }
        }
    }
    key.index = t.IndexName();
    key.filter = t.Filter();
    key.filtered = t.Filtered();
    return key;
}

Table& DBGridModel::Reader() {
    Table& t = DataSet();
    // The reader is rebuilt when missing or when the table moved to another database, and lookup
    // fields are copied so the cached texts include them. Index and filter are copied on every
    // call, so it reads in the table's current order.
    if (!reader_ || reader_->GetDatabase() != t.GetDatabase()) {
        reader_ = std::make_unique<Table>(t.TableName());
        reader_->SetDatabase(t.GetDatabase());
        for (const FieldDef& def : t.FieldDefs()) {
            if (def.isLookup) {
                reader_->AddLookupField(def.name, def.keyField, def.lookupTable, def.lookupKeyField,
                                        def.lookupResultField, def.size);
            }
        }
        reader_->Open();
    }
    reader_->SetIndexName(t.IndexName());
    reader_->SetFilter(t.Filter());
    reader_->SetFiltered(t.Filtered());
    return *reader_;
}

void DBGridModel::ReadRows(std::vector<std::int64_t>& ids,
                           std::vector<std::vector<QString>>& texts) {
    ids.clear();
    texts.clear();
    if (!DataSet().Active()) {
        return;
    }
    Table& r = Reader();
    std::vector<Field*> fields;
    for (const DBColumn& c : columns_) {
        fields.push_back(&r.FieldByName(c.FieldName));
    }
    for (r.First(); !r.Eof(); r.Next()) {
        // Row ids let a row be found again after a re-read, whatever its position.
        ids.push_back(r.CurrentRowId());
        std::vector<QString> row;
        row.reserve(fields.size());
        for (const Field* f : fields) {
            row.push_back(DisplayText(*f));
        }
        texts.push_back(std::move(row));
    }
}

void DBGridModel::Refresh() {
    // While setData writes a field, the data change it raises only marks a refresh, which runs
    // when setData finishes.
    if (settingData_ > 0) {
        refreshPending_ = true;  // the editor that is committing must not be torn down
        return;
    }
    const bool inserting = DataSet().Active() && DataSet().State() == DataSetState::Insert;
    const bool active = DataSet().Active();
    // Example: a write that keeps the same ids in the same order refreshes only the texts. A
    // re-sort that moves row id 7 from index 2 to index 0 changes the ids and resets the model.
    if (!read_ || inserting != inserting_ || !(CurrentKey() == readKey_)) {
        std::vector<std::int64_t> ids;
        std::vector<std::vector<QString>> texts;
        ReadRows(ids, texts);
        if (read_ && active && inserting == inserting_ && ids == rowIds_) {
            // The same rows in the same order: an open cell editor and the
            // view's selection stay; only texts changed.
            texts_ = std::move(texts);
        } else {
            beginResetModel();
            rowIds_ = std::move(ids);
            texts_ = std::move(texts);
            inserting_ = inserting;
            endResetModel();
        }
        readKey_ = CurrentKey();
        read_ = active;
    }
    // Repaints are signalled even when nothing was re-read, because the buffer row and the
    // indicator depend on the table's state, not the cache.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    emit CurrentRowChanged(CurrentRow());
}

void DBGridModel::DataChanged(Field*) {
    Refresh();
}

void DBGridModel::StateChanged() {
    Refresh();
}

int DBGridModel::CurrentRow() const {
    Table& t = DataSet();
    if (!t.Active()) {
        return -1;
    }
    if (t.State() == DataSetState::Insert) {
        // The new row counts as the one after the stored rows (5 stored rows: row 5) only once
        // Refresh has taken insert state in; before that it is -1.
        return inserting_ ? StoredRows() : -1;
    }
    const std::int64_t id = t.CurrentRowId();
    const auto it = std::find(rowIds_.begin(), rowIds_.end(), id);
    // A current row outside the cached ids, such as one the filter hides, gives -1.
    return it == rowIds_.end() ? -1 : static_cast<int>(it - rowIds_.begin());
}

bool DBGridModel::IsBufferRow(int row) const {
    return link_.Editing() && row == CurrentRow();
}

void DBGridModel::MoveTo(int row) {
    if (row < 0 || row >= StoredRows()) {
        return;
    }
    Table& t = DataSet();
    const std::int64_t target = rowIds_[static_cast<std::size_t>(row)];
    if (link_.Editing()) {
        if (t.Modified()) {
            t.Post();  // a refusal reaches the caller; the row stays as it is
        } else {
            t.Cancel();
        }
    }
    // Posting may re-order or re-filter the rows, so the target's position is found after the
    // Refresh, by its id.
    Refresh();
    const auto it = std::find(rowIds_.begin(), rowIds_.end(), target);
    // When the target is gone, for example filtered out by the post, the table stays where the
    // post left it.
    if (it == rowIds_.end()) {
        return;
    }
    const int wanted = static_cast<int>(it - rowIds_.begin());
    int current = CurrentRow();
    // With no current row in the cache, the table first goes to its first row so that MoveBy has a
    // start.
    if (current < 0) {
        t.First();
        current = CurrentRow();
    }
    if (current >= 0 && wanted != current) {
        // The table moves by the distance between the two positions; example: current 2 and wanted
        // 5 give MoveBy(3).
        t.MoveBy(wanted - current);
    }
}

std::vector<std::string> DBGridModel::PickList(int column) const {
    std::vector<std::string> items;
    const DBColumn& c = columns_.at(static_cast<std::size_t>(column));
    const FieldDef* def = FindDef(DataSet(), c.FieldName);
    if (def == nullptr || !def->isLookup) {
        return items;
    }
    // A fresh Table on each call, so the list is read from the lookup table each time the editor's
    // list is filled.
    Table source(def->lookupTable);
    source.SetDatabase(DataSet().GetDatabase());
    if (c.PickListSource != nullptr) {
        source.SetIndexName(c.PickListSource->IndexName());
        source.SetFilter(c.PickListSource->Filter());
        source.SetFiltered(c.PickListSource->Filtered());
    }
    source.Open();
    for (source.First(); !source.Eof(); source.Next()) {
        items.push_back(source.FieldByName(def->lookupResultField).AsString());
    }
    return items;
}

int DBGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : StoredRows() + (inserting_ ? 1 : 0);
}

int DBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const auto column = static_cast<std::size_t>(index.column());
    // A buffer-row read that throws, for example for a field the table lacks, shows an empty cell.
    if (IsBufferRow(index.row())) {
        try {
            return DisplayText(DataSet().FieldByName(columns_.at(column).FieldName));
        } catch (...) {
            return {};
        }
    }
    if (index.row() >= StoredRows()) {
        return {};
    }
    return texts_[static_cast<std::size_t>(index.row())][column];
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole || section < 0 || section >= columnCount()) {
            return {};
        }
        const DBColumn& c = columns_[static_cast<std::size_t>(section)];
        return QString::fromStdString(c.Title.empty() ? c.FieldName : c.Title);
    }
    // The indicator: the current row, and whether it is being edited or added.
    if (role == Qt::DecorationRole && section == CurrentRow()) {
        switch (DataSet().State()) {
            case DataSetState::Insert:
                return NavGlyph(NavGlyphKind::Insert, 9);
            case DataSetState::Edit:
                return NavGlyph(NavGlyphKind::Edit, 9);
            default:
                return NavGlyph(NavGlyphKind::Next, 9);
        }
    }
    if (role == Qt::DisplayRole) {
        return QString();
    }
    return {};
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!readOnly_) {
        const FieldDef* def =
            FindDef(DataSet(), columns_[static_cast<std::size_t>(index.column())].FieldName);
        // A column whose field is missing from the table's definitions, or is auto-increment,
        // stays read-only.
        if (def != nullptr && def->type != FieldType::AutoInc) {
            f |= Qt::ItemIsEditable;
        }
    }
    return f;
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the table's current row is writable, so an edit never lands on another row.
    if (!index.isValid() || role != Qt::EditRole || readOnly_ || index.row() != CurrentRow()) {
        return false;
    }
    const QString text = value.toString();
    // An unchanged value returns before Edit, so closing an editor without typing leaves the table
    // out of edit state.
    if (text == data(index, Qt::EditRole).toString()) {
        return true;  // nothing changed: the row stays as it is
    }
    bool ok = true;
    // A counter rather than a flag, so nested writes hold back the refresh until the outermost
    // write returns.
    ++settingData_;
    try {
        Table& t = DataSet();
        if (!link_.Editing()) {
            t.Edit();
        }
        t.FieldByName(columns_[static_cast<std::size_t>(index.column())].FieldName)
            .SetAsString(text.toStdString());
    } catch (...) {
        ok = false;
        if (OnError) {
            OnError(CurrentErrorText());
        }
    }
    --settingData_;
    if (refreshPending_) {
        refreshPending_ = false;
        Refresh();
    }
    return ok;
}

}  // namespace qv
