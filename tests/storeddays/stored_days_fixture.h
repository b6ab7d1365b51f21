#pragma once

#include <string>
#include <vector>

#include "storeddays/stored_days.h"
#include "tests/support/dm_fixture.h"

namespace qvtest {

// Stored days over a schema-only database, with rows added by hand.
class StoredDaysTest : public DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        days_ = std::make_unique<TStoredDays>(*dm_);
    }

    std::vector<int> AddRows(int n) {
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(AddStoredDay(EncodeDate(2024, 3, 10 + i), 1));
        }
        days_->TopID = ids.front();
        return ids;
    }

    // Sets fields of the row with the ID.
    void Set(int id, const std::vector<std::pair<const char*, double>>& values) {
        qv::Table& t = dm_->tblResults;
        ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
        t.Edit();
        for (const auto& [field, value] : values) {
            t.FieldByName(field).SetAsFloat(value);
        }
        t.Post();
    }

    // A field of every row, in the order of the days' IDs.
    std::vector<int> Column(const char* field) {
        std::vector<int> values;
        qv::Table& t = dm_->tblResults;
        t.SetIndexName("IdxID");
        for (t.First(); !t.Eof(); t.Next()) {
            values.push_back(t.FieldByName(field).AsInteger());
        }
        return values;
    }
    // The IDs of the stored days in their current order.
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (const TStoredDay& day : days_->ReadRows(0, days_->Count(), {})) {
            ids.push_back(day.ID);
        }
        return ids;
    }

    std::unique_ptr<TStoredDays> days_;
};

}  // namespace qvtest
