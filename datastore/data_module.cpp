// The data module's life: creating its tables, opening and closing the
// database, the weather purge at start-up, and the cascades that delete a
// row's dependants.

#include "datastore/data_module.h"

#include <filesystem>

#include "datastore/program_database.h"
#include "datastore/result_orders.h"
#include "datastore/result_rows.h"
#include "datastore/table_changes.h"
#include "services/log.h"
#include "services/program_paths.h"

TdmQuorvane::TdmQuorvane(std::string ProgramDir, TClock Now)
    : ProgramDir_(std::move(ProgramDir)),
      Now_(Now ? std::move(Now) : TClock(&::Now)),
      Changes_(std::make_unique<TTableChanges>()),
      Results_(std::make_unique<TResultRows>(*this)) {
    // Component settings.
    tblStates.SetIndexName("IdxName");
    tblTZ.SetIndexName("ixName");
    tblMaps.SetIndexName("IdxID");
    tblLocationMaps.SetIndexName("IdxLocation");
    tblOpt.SetPrimaryIndexName("idxKey");
    tblResults.SetPrimaryIndexName(kPrimaryResultOrder);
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
    for (qv::IndexDef& order : DefinedResultOrders()) {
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
    // A session that opened the file and met no damaged page in it leaves
    // it closed cleanly, once the connection has let go of it.
    const bool clean = DB && Opened_ && !DB->DamageMet();
    const std::string file = DB ? DB->Path() : std::string();
    DB.reset();
    Opened_ = false;
    if (clean) {
        RecordCleanClose(file);
    }
}

qv::Database::OpenChecks TdmQuorvane::ChecksFor(const std::string& File,
                                                std::vector<std::string>& UpgradeNotes) {
    qv::Database::OpenChecks checks;
    checks.newestVersion = kSchemaVersion;
    checks.upgrade = [&UpgradeNotes](qv::Database& db) { UpgradeNotes = UpgradeSchema(db); };
    for (const qv::Table* table : TablesInComponentOrder()) {
        checks.requiredTables.push_back(table->TableName());
    }
    // A file as the program closed it last is checked where the start
    // writes and reads it whole (the tables whose size grows with stored
    // days and map pictures are not); any other has every page and row
    // checked, at a cost that grows with all it holds.
    const TCleanClose closed = CleanCloseOf(File);
    const bool whole = closed != TCleanClose::Recorded;
    if (closed == TCleanClose::Missing) {
        Log("Checking the whole database: it was not closed cleanly");
    } else if (closed == TCleanClose::Changed) {
        Log("Checking the whole database: it was changed since Quorvane closed it");
    } else {
        checks.checkedTables = std::vector<std::string>{};
        for (const qv::Table* table : TablesInComponentOrder()) {
            if (table != &tblResults && table != &tblMaps) {
                checks.checkedTables->push_back(table->TableName());
            }
        }
    }
    checks.verify = [whole](qv::Database& db) {
        CheckSchema(db);
        if (whole) {
            CheckReferences(db);
        }
    };
    return checks;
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
        const std::string file = AddSlash(AliasPath_) + kDatabaseFileName;
        std::vector<std::string> upgraded;
        const qv::Database::OpenChecks checks = ChecksFor(file, upgraded);
        // Until this session closes it cleanly the file counts as open: a
        // session that ends otherwise has the next open check it whole.
        ForgetCleanClose(file);
        DB = qv::Database::Open(file, checks);
        // Told once it is kept: the open has committed it.
        for (const std::string& line : upgraded) {
            Log(line);
        }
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
    Opened_ = true;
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
    // Rows of past days go, in one statement; today's rows stay whatever
    // their time of day. A failure leaves the weather rows as they were.
    try {
        const TDateTime today = DateOf(Now_());
        tblWeather.SetIndexName("IdxDate");
        WriteRows(tblWeather, "DELETE FROM \"tblWeather\" WHERE \"Date\" < ?1", {today});
    } catch (...) {
    }
}

// ------------------------------------------------------------ cascades
//
// Each cascade deletes the dependants of a row by a statement per table
// rather than a locate and delete per row: the same rows go, in one unit
// with the row (Table::Delete holds a savepoint around its BeforeDelete),
// with work that grows with the rows deleted, not with the table.

void TdmQuorvane::SettleEdit(qv::Table& Table) {
    // As a locate would: a pending edit is posted when modified, else given up.
    if (Table.State() == qv::DataSetState::Edit || Table.State() == qv::DataSetState::Insert) {
        Table.UpdateRecord();
        if (Table.Modified()) {
            Table.Post();
        } else {
            Table.Cancel();
        }
    }
}

int TdmQuorvane::WriteRows(qv::Table& Table, const std::string& Sql,
                           const std::vector<qv::Value>& Values) {
    SettleEdit(Table);
    qv::Statement& s = DB->Cached(Sql);
    for (std::size_t i = 0; i < Values.size(); ++i) {
        s.Bind(static_cast<int>(i) + 1, Values[i]);
    }
    return DB->RunWrite(s, Table.TableName());
}

void TdmQuorvane::DeleteDependants(qv::Table& Table, const char* Field, std::int64_t ID) {
    Table.SetFiltered(false);
    WriteRows(Table,
              "DELETE FROM " + qv::QuoteIdentifier(Table.TableName()) + " WHERE " +
                  qv::QuoteIdentifier(Field) + " = ?1",
              {qv::Value{ID}});
}

void TdmQuorvane::DeleteLocationDependants(const std::string& Locations,
                                           const std::vector<qv::Value>& Values) {
    // The places' maps go, but not one that a place which stays links too
    // (databases of earlier versions hold maps shared by places): deleting
    // a map would take that place's link with it (a trigger of the schema
    // deletes the links of a deleted map). Then the places' links.
    tblLocationMaps.SetFiltered(false);
    tblMaps.SetFiltered(false);
    WriteRows(tblMaps,
              "DELETE FROM \"tblMaps\" WHERE \"ID\" IN (SELECT \"IDMap\" FROM "
              "\"tblLocationMaps\" WHERE \"IDLocation\" IN (" +
                  Locations +
                  ")) AND NOT EXISTS (SELECT 1 FROM \"tblLocationMaps\" AS \"other\" WHERE "
                  "\"other\".\"IDMap\" = \"tblMaps\".\"ID\" AND \"other\".\"IDLocation\" NOT IN (" +
                  Locations + "))",
              Values);
    WriteRows(tblLocationMaps,
              "DELETE FROM \"tblLocationMaps\" WHERE \"IDLocation\" IN (" + Locations + ")",
              Values);
    tblResults.SetFiltered(false);
    WriteRows(tblResults, "DELETE FROM \"tblResults\" WHERE \"IDLocation\" IN (" + Locations + ")",
              Values);
    tblWeather.SetFiltered(false);
    WriteRows(tblWeather, "DELETE FROM \"tblWeather\" WHERE \"IDLocation\" IN (" + Locations + ")",
              Values);
}

void TdmQuorvane::DeleteLocationsOf(const char* Field, std::int64_t ID) {
    tblLocations.SetFiltered(false);
    SettleEdit(tblLocations);
    const std::string field = qv::QuoteIdentifier(Field);
    std::vector<int> deleted;
    qv::Statement& ids =
        DB->Cached("SELECT \"ID\" FROM \"tblLocations\" WHERE " + field + " = ?1 ORDER BY rowid");
    ids.Bind(1, qv::Value{ID});
    while (ids.Step()) {
        deleted.push_back(static_cast<int>(ids.ColumnInt(0)));
    }
    ids.Reset();
    if (deleted.empty()) {
        return;
    }
    const std::string located = "SELECT \"ID\" FROM \"tblLocations\" WHERE " + field + " = ?1";
    DeleteLocationDependants(located, {qv::Value{ID}});
    WriteRows(tblLocations, "DELETE FROM \"tblLocations\" WHERE " + field + " = ?1",
              {qv::Value{ID}});
    if (LocationsDeletedByCascade) {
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
    DeleteLocationDependants("?1",
                             {qv::Value{std::int64_t{DataSet.FieldByName("ID").AsInteger()}}});
}

void TdmQuorvane::tblLocationMapsBeforeDelete(qv::Table& DataSet) {
    // The link's map goes unless another place's link names it too: a map
    // that places share stays with the others.
    tblMaps.SetFiltered(false);
    WriteRows(tblMaps,
              "DELETE FROM \"tblMaps\" WHERE \"ID\" = ?1 AND NOT EXISTS (SELECT 1 FROM "
              "\"tblLocationMaps\" WHERE \"IDMap\" = ?1 AND rowid <> ?2 AND \"IDLocation\" IS NOT "
              "NULL)",
              {qv::Value{std::int64_t{DataSet.FieldByName("IDMap").AsInteger()}},
               qv::Value{DataSet.CurrentRowId()}});
}
