#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

// A row of datastore/sql/seed/zones.csv, the hand-kept list of the delivered
// time zones: City is the tzdata zone whose clock the row keeps.
struct SeedZone {
    std::string id, name, fullName, dstName, city, dst;
};

// Every row of zones.csv in file order. A missing file, another header than
// "ID,Name,FullName,DSTName,City,DST" or a row without its six columns is a
// test failure; such a row is left out.
inline std::vector<SeedZone> ReadSeedZones() {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/datastore/sql/seed/zones.csv");
    EXPECT_TRUE(in.good()) << "zones.csv missing";
    std::vector<SeedZone> zones;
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
            zones.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
        }
    }
    return zones;
}

}  // namespace qvtest
