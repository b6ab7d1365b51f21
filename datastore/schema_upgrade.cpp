// The upgrade of a database of an older schema version, in place.

#include <string>
#include <vector>

#include "datastore/program_database.h"
#include "datastore/result_orders.h"
#include "platform/sqlite_db.h"
#include "references.h"
#include "references_sql.h"
#include "services/log.h"

namespace {

using datastore_references::kReferences;
using datastore_references::NamesNothing;
using datastore_references::TReference;

// Gives every row whose field names no stored row the field's "none";
// returns how many rows it changed.
int ClearDangling(qv::Database& DB, const TReference& R) {
    DB.Cached("UPDATE " + qv::QuoteIdentifier(R.Table) + " SET " + qv::QuoteIdentifier(R.Field) +
              " = " + R.None + " WHERE " + NamesNothing(R))
        .Run();
    qv::Statement& changes = DB.Cached("SELECT changes()");
    changes.Step();
    const int changed = static_cast<int>(changes.ColumnInt(0));
    changes.Reset();
    return changed;
}

// Version 1 to 2: the references. Notes what it changed.
void AddReferences(qv::Database& DB, std::vector<std::string>& Notes) {
    for (const TReference& r : kReferences) {
        const int changed = ClearDangling(DB, r);
        if (changed > 0) {
            Notes.push_back("Database upgrade: " + std::to_string(changed) + " rows of " + r.Table +
                            " named a " + r.Kind + " that is not stored; their " + r.Field +
                            " is now " + (std::string(r.None) == "NULL" ? "empty" : r.None) + ".");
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

namespace datastore_references {

std::string NamesNothing(const TReference& R) {
    const std::string field = qv::QuoteIdentifier(R.Table) + "." + qv::QuoteIdentifier(R.Field);
    std::string sql = field + " IS NOT NULL";
    if (*R.Accepted != '\0') {
        sql += " AND " + field + " NOT IN (" + R.Accepted + ")";
    }
    return sql + " AND NOT EXISTS (SELECT 1 FROM " + qv::QuoteIdentifier(R.Named) +
           " WHERE \"ID\" = " + field + ")";
}

}  // namespace datastore_references

std::vector<std::string> UpgradeSchema(qv::Database& DB) {
    const int version = DB.UserVersion();
    // Version 0 is no database of this program's: opening its tables says so.
    if (version < 1 || version >= kSchemaVersion) {
        return {};
    }
    Log("Upgrading the database from version " + std::to_string(version) + " to " +
        std::to_string(kSchemaVersion));
    std::vector<std::string> notes;
    qv::Savepoint upgrade(DB);
    if (version < 2) {
        AddReferences(DB, notes);
    }
    if (version < 3) {
        DropUnneededIndexes(DB);
    }
    DB.ExecuteScript("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    upgrade.Release();
    notes.emplace_back("Database upgraded");
    return notes;
}
