#include "table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "table_filter.h"
#include "table_text.h"
#include "text_fold.h"

namespace qv {

namespace {

using detail::Trimmed;
using detail::Upper;

std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= names.size()) {
        const std::size_t end = std::min(names.find(';', start), names.size());
        parts.push_back(Trimmed(names.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// The declared type of a schema column as a field type; false when unknown.
bool ParseDeclaredType(const std::string& declared, bool primaryKey, FieldDef& def) {
    const std::string t = Upper(Trimmed(declared));
    if (t.rfind("VARCHAR(", 0) == 0 && t.back() == ')') {
        def.type = FieldType::String;
        def.size = std::atoi(t.c_str() + 8);
        return def.size > 0;
    }
    if (t == "INTEGER") {
        def.type = primaryKey ? FieldType::AutoInc : FieldType::Integer;
        return true;
    }
    static const std::pair<const char*, FieldType> kTypes[] = {
        {"WORD", FieldType::Word},   {"BOOLEAN", FieldType::Boolean},
        {"FLOAT", FieldType::Float}, {"DATETIME", FieldType::DateTime},
        {"BLOB", FieldType::Blob},
    };
    for (const auto& [name, type] : kTypes) {
        if (t == name) {
            def.type = type;
            return true;
        }
    }
    return false;
}

}  // namespace

// --------------------------------------------------------------- DataSource

DataSource::DataSource(Table* dataSet) {
    SetDataSet(dataSet);
}

DataSource::~DataSource() {
    SetDataSet(nullptr);
}

void DataSource::SetDataSet(Table* dataSet) {
    if (dataSet_ != nullptr) {
        auto& list = dataSet_->sources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) {
        dataSet_->sources_.push_back(this);
    }
}

// -------------------------------------------------------------------- Table

Table::Table(std::string tableName) : tableName_(std::move(tableName)) {}

Table::~Table() {
    for (DataSource* source : sources_) {
        source->dataSet_ = nullptr;
    }
}

void Table::AddLookupField(std::string name, std::string keyField, std::string lookupTable,
                           std::string lookupKeyField, std::string lookupResultField, int size) {
    FieldDef def;
    def.name = std::move(name);
    def.type = FieldType::String;
    def.size = size;
    def.isLookup = true;
    def.keyField = std::move(keyField);
    def.lookupTable = std::move(lookupTable);
    def.lookupKeyField = std::move(lookupKeyField);
    def.lookupResultField = std::move(lookupResultField);
    lookupDefs_.push_back(std::move(def));
}

void Table::ReadSchema() {
    if (!db_->TableExists(tableName_)) {
        throw DatabaseError("Table \"" + tableName_ + "\" does not exist in the database \"" +
                            db_->Path() + "\".");
    }
    defs_.clear();
    indexes_.clear();
    autoIncField_ = -1;

    Statement& columns = db_->Cached("SELECT name, type, pk FROM pragma_table_info(?1)");
    columns.Bind(1, tableName_);
    while (columns.Step()) {
        FieldDef def;
        def.name = columns.ColumnText(0);
        const std::string declared = columns.ColumnText(1);
        if (!ParseDeclaredType(declared, columns.ColumnInt(2) != 0, def)) {
            columns.Reset();
            throw DatabaseError("Column \"" + def.name + "\" of table \"" + tableName_ +
                                "\" has the unsupported type \"" + declared + "\".");
        }
        if (def.type == FieldType::AutoInc) {
            autoIncField_ = static_cast<int>(defs_.size());
        }
        defs_.push_back(std::move(def));
    }
    columns.Reset();
    if (defs_.empty()) {
        throw DatabaseError("Table \"" + tableName_ + "\" has no columns.");
    }
    std::string columnList;
    for (const FieldDef& def : defs_) {
        columnList += (columnList.empty() ? "" : ", ") + QuoteIdentifier(def.name);
    }
    selectRowSql_ =
        "SELECT " + columnList + " FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?1";

    // Index names are global in SQLite: the schema names them "table.index".
    const std::string prefix = tableName_ + ".";
    std::vector<std::pair<std::string, bool>> found;
    Statement& list = db_->Cached("SELECT name, \"unique\" FROM pragma_index_list(?1)");
    list.Bind(1, tableName_);
    while (list.Step()) {
        const std::string name = list.ColumnText(0);
        if (name.rfind(prefix, 0) == 0) {
            found.emplace_back(name, list.ColumnInt(1) != 0);
        }
    }
    list.Reset();
    for (const auto& [sqlName, unique] : found) {
        IndexDef index;
        index.name = sqlName.substr(prefix.size());
        index.unique = unique;
        Statement& info = db_->Cached(
            "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 "
            "ORDER BY seqno");
        info.Bind(1, sqlName);
        while (info.Step()) {
            IndexField f;
            f.name = info.ColumnText(0);
            f.descending = info.ColumnInt(1) != 0;
            f.caseInsensitive = info.ColumnText(2) == kNoCaseCollation;
            index.fields.push_back(std::move(f));
        }
        info.Reset();
        indexes_.push_back(std::move(index));
    }
    std::sort(indexes_.begin(), indexes_.end(),
              [](const IndexDef& a, const IndexDef& b) { return a.name < b.name; });

    for (const FieldDef& lookup : lookupDefs_) {
        if (DefIndex(lookup.keyField) < 0) {
            throw DatabaseError("Lookup field \"" + lookup.name + "\" of table \"" + tableName_ +
                                "\": no key field \"" + lookup.keyField + "\".");
        }
        if (!db_->TableExists(lookup.lookupTable)) {
            throw DatabaseError("Lookup field \"" + lookup.name + "\" of table \"" + tableName_ +
                                "\": table \"" + lookup.lookupTable + "\" does not exist.");
        }
        defs_.push_back(lookup);
    }
}

void Table::Open() {
    if (Active()) {
        return;
    }
    if (db_ == nullptr) {
        throw DatabaseError("Table \"" + tableName_ + "\" has no database.");
    }
    ReadSchema();
    fields_.clear();
    for (int i = 0; i < static_cast<int>(defs_.size()); ++i) {
        fields_.push_back(std::make_unique<Field>(*this, i));
    }
    std::vector<FilterTerm> terms;
    ParseFilter(filterText_, terms);
    filterTerms_ = std::move(terms);
    rowsSql_.clear();
    const std::string wanted = indexName_;
    indexName_.clear();
    state_ = DataSetState::Browse;
    try {
        SetIndexName(wanted);
        if (!primaryIndex_.empty() &&
            std::none_of(indexes_.begin(), indexes_.end(),
                         [&](const IndexDef& d) { return d.name == primaryIndex_; })) {
            throw DatabaseError("Index \"" + primaryIndex_ + "\" of table \"" + tableName_ +
                                "\" not found.");
        }
    } catch (...) {
        state_ = DataSetState::Inactive;
        throw;
    }
    rowsValid_ = false;
    current_ = 0;
    pos_ = 0;
    posKnown_ = false;
    currentLoaded_ = false;
    EnsureRows();
    bof_ = true;
    eof_ = rows_.empty();
    NotifyState();
    Notify(nullptr);
}

void Table::Close() {
    if (!Active()) {
        return;
    }
    state_ = DataSetState::Inactive;
    rows_.clear();
    rowIndex_.clear();
    rowsValid_ = false;
    current_ = 0;
    currentValues_.clear();
    currentLoaded_ = false;
    buffer_.clear();
    changed_.clear();
    modified_ = false;
    bof_ = eof_ = true;
    NotifyState();
}

void Table::CheckActive() const {
    if (!Active()) {
        throw DatabaseError(tableName_ + ": Cannot perform this operation on a closed dataset");
    }
}

void Table::CheckEditing(const Field& field) const {
    CheckActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        throw DatabaseError(tableName_ + ": Dataset not in edit or insert mode (field '" +
                            field.FieldName() + "')");
    }
}

void Table::CheckBrowseMode() {
    CheckActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

int Table::DefIndex(std::string_view name) const {
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (defs_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (SameTextNoCase(defs_[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Field* Table::FindField(std::string_view name) {
    const int i = DefIndex(name);
    return i < 0 || static_cast<std::size_t>(i) >= fields_.size()
               ? nullptr
               : fields_[static_cast<std::size_t>(i)].get();
}

Field& Table::FieldByName(std::string_view name) {
    Field* f = FindField(name);
    if (f == nullptr) {
        throw DatabaseError(tableName_ + ": Field '" + std::string(name) + "' not found");
    }
    return *f;
}

// ------------------------------------------------------- order and filter

void Table::SetIndexName(const std::string& name) {
    if (Active()) {
        const bool known = name.empty() || name == kSequentialAccessIndex ||
                           std::any_of(indexes_.begin(), indexes_.end(),
                                       [&](const IndexDef& d) { return d.name == name; });
        if (!known) {
            throw DatabaseError(tableName_ + ": Index '" + name + "' not found");
        }
        CheckBrowseMode();
        rowsValid_ = false;
        posKnown_ = false;
    }
    indexName_ = name;
    rowsSql_.clear();
}

std::vector<std::string> Table::IndexNames() const {
    std::vector<std::string> names{kSequentialAccessIndex};
    for (const IndexDef& d : indexes_) {
        names.push_back(d.name);
    }
    return names;
}

const IndexDef* Table::ActiveIndex() const {
    const std::string& name = indexName_.empty() ? primaryIndex_ : indexName_;
    for (const IndexDef& d : indexes_) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;  // record order
}

std::string Table::OrderBy() const {
    const IndexDef* index = ActiveIndex();
    if (index == nullptr || index->fields.empty()) {
        return " ORDER BY rowid";
    }
    std::string sql = " ORDER BY ";
    for (const IndexField& f : index->fields) {
        sql += QuoteIdentifier(f.name);
        if (f.caseInsensitive) {
            sql += std::string(" COLLATE ") + kNoCaseCollation;
        }
        sql += f.descending ? " DESC, " : ", ";
    }
    // Ties keep the record order (reversed with a reversed index): every
    // order is total, so walking it never repeats or skips a row.
    sql += index->fields.back().descending ? "rowid DESC" : "rowid";
    return sql;
}

void Table::ParseFilter(const std::string& text, std::vector<FilterTerm>& terms) const {
    terms.clear();
    for (FilterCondition& c : ParseSimpleFilter(text)) {
        const int i = DefIndex(c.field);
        if (i < 0 || defs_[static_cast<std::size_t>(i)].isLookup) {
            throw DatabaseError("Invalid filter \"" + text + "\": table \"" + tableName_ +
                                "\" has no field \"" + c.field + "\".");
        }
        FilterTerm term;
        term.field = defs_[static_cast<std::size_t>(i)].name;
        term.sql = QuoteIdentifier(term.field) + " " + c.op + " ?";
        term.value = std::move(c.value);
        terms.push_back(std::move(term));
    }
}

void Table::SetFilter(const std::string& text) {
    if (Active()) {
        std::vector<FilterTerm> terms;
        ParseFilter(text, terms);
        CheckBrowseMode();
        filterTerms_ = std::move(terms);
        rowsSql_.clear();
        if (filtered_) {
            rowsValid_ = false;
            posKnown_ = false;
            pos_ = 0;  // a row that the filter hides gives way to the first row
            Notify(nullptr);
        }
    }
    filterText_ = text;
}

void Table::SetFiltered(bool on) {
    if (Active() && on != filtered_) {
        CheckBrowseMode();
        rowsValid_ = false;
        posKnown_ = false;
        pos_ = 0;
        filtered_ = on;
        rowsSql_.clear();
        Notify(nullptr);
        return;
    }
    filtered_ = on;
    rowsSql_.clear();
}

std::string Table::Where(const std::vector<std::string>& extra) const {
    std::vector<std::string> parts;
    if (filtered_) {
        for (const FilterTerm& t : filterTerms_) {
            parts.push_back(t.sql);
        }
    }
    parts.insert(parts.end(), extra.begin(), extra.end());
    std::string sql;
    for (const std::string& p : parts) {
        sql += (sql.empty() ? " WHERE " : " AND ") + p;
    }
    return sql;
}

void Table::BindFilter(Statement& s, int& next) const {
    if (filtered_) {
        for (const FilterTerm& t : filterTerms_) {
            s.Bind(next++, t.value);
        }
    }
}

// --------------------------------------------------------------- cursor

void Table::EnsureRows() {
    const std::uint64_t generation = db_->Generation(tableName_);
    if (!rowsValid_ || rowsGeneration_ != generation) {
        if (rowsSql_.empty()) {
            rowsSql_ = "SELECT rowid FROM " + QuoteIdentifier(tableName_) + Where({}) + OrderBy();
        }
        Statement& s = db_->Cached(rowsSql_);
        int next = 1;
        BindFilter(s, next);
        rows_.clear();
        while (s.Step()) {
            rows_.push_back(s.ColumnInt(0));
        }
        s.Reset();
        rowsValid_ = true;
        rowsGeneration_ = generation;
        posKnown_ = false;
        rowIndex_.clear();
    }
    if (posKnown_) {
        return;
    }
    const int found = PositionOf(current_);
    if (current_ != 0 && found >= 0) {
        pos_ = found;
    } else if (rows_.empty()) {
        pos_ = -1;
        SetCurrentRow(0);
    } else {
        // The row is gone (deleted, or hidden by the filter): its neighbour.
        pos_ = std::clamp(pos_, 0, static_cast<int>(rows_.size()) - 1);
        SetCurrentRow(rows_[static_cast<std::size_t>(pos_)]);
    }
    posKnown_ = true;
}

int Table::PositionOf(std::int64_t rowid) {
    // Many lookups in one unchanged order (locating row after row) would each
    // scan the list: past a few rows, index it once.
    if (rows_.size() > 64) {
        if (rowIndex_.empty()) {
            rowIndex_.reserve(rows_.size());
            for (std::size_t i = 0; i < rows_.size(); ++i) {
                rowIndex_.emplace(rows_[i], static_cast<int>(i));
            }
        }
        const auto it = rowIndex_.find(rowid);
        return it == rowIndex_.end() ? -1 : it->second;
    }
    const auto it = std::find(rows_.begin(), rows_.end(), rowid);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void Table::SetCurrentRow(std::int64_t rowid) {
    if (rowid != current_) {
        current_ = rowid;
        currentLoaded_ = false;
    }
}

void Table::LoadCurrent() {
    const std::uint64_t generation = db_->Generation(tableName_);
    if (currentLoaded_ && currentGeneration_ == generation) {
        return;
    }
    const std::size_t stored = defs_.size() - lookupDefs_.size();
    currentValues_.assign(stored, std::monostate{});
    currentExists_ = false;
    if (current_ != 0) {
        Statement& s = db_->Cached(selectRowSql_);
        s.Bind(1, current_);
        if (s.Step()) {
            for (std::size_t i = 0; i < stored; ++i) {
                currentValues_[i] = s.Column(static_cast<int>(i));
            }
            currentExists_ = true;
        }
        s.Reset();
    }
    currentLoaded_ = true;
    currentGeneration_ = generation;
}

std::int64_t Table::CurrentRowId() {
    CheckActive();
    EnsureRows();
    return current_;
}

void Table::DoBeforeScroll() {
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    // The row buffer belongs to the row being left: an edit that the handler
    // opened and could not post is dropped, never written into the next row.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        Cancel();
    }
}

void Table::DoMove(const std::function<void()>& move) {
    CheckBrowseMode();
    DoBeforeScroll();
    EnsureRows();
    move();
    if (AfterScroll) {
        AfterScroll(*this);
    }
    Notify(nullptr);
}

void Table::First() {
    DoMove([this] {
        if (rows_.empty()) {
            bof_ = eof_ = true;
            return;
        }
        pos_ = 0;
        SetCurrentRow(rows_.front());
        bof_ = true;
        eof_ = false;
    });
}

void Table::Last() {
    DoMove([this] {
        if (rows_.empty()) {
            bof_ = eof_ = true;
            return;
        }
        pos_ = static_cast<int>(rows_.size()) - 1;
        SetCurrentRow(rows_.back());
        bof_ = false;
        eof_ = true;
    });
}

int Table::MoveBy(int distance) {
    int moved = 0;
    DoMove([&] {
        if (rows_.empty()) {
            bof_ = eof_ = true;
            return;
        }
        if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0) {
            return;
        }
        const int size = static_cast<int>(rows_.size());
        const long target = static_cast<long>(pos_) + distance;
        bof_ = eof_ = false;
        if (target >= size) {
            eof_ = true;
        } else if (target < 0) {
            bof_ = true;
        }
        const int clamped = static_cast<int>(std::clamp<long>(target, 0, size - 1));
        moved = clamped - pos_;
        pos_ = clamped;
        SetCurrentRow(rows_[static_cast<std::size_t>(pos_)]);
    });
    return moved;
}

void Table::Next() {
    MoveBy(1);
}

void Table::Prior() {
    MoveBy(-1);
}

bool Table::IsEmpty() {
    return RecordCount() == 0;
}

int Table::RecNo() {
    CheckActive();
    if (state_ == DataSetState::Insert) {
        return 0;
    }
    EnsureRows();
    return pos_ >= 0 ? pos_ + 1 : 0;
}

int Table::RecordCount() {
    CheckActive();
    EnsureRows();
    return static_cast<int>(rows_.size());
}

bool Table::Locate(std::string_view fieldNames, const std::vector<Value>& values,
                   LocateOptions options) {
    CheckActive();
    const std::vector<std::string> names = SplitNames(fieldNames);
    if (names.size() != values.size()) {
        throw DatabaseError(tableName_ + ": Locate on \"" + std::string(fieldNames) +
                            "\" needs one value per field");
    }
    std::vector<std::string> terms;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const int i = DefIndex(names[k]);
        if (i < 0 || defs_[static_cast<std::size_t>(i)].isLookup) {
            throw DatabaseError(tableName_ + ": Field '" + names[k] + "' not found");
        }
        const FieldDef& def = defs_[static_cast<std::size_t>(i)];
        std::string term = QuoteIdentifier(def.name);
        if (qv::IsNull(values[k])) {
            term += " IS NULL";
        } else {
            term += " = ?";
            if (options.caseInsensitive && def.type == FieldType::String) {
                term += std::string(" COLLATE ") + kNoCaseCollation;
            }
        }
        terms.push_back(std::move(term));
    }
    CheckBrowseMode();
    DoBeforeScroll();
    Statement& s = db_->Cached("SELECT rowid FROM " + QuoteIdentifier(tableName_) + Where(terms) +
                               OrderBy() + " LIMIT 1");
    int next = 1;
    BindFilter(s, next);
    for (const Value& v : values) {
        if (!qv::IsNull(v)) {
            s.Bind(next++, v);
        }
    }
    const bool found = s.Step();
    const std::int64_t rowid = found ? s.ColumnInt(0) : 0;
    s.Reset();
    if (!found) {
        return false;
    }
    SetCurrentRow(rowid);
    posKnown_ = false;
    bof_ = eof_ = false;
    if (AfterScroll) {
        AfterScroll(*this);
    }
    Notify(nullptr);
    return true;
}

// -------------------------------------------------------------- editing

void Table::Append() {
    Insert();
}

void Table::Insert() {
    CheckBrowseMode();
    DoBeforeScroll();
    beforeInsert_ = current_;
    buffer_.assign(defs_.size(), std::monostate{});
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
    buffer_.resize(defs_.size(), std::monostate{});
    changed_.assign(defs_.size(), false);
    modified_ = false;
    state_ = DataSetState::Edit;
    NotifyState();
}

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
    changed_[keyIndex] = true;
}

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
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (changed_[i] && std::find(keys.begin(), keys.end(), defs_[i].name) != keys.end()) {
            return true;
        }
    }
    return false;
}

void Table::Post() {
    CheckActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        return;
    }
    if (BeforePost) {
        BeforePost(*this);  // may raise: nothing is written, the row stays in edit state
    }
    const std::string table = QuoteIdentifier(tableName_);
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < defs_.size(); ++i) {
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
        Statement& s = db_->Cached(columns.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                                   : "INSERT INTO " + table + " (" + names +
                                                         ") VALUES (" + marks + ")");
        int next = 1;
        for (const std::size_t i : columns) {
            s.Bind(next++, buffer_[i]);
        }
        s.Run();
        db_->Touch(tableName_);
        lastInsert_ = db_->LastInsertRowId();
        SetCurrentRow(lastInsert_);
        posKnown_ = false;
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
        s.Run();
        const std::uint64_t before = db_->Generation(tableName_);
        const bool rowsWereCurrent = rowsValid_ && rowsGeneration_ == before;
        db_->Touch(tableName_);
        // A change of no key or filter field leaves order and membership as
        // they were: walking a large table while editing stays linear.
        if (rowsWereCurrent && !TouchesOrder()) {
            rowsGeneration_ = db_->Generation(tableName_);
        } else {
            posKnown_ = false;
        }
        currentLoaded_ = false;
    }
    state_ = DataSetState::Browse;
    buffer_.clear();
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
        SetCurrentRow(beforeInsert_);
        posKnown_ = false;
    }
    state_ = DataSetState::Browse;
    buffer_.clear();
    changed_.clear();
    modified_ = false;
    NotifyState();
    Notify(nullptr);
}

void Table::Delete() {
    CheckActive();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (state_ == DataSetState::Edit) {
        Cancel();
    }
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
        s.Run();
        db_->Touch(tableName_);
        unit.Release();
    }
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

void Table::EmptyTable() {
    if (db_ == nullptr) {
        throw DatabaseError("Table \"" + tableName_ + "\" has no database.");
    }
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

void Table::Notify(Field* field) {
    // A copy: a handler may detach or attach sources.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* source : sources) {
        if (source->OnDataChange) {
            source->OnDataChange(field);
        }
    }
}

void Table::NotifyState() {
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* source : sources) {
        if (source->OnStateChange) {
            source->OnStateChange();
        }
    }
}

}  // namespace qv
