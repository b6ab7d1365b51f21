// The data module's life: creating its tables, opening and closing the
// database, the weather purge at start-up, and the cascades that delete a
// row's dependants.

#include "datastore/data_module.h"

#include <filesystem>

#include "datastore/program_database.h"
#include "datastore/table_changes.h"
#include "services/log.h"
#include "services/program_paths.h"

TdmQuorvane::TdmQuorvane(std::string ProgramDir, TClock Now)
    : ProgramDir_(std::move(ProgramDir)),
      Now_(Now ? std::move(Now) : TClock(&::Now)),
      Changes_(std::make_unique<TTableChanges>()) {
    // Component settings.
    tblStates.SetIndexName("IdxName");
    tblTZ.SetIndexName("ixName");
    tblMaps.SetIndexName("IdxID");
    tblLocationMaps.SetIndexName("IdxLocation");
    tblOpt.SetPrimaryIndexName("idxKey");
    tblResults.SetPrimaryIndexName("IdxDLC");
    tblWeather.SetPrimaryIndexName("IdxLocDate");
    DefineResultOrders();
    tblStateTZ.AddLookupField("loTZ", "IDTZ", "tblTZ", "ID", "Name", 50);
    tblStateTZ.AddLookupField("loState", "IDState", "tblStates", "ID", "Name", 50);

    // Events bound as in the module's form.
    tblStates.BeforePost = [this](qv::Table& t) { tblStatesBeforePost(t); };
    tblStates.AfterPost = [this](qv::Table& t) { tblStatesAfterPost(t); };
    tblStates.BeforeDelete = [this](qv::Table& t) { tblStatesBeforeDelete(t); };
    tblStateTZ.BeforePost = [this](qv::Table& t) { tblStateTZBeforePost(t); };
    tblTZ.BeforeDelete = [this](qv::Table& t) { tblTZBeforeDelete(t); };
    tblTZ.BeforeScroll = [this](qv::Table& t) { tblTZBeforeScroll(t); };
    tblTZ.AfterScroll = [this](qv::Table& t) { tblTZAfterScroll(t); };
    tblLocations.BeforeDelete = [this](qv::Table& t) { tblLocationsBeforeDelete(t); };
    tblLocationMaps.BeforeDelete = [this](qv::Table& t) { tblLocationMapsBeforeDelete(t); };
}

void TdmQuorvane::DefineResultOrders() {
    // The orders of tblResults that have no index of their own in the
    // schema: each reverse order has the fields of its forward index, every
    // one descending, and is read by walking that index backwards.
    tblResults.DefineOrder(qv::IndexDef{"IdxID", {{"ID"}}, true});
    tblResults.DefineOrder(qv::IndexDef{"IdxLocationName", {{"LocationName"}}});
    tblResults.DefineOrder(qv::IndexDef{"IdxIDLocation", {{"IDLocation"}}});
    struct TReverse {
        const char* Name;
        const char* Fields[3];
    };
    static constexpr TReverse kReverse[] = {
        {"RDLC", {"Date", "LocationName", "Chance"}}, {"RDCL", {"Date", "Chance", "IDLocation"}},
        {"RLDC", {"LocationName", "Date", "Chance"}}, {"RLCD", {"LocationName", "Chance", "Date"}},
        {"RCDL", {"Chance", "Date", "LocationName"}}, {"RCLD", {"Chance", "LocationName", "Date"}},
    };
    for (const TReverse& r : kReverse) {
        qv::IndexDef order{r.Name, {}};
        for (const char* field : r.Fields) {
            order.fields.push_back({field, true});
        }
        tblResults.DefineOrder(std::move(order));
    }
}

TdmQuorvane::~TdmQuorvane() {
    CloseAll();
}

std::vector<qv::Table*> TdmQuorvane::TablesInComponentOrder() {
    return {&tblOpt, &tblBlob,    &tblStates,  &tblStateTZ, &tblLocations,
            &tblTZ,  &tblResults, &tblWeather, &tblMaps,    &tblLocationMaps};
}

void TdmQuorvane::CloseAll() noexcept {
    Announcements_.Reset();
    for (qv::Table* table : TablesInComponentOrder()) {
        try {
            table->Close();
        } catch (...) {
        }
        table->SetDatabase(nullptr);
    }
    DB.reset();
}

void TdmQuorvane::DataModuleCreate() {
    Log("Opening database");
    CloseAll();
    AliasPath_ = AddSlash(ProgramDir_) + kDataFolderName;
    try {
        std::error_code ec;
        if (!std::filesystem::is_directory(AliasPath_, ec)) {
            throw qv::DatabaseError("The database folder \"" + AliasPath_ + "\" does not exist.",
                                    qv::DatabaseProblem::Missing);
        }
        std::vector<std::string> tables;
        for (const qv::Table* table : TablesInComponentOrder()) {
            tables.push_back(table->TableName());
        }
        DB = qv::Database::Open(AddSlash(AliasPath_) + kDatabaseFileName, kSchemaVersion,
                                &UpgradeSchema, tables);
        for (qv::Table* table : TablesInComponentOrder()) {
            table->SetDatabase(DB.get());
            table->Open();
        }
        // After the tables: their cursors hear a change first, so that a
        // view that follows the signal reads them up to date.
        Announcements_ = DB->Subscribe([this](const std::string& Name) { Announce(Name); });
        PurgeWeather();
        tblWeather.SetIndexName("IdxLocDate");
    } catch (...) {
        CloseAll();  // never a half-open module
        throw;
    }
    Log("Database is open");
}

void TdmQuorvane::Announce(const std::string& Name) {
    const std::vector<qv::Table*> tables = TablesInComponentOrder();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (tables[i]->TableName() == Name) {
            emit Changes_->TableChanged(static_cast<TTableId>(i));
            return;
        }
    }
}

void TdmQuorvane::PurgeWeather() {
    // Rows of past days go; today's rows stay whatever their time of day.
    // A failure ends the purge; what was deleted stays deleted.
    try {
        const TDateTime today = DateOf(Now_());
        tblWeather.SetIndexName("IdxDate");
        if (tblWeather.IsEmpty()) {
            return;
        }
        tblWeather.First();
        while (!tblWeather.IsEmpty() && today > tblWeather.FieldByName("Date").AsDateTime()) {
            tblWeather.Delete();
            tblWeather.First();
        }
    } catch (...) {
    }
}

// ------------------------------------------------------------ cascades

void TdmQuorvane::DeleteDependants(qv::Table& Table, const char* Field, std::int64_t ID) {
    Table.SetFiltered(false);
    while (Table.Locate(Field, qv::Value{ID})) {
        Table.Delete();
    }
}

void TdmQuorvane::DeleteLocationsOf(const char* Field, std::int64_t ID) {
    std::vector<int> deleted;
    tblLocations.SetFiltered(false);
    while (tblLocations.Locate(Field, qv::Value{ID})) {
        const int location = tblLocations.FieldByName("ID").AsInteger();
        tblLocations.Delete();
        deleted.push_back(location);
    }
    if (!deleted.empty() && LocationsDeletedByCascade) {
        LocationsDeletedByCascade(deleted);
    }
}

void TdmQuorvane::tblStatesBeforeDelete(qv::Table& DataSet) {
    const std::int64_t id = DataSet.FieldByName("ID").AsInteger();
    DeleteLocationsOf("IDState", id);
    DeleteDependants(tblStateTZ, "IDState", id);
}

void TdmQuorvane::tblTZBeforeDelete(qv::Table& DataSet) {
    const std::int64_t id = DataSet.FieldByName("ID").AsInteger();
    DeleteLocationsOf("TZ", id);
    DeleteDependants(tblStateTZ, "IDTZ", id);
}

void TdmQuorvane::tblLocationsBeforeDelete(qv::Table& DataSet) {
    const std::int64_t id = DataSet.FieldByName("ID").AsInteger();
    DeleteDependants(tblLocationMaps, "IDLocation", id);
    DeleteDependants(tblResults, "IDLocation", id);
    DeleteDependants(tblWeather, "IDLocation", id);
}

void TdmQuorvane::tblLocationMapsBeforeDelete(qv::Table& DataSet) {
    DeleteDependants(tblMaps, "ID", DataSet.FieldByName("IDMap").AsInteger());
}
