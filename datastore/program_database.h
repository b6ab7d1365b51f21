#pragma once

#include <string>
#include <vector>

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
//   3  nine indexes of tblResults that cost writes and served no order
//      (the reverse orders and three others, now defined by the data module)
inline constexpr int kSchemaVersion = 3;

// Brings a database of an older version up to kSchemaVersion in place, in
// one transaction: every row is kept; a row that names a row that is not
// stored (a state or country, time zone, location or map) gets its field's
// "none" (no value; -1 for a location's time zone). Returns the lines for
// the log once the upgrade is kept (how many rows got "none", then
// "Database upgraded"); none for a database of this version, which is left
// alone. A failure raises qv::DatabaseError; run by qv::Database::Open
// before the open writes anything, it then leaves the file as it was.
std::vector<std::string> UpgradeSchema(qv::Database& DB);

// Refuses a database whose schema is not the one this version uses, as a
// damaged file (qv::DatabaseError, DatabaseProblem::Damaged): the message
// names what the file lacks of the tables' columns, the indexes and the
// triggers of kSchemaVersion (or holds under their names in another form),
// and the error's details list each. What a file holds besides is its own.
// Reads the schema only.
void CheckSchema(qv::Database& DB);

// Refuses, as a damaged file, a database holding rows that name a row
// that is not stored (a location's state or time zone, a link's state or
// zone, a result's, weather row's or map link's location, a link's map):
// the message says how many of which table, the details list each kind.
// Reads every row that names another, so its cost grows with the stored
// days.
void CheckReferences(qv::Database& DB);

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

// What carrying over a database did: the earlier file it came from and the
// name that file has now, both empty when nothing was carried over. KeptAs
// is empty too when the earlier file could not be renamed; it then stays
// where it was.
struct TCarriedOver {
    std::string From;
    std::string KeptAs;
};

// The name an earlier database gets once it has been carried over ends with
// this (then "-2", "-3" ... when that name is taken).
inline constexpr const char* kCarriedOverSuffix = ".carried-over";

// Carries the database Earlier, which an earlier layout of the program kept
// elsewhere (a build folder's "program/Data/Quorvane.db"), over to File when
// File does not exist yet: the file is copied beside File while it is held
// exclusively without being written, the copy checked (the same bytes, a
// database that opens) and given File's name, and Earlier is then renamed
// (never deleted, byte for byte as it was) to its name with
// kCarriedOverSuffix, so that it is carried over only once. Nothing
// happens when File exists or Earlier does not. Raises qv::DatabaseError,
// with the problem of the earlier file, when Earlier cannot be carried over
// (in use, damaged, newer, unreadable); both files are then left as they were.
TCarriedOver CarryOverProgramDatabase(const std::string& File, const std::string& Earlier);

// The record of a clean close: when the program has closed its database
// (the session ended, nothing went wrong with the file), it writes beside
// it, in File + kCleanCloseSuffix, the file as it left it: its size, the
// time of its last change, SQLite's change counter and a digest of the
// header page, the last page and pages spread between. An open that finds
// the record and the file as recorded knows that nothing wrote to the file
// since, and its check need not read every page again; an open that finds
// no record (the first start, a session that ended without closing the
// file, a file refused or found damaged) or another file checks it whole.
// The record goes when the program opens the file and comes back at its
// clean close, so that it never speaks for a session that did not end.

inline constexpr const char* kCleanCloseSuffix = ".closed";

enum class TCleanClose {
    Recorded,  // the file is as the last clean close left it
    Missing,   // no record: not closed cleanly, or never closed by the program
    Changed,   // the file is not the one the record describes
};

// What the record beside File says of it. Reads the file's header and a
// few of its pages; writes nothing.
TCleanClose CleanCloseOf(const std::string& File);

// Removes the record: from now until the next clean close the file counts
// as open. True when there is none afterwards.
bool ForgetCleanClose(const std::string& File);

// Records File as it is now, closed by the program. Never raises: a record
// that cannot be written is not there, which only costs the next open the
// whole check.
void RecordCleanClose(const std::string& File) noexcept;
