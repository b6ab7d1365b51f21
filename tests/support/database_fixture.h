#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/sqlite_db.h"
#include "tests/support/temp_folder.h"

namespace qvtest {

inline std::string ReadSqlFile(const std::string& Name) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/datastore/sql/" + Name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The committed schema of the program's database: its tables, then the
// references between them.
inline std::string ReadSchemaSql() {
    return ReadSqlFile("schema.sql") + "\n;\n" + ReadSqlFile("references.sql");
}

// The indexes of tblResults that version 2 of the schema had beside those of
// today: the six reverse orders, and "IdxID", "IdxLocationName" and
// "IdxIDLocation". To make a database of version 2, and to measure them.
inline constexpr const char* kVersionTwoResultIndexes = R"sql(
CREATE INDEX "tblResults.IdxID" ON "tblResults" ("ID");
CREATE INDEX "tblResults.IdxLocationName" ON "tblResults" ("LocationName");
CREATE INDEX "tblResults.IdxIDLocation" ON "tblResults" ("IDLocation");
CREATE INDEX "tblResults.RDLC" ON "tblResults" ("Date" DESC, "LocationName" DESC, "Chance" DESC);
CREATE INDEX "tblResults.RDCL" ON "tblResults" ("Date" DESC, "Chance" DESC, "IDLocation" DESC);
CREATE INDEX "tblResults.RLDC" ON "tblResults" ("LocationName" DESC, "Date" DESC, "Chance" DESC);
CREATE INDEX "tblResults.RLCD" ON "tblResults" ("LocationName" DESC, "Chance" DESC, "Date" DESC);
CREATE INDEX "tblResults.RCDL" ON "tblResults" ("Chance" DESC, "Date" DESC, "LocationName" DESC);
CREATE INDEX "tblResults.RCLD" ON "tblResults" ("Chance" DESC, "LocationName" DESC, "Date" DESC);
)sql";

// Folder/Data/Quorvane.db as a copy of the delivered database, user-only as
// the programs make it; returns the file. Tests take the delivered file
// only: the program folder's own Data is the user's once the program ran.
inline std::string CopyDeliveredDatabase(const std::filesystem::path& Folder) {
    std::filesystem::create_directories(Folder / "Data");
    const std::filesystem::path file = Folder / "Data" / "Quorvane.db";
    std::filesystem::copy_file(QUORVANE_DELIVERED_DATABASE, file);
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return file.string();
}

// Stores a location with this ID (named "Place <ID>", without a state or a
// zone) unless one is stored: a result, weather row or map link may name
// only a stored location.
inline void StoreLocation(qv::Database& Db, int ID) {
    qv::Statement& s =
        Db.Cached("INSERT OR IGNORE INTO \"tblLocations\" (\"ID\", \"Name\") VALUES (?1, ?2)");
    s.Bind(1, qv::Value{std::int64_t{ID}});
    s.Bind(2, qv::Value{"Place " + std::to_string(ID)});
    s.Run();
    Db.Touch("tblLocations");
}

// A program folder holding "Data/Quorvane.db" made from the schema alone:
// every test fills in the rows it needs.
class ProgramFolder {
  public:
    ProgramFolder() {
        std::filesystem::create_directory(folder_.Path() / "Data");
        auto db = qv::Database::Create(DatabaseFile());
        db->ExecuteScript("BEGIN;\n" + ReadSchemaSql() + "\nCOMMIT;");
    }
    std::string Path() const { return folder_.Path().string() + "/"; }
    std::string DataFolder() const { return (folder_.Path() / "Data").string(); }
    std::string DatabaseFile() const { return (folder_.Path() / "Data" / "Quorvane.db").string(); }

  private:
    // In memory where the system has such a folder: every post is a
    // fail-safe commit, which costs a disk flush elsewhere.
    TempFolder folder_{"/dev/shm"};
};

}  // namespace qvtest
