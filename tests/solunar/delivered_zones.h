#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datastore/uDM.h"
#include "tests/support/temp_folder.h"

namespace qvtest {

// ID -> the tzdata zone whose clock the delivered time zone keeps, from the
// hand-kept mapping (the "City" column of datastore/sql/seed/zones.csv).
inline std::map<int, std::string> DeliveredZoneCities() {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/datastore/sql/seed/zones.csv");
    EXPECT_TRUE(in.good()) << "zones.csv missing";
    std::map<int, std::string> cities;
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (header) {
            EXPECT_EQ(line, "ID,Name,FullName,DSTName,City,DST");
            header = false;
            continue;
        }
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string v; std::getline(fields, v, ',');) {
            f.push_back(v);
        }
        EXPECT_EQ(f.size(), 6u) << line;
        if (f.size() == 6) {
            cities[std::stoi(f[0])] = f[4];
        }
    }
    return cities;
}

// An open data module over a copy of the delivered database in a fresh folder.
class DeliveredDataModule {
  public:
    DeliveredDataModule() {
        std::filesystem::create_directory(folder_.Path() / "Data");
        std::filesystem::copy_file(std::string(QUORVANE_PROGRAM_DIR) + "/Data/Quorvane.db",
                                   folder_.Path() / "Data" / "Quorvane.db");
        dm_ = std::make_unique<TdmQuorvane>(folder_.Path().string() + "/");
        dm_->DataModuleCreate();
    }

    TdmQuorvane& operator*() { return *dm_; }
    TdmQuorvane* operator->() { return dm_.get(); }

  private:
    TempFolder folder_{"/dev/shm"};
    std::unique_ptr<TdmQuorvane> dm_;
};

}  // namespace qvtest
