#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "datastore/data_module.h"
#include "tests/support/database_fixture.h"
#include "tests/support/seed_zones.h"
#include "tests/support/temp_folder.h"

namespace qvtest {

// ID -> the tzdata zone whose clock the delivered time zone keeps, from the
// hand-kept mapping (the "City" column of datastore/sql/seed/zones.csv).
inline std::map<int, std::string> DeliveredZoneCities() {
    std::map<int, std::string> cities;
    for (const SeedZone& zone : ReadSeedZones()) {
        cities[std::stoi(zone.id)] = zone.city;
    }
    return cities;
}

// An open data module over a copy of the delivered database in a fresh folder.
class DeliveredDataModule {
  public:
    DeliveredDataModule() {
        CopyDeliveredDatabase(folder_.Path());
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
