#pragma once

#include <string>

namespace qv {
class Database;
}

// The schema version of the program's database, stored in the file as
// PRAGMA user_version (set by datastore/sql/schema.sql). A file of a newer
// version is refused and left alone. A later schema raises the number and
// adds the step that upgrades a database of the version before in place,
// keeping every row (UpgradeSchema).
//   1  the ten tables
//   2  the references between them, kept by the database (references.sql)
inline constexpr int kSchemaVersion = 2;

// Brings a database of an older version up to kSchemaVersion in place, in
// one transaction: every row is kept; a row that names a row that is not
// stored (a state or country, time zone, location or map) gets its field's
// "none" (no value; -1 for a location's time zone) and the log says how
// many. A database of this version is left alone. A failure raises
// qv::DatabaseError; given to qv::Database::Open, which runs it before the
// open writes anything, it then leaves the file as it was.
void UpgradeSchema(qv::Database& DB);

// The delivered database (schema and the fixed states, zones and links) lies
// beside the programs in a folder of its own. The build writes only this
// file; the programs never open it, they copy it.
inline constexpr const char* kDeliveredDatabaseFile = "Delivered/Quorvane.db";

// Makes the program's database File (".../Data/Quorvane.db") as a copy of
// Delivered when there is none, creating its folder (user-only) as needed.
// The copy is written under a temporary name and given its own name only
// when it is whole and on the disk, so an interrupted copy never counts as a
// database. Anything already at File, whatever it holds, is never replaced
// or changed. Returns true when it made the file; raises qv::DatabaseError
// when there is none and none could be made.
bool MakeProgramDatabase(const std::string& File, const std::string& Delivered);
