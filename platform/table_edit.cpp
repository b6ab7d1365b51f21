// The table's row buffer and its writes: insert, edit, post, cancel and
// delete, and the values that fields read and set through the buffer.
#include <algorithm>

#include "platform/table.h"

namespace qv {

// Append adds no row at the end. It enters insert state exactly as Insert does, and where the new
// row lands is decided when Post writes it.
void Table::Append() {
    Insert();
}

void Table::Insert() {
    CheckBrowseMode();
    DoBeforeScroll();
    // Remembered so that Cancel can return to the row that was current before the insert.
    beforeInsert_ = current_;
    buffer_.assign(defs_.size(), std::monostate{});
    // An empty original_ makes TouchesOrder count every written key of a new row as a change.
    original_.clear();
    changed_.assign(defs_.size(), false);
    modified_ = false;
    state_ = DataSetState::Insert;
    NotifyState();
    if (AfterScroll) {
        AfterScroll(*this);
    }
    Notify(nullptr);
}

void Table::Edit() {
    CheckActive();
    // A second Edit while already editing or inserting keeps the buffer and its pending changes.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        return;
    }
    EnsureRows();
    if (current_ == 0) {
        Insert();  // an empty table has no row to edit
        return;
    }
    LoadCurrent();
    if (!currentExists_) {
        throw DatabaseError(tableName_ + ": the current row no longer exists");
    }
    buffer_ = currentValues_;
    // Padded with nulls to one value per field definition, so that every field index into buffer_,
    // original_ and changed_ is valid.
    buffer_.resize(defs_.size(), std::monostate{});
    // The loaded values let TouchesOrder tell a key that was rewritten with its old value from one
    // that really changed.
    original_ = buffer_;
    changed_.assign(defs_.size(), false);
    modified_ = false;
    state_ = DataSetState::Edit;
    NotifyState();
}

// While editing or inserting, fields read the buffer. Otherwise they read the current stored row,
// loaded on demand. A lookup field shows its looked-up value unless it was set in this edit, when
// the buffer holds what was chosen.
Value Table::ValueAt(int index) {
    const auto i = static_cast<std::size_t>(index);
    const bool editing = state_ == DataSetState::Edit || state_ == DataSetState::Insert;
    if (defs_[i].isLookup) {
        if (editing && changed_[i]) {
            return buffer_[i];
        }
        return ReadLookup(index);
    }
    if (editing) {
        return buffer_[i];
    }
    CheckActive();
    EnsureRows();
    LoadCurrent();
    return currentValues_[i];
}

void Table::SetValueAt(int index, Value value) {
    const auto i = static_cast<std::size_t>(index);
    buffer_[i] = std::move(value);
    changed_[i] = true;
    modified_ = true;
    if (defs_[i].isLookup) {
        ResolveLookup(index);
    }
    Notify(fields_[i].get());
}

Value Table::ReadLookup(int index) {
    const FieldDef& def = defs_[static_cast<std::size_t>(index)];
    // The key is read through ValueAt, so an unposted key already finds its match. A null key
    // gives null without a query.
    const Value key = ValueAt(DefIndex(def.keyField));
    if (qv::IsNull(key)) {
        return std::monostate{};
    }
    Statement& s =
        db_->Cached("SELECT " + QuoteIdentifier(def.lookupResultField) + " FROM " +
                    QuoteIdentifier(def.lookupTable) + " WHERE " +
                    QuoteIdentifier(def.lookupKeyField) + " = ?1 ORDER BY rowid LIMIT 1");
    s.Bind(1, key);
    Value result = s.Step() ? s.Column(0) : Value{};
    // Reset so that the cached statement can be bound and stepped again on the next call.
    s.Reset();
    return result;
}

void Table::ResolveLookup(int index) {
    // Choosing a lookup value sets the key field to the matching row's key,
    // or clears it when no row has that value.
    const FieldDef& def = defs_[static_cast<std::size_t>(index)];
    const auto keyIndex = static_cast<std::size_t>(DefIndex(def.keyField));
    Value key;
    const Value& wanted = buffer_[static_cast<std::size_t>(index)];
    if (!qv::IsNull(wanted)) {
        Statement& s =
            db_->Cached("SELECT " + QuoteIdentifier(def.lookupKeyField) + " FROM " +
                        QuoteIdentifier(def.lookupTable) + " WHERE " +
                        QuoteIdentifier(def.lookupResultField) + " = ?1 ORDER BY rowid LIMIT 1");
        s.Bind(1, wanted);
        if (s.Step()) {
            key = s.Column(0);
        }
        s.Reset();
    }
    buffer_[keyIndex] = std::move(key);
    // Marked changed so that Post writes the key, since the lookup field itself is never stored,
    // and so that TouchesOrder sees it.
    changed_[keyIndex] = true;
}

// Whether the pending edit changed a field that orders the rows (the active index) or decides
// whether a row passes the filter.
bool Table::TouchesOrder() const {
    std::vector<std::string> keys;
    if (const IndexDef* index = ActiveIndex()) {
        for (const IndexField& f : index->fields) {
            keys.push_back(f.name);
        }
    }
    if (filtered_) {
        for (const FilterTerm& t : filterTerms_) {
            keys.push_back(t.field);
        }
    }
    // A key written with the value it had keeps the row where it was.
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (changed_[i] && std::find(keys.begin(), keys.end(), defs_[i].name) != keys.end() &&
            (i >= original_.size() || buffer_[i] != original_[i])) {
            return true;
        }
    }
    return false;
}

void Table::Post() {
    CheckActive();
    const ChangeHold hold(*db_);  // the table and what AfterPost writes, announced after
    UpdateRecord();
    // If UpdateRecord leaves the table in browse state, nothing is posted.
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        return;
    }
    if (BeforePost) {
        BeforePost(*this);  // may raise: nothing is written, the row stays in edit state
    }
    const std::string table = QuoteIdentifier(tableName_);
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        // Lookup and AutoInc fields are never written. An insert writes every stored field,
        // untouched nulls included, while an edit writes only the changed ones.
        const bool stored = !defs_[i].isLookup && defs_[i].type != FieldType::AutoInc;
        if (stored && (state_ == DataSetState::Insert || changed_[i])) {
            columns.push_back(i);
        }
    }
    if (state_ == DataSetState::Insert) {
        std::string names, marks;
        for (const std::size_t i : columns) {
            names += (names.empty() ? "" : ", ") + QuoteIdentifier(defs_[i].name);
            marks += marks.empty() ? "?" : ", ?";
        }
        // With no stored column, DEFAULT VALUES still adds a row.
        Statement& s = db_->Cached(columns.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                                   : "INSERT INTO " + table + " (" + names +
                                                         ") VALUES (" + marks + ")");
        int next = 1;
        for (const std::size_t i : columns) {
            s.Bind(next++, buffer_[i]);
        }
        // The generation and write count are taken before the statement, so WroteOnly and
        // FollowWrite can judge what this one statement did.
        const std::uint64_t before = db_->Generation(tableName_);
        const std::uint64_t written = db_->RowsWritten();
        s.Run();
        lastInsert_ = db_->LastInsertRowId();
        const bool alone = WroteOnly(lastInsert_, written);
        db_->Touch(tableName_);
        SetCurrentRow(lastInsert_);
        FollowWrite(lastInsert_, RowWrite::Inserted, before, alone);
    } else if (!columns.empty()) {
        std::string sets;
        for (const std::size_t i : columns) {
            sets += (sets.empty() ? "" : ", ") + QuoteIdentifier(defs_[i].name) + " = ?";
        }
        Statement& s = db_->Cached("UPDATE " + table + " SET " + sets + " WHERE rowid = ?");
        int next = 1;
        for (const std::size_t i : columns) {
            s.Bind(next++, buffer_[i]);
        }
        s.Bind(next, current_);
        const std::uint64_t before = db_->Generation(tableName_);
        const std::uint64_t written = db_->RowsWritten();
        s.Run();
        const bool alone = WroteOnly(current_, written);
        // The cached row list counts as current only if it matched the generation before this
        // write. Only then may it be kept by moving its generation forward.
        const bool rowsWereCurrent = rowsValid_ && rowsGeneration_ == before;
        db_->Touch(tableName_);
        // A change of no key or filter field leaves order and membership as
        // they were: walking a large table while editing stays linear.
        if (alone && rowsWereCurrent && !TouchesOrder()) {
            rowsGeneration_ = db_->Generation(tableName_);
        } else {
            FollowWrite(current_, RowWrite::Changed, before, alone);
        }
        // Forces the stored values to be read again, since the row just changed under the cache.
        currentLoaded_ = false;
    }
    // Reached only after a successful write. A failing statement leaves the edit state and buffer
    // for another try.
    state_ = DataSetState::Browse;
    buffer_.clear();
    original_.clear();
    changed_.clear();
    modified_ = false;
    bof_ = eof_ = false;
    NotifyState();
    if (AfterPost) {
        AfterPost(*this);
    }
    Notify(nullptr);
}

void Table::Cancel() {
    CheckActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        return;
    }
    if (state_ == DataSetState::Insert) {
        // A cancelled insert returns to the row that was current before Insert, and its position
        // must be found again.
        SetCurrentRow(beforeInsert_);
        posKnown_ = false;
    }
    state_ = DataSetState::Browse;
    buffer_.clear();
    original_.clear();
    changed_.clear();
    modified_ = false;
    NotifyState();
    Notify(nullptr);
}

void Table::Delete() {
    CheckActive();
    // In insert state nothing is stored yet, so deleting only drops the new row.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (state_ == DataSetState::Edit) {
        // A pending edit is dropped, and then the stored row is deleted.
        Cancel();
    }
    const ChangeHold hold(*db_);  // the row and its cascade, announced once, after
    EnsureRows();
    if (current_ == 0 || pos_ < 0) {
        throw DatabaseError(tableName_ + ": Cannot perform this operation on an empty dataset");
    }
    const std::int64_t rowid = current_;
    const int oldPos = pos_;
    {
        // The row and all it takes with it go together or not at all.
        Savepoint unit(*db_);
        if (BeforeDelete) {
            BeforeDelete(*this);
        }
        DoBeforeScroll();
        Statement& s =
            db_->Cached("DELETE FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?1");
        s.Bind(1, rowid);
        const std::uint64_t before = db_->Generation(tableName_);
        const std::uint64_t written = db_->RowsWritten();
        s.Run();
        const bool alone = WroteOnly(rowid, written);
        db_->Touch(tableName_);
        unit.Release();
        FollowWrite(rowid, RowWrite::Removed, before, alone);
    }
    // After the rows are reloaded, the row that now has the deleted row's position becomes
    // current. Example: deleting row 4 of 5 (positions 0 to 4) leaves 4 rows. pos_ becomes min(4,
    // 3) = 3, and eof_ is set because 4 >= 4.
    current_ = 0;
    currentLoaded_ = false;
    EnsureRows();
    if (rows_.empty()) {
        pos_ = -1;
        SetCurrentRow(0);
        bof_ = eof_ = true;
    } else {
        const int size = static_cast<int>(rows_.size());
        pos_ = std::min(oldPos, size - 1);
        SetCurrentRow(rows_[static_cast<std::size_t>(pos_)]);
        eof_ = oldPos >= size;
        bof_ = false;
    }
    posKnown_ = true;
    if (AfterDelete) {
        AfterDelete(*this);
    }
    if (AfterScroll) {
        AfterScroll(*this);
    }
    Notify(nullptr);
}

// Deletes every row of the table, even while the table is not active. A pending edit is dropped
// first, and afterwards an active table has no current row.
void Table::EmptyTable() {
    if (db_ == nullptr) {
        throw DatabaseError("Table \"" + tableName_ + "\" has no database.");
    }
    const ChangeHold hold(*db_);
    if (Active()) {
        Cancel();
    }
    db_->Cached("DELETE FROM " + QuoteIdentifier(tableName_)).Run();
    db_->Touch(tableName_);
    if (Active()) {
        SetCurrentRow(0);
        pos_ = -1;
        posKnown_ = false;
        bof_ = eof_ = true;
        Notify(nullptr);
    }
}

}  // namespace qv
