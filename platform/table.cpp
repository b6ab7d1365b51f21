// The table's definitions, order, filter and cursor: what it reads and how it
// moves. Writes live in table_edit.cpp, field conversions in table_field.cpp.
#include "platform/table.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text_fold.h"
#include "table_filter.h"
#include "table_text.h"

namespace qv {

namespace {

using detail::Trimmed;
using detail::Upper;

// Splits on ';' and trims each part, keeping empty ones: "a; b" gives "a" and "b", "a;" gives "a"
// and "", and an empty text gives one empty name, because the loop also runs when start equals the
// size.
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
    // Trimmed and upper-cased, so " varchar(20) " and "VARCHAR(20)" are read alike; only the exact
    // spellings below are known.
    const std::string t = Upper(Trimmed(declared));
    if (t.rfind("VARCHAR(", 0) == 0 && t.back() == ')') {
        def.type = FieldType::String;
        // atoi reads the digits after "VARCHAR(" and stops at ')': "VARCHAR(40)" gives 40; a size
        // of 0 or no digits makes the type unknown.
        def.size = std::atoi(t.c_str() + 8);
        return def.size > 0;
    }
    if (t == "INTEGER") {
        // Only an INTEGER primary key becomes AutoInc; any other INTEGER column is a plain Integer
        // field.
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
    // Any other declared type, such as TEXT or INT, is unknown; ReadSchema then refuses the table.
    return false;
}

}  // namespace

// --------------------------------------------------------------- DataSource

DataSource::DataSource(Table* dataSet) {
    // Enters this source in the table's list, through which the table's Notify, NotifyState and
    // UpdateRecord reach it.
    SetDataSet(dataSet);
}

DataSource::~DataSource() {
    // Leaves the table's list so that the table never calls a destroyed source.
    SetDataSet(nullptr);
}

void DataSource::SetDataSet(Table* dataSet) {
    // Leaves the old table's list first; setting the same table again removes the entry and
    // appends it anew, so it is never listed twice.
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
    // Clears each source's pointer so that a source destroyed later does not reach into this
    // table's list.
    for (DataSource* source : sources_) {
        source->dataSet_ = nullptr;
    }
}

void Table::AddLookupField(std::string name, std::string keyField, std::string lookupTable,
                           std::string lookupKeyField, std::string lookupResultField, int size) {
    // Lookup fields are String fields. ReadSchema appends them after the stored columns, so the
    // stored columns keep the indexes that the row query's columns have.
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

void Table::DefineOrder(IndexDef order) {
    // A code-defined order is used by ReadSchema only when the schema has no index of the same
    // name.
    definedOrders_.push_back(std::move(order));
}

void Table::ReadSchema() {
    if (!db_->TableExists(tableName_)) {
        throw DatabaseError("Table \"" + tableName_ + "\" does not exist in the database \"" +
                            db_->Path() + "\".");
    }
    // Cleared so that each open reads the schema as it is now.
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
            // The position of the AutoInc column among the fields; -1 when the table has none.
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
    // Reads one row by rowid, its columns in field order; LoadCurrent copies column i into the
    // value of field i.
    selectRowSql_ =
        "SELECT " + columnList + " FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?1";

    // Index names are global in SQLite: the schema names them "table.index".
    const std::string prefix = tableName_ + ".";
    // The names are gathered first and the list statement reset before each index's columns are
    // read.
    std::vector<std::pair<std::string, bool>> found;
    Statement& list = db_->Cached("SELECT name, \"unique\" FROM pragma_index_list(?1)");
    list.Bind(1, tableName_);
    while (list.Step()) {
        const std::string name = list.ColumnText(0);
        // Only indexes named with the "table." prefix count; those SQLite makes itself for
        // constraints are skipped.
        if (name.rfind(prefix, 0) == 0) {
            found.emplace_back(name, list.ColumnInt(1) != 0);
        }
    }
    list.Reset();
    for (const auto& [sqlName, unique] : found) {
        IndexDef index;
        // "prices.byDate" gives the order name "byDate".
        index.name = sqlName.substr(prefix.size());
        index.unique = unique;
        // key = 1 keeps the index's own columns and drops the rowid that SQLite adds to each index
        // entry.
        Statement& info = db_->Cached(
            "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 "
            "ORDER BY seqno");
        info.Bind(1, sqlName);
        while (info.Step()) {
            IndexField f;
            f.name = info.ColumnText(0);
            f.descending = info.ColumnInt(1) != 0;
            // A column counts as case-insensitive only with the program's own collation; any other
            // collation is read as a plain comparison.
            f.caseInsensitive = info.ColumnText(2) == kNoCaseCollation;
            index.fields.push_back(std::move(f));
        }
        info.Reset();
        indexes_.push_back(std::move(index));
    }
    for (const IndexDef& order : definedOrders_) {
        if (std::any_of(indexes_.begin(), indexes_.end(),
                        [&](const IndexDef& d) { return d.name == order.name; })) {
            continue;  // the schema's own
        }
        for (const IndexField& f : order.fields) {
            // Checked before the lookup fields are appended, so a defined order can name only
            // stored columns.
            if (DefIndex(f.name) < 0) {
                throw DatabaseError("Order \"" + order.name + "\" of table \"" + tableName_ +
                                    "\": no field \"" + f.name + "\".");
            }
        }
        indexes_.push_back(order);
    }
    // Sorted by name so that IndexNames lists the orders by name after the sequential entry.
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
        // Appended after every stored column, which is why a row has defs_.size() -
        // lookupDefs_.size() stored values.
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
    // A schema failure raises while the table is still inactive, so nothing below has been set
    // yet.
    ReadSchema();
    fields_.clear();
    for (int i = 0; i < static_cast<int>(defs_.size()); ++i) {
        // One Field per definition, lookup fields included, each knowing its index in defs_.
        fields_.push_back(std::make_unique<Field>(*this, i));
    }
    std::vector<FilterTerm> terms;
    // Parsed against the schema just read; a bad filter raises with the table still closed.
    ParseFilter(filterText_, terms);
    filterTerms_ = std::move(terms);
    // The cached SQL was built from the old schema, order and filter.
    ForgetStatements();
    const std::string wanted = indexName_;
    indexName_.clear();
    state_ = DataSetState::Browse;
    try {
        // The saved order is set again, now that the table counts as open, so that it is checked
        // against the indexes just read; an unknown name or a missing primary index leaves the
        // table inactive.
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
    // Only the first row is looked up: the list of rows is read when a move,
    // a count or a field needs it, so that opening a large table that is
    // reached otherwise reads none of its rows.
    rows_.clear();
    pending_.clear();
    ForgetPositions();
    rowsValid_ = false;
    posKnown_ = false;
    currentLoaded_ = false;
    // Only the first row is looked up now; pos_ is a guess, and posKnown_ being false makes
    // EnsureRows place the row in the list when the list is read.
    current_ = FirstRowId();
    pos_ = current_ != 0 ? 0 : -1;
    bof_ = true;
    eof_ = current_ == 0;
    // While open, the table hears every table announcement; Close drops the subscription.
    subscription_ = db_->Subscribe([this](const std::string& table) { TableChanged(table); });
    NotifyState();
    Notify(nullptr);
}

void Table::Close() {
    if (!Active()) {
        return;
    }
    // Dropped first, so that no announcement reaches the table while it is taken down.
    subscription_.Reset();
    state_ = DataSetState::Inactive;
    rows_.clear();
    ForgetPositions();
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
    // Sources first write their controls' content into the row buffer, so that modified_ includes
    // it; an edit with changes is then posted and one without is cancelled.
    UpdateRecord();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

int Table::DefIndex(std::string_view name) const {
    // An exact match wins over a case-insensitive one: with fields "Price" and "price", "price"
    // finds the second.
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
    // fields_ is built only by Open, so a name found among the definitions of a closed table still
    // gives null.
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
        // A name is checked only while the table is open; Open checks a name set while it is
        // closed. The sequential name matches no index, so ActiveIndex gives null and the rows go
        // in record order even when a primary index exists.
        const bool known = name.empty() || name == kSequentialAccessIndex ||
                           std::any_of(indexes_.begin(), indexes_.end(),
                                       [&](const IndexDef& d) { return d.name == name; });
        if (!known) {
            throw DatabaseError(tableName_ + ": Index '" + name + "' not found");
        }
        // A pending edit is posted or cancelled before the order changes under it.
        CheckBrowseMode();
        rowsValid_ = false;
        posKnown_ = false;
    }
    indexName_ = name;
    ForgetStatements();
}

void Table::ForgetStatements() {
    // Only the SQL texts are dropped; the next use builds them for the current order and filter.
    rowsSql_.clear();
    precedesSql_.clear();
    admitsSql_.clear();
}

std::vector<std::string> Table::IndexNames() const {
    std::vector<std::string> names{kSequentialAccessIndex};
    for (const IndexDef& d : indexes_) {
        names.push_back(d.name);
    }
    return names;
}

const IndexDef* Table::ActiveIndex() const {
    // An empty index name falls back to the primary index.
    const std::string& name = indexName_.empty() ? primaryIndex_ : indexName_;
    for (const IndexDef& d : indexes_) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;  // record order
}

std::string Table::OrderBy() const {
    return OrderByClause(ActiveIndex());
}

std::int64_t Table::FirstRowId() {
    // 0 when no row passes the filter; 0 stands for "no row" throughout the cursor.
    Statement& s = db_->Cached("SELECT rowid FROM " + QuoteIdentifier(tableName_) + Where({}) +
                               OrderBy() + " LIMIT 1");
    int next = 1;
    BindFilter(s, next);
    const std::int64_t rowid = s.Step() ? s.ColumnInt(0) : 0;
    s.Reset();
    return rowid;
}

std::string OrderByClause(const IndexDef* index) {
    // An index without fields, like no index, gives record order.
    if (index == nullptr || index->fields.empty()) {
        return " ORDER BY rowid";
    }
    std::string sql = " ORDER BY ";
    for (const IndexField& f : index->fields) {
        sql += QuoteIdentifier(f.name);
        if (f.caseInsensitive) {
            sql += std::string(" COLLATE ") + kNoCaseCollation;
        }
        // An index on name (case-insensitive) then date (descending) gives the quoted name with
        // COLLATE UNICODE_NOCASE, then the quoted date with DESC, then "rowid DESC", since the
        // last field descends.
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
        // Lookup fields are not columns of the table, so no filter can name them.
        if (i < 0 || defs_[static_cast<std::size_t>(i)].isLookup) {
            throw DatabaseError("Invalid filter \"" + text + "\": table \"" + tableName_ +
                                "\" has no field \"" + c.field + "\".");
        }
        FilterTerm term;
        term.field = defs_[static_cast<std::size_t>(i)].name;
        // The field's own spelling is used, and the value is left for BindFilter: the term has a
        // bare "?" that takes the next parameter number.
        term.sql = QuoteIdentifier(term.field) + " " + c.op + " ?";
        term.value = std::move(c.value);
        terms.push_back(std::move(term));
    }
}

void Table::SetFilter(const std::string& text) {
    if (Active()) {
        std::vector<FilterTerm> terms;
        // Parsed before any edit is posted, so a bad filter raises and leaves both the edit and
        // the old filter as they were.
        ParseFilter(text, terms);
        CheckBrowseMode();
        filterTerms_ = std::move(terms);
        ForgetStatements();
        // An inactive filter changes no visible row, so the list and position stay.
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
    // Only a change while the table is open reads the list anew; otherwise only the flag and the
    // SQL texts change.
    if (Active() && on != filtered_) {
        CheckBrowseMode();
        rowsValid_ = false;
        posKnown_ = false;
        pos_ = 0;
        filtered_ = on;
        ForgetStatements();
        Notify(nullptr);
        return;
    }
    filtered_ = on;
    ForgetStatements();
}

std::string Table::Where(const std::vector<std::string>& extra) const {
    std::vector<std::string> parts;
    if (filtered_) {
        for (const FilterTerm& t : filterTerms_) {
            parts.push_back(t.sql);
        }
    }
    // Filter terms come before the extra terms, so BindFilter must bind before any value of the
    // extras: with one filter term and "rowid = ?", the text is " WHERE <term> AND rowid = ?".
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
    // Every write to the table moves its generation on. pending_ holds writes this cursor made and
    // followed (FollowWrite brings rowsGeneration_ up to date), so the list is patched here rather
    // than read again.
    const std::uint64_t generation = db_->Generation(tableName_);
    if (rowsValid_ && rowsGeneration_ == generation && !pending_.empty()) {
        ApplyPendingWrites();
    }
    if (!rowsValid_ || rowsGeneration_ != generation) {
        // A full read replaces any pending patch, which the new list already includes.
        pending_.clear();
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
        ForgetPositions();
    }
    if (posKnown_) {
        return;
    }
    // The current row keeps its place when it is still listed; otherwise the position decides.
    const int found = PositionOf(current_);
    if (current_ != 0 && found >= 0) {
        pos_ = found;
    } else if (rows_.empty()) {
        pos_ = -1;
        // No row passes: there is no current row.
        SetCurrentRow(0);
    } else {
        // The row is gone (deleted, or hidden by the filter): its neighbour.
        pos_ = std::clamp(pos_, 0, static_cast<int>(rows_.size()) - 1);
        SetCurrentRow(rows_[static_cast<std::size_t>(pos_)]);
    }
    posKnown_ = true;
}

void Table::ForgetPositions() {
    // Positions change with the list, so the index and the last lookup are dropped with it.
    rowIndex_.clear();
    lookupsSinceChange_ = 0;
    lastLookup_ = {0, -1};
}

int Table::PositionOf(std::int64_t rowid) {
    // The row looked up last is most often the one asked again (painting a
    // view goes from its top row and back to it).
    if (rowid == lastLookup_.first && lastLookup_.second >= 0) {
        return lastLookup_.second;
    }
    int found = -1;
    // Many lookups of different rows in one unchanged order (locating row
    // after row) would each scan the list: past a few rows, and once the
    // list has stayed as it is for a number of lookups, it is indexed. A
    // list that changes between lookups (a write, then a move) is scanned,
    // which costs less than indexing it.
    if (rows_.size() > 64 && (!rowIndex_.empty() || ++lookupsSinceChange_ > 32)) {
        if (rowIndex_.empty()) {
            rowIndex_.reserve(rows_.size());
            for (std::size_t i = 0; i < rows_.size(); ++i) {
                rowIndex_.emplace(rows_[i], static_cast<int>(i));
            }
        }
        const auto it = rowIndex_.find(rowid);
        found = it == rowIndex_.end() ? -1 : it->second;
    } else {
        const auto it = std::find(rows_.begin(), rows_.end(), rowid);
        found = it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
    }
    // Only a found row is remembered, so a miss is searched again next time.
    if (found >= 0) {
        lastLookup_ = {rowid, found};
    }
    return found;
}

bool Table::Admits(std::int64_t rowid) {
    // Without an active filter every row belongs in the list.
    if (!filtered_ || filterTerms_.empty()) {
        return true;
    }
    if (admitsSql_.empty()) {
        admitsSql_ = "SELECT 1 FROM " + QuoteIdentifier(tableName_) + Where({"rowid = ?"});
    }
    Statement& s = db_->Cached(admitsSql_);
    int next = 1;
    BindFilter(s, next);
    // The rowid's "?" follows the filter terms in Where, so it takes the number after them.
    s.Bind(next, rowid);
    const bool admitted = s.Step();
    s.Reset();
    return admitted;
}

bool Table::Precedes(std::int64_t a, std::int64_t b) {
    if (precedesSql_.empty()) {
        // The engine compares the two rows as it orders the list: the same
        // collations, nulls and ties.
        precedesSql_ = "SELECT rowid FROM " + QuoteIdentifier(tableName_) +
                       " WHERE rowid IN (?1, ?2)" + OrderBy() + " LIMIT 1";
    }
    Statement& s = db_->Cached(precedesSql_);
    s.Bind(1, a);
    s.Bind(2, b);
    // True when a sorts before b. When only one of them exists, that one is returned, so a missing
    // a gives false and a missing b gives true.
    const bool first = s.Step() && s.ColumnInt(0) == a;
    s.Reset();
    return first;
}

bool Table::WroteOnly(std::int64_t rowid, std::uint64_t rowsWrittenBefore) const {
    // Rows written went from 10 to 11 and the last row written is rowid: the write changed that
    // row and nothing else.
    return db_->RowsWritten() == rowsWrittenBefore + 1 && db_->LastRowWritten(tableName_) == rowid;
}

void Table::FollowWrite(std::int64_t rowid, RowWrite kind, std::uint64_t generation, bool alone) {
    // A list that was already out of date before the write is read anew anyway.
    if (!rowsValid_ || rowsGeneration_ != generation) {
        posKnown_ = false;  // read anew at the next use
        return;
    }
    if (!alone) {
        // The statement changed more than its row, or not that row (a
        // trigger or an event took it first): only a read knows the rows.
        pending_.clear();
        rowsValid_ = false;
        posKnown_ = false;
        return;
    }
    if (pending_.size() >= kMaxPendingWrites) {
        // Many writes before the rows are used again (a calculation storing
        // day after day): reading them once costs less than placing each.
        pending_.clear();
        rowsValid_ = false;
        posKnown_ = false;
        return;
    }
    pending_.push_back({rowid, kind});
    // The list now counts as matching the generation after the write, so that EnsureRows patches
    // it rather than reading it.
    rowsGeneration_ = db_->Generation(tableName_);
    posKnown_ = false;
}

void Table::ApplyPendingWrites() {
    for (const PendingWrite& w : pending_) {
        // Each patch shifts positions, so remembered positions are dropped at every step.
        ForgetPositions();
        if (w.kind != RowWrite::Inserted) {
            // An update or removal first takes the row out of its old place; an inserted row is
            // not searched for.
            const auto old = std::find(rows_.begin(), rows_.end(), w.rowid);
            if (old != rows_.end()) {
                rows_.erase(old);
            }
        }
        // An inserted or updated row goes back only when the filter still admits it. The place is
        // found by binary search, one Precedes query per comparison (about 10 for 1000 rows), so
        // the list must already be in the order's sequence.
        if (w.kind != RowWrite::Removed && Admits(w.rowid)) {
            rows_.insert(std::lower_bound(rows_.begin(), rows_.end(), w.rowid,
                                          [this](std::int64_t row, std::int64_t written) {
                                              return Precedes(row, written);
                                          }),
                         w.rowid);
        }
    }
    pending_.clear();
}

void Table::SetCurrentRow(std::int64_t rowid) {
    // Moving to another row marks its values to be read again.
    if (rowid != current_) {
        current_ = rowid;
        currentLoaded_ = false;
    }
}

void Table::LoadCurrent() {
    const std::uint64_t generation = db_->Generation(tableName_);
    // The values read stay valid while the table's generation stays.
    if (currentLoaded_ && currentGeneration_ == generation) {
        return;
    }
    const std::size_t stored = defs_.size() - lookupDefs_.size();
    // The stored columns only; lookup values are not read here.
    currentValues_.assign(stored, std::monostate{});
    currentExists_ = false;
    if (current_ != 0) {
        Statement& s = db_->Cached(selectRowSql_);
        s.Bind(1, current_);
        if (s.Step()) {
            for (std::size_t i = 0; i < stored; ++i) {
                currentValues_[i] = s.Column(static_cast<int>(i));
            }
            // When the row has gone, its values stay null and currentExists_ false.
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
    // Order: the pending edit is posted or cancelled, BeforeScroll runs, the list is read, then
    // the move, AfterScroll and the notification.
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
        // Last sets eof_ as well as landing on the last row.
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
        // A forward move at the end, a backward move at the start or a zero move stays put and
        // reports 0.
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
        // The rows actually moved: with 5 rows at position 3, MoveBy(4) targets 7, sets eof_,
        // lands on position 4 and returns 1.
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
    // A row being inserted has no number yet.
    if (state_ == DataSetState::Insert) {
        return 0;
    }
    EnsureRows();
    // 1-based; 0 when no row passes the filter.
    return pos_ >= 0 ? pos_ + 1 : 0;
}

int Table::RecordCount() {
    CheckActive();
    EnsureRows();
    return static_cast<int>(rows_.size());
}

void Table::ReadRows(std::string_view fieldNames,
                     const std::function<void(const std::vector<Value>& values)>& Row) {
    CheckActive();
    std::string columns;
    for (const std::string& name : SplitNames(fieldNames)) {
        const int i = DefIndex(name);
        // Only stored columns can be read; lookup fields raise like unknown names.
        if (i < 0 || defs_[static_cast<std::size_t>(i)].isLookup) {
            throw DatabaseError(tableName_ + ": Field '" + name + "' not found");
        }
        columns += (columns.empty() ? "" : ", ") +
                   QuoteIdentifier(defs_[static_cast<std::size_t>(i)].name);
    }
    // The rows come in the current order, with the filter applied.
    Statement& s = db_->Cached("SELECT " + columns + " FROM " + QuoteIdentifier(tableName_) +
                               Where({}) + OrderBy());
    int next = 1;
    BindFilter(s, next);
    // All read before any is handed on: Row may use the database itself.
    std::vector<std::vector<Value>> rows;
    const auto width = static_cast<std::size_t>(s.ColumnCount());
    while (s.Step()) {
        std::vector<Value>& values = rows.emplace_back(width);
        for (std::size_t c = 0; c < width; ++c) {
            values[c] = s.Column(static_cast<int>(c));
        }
    }
    s.Reset();
    // Each row gives Row the fields in the order they were named.
    for (const std::vector<Value>& values : rows) {
        Row(values);
    }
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
        // Names are checked before CheckBrowseMode, so a bad name raises without posting or
        // cancelling an edit.
        if (i < 0 || defs_[static_cast<std::size_t>(i)].isLookup) {
            throw DatabaseError(tableName_ + ": Field '" + names[k] + "' not found");
        }
        const FieldDef& def = defs_[static_cast<std::size_t>(i)];
        std::string term = QuoteIdentifier(def.name);
        // A null value matches with IS NULL and is not bound, so the bound values skip it, in the
        // same order as the terms.
        if (qv::IsNull(values[k])) {
            term += " IS NULL";
        } else {
            term += " = ?";
            // Case is ignored only for String fields; others compare as stored.
            if (options.caseInsensitive && def.type == FieldType::String) {
                term += std::string(" COLLATE ") + kNoCaseCollation;
            }
        }
        terms.push_back(std::move(term));
    }
    CheckBrowseMode();
    DoBeforeScroll();
    // The first matching row in the current order and filter.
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
        // Not found: the cursor stays where it was, although BeforeScroll has already run and any
        // edit has been posted or cancelled.
        return false;
    }
    SetCurrentRow(rowid);
    // The position in the list is found only when it is next needed.
    posKnown_ = false;
    bof_ = eof_ = false;
    if (AfterScroll) {
        AfterScroll(*this);
    }
    Notify(nullptr);
    return true;
}

void Table::UpdateRecord() {
    // The flag stops a handler that calls back into the table, through CheckBrowseMode, from
    // running the sources again.
    if (!Active() || updatingRecord_) {
        return;
    }
    updatingRecord_ = true;
    try {
        // A copy, so that a handler may attach or detach sources during the walk.
        const std::vector<DataSource*> sources = sources_;
        for (DataSource* source : sources) {
            if (source->OnUpdateRecord) {
                source->OnUpdateRecord();
            }
        }
    } catch (...) {
        // The flag is cleared on an exception too, so later calls are not skipped.
        updatingRecord_ = false;
        throw;
    }
    updatingRecord_ = false;
}

std::uint64_t Table::Stamp() const {
    // The table's generation plus those of its lookup tables, so a write to any of them changes
    // the stamp.
    std::uint64_t stamp = db_->Generation(tableName_);
    for (const FieldDef& lookup : lookupDefs_) {
        stamp += db_->Generation(lookup.lookupTable);
    }
    return stamp;
}

void Table::TableChanged(const std::string& table) {
    const bool mine = table == tableName_ || std::any_of(lookupDefs_.begin(), lookupDefs_.end(),
                                                         [&](const FieldDef& lookup) {
                                                             return lookup.lookupTable == table;
                                                         });
    // The sources heard of a change through this cursor already.
    if (mine && Active() && Stamp() != notifiedStamp_) {
        Notify(nullptr);
    }
}

void Table::Notify(Field* field) {
    // Without a database there is no stamp to record; the sources are still told.
    if (db_ != nullptr) {
        notifiedStamp_ = Stamp();
    }
    // A copy: a handler may detach or attach sources.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* source : sources) {
        if (source->OnDataChange) {
            source->OnDataChange(field);
        }
    }
}

void Table::NotifyState() {
    // A copy, so that a handler may attach or detach sources.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* source : sources) {
        if (source->OnStateChange) {
            source->OnStateChange();
        }
    }
}

}  // namespace qv
