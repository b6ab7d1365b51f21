#include "platform/sqlite_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

#include "platform/text_fold.h"
#include "table_text.h"

namespace qv {

namespace {

int NoCaseCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return CompareTextNoCase(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

// An SQL value as the table layer holds it (what Statement::Column gives).
Value ValueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_TEXT:
            return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                               static_cast<std::size_t>(sqlite3_value_bytes(v)));
        case SQLITE_BLOB: {
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
            return data == nullptr ? Bytes{} : Bytes(data, data + sqlite3_value_bytes(v));
        }
        default:
            return std::monostate{};
    }
}

void AsIntegerFunction(sqlite3_context* context, int, sqlite3_value** values) {
    try {
        sqlite3_result_int(context, Int32Value(ValueOf(values[0])));
    } catch (const EConvertError& e) {
        const std::string why = e.Message();
        sqlite3_result_error(context, why.c_str(), static_cast<int>(why.size()));
    }
}

std::string ErrorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) {
        return sqlite3_errmsg(db);
    }
    return sqlite3_errstr(rc);
}

bool IsBusy(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

bool IsDamaged(int rc) {
    return (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT;
}

// The faults that an integrity check's rows name, one a line (a row may
// hold several), without the line that only says which database follows.
std::vector<std::string> FaultLines(const std::vector<std::string>& Rows) {
    std::vector<std::string> faults;
    for (const std::string& row : Rows) {
        std::istringstream lines(row);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.rfind("*** ", 0) != 0) {
                faults.push_back(line);
            }
        }
    }
    if (faults.empty()) {
        faults.emplace_back("the check gave no reason.");
    }
    return faults;
}

// A connection to an existing file, read-write; never creates the file. A
// connection is used by one thread only (the program's main thread): the
// engine takes no lock around each of its calls, which a walk over many
// rows makes by the hundred thousand.
sqlite3* OpenHandle(const std::string& path) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = ErrorText(handle, rc);
        sqlite3_close_v2(handle);
        throw DatabaseError("The database file \"" + path + "\" cannot be opened: " + why);
    }
    return handle;
}

}  // namespace

std::int64_t IntegerValue(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return std::llround(*d);
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::int64_t parsed = 0;
        if (!detail::ParseInteger(*s, parsed)) {
            throw EConvertError("'" + *s + "' is not a valid integer value");
        }
        return parsed;
    }
    return 0;
}

int Int32Value(const Value& v) {
    return static_cast<int>(IntegerValue(v));
}

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
    const int rc = sqlite3_prepare_v3(db.Handle(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    db.Check(rc, "preparing a statement");
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::Bind(int index1, const Value& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt_, index1);
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index1, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index1, *d);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        rc =
            sqlite3_bind_text64(stmt_, index1, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        const Bytes& b = std::get<Bytes>(value);
        // A zero-length blob must stay a blob, not become null.
        rc = b.empty() ? sqlite3_bind_zeroblob(stmt_, index1, 0)
                       : sqlite3_bind_blob64(stmt_, index1, b.data(), b.size(), SQLITE_TRANSIENT);
    }
    db_.Check(rc, "binding a value");
}

bool Statement::Step() {
    if (sqlite3_stmt_busy(stmt_) == 0) {
        ++db_.statementsRun_;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        ++db_.rowsRead_;
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(stmt_);
    db_.Check(rc, "running a statement");
    return false;
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

Value Statement::Column(int index0) const {
    switch (sqlite3_column_type(stmt_, index0)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index0));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, index0);
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index0));
            return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index0)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index0));
            const int size = sqlite3_column_bytes(stmt_, index0);
            return data == nullptr ? Bytes{} : Bytes(data, data + size);
        }
        default:
            return std::monostate{};
    }
}

std::int64_t Statement::ColumnInt(int index0) const {
    return sqlite3_column_int64(stmt_, index0);
}

std::string Statement::ColumnText(int index0) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index0));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index0)));
}

// ------------------------------------------------------------ Subscription

struct Subscription::Hub {
    int lastId = 0;
    // Shared, so that a listener that ends its own subscription while it
    // runs is not destroyed under it.
    std::map<int, std::shared_ptr<const Database::ChangeListener>> listeners;
};

Subscription::Subscription(Subscription&& other) noexcept
    : hub_(std::move(other.hub_)), id_(other.id_) {
    other.hub_.reset();
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        hub_ = std::move(other.hub_);
        id_ = other.id_;
        other.hub_.reset();
    }
    return *this;
}

void Subscription::Reset() {
    if (const std::shared_ptr<Hub> hub = hub_.lock()) {
        hub->listeners.erase(id_);
    }
    hub_.reset();
}

// ----------------------------------------------------------------- Database

Database::Database(sqlite3* db, std::string path)
    : db_(db), path_(std::move(path)), hub_(std::make_shared<Subscription::Hub>()) {}

Database::~Database() {
    cache_.clear();  // statements must be finalised before the connection closes
    sqlite3_close_v2(db_);
}

std::unique_ptr<Database> Database::Open(const std::string& path, std::optional<int> newestVersion,
                                         const Upgrade& upgrade,
                                         const std::vector<std::string>& requiredTables) {
    OpenChecks checks;
    checks.newestVersion = newestVersion;
    checks.upgrade = upgrade;
    checks.requiredTables = requiredTables;
    return OpenExisting(path, Access::Write, checks);
}

std::unique_ptr<Database> Database::Open(const std::string& path, const OpenChecks& checks) {
    return OpenExisting(path, Access::Write, checks);
}

std::unique_ptr<Database> Database::Hold(const std::string& path,
                                         std::optional<int> newestVersion) {
    OpenChecks checks;
    checks.newestVersion = newestVersion;
    return OpenExisting(path, Access::Hold, checks);
}

std::unique_ptr<Database> Database::OpenExisting(const std::string& path, Access access,
                                                 const OpenChecks& checks) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        throw DatabaseError("The database file \"" + path + "\" does not exist.",
                            DatabaseProblem::Missing);
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw DatabaseError("\"" + path + "\" is " +
                                (std::filesystem::is_directory(status) ? "a folder" : "no file") +
                                ", not a database file.",
                            DatabaseProblem::NotAFile);
    }
    // SQLite would take an empty file for a new database and write one into
    // it; a database of ours is never empty.
    if (std::filesystem::file_size(path, ec) == 0 && !ec) {
        throw DatabaseError("The database file \"" + path + "\" is damaged: the file is empty.",
                            DatabaseProblem::Damaged);
    }
    std::unique_ptr<Database> db(new Database(OpenHandle(path), path));
    db->Configure(access, checks);
    return db;
}

std::unique_ptr<Database> Database::Create(const std::string& path) {
    // Made here, user-only, before SQLite sees it: the option table holds
    // connection passwords. SQLite gives its journal the same mode.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw DatabaseError("The database file \"" + path +
                            "\" cannot be created: " + std::strerror(errno));
    }
    ::fchmod(fd, 0600);  // whatever the umask
    ::close(fd);
    std::unique_ptr<Database> db(new Database(OpenHandle(path), path));
    db->Configure(Access::Create, {});
    return db;
}

std::unique_ptr<Database> Database::CreateInMemory() {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(
        ":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
        nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = ErrorText(handle, rc);
        sqlite3_close_v2(handle);
        throw DatabaseError("A database in memory cannot be made: " + why);
    }
    std::unique_ptr<Database> db(new Database(handle, ":memory:"));
    db->Configure(Access::Create, {});
    return db;
}

void Database::Configure(Access access, const OpenChecks& checks) {
    const bool exclusive = access != Access::Create;
    const std::optional<int>& newestVersion = checks.newestVersion;
    sqlite3_update_hook(
        db_,
        [](void* self, int operation, const char* database, const char* table,
           sqlite3_int64 rowid) { RowWritten(self, operation, database, table, rowid); },
        this);
    // Another holder of the file makes the open fail at once instead of waiting.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_extended_result_codes(db_, 1);
    Check(sqlite3_create_collation_v2(db_, kNoCaseCollation, SQLITE_UTF8, nullptr, &NoCaseCollation,
                                      nullptr),
          "registering the case-insensitive collation");
    Check(sqlite3_create_function_v2(db_, kAsIntegerFunction, 1,
                                     SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                     &AsIntegerFunction, nullptr, nullptr, nullptr),
          "registering the integer reading");

    const auto fail = [this](int rc, const std::string& what) {
        const std::string why = ErrorText(db_, rc);
        if (IsBusy(rc)) {
            throw DatabaseError(
                "The database \"" + path_ + "\" is in use by another program (" + why + ").",
                DatabaseProblem::InUse);
        }
        if (IsDamaged(rc)) {
            throw DatabaseError("The database file \"" + path_ + "\" is damaged: " + why,
                                DatabaseProblem::Damaged);
        }
        throw DatabaseError("The database \"" + path_ + "\" cannot be opened (" + what +
                            "): " + why);
    };
    const auto exec = [&](const char* sql, const char* what) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc, what);
        }
    };
    // The first column of each of a pragma's rows as text; at least one row.
    const auto values = [&](const char* sql, const char* what) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc, what);
        }
        std::vector<std::string> rows;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            rows.emplace_back(text == nullptr ? "" : text);
        }
        // A check that stops at a fault it cannot get past has named the
        // faults before it: that one is the last.
        if (IsDamaged(rc) && !rows.empty()) {
            rows.push_back(ErrorText(db_, rc));
            rc = SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE || rows.empty()) {
            fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc, what);
        }
        return rows;
    };

    // Every commit reaches the disk before the call returns (fail-safe writes).
    exec("PRAGMA synchronous=FULL", "setting fail-safe writes");
    // What a statement may have to undo (a statement within a transaction
    // whose table has triggers) is kept in memory, not in a file written
    // for every row the program stores; the journal that makes commits
    // fail-safe stays on the disk.
    exec("PRAGMA temp_store=MEMORY", "keeping statement journals in memory");
    // Years of stored days are tens of megabytes: their pages stay in memory
    // once read (up to 64 MiB) rather than being read again from the file.
    exec("PRAGMA cache_size=-65536", "sizing the page cache");
    if (exclusive) {
        exec("PRAGMA locking_mode=EXCLUSIVE", "setting exclusive access");
        exec("BEGIN EXCLUSIVE", "locking the database");
    }
    // The header alone does not prove the pages are sound; a file that is
    // refused must not have been written to, so this comes first.
    constexpr std::size_t kFaultsCounted = 100;  // the check stops there
    std::vector<std::string> verdict;
    if (!checks.checkedTables) {
        verdict = values(("PRAGMA quick_check(" + std::to_string(kFaultsCounted) + ")").c_str(),
                         "checking the file");
    } else {
        // The schema first: the check of a table reads its definition.
        std::vector<std::string> checked{"sqlite_schema"};
        checked.insert(checked.end(), checks.checkedTables->begin(), checks.checkedTables->end());
        for (const std::string& table : checked) {
            // A table that is not there is no damage (required tables are
            // asked for below); checking it would end in an error.
            if (table != "sqlite_schema" && !TableExists(table)) {
                continue;
            }
            const std::string sql = "PRAGMA quick_check(" + QuoteIdentifier(table) + ")";
            for (std::string& row : values(sql.c_str(), "checking the file")) {
                if (row != "ok" && verdict.size() < kFaultsCounted) {
                    verdict.push_back(std::move(row));
                }
            }
        }
        if (verdict.empty()) {
            verdict.emplace_back("ok");
        }
    }
    if (verdict != std::vector<std::string>{"ok"}) {
        // The message says how many faults there are, the details name them.
        const std::vector<std::string> faults = FaultLines(verdict);
        const std::string found =
            faults.size() == 1
                ? faults.front()
                : "the check of its pages found " + std::to_string(faults.size()) +
                      (faults.size() >= kFaultsCounted ? " or more" : "") + " faults.";
        throw DatabaseError("The database file \"" + path_ + "\" is damaged: " + found,
                            DatabaseProblem::Damaged, faults);
    }
    const std::string userVersion = values("PRAGMA user_version", "reading its version").front();
    // A file of a newer schema is not ours to change: refused before the probe
    // below writes anything.
    if (newestVersion && std::stoll(userVersion) > *newestVersion) {
        throw DatabaseError("The database file \"" + path_ +
                                "\" was made by a newer version of the program (database version " +
                                userVersion + "; this version knows up to " +
                                std::to_string(*newestVersion) + ").",
                            DatabaseProblem::TooNew);
    }
    // Another program's database (or one missing a table) is not ours to
    // write either.
    for (const std::string& table : checks.requiredTables) {
        if (!TableExists(table)) {
            throw DatabaseError("The file \"" + path_ +
                                    "\" is not a Quorvane database, or not a whole one: it has "
                                    "no table \"" +
                                    table + "\".",
                                DatabaseProblem::Foreign);
        }
    }
    if (access == Access::Hold) {
        // BEGIN EXCLUSIVE took the exclusive lock and nothing was written:
        // the open transaction keeps the lock, and ends with the connection
        // without a write.
        return;
    }
    if (exclusive) {
        // An older schema is brought up to date first, in the transaction
        // that locks the file: a failure leaves nothing written (closing the
        // connection rolls the transaction back).
        if (checks.upgrade && newestVersion && std::stoll(userVersion) < *newestVersion) {
            try {
                checks.upgrade(*this);
            } catch (const DatabaseError& e) {
                if (e.Problem() == DatabaseProblem::InUse ||
                    e.Problem() == DatabaseProblem::Damaged) {
                    throw;
                }
                throw DatabaseError("The database file \"" + path_ +
                                        "\" could not be brought up to date from version " +
                                        userVersion + " to version " +
                                        std::to_string(*newestVersion) + ": " + e.Message() +
                                        (e.Message().ends_with('.') ? "" : "."),
                                    DatabaseProblem::Upgrade, e.Details());
            }
        }
        // What the caller finds wrong with the file (as upgraded) refuses it
        // before anything is kept: closing the connection rolls back.
        if (checks.verify) {
            checks.verify(*this);
        }
        // A real write takes the exclusive lock, which the connection then
        // keeps until it closes: no other process can open the file meanwhile.
        // The number is the file's own, as it stands now: writing it back is the probe.
        exec(("PRAGMA user_version=" + std::to_string(UserVersion())).c_str(),
             "locking the database");
        exec("COMMIT", "locking the database");
    }
}

void Database::Check(int rc, std::string_view what) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) {
        return;
    }
    const std::string why = ErrorText(db_, rc);
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
        throw DatabaseError("Key violation: " + why);
    }
    if (IsDamaged(rc)) {
        damageMet_ = true;
        throw DatabaseError("The database file \"" + path_ + "\" is damaged: " + why,
                            DatabaseProblem::Damaged);
    }
    throw DatabaseError("Database error while " + std::string(what) + ": " + why);
}

void Database::ExecuteScript(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    // What the script changed may be any table's, or the schema: every
    // cursor reads again, and the tables whose rows it wrote are announced.
    TouchAll();
    if (holds_ == 0) {
        Announce();
    }
    if (rc != SQLITE_OK) {
        const std::string why = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DatabaseError("Database script failed: " + why);
    }
}

Statement& Database::Cached(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    }
    it->second->Reset();
    return *it->second;
}

bool Database::TableExists(const std::string& table) {
    Statement& s = Cached("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    s.Bind(1, table);
    const bool found = s.Step();
    s.Reset();
    return found;
}

std::uint64_t Database::Generation(const std::string& table) const {
    const auto it = generations_.find(table);
    return globalGeneration_ + (it == generations_.end() ? 0 : it->second);
}

int Database::UserVersion() {
    Statement& s = Cached("PRAGMA user_version");
    const int version = s.Step() ? static_cast<int>(s.ColumnInt(0)) : 0;
    s.Reset();
    return version;
}

std::int64_t Database::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

void Database::RowWritten(void* self, int, const char*, const char* table, std::int64_t rowid) {
    auto& db = *static_cast<Database*>(self);
    ++db.rowsWritten_;
    db.lastWrittenRow_ = rowid;
    // A statement writes one table row after row: its counter is looked up
    // once.
    if (db.lastWrittenGeneration_ == nullptr || db.lastWrittenTable_ != table) {
        db.lastWrittenTable_ = table;
        db.lastWrittenGeneration_ = &db.generations_[db.lastWrittenTable_];
        db.lastWrittenPending_ = false;
    }
    ++*db.lastWrittenGeneration_;
    if (!db.lastWrittenPending_) {
        db.pending_.insert(db.lastWrittenTable_);
        db.lastWrittenPending_ = true;
    }
}

std::int64_t Database::LastRowWritten(std::string_view table) const {
    return lastWrittenGeneration_ != nullptr && lastWrittenTable_ == table ? lastWrittenRow_ : 0;
}

void Database::Touch(const std::string& table) {
    ++generations_[table];
    pending_.insert(table);
    if (holds_ == 0) {
        Announce();
    }
}

Subscription Database::Subscribe(ChangeListener listener) {
    const int id = ++hub_->lastId;
    hub_->listeners.emplace(id, std::make_shared<const ChangeListener>(std::move(listener)));
    return Subscription(hub_, id);
}

void Database::Announce() noexcept {
    if (announcing_) {
        return;  // a listener wrote: the loop below announces that too
    }
    announcing_ = true;
    while (!pending_.empty()) {
        const std::set<std::string> tables = std::move(pending_);
        pending_.clear();
        lastWrittenPending_ = false;  // the next row written names its table again
        for (const std::string& table : tables) {
            // Those subscribed now; one that leaves meanwhile is not called.
            std::vector<int> ids;
            for (const auto& entry : hub_->listeners) {
                ids.push_back(entry.first);
            }
            for (const int id : ids) {
                const auto it = hub_->listeners.find(id);
                if (it == hub_->listeners.end()) {
                    continue;
                }
                const std::shared_ptr<const ChangeListener> listener = it->second;
                try {
                    (*listener)(table);
                } catch (...) {
                    // The change is stored; a view that could not follow it
                    // re-reads at its next use.
                }
            }
        }
    }
    announcing_ = false;
}

void Database::TouchAll() {
    ++globalGeneration_;
}

int Database::RunWrite(Statement& s, const std::string& table) {
    s.Run();
    const int changed = sqlite3_changes(db_);
    Touch(table);
    return changed;
}

// ---------------------------------------------------------------- Savepoint

Savepoint::Savepoint(Database& db) : db_(db) {
    // Named by nesting depth: SQLite releases the innermost of equal names.
    name_ = "qv_sp_" + std::to_string(++db_.savepointDepth_);
    try {
        db_.Cached("SAVEPOINT " + name_).Run();
    } catch (...) {
        --db_.savepointDepth_;
        throw;
    }
}

Savepoint::~Savepoint() {
    if (done_) {
        return;
    }
    // Undo everything since the savepoint; cached cursors must forget rows.
    sqlite3_exec(db_.Handle(), ("ROLLBACK TO " + name_).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db_.Handle(), ("RELEASE " + name_).c_str(), nullptr, nullptr, nullptr);
    --db_.savepointDepth_;
    db_.TouchAll();
}

void Savepoint::Release() {
    db_.Cached("RELEASE " + name_).Run();
    --db_.savepointDepth_;
    done_ = true;
}

}  // namespace qv
