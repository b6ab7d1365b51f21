// Build step: makes the delivered database from the committed SQL.
//
//   quorvane_make_database OUTPUT SCRIPT...
//
// Runs the scripts (the schema, then the delivered rows) in one transaction
// on a new file beside OUTPUT and renames it over OUTPUT only when all of
// them succeeded, so a failed build never leaves a half-made database. The
// file is readable and writable by its owner only.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/sqlite_db.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: quorvane_make_database OUTPUT SCRIPT...\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path output = argv[1];
    const fs::path temporary = output.string() + ".new";
    try {
        fs::create_directories(output.parent_path());
        ::chmod(output.parent_path().c_str(), 0700);
        fs::remove(temporary);
        {
            auto db = qv::Database::Create(temporary.string());
            std::string sql = "BEGIN;\n";
            for (int i = 2; i < argc; ++i) {
                std::ifstream in(argv[i], std::ios::binary);
                if (!in) {
                    throw Exception(std::string("cannot read ") + argv[i]);
                }
                std::ostringstream text;
                text << in.rdbuf();
                sql += text.str() + "\n;\n";
            }
            sql += "COMMIT;\n";
            db->ExecuteScript(sql);
        }
        fs::rename(temporary, output);
    } catch (const std::exception& e) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        std::cerr << "quorvane_make_database: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
