// Operations of the data module for the countries and preferences pages:
// what deleting a state, country or time zone takes with it (the counts its
// confirmation names), and several options stored as one change.
#include "datastore/data_module.h"

namespace {

int CountRows(qv::Database* DB, const char* Sql, int ID) {
    if (DB == nullptr) {
        return 0;
    }
    qv::Statement& s = DB->Cached(Sql);
    s.Bind(1, qv::Value{std::int64_t{ID}});
    const int count = s.Step() ? static_cast<int>(s.ColumnInt(0)) : 0;
    s.Reset();
    return count;
}

}  // namespace

int TdmQuorvane::CountStateLocations(int IDState) {
    return CountRows(DB.get(), "SELECT COUNT(*) FROM \"tblLocations\" WHERE \"IDState\" = ?1",
                     IDState);
}

int TdmQuorvane::CountTZLocations(int IDTZ) {
    return CountRows(DB.get(), "SELECT COUNT(*) FROM \"tblLocations\" WHERE \"TZ\" = ?1", IDTZ);
}

void TdmQuorvane::StoreOptions(const std::function<void(TdmQuorvane&)>& Store) {
    if (DB == nullptr) {
        Store(*this);
        return;
    }
    qv::Savepoint unit(*DB);
    try {
        Store(*this);
    } catch (...) {
        tblOpt.Cancel();  // the refused row must not post later on its own
        throw;
    }
    unit.Release();
}
