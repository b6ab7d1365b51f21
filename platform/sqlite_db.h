#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
    Missing,  // no such file
    InUse,    // another program holds it
    Damaged,  // not a database, or its pages are not sound
    TooNew,   // made by a newer version of the program
    Foreign,  // a database without the program's tables
};

// A database operation failed; the message names the table, file or cause.
class DatabaseError : public Exception {
  public:
    explicit DatabaseError(std::string message, DatabaseProblem problem = DatabaseProblem::Other)
        : Exception(std::move(message)), problem_(problem) {}
    DatabaseProblem Problem() const noexcept { return problem_; }

  private:
    DatabaseProblem problem_;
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

// `name` quoted as an SQL identifier ("121" stays a column name).
std::string QuoteIdentifier(std::string_view name);

class Database;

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
    // Opens an existing file; never creates one. The connection holds an
    // exclusive lock for its whole life, so no other process can read or write
    // the file meanwhile. Raises DatabaseError naming the cause: missing file,
    // damaged file, a file held by another process, or (with newestVersion)
    // a file whose schema version (PRAGMA user_version) is newer, a file
    // without one of the tables requiredTables names. A file that is refused
    // is left exactly as it was.
    static std::unique_ptr<Database> Open(const std::string& path,
                                          std::optional<int> newestVersion = std::nullopt,
                                          const std::vector<std::string>& requiredTables = {});
    // Creates a new, empty database file, readable and writable by its owner
    // only. Raises DatabaseError when the file exists or cannot be made.
    static std::unique_ptr<Database> Create(const std::string& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Path() const { return path_; }
    // The schema version stored in the file (PRAGMA user_version).
    int UserVersion();

    // Runs a script of statements (schema, seed data). Not for values that
    // come from outside: those go through Statement binds.
    void ExecuteScript(const std::string& sql);

    // A statement kept prepared for the connection's lifetime, reset before
    // being handed out.
    Statement& Cached(const std::string& sql);

    bool TableExists(const std::string& table);

    // Change counters: a cursor that read a table at one generation knows its
    // rows are still valid while the generation stays.
    std::uint64_t Generation(const std::string& table) const;
    void Touch(const std::string& table);
    void TouchAll();

    sqlite3* Handle() const { return db_; }
    std::int64_t LastInsertRowId() const;
    // Raises DatabaseError for an SQLite result code that is not OK/ROW/DONE.
    void Check(int rc, std::string_view what) const;

  private:
    Database(sqlite3* db, std::string path);
    void Configure(bool exclusive, std::optional<int> newestVersion,
                   const std::vector<std::string>& requiredTables);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> cache_;
    std::map<std::string, std::uint64_t, std::less<>> generations_;
    std::uint64_t globalGeneration_ = 0;
    int savepointDepth_ = 0;
    friend class Savepoint;
};

// A nested transaction: everything between construction and Release is
// written as one unit; leaving the scope without Release rolls it back.
class Savepoint {
  public:
    explicit Savepoint(Database& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void Release();

  private:
    Database& db_;
    std::string name_;
    bool done_ = false;
};

}  // namespace qv
