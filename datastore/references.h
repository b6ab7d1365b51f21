#pragma once

#include <string>

// The fields by which a row names a row of another table, as the schema's
// references keep them (datastore/sql/references.sql): what the upgrade of
// a database of version 1 mends and the check of a database finds.

namespace datastore_references {

// A field that names a row of another table, and what it holds when it
// names none.
struct TReference {
    const char* Table;
    const char* Field;
    const char* Named;     // the table of the rows it names (by "ID")
    const char* Kind;      // what it names, for the log and messages
    const char* None;      // the value a row that names nothing gets
    const char* Accepted;  // values besides no value that stand for none ("" none)
    const char* Row;       // a row of Table, for messages
    const char* Rows;      // several
};

// Links keep no value rather than -1: two links of one zone whose states
// are gone would meet as the same pair in the link table's unique index.
inline constexpr TReference kReferences[] = {
    {"tblStateTZ", "IDState", "tblStates", "state or country", "NULL", "-1", "time-zone link",
     "time-zone links"},
    {"tblStateTZ", "IDTZ", "tblTZ", "time zone", "NULL", "-1", "time-zone link", "time-zone links"},
    {"tblLocations", "IDState", "tblStates", "state or country", "NULL", "", "location",
     "locations"},
    {"tblLocations", "TZ", "tblTZ", "time zone", "-1", "-1, 0", "location", "locations"},
    {"tblResults", "IDLocation", "tblLocations", "location", "NULL", "", "stored day",
     "stored days"},
    {"tblWeather", "IDLocation", "tblLocations", "location", "NULL", "", "weather row",
     "weather rows"},
    {"tblLocationMaps", "IDLocation", "tblLocations", "location", "NULL", "", "map link",
     "map links"},
    {"tblLocationMaps", "IDMap", "tblMaps", "map", "NULL", "", "map link", "map links"},
};

// The condition, on a row of R.Table, that its field names a row that is
// not stored (no value and the accepted values of none name nothing).
std::string NamesNothing(const TReference& R);

}  // namespace datastore_references
