#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/sqlite_db.h"
#include "tests/support/temp_folder.h"

namespace qvtest {

// The committed schema of the program's database.
inline std::string ReadSchemaSql() {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/datastore/sql/schema.sql");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program folder holding "Data/Quorvane.db" made from the schema alone:
// every test fills in the rows it needs.
class ProgramFolder {
  public:
    ProgramFolder() {
        std::filesystem::create_directory(folder_.Path() / "Data");
        auto db = qv::Database::Create(DatabaseFile());
        db->ExecuteScript(ReadSchemaSql());
    }
    std::string Path() const { return folder_.Path().string() + "/"; }
    std::string DataFolder() const { return (folder_.Path() / "Data").string(); }
    std::string DatabaseFile() const { return (folder_.Path() / "Data" / "Quorvane.db").string(); }

  private:
    TempFolder folder_;
};

}  // namespace qvtest
