#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/datetime.h"
#include "platform/sqlite_db.h"

// A navigational table cursor over one SQLite table, in the manner of the
// class library's table component: an active index (a total order), an
// optional simple filter, a current row, a row buffer in edit or insert
// state, and before/after events. Field and index definitions are read from
// the database's schema; column names are only ever taken from there and are
// always quoted, values are always bound.
namespace qv {

class Table;

enum class FieldType {
    String,    // text of at most Size() characters; longer assignments are cut
    Integer,   // 32-bit signed
    Word,      // 16-bit unsigned
    Boolean,   // stored as 0/1
    Float,     // 64-bit floating point
    DateTime,  // TDateTime, days since 1899-12-30
    AutoInc,   // 32-bit identity assigned by the engine at the first post
    Blob,      // bytes of any length
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Declared type names of the schema and the field types they stand for:
// VARCHAR(n) String, INTEGER Integer (INTEGER PRIMARY KEY AutoInc), WORD Word,
// BOOLEAN Boolean, FLOAT Float, DATETIME DateTime, BLOB Blob.
struct FieldDef {
    std::string name;
    FieldType type = FieldType::Integer;
    int size = 0;  // characters, String only
    // Lookup field (not stored): the value of `lookupResultField` in the row
    // of `lookupTable` whose `lookupKeyField` equals this table's `keyField`.
    bool isLookup = false;
    std::string keyField, lookupTable, lookupKeyField, lookupResultField;
};

struct IndexField {
    std::string name;
    bool descending = false;
    bool caseInsensitive = false;
};

struct IndexDef {
    std::string name;
    std::vector<IndexField> fields;
    bool unique = false;
};

// The engine's own index that every table has: record (insertion) order.
inline constexpr const char* kSequentialAccessIndex = "Sequential Access Index";

// " ORDER BY ..." of the rows in an index's order: its fields with their
// collation and direction, then the record order (reversed after a
// descending last field), so that every order is total and walking it never
// repeats or skips a row. Without an index (null, or one of no fields):
// record order.
std::string OrderByClause(const IndexDef* index);

// How a field of a type reads a stored value (the getters of Field below;
// the whole number of a value is IntegerValue, sqlite_db.h). FloatValue and
// BooleanValue raise EConvertError for a text that is no such value.
std::string TextValue(const Value& v, FieldType type);
double FloatValue(const Value& v);
bool BooleanValue(const Value& v);

// A field of the current row (or of the row buffer in edit and insert state).
// Getters of a null value give "", 0, 0.0, false. Setters raise unless the
// table is in edit or insert state.
class Field {
  public:
    Field(Table& table, int index) : table_(&table), index_(index) {}

    const std::string& FieldName() const;
    FieldType DataType() const;
    int Size() const;
    bool IsLookup() const;

    bool IsNull() const;
    std::string AsString() const;
    // Raises EConvertError when the value is text that is no integer.
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const { return AsFloat(); }
    Bytes AsBytes() const;
    Value AsValue() const;

    // Text is cut to the field's size; numbers are range-checked for their
    // type (EConvertError).
    void SetAsString(std::string_view value);
    void SetAsInteger(std::int64_t value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TDateTime value) { SetAsFloat(value); }
    void SetAsBytes(Bytes value);
    void SetValue(const Value& value);
    void Clear();

  private:
    Table* table_;
    int index_;
};

// A data source: the link through which grids and editors hear of changes of
// a table (a new current row, a changed field, a new state).
class DataSource {
  public:
    explicit DataSource(Table* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    void SetDataSet(Table* dataSet);
    Table* DataSet() const { return dataSet_; }

    // Called with the changed field, or nullptr for a new current row or a
    // refresh of the whole row: also when the table's rows, or those of a
    // table its lookup fields read, were changed through another cursor.
    std::function<void(Field*)> OnDataChange;
    std::function<void()> OnStateChange;
    // The table is about to post or leave the row: a control that holds a
    // value it has not written yet (a grid's open cell editor) writes it
    // now, which may put the row into edit state.
    std::function<void()> OnUpdateRecord;

  private:
    friend class Table;
    Table* dataSet_ = nullptr;
};

struct LocateOptions {
    bool caseInsensitive = false;
};

class Table {
  public:
    using Event = std::function<void(Table&)>;

    explicit Table(std::string tableName);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Component settings; set before Open.
    void SetDatabase(Database* db) { db_ = db; }
    Database* GetDatabase() const { return db_; }
    const std::string& TableName() const { return tableName_; }
    // The order used while IndexName is empty (the table's primary index);
    // without one, record order.
    void SetPrimaryIndexName(std::string name) { primaryIndex_ = std::move(name); }
    const std::string& PrimaryIndexName() const { return primaryIndex_; }
    // A lookup field, checked against the schema when the table opens.
    void AddLookupField(std::string name, std::string keyField, std::string lookupTable,
                        std::string lookupKeyField, std::string lookupResultField, int size);
    // An order chosen by name as an index is, for which the schema keeps no
    // index of its own: the engine walks an index of the same fields (an
    // ascending one backwards for an order whose fields are all descending)
    // or sorts. An index of that name in the schema takes its place. Its
    // fields are checked against the schema when the table opens.
    void DefineOrder(IndexDef order);

    // Reads the definitions and goes to the first row. Raises DatabaseError
    // naming the table when it is missing or its columns are unusable.
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }

    // Active index by name: "" (primary order), "Sequential Access Index"
    // (record order) or a name of the schema. Every order ends in the record
    // order, so rows with equal keys keep a fixed sequence. The current row
    // stays current.
    void SetIndexName(const std::string& name);
    const std::string& IndexName() const { return indexName_; }
    std::vector<std::string> IndexNames() const;
    const std::vector<IndexDef>& IndexDefs() const { return indexes_; }
    const std::vector<FieldDef>& FieldDefs() const { return defs_; }

    // A simple filter: comparisons "Field op literal" joined by "and"; op one
    // of = <> < > <= >=; a literal is a number or a text in single quotes.
    // Raises DatabaseError for a text that does not parse or names no field.
    void SetFilter(const std::string& text);
    const std::string& Filter() const { return filterText_; }
    void SetFiltered(bool on);
    bool Filtered() const { return filtered_; }

    // Navigation: the data sources' controls write what they hold
    // (UpdateRecord), then a pending edit is posted when modified, else
    // cancelled; BeforeScroll and AfterScroll run around every move. An edit
    // that BeforeScroll opens and leaves unposted is cancelled: the move goes
    // on without it.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty();
    // 1-based position of the current row in the current order and filter;
    // 0 without a current row.
    int RecNo();
    int RecordCount();

    // Reads the stored fields named "A;B;..." of every row, in the current
    // order and under the filter, with one statement, and hands each row's
    // values to Row; the cursor stays where it is. For lists of many rows,
    // which a walk would read one statement a row.
    void ReadRows(std::string_view fieldNames,
                  const std::function<void(const std::vector<Value>& values)>& Row);

    // Moves to the first row (in the current order, under the filter) whose
    // fields, named "A" or "A;B", equal the values. Not found: false, the
    // current row stays.
    bool Locate(std::string_view fieldNames, const std::vector<Value>& values,
                LocateOptions options = {});
    bool Locate(std::string_view fieldName, const Value& value, LocateOptions options = {}) {
        return Locate(fieldName, std::vector<Value>{value}, options);
    }

    void Append();
    void Insert();
    void Edit();
    // Asks every data source over the table to have its controls write a
    // value they hold but have not written (OnUpdateRecord).
    void UpdateRecord();
    // Posts the row buffer, after UpdateRecord. On failure (a key violation,
    // an event that raises) the exception reaches the caller and the row
    // stays in edit or insert state with its values, for the caller to
    // correct or cancel. The cursor's rows follow the post without being
    // read again: a new row, or one whose order fields changed, is placed by
    // a binary search (a few single-row reads).
    void Post();
    void Cancel();
    // Deletes the current row, with everything BeforeDelete deletes, as one
    // unit: a failure anywhere leaves all of it in place. The cursor's rows
    // follow without being read again, unless BeforeDelete or a trigger
    // wrote this table.
    void Delete();
    // Deletes every row (no events). Identities are not reused afterwards.
    void EmptyTable();
    bool Modified() const { return modified_; }

    Field& FieldByName(std::string_view name);
    Field* FindField(std::string_view name);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    Field& Fields(int index) { return *fields_.at(static_cast<std::size_t>(index)); }

    // The engine's identity of the current row (0 without one).
    std::int64_t CurrentRowId();
    // The engine's identity of the row that the last insert posted through
    // this table wrote (0 before any): the new row's AutoInc value, whatever
    // AfterPost did with the current row.
    std::int64_t LastInsertRowId() const { return lastInsert_; }

    Event BeforePost, AfterPost, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    // Free integer of the component.
    int Tag = 0;

  private:
    friend class Field;
    friend class DataSource;

    struct FilterTerm {
        std::string field;
        std::string sql;  // e.g. "\"CountryCode\" = ?"
        Value value;
    };

    void CheckActive() const;
    void CheckEditing(const Field& field) const;
    void CheckBrowseMode();
    void ReadSchema();
    void ParseFilter(const std::string& text, std::vector<FilterTerm>& terms) const;
    const IndexDef* ActiveIndex() const;
    std::string OrderBy() const;
    // The first row in the current order under the filter; 0 when none.
    std::int64_t FirstRowId();
    std::string Where(const std::vector<std::string>& extra) const;
    void BindFilter(Statement& s, int& next) const;
    bool TouchesOrder() const;
    // The statements of the current order and filter are made anew.
    void ForgetStatements();
    // Whether the filter lets the row in; whether row A comes before row B
    // in the current order.
    bool Admits(std::int64_t rowid);
    bool Precedes(std::int64_t a, std::int64_t b);
    // The row list follows a write of one row that this cursor made, when
    // the list was that of Generation before the write and the write
    // changed that row alone (WroteOnly; no trigger wrote another row): the
    // write is kept and applied when the rows are next used (EnsureRows),
    // where a row the write left in the table and the filter lets in takes
    // its place in order by a binary search. Otherwise, and past
    // kMaxPendingWrites, the rows are read anew instead.
    enum class RowWrite { Inserted, Changed, Removed };
    void FollowWrite(std::int64_t rowid, RowWrite kind, std::uint64_t generation, bool alone);
    // Whether the statement just run wrote one row, `rowid` of this table,
    // and nothing else (RowsWritten was rowsWrittenBefore).
    bool WroteOnly(std::int64_t rowid, std::uint64_t rowsWrittenBefore) const;
    void ApplyPendingWrites();
    void EnsureRows();
    void LoadCurrent();
    void SetCurrentRow(std::int64_t rowid);
    // Where the row is in the list; -1 when it is not there.
    int PositionOf(std::int64_t rowid);
    // The list changed: positions looked up before are forgotten.
    void ForgetPositions();
    void DoBeforeScroll();
    void DoMove(const std::function<void()>& move);
    void Notify(Field* field);
    void NotifyState();
    // The database announced a change of `table`.
    void TableChanged(const std::string& table);
    // Moves on with every change of the table and of its lookup tables.
    std::uint64_t Stamp() const;
    void ResolveLookup(int index);
    Value ReadLookup(int index);
    Value ValueAt(int index);
    void SetValueAt(int index, Value value);
    int DefIndex(std::string_view name) const;

    Database* db_ = nullptr;
    std::string tableName_;
    std::string primaryIndex_;
    std::vector<FieldDef> lookupDefs_;
    std::vector<FieldDef> defs_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<IndexDef> indexes_;
    std::string indexName_;
    std::string filterText_;
    std::vector<FilterTerm> filterTerms_;
    bool filtered_ = false;
    std::string selectRowSql_;  // the stored columns of one row
    std::string rowsSql_;       // the rows in order under the filter; "" when to be made
    std::string precedesSql_;   // the first of two rows in order; likewise
    std::string admitsSql_;     // one row if the filter lets it in; likewise
    std::vector<IndexDef> definedOrders_;
    int autoIncField_ = -1;

    DataSetState state_ = DataSetState::Inactive;
    // Rows in the current order and filter, valid for rowsGeneration_.
    std::vector<std::int64_t> rows_;
    std::unordered_map<std::int64_t, int> rowIndex_;  // rowid -> position, made on demand
    int lookupsSinceChange_ = 0;  // positions looked up since the list last changed
    std::pair<std::int64_t, int> lastLookup_{0, -1};  // the row found last, and where
    struct PendingWrite {
        std::int64_t rowid;
        RowWrite kind;
    };
    static constexpr std::size_t kMaxPendingWrites = 64;
    std::vector<PendingWrite> pending_;  // writes the list does not show yet
    bool rowsValid_ = false;
    std::uint64_t rowsGeneration_ = 0;
    // The current row by identity; its values, valid for currentGeneration_.
    std::int64_t current_ = 0;
    int pos_ = -1;  // index of current_ in rows_ when posKnown_
    bool posKnown_ = false;
    std::vector<Value> currentValues_;
    bool currentLoaded_ = false;
    bool currentExists_ = false;
    std::uint64_t currentGeneration_ = 0;
    bool bof_ = true;
    bool eof_ = true;

    // Edit and insert state.
    std::vector<Value> buffer_;
    std::vector<Value> original_;  // the row's stored values when the edit began
    std::vector<bool> changed_;
    bool modified_ = false;
    std::int64_t beforeInsert_ = 0;
    std::int64_t lastInsert_ = 0;

    std::vector<DataSource*> sources_;
    bool updatingRecord_ = false;
    // The stamp when the data sources last heard of the rows: a change
    // announced afterwards came through another cursor.
    std::uint64_t notifiedStamp_ = 0;
    Subscription subscription_;  // while open; ends first
};

}  // namespace qv
