// The upgrade of a database of an older schema version, in place.

#include <string>

#include "datastore/program_database.h"
#include "datastore/result_orders.h"
#include "platform/sqlite_db.h"
#include "references_sql.h"
#include "services/log.h"

namespace {

// A field that names a row of another table, and what it holds when it
// names none.
struct TReference {
    const char* Table;
    const char* Field;
    const char* Named;     // the table of the rows it names (by "ID")
    const char* Kind;      // what it names, for the log
    const char* None;      // the value a row that names nothing gets
    const char* Accepted;  // values besides no value that stand for none ("" none)
};

// Links keep no value rather than -1: two links of one zone whose states
// are gone would meet as the same pair in the link table's unique index.
constexpr TReference kReferences[] = {
    {"tblStateTZ", "IDState", "tblStates", "state or country", "NULL", "-1"},
    {"tblStateTZ", "IDTZ", "tblTZ", "time zone", "NULL", "-1"},
    {"tblLocations", "IDState", "tblStates", "state or country", "NULL", ""},
    {"tblLocations", "TZ", "tblTZ", "time zone", "-1", "-1, 0"},
    {"tblResults", "IDLocation", "tblLocations", "location", "NULL", ""},
    {"tblWeather", "IDLocation", "tblLocations", "location", "NULL", ""},
    {"tblLocationMaps", "IDLocation", "tblLocations", "location", "NULL", ""},
    {"tblLocationMaps", "IDMap", "tblMaps", "map", "NULL", ""},
};

std::string Quoted(const char* Name) {
    return qv::QuoteIdentifier(Name);
}

// Gives every row whose field names no stored row the field's "none";
// returns how many rows it changed.
int ClearDangling(qv::Database& DB, const TReference& R) {
    const std::string table = Quoted(R.Table);
    const std::string field = table + "." + Quoted(R.Field);
    std::string sql = "UPDATE " + table + " SET " + Quoted(R.Field) + " = " + R.None + " WHERE " +
                      field + " IS NOT NULL";
    if (*R.Accepted != '\0') {
        sql += " AND " + field + " NOT IN (" + R.Accepted + ")";
    }
    sql += " AND NOT EXISTS (SELECT 1 FROM " + Quoted(R.Named) + " WHERE \"ID\" = " + field + ")";
    DB.Cached(sql).Run();
    qv::Statement& changes = DB.Cached("SELECT changes()");
    changes.Step();
    const int changed = static_cast<int>(changes.ColumnInt(0));
    changes.Reset();
    return changed;
}

// Version 1 to 2: the references.
void AddReferences(qv::Database& DB) {
    for (const TReference& r : kReferences) {
        const int changed = ClearDangling(DB, r);
        if (changed > 0) {
            Log("Database upgrade: " + std::to_string(changed) + " rows of " + r.Table +
                " named a " + r.Kind + " that is not stored; their " + r.Field + " is now " +
                (std::string(r.None) == "NULL" ? "empty" : r.None) + ".");
        }
    }
    DB.ExecuteScript(kReferencesSql);
}

// Version 2 to 3: the indexes of tblResults that the orders of the same
// names no longer need (the data module defines those orders). A database
// that lacks one lacks nothing.
void DropUnneededIndexes(qv::Database& DB) {
    for (const qv::IndexDef& order : DefinedResultOrders()) {
        DB.ExecuteScript("DROP INDEX IF EXISTS " + qv::QuoteIdentifier("tblResults." + order.name));
    }
}

}  // namespace

void UpgradeSchema(qv::Database& DB) {
    const int version = DB.UserVersion();
    // Version 0 is no database of this program's: opening its tables says so.
    if (version < 1 || version >= kSchemaVersion) {
        return;
    }
    Log("Upgrading the database from version " + std::to_string(version) + " to " +
        std::to_string(kSchemaVersion));
    qv::Savepoint upgrade(DB);
    if (version < 2) {
        AddReferences(DB);
    }
    if (version < 3) {
        DropUnneededIndexes(DB);
    }
    DB.ExecuteScript("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    upgrade.Release();
    Log("Database upgraded");
}
