#pragma once

#include <string>

// The schema version of the program's database, stored in the file as
// PRAGMA user_version (set by datastore/sql/schema.sql). A file of a newer
// version is refused and left alone. A later schema raises the number and
// adds the step that upgrades a database of the version before in place,
// keeping every row.
inline constexpr int kSchemaVersion = 1;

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
