#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/exception.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

// Why a database file could not be opened, so that a program can say what
// to do about it.
enum class DatabaseProblem {
    Other,
    Missing,   // no such file
    NotAFile,  // something else, such as a folder, has the file's name
    InUse,     // another program holds it
    Damaged,   // not a database, or its pages are not sound
    TooNew,    // made by a newer version of the program
    Foreign,   // a database without the program's tables
    Upgrade,   // of an older version, and bringing it up to date failed
};

// A database operation failed; the message names the table, file or cause
// in a sentence or two. Details holds what is too long for that, one item
// a line (every fault that the check of a damaged file found).
class DatabaseError : public Exception {
  public:
    explicit DatabaseError(std::string message, DatabaseProblem problem = DatabaseProblem::Other,
                           std::vector<std::string> details = {})
        : Exception(std::move(message)), problem_(problem), details_(std::move(details)) {}
    DatabaseProblem Problem() const noexcept { return problem_; }
    const std::vector<std::string>& Details() const noexcept { return details_; }

  private:
    DatabaseProblem problem_;
    std::vector<std::string> details_;
};

using Bytes = std::vector<std::uint8_t>;

// One column value as SQLite stores it: null, integer, floating point, text
// (UTF-8) or blob.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Bytes>;

inline bool IsNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// Name of the collation that compares texts without regard to case, Unicode
// aware. Every connection registers it; the schema's case-insensitive indexes
// use it.
inline constexpr const char* kNoCaseCollation = "UNICODE_NOCASE";

// The whole number a stored value stands for, wherever the program reads
// one (an integer field's AsInteger, a value set into an integer field, the
// SQL function AS_INTEGER): an integer as it is, a real rounded half away
// from zero, a text that is a whole number (blanks around it and one leading
// "+" allowed) as that number, null and blobs as 0. Any other text raises
// EConvertError.
std::int64_t IntegerValue(const Value& v);
// The same, as a 32-bit integer field holds it: cut to 32 bits.
int Int32Value(const Value& v);

// Name of the SQL function that reads a value as Int32Value does; a text
// that is no whole number ends the statement with an error. Every
// connection registers it, so that one statement over many rows computes
// what a walk reading each row would.
inline constexpr const char* kAsIntegerFunction = "AS_INTEGER";

// `name` quoted as an SQL identifier ("121" stays a column name).
std::string QuoteIdentifier(std::string_view name);

class Database;
class ChangeHold;

// A listener's place among those of a database: it hears announcements while
// this lives. It may outlive the database (it then does nothing more).
class Subscription {
  public:
    Subscription() = default;
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void Reset();

  private:
    friend class Database;
    struct Hub;
    Subscription(std::weak_ptr<Hub> hub, int id) : hub_(std::move(hub)), id_(id) {}
    std::weak_ptr<Hub> hub_;
    int id_ = 0;
};

// A prepared statement. Values are only ever bound, never spliced into SQL.
// SQLite binds 1-based and reads columns 0-based.
class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index1, const Value& value);
    // Runs one step: true while a row is available.
    bool Step();
    // Steps to the end, discarding rows.
    void Run();
    void Reset();

    int ColumnCount() const;
    Value Column(int index0) const;
    std::int64_t ColumnInt(int index0) const;
    std::string ColumnText(int index0) const;

  private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One SQLite database file. The application opens it exclusively; the build
// tool and tests create fresh files with Create.
class Database {
  public:
    // Brings the schema of a file of an older version up to date in place,
    // inside the transaction in which the file is opened: when it raises,
    // nothing it wrote stays.
    using Upgrade = std::function<void(Database& db)>;

    // What the open of an existing file checks before it writes anything.
    struct OpenChecks {
        // A file whose schema version (PRAGMA user_version) is newer is
        // refused (TooNew).
        std::optional<int> newestVersion;
        // Given a file of an older version (see Upgrade).
        Upgrade upgrade;
        // A file without one of these tables is refused (Foreign).
        std::vector<std::string> requiredTables;
        // Whose pages are checked: without a list, every page of the file
        // (the cost grows with all it holds); with one, the schema's own
        // pages and those of the tables named and their indexes, which
        // cost what those tables hold.
        std::optional<std::vector<std::string>> checkedTables;
        // Runs after the upgrade, in the transaction that opens the file:
        // a DatabaseError it raises refuses the file, which is then left
        // exactly as it was.
        std::function<void(Database& db)> verify;
    };

    // Opens an existing file; never creates one. The connection holds an
    // exclusive lock for its whole life, so no other process can read or write
    // the file meanwhile. Raises DatabaseError naming the cause: missing file,
    // a folder (or other non-file) in its place, damaged file (every fault
    // found in its Details), a file held by another process, or (with
    // newestVersion) a file whose schema version (PRAGMA user_version) is
    // newer, a file without one of the tables requiredTables names. A file of
    // an older version is given to `upgrade` (when there is one) before the
    // open writes anything; when that raises, the problem is Upgrade unless
    // the file turned out in use or damaged. A file that is refused, or whose
    // upgrade fails, is left exactly as it was.
    static std::unique_ptr<Database> Open(const std::string& path,
                                          std::optional<int> newestVersion = std::nullopt,
                                          const Upgrade& upgrade = {},
                                          const std::vector<std::string>& requiredTables = {});
    // The same with every check of OpenChecks.
    static std::unique_ptr<Database> Open(const std::string& path, const OpenChecks& checks);
    // Opens an existing file as Open does, with the same checks and causes,
    // and holds it exclusively without writing anything to it: the checks
    // run in a transaction that stays open while the connection lives, so
    // that no other process reads or writes the file meanwhile, and closing
    // leaves it byte for byte as it was. For reading a file that must stay as
    // it is (copying it); no upgrade runs and no change may be made.
    static std::unique_ptr<Database> Hold(const std::string& path,
                                          std::optional<int> newestVersion = std::nullopt);
    // Creates a new, empty database file, readable and writable by its owner
    // only. Raises DatabaseError when the file exists or cannot be made.
    static std::unique_ptr<Database> Create(const std::string& path);
    // A new, empty database in memory, gone with the connection: to read
    // what a script makes (a schema) beside a file.
    static std::unique_ptr<Database> CreateInMemory();

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Path() const { return path_; }
    // The schema version stored in the file (PRAGMA user_version).
    int UserVersion();

    // Runs a script of statements (schema, seed data). Not for values that
    // come from outside: those go through Statement binds. Every cursor
    // reads its rows again afterwards; the tables whose rows the script
    // wrote are announced.
    void ExecuteScript(const std::string& sql);

    // A statement kept prepared for the connection's lifetime, reset before
    // being handed out.
    Statement& Cached(const std::string& sql);

    bool TableExists(const std::string& table);

    // Change counters: a cursor that read a table at one generation knows its
    // rows are still valid while the generation stays. Every row that a
    // statement, or a trigger it fired, inserts, changes or deletes moves
    // its table's generation on and has the table announced with the next
    // announcement; a statement that empties a table without a WHERE and
    // without triggers is seen by the Touch that must follow it.
    std::uint64_t Generation(const std::string& table) const;
    // A write changed the rows of `table`: its generation moves on, and the
    // table is announced (below).
    void Touch(const std::string& table);
    // The rows written since the connection opened, by statements and by
    // the triggers they fired: a write that moved this on by one and whose
    // last row is LastRowWritten changed that row and nothing else.
    std::uint64_t RowsWritten() const { return rowsWritten_; }
    // The row id of the last row written when it belongs to `table`; 0 when
    // the last row written was another table's (or none was).
    std::int64_t LastRowWritten(std::string_view table) const;
    // Every generation moves on (a rollback changed what is stored);
    // announces nothing.
    void TouchAll();
    // Runs statement s, its values bound, as a write of the rows of `table`:
    // the table is marked written (Touch), so that its cursors read it anew
    // and it is announced, also when the statement itself changed no row (a
    // trigger may have). Returns how many rows the statement changed, not
    // counting what triggers wrote.
    int RunWrite(Statement& s, const std::string& table);

    // The change announcement. Every write through the table layer (a post,
    // a delete with all that its events delete, EmptyTable) and every other
    // write that calls Touch names its table. Once the write has ended and
    // nothing holds announcements back (a savepoint, a table operation with
    // its events: see ChangeHold), each table written is announced once, by
    // its name, to every listener, in name order: the change is then
    // committed, or, after a rollback, undone, and a view re-reads what is
    // stored either way. Listeners run on the writer's thread after the
    // write; one may write again (its tables are announced after the others).
    // A listener must not raise: an exception is dropped, so that the
    // stored change is never reported as failed and the other listeners
    // still hear of it.
    using ChangeListener = std::function<void(const std::string& table)>;
    [[nodiscard]] Subscription Subscribe(ChangeListener listener);

    sqlite3* Handle() const { return db_; }
    std::int64_t LastInsertRowId() const;

    // The work of the connection's statements since it was opened: the runs
    // begun (a statement stepped from its start) and the rows they gave.
    // How much an operation reads, for tests and benchmarks.
    std::uint64_t StatementsRun() const { return statementsRun_; }
    std::uint64_t RowsRead() const { return rowsRead_; }
    // Raises DatabaseError for an SQLite result code that is not OK/ROW/DONE.
    void Check(int rc, std::string_view what) const;
    // Whether a statement met a damaged page of the file since it was
    // opened (the error then raised said so): the file must not count as
    // sound when it is closed.
    bool DamageMet() const { return damageMet_; }

  private:
    // How a connection holds its file: a new file of its own, a file opened
    // for writing, a file held unchanged.
    enum class Access { Create, Write, Hold };

    Database(sqlite3* db, std::string path);
    static std::unique_ptr<Database> OpenExisting(const std::string& path, Access access,
                                                  const OpenChecks& checks);
    void Configure(Access access, const OpenChecks& checks);
    // The update hook: one row of `table` was inserted, changed or deleted.
    static void RowWritten(void* self, int operation, const char* database, const char* table,
                           std::int64_t rowid);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> cache_;
    std::map<std::string, std::uint64_t, std::less<>> generations_;
    std::uint64_t globalGeneration_ = 0;
    int savepointDepth_ = 0;

    void Announce() noexcept;
    std::shared_ptr<Subscription::Hub> hub_;
    std::set<std::string> pending_;  // tables written, not yet announced
    int holds_ = 0;
    bool announcing_ = false;
    std::uint64_t statementsRun_ = 0;
    std::uint64_t rowsRead_ = 0;
    std::uint64_t rowsWritten_ = 0;
    // The table of the last row written, its generation counter (a node of
    // generations_), the row, and whether the table waits to be announced.
    std::string lastWrittenTable_;
    std::uint64_t* lastWrittenGeneration_ = nullptr;
    std::int64_t lastWrittenRow_ = 0;
    bool lastWrittenPending_ = false;
    mutable bool damageMet_ = false;  // set by Check

    friend class Statement;
    friend class Savepoint;
    friend class ChangeHold;
};

// Holds the change announcement back while it lives: the writes made
// meanwhile are announced when the last hold ends, also when it ends by an
// exception. A table operation holds it around its events, so that the
// tables its cascade writes are announced once, after the whole operation.
class ChangeHold {
  public:
    explicit ChangeHold(Database& db) : db_(db) { ++db_.holds_; }
    ~ChangeHold() {
        if (--db_.holds_ == 0) {
            db_.Announce();
        }
    }
    ChangeHold(const ChangeHold&) = delete;
    ChangeHold& operator=(const ChangeHold&) = delete;

  private:
    Database& db_;
};

// A nested transaction: everything between construction and Release is
// written as one unit; leaving the scope without Release rolls it back. It
// holds the change announcement back until it is gone: the outermost
// announces what was written in it once it is committed or rolled back.
class Savepoint {
  public:
    explicit Savepoint(Database& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void Release();

  private:
    Database& db_;
    ChangeHold hold_{db_};  // ends after the rollback of the destructor
    std::string name_;
    bool done_ = false;
};

}  // namespace qv
