#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/datetime.h"
#include "platform/table.h"

// The database lies in the folder "Data" of the program's folder, as one file.
inline constexpr const char* kDataFolderName = "Data";
inline constexpr const char* kDatabaseFileName = "Quorvane.db";

// The data module: owns the database and its ten table components, opens
// them, and carries the operations and table events of the data store.
//
// Table components (public, used directly by other modules as the class
// library's table components are): tblOpt, tblBlob, tblStates, tblStateTZ,
// tblLocations, tblTZ, tblResults, tblWeather, tblMaps, tblLocationMaps; data
// sources dsStatesGrid, dsStateTZGrid, dsTZGrid (grids) and dsLocations.
// A field is reached by name, e.g. tblResults.FieldByName("121").
//
// Nothing but the constructor may be called before DataModuleCreate has run.
class TdmQuorvane {
  public:
    // The current local date and time; tests pass a fixed one.
    using TClock = std::function<TDateTime()>;

    // ProgramDir: the program's folder (GetAppDir(true) of the application);
    // the database folder is its "Data".
    explicit TdmQuorvane(std::string ProgramDir, TClock Now = {});
    ~TdmQuorvane();
    TdmQuorvane(const TdmQuorvane&) = delete;
    TdmQuorvane& operator=(const TdmQuorvane&) = delete;

    // Opens the database folder exclusively, opens the ten tables in
    // component order and deletes the weather rows of past days. On failure
    // (folder, file or table missing, file damaged, folder held by another
    // program) it raises an Exception whose text names the cause, and leaves
    // every table closed.
    void DataModuleCreate();
    bool IsOpen() const { return DB != nullptr; }
    // The database folder, without a trailing separator.
    const std::string& AliasPath() const { return AliasPath_; }
    qv::Database* Database() const { return DB.get(); }

    // ----------------------------------------------------- table events
    void tblStatesBeforeDelete(qv::Table& DataSet);
    void tblTZBeforeDelete(qv::Table& DataSet);
    void tblLocationsBeforeDelete(qv::Table& DataSet);
    void tblLocationMapsBeforeDelete(qv::Table& DataSet);

  private:
    std::string ProgramDir_;
    std::string AliasPath_;
    TClock Now_;
    std::unique_ptr<qv::Database> DB;

  public:
    // ------------------------------------ components, in component order
    qv::Table tblOpt{"tblOpt"};
    qv::Table tblBlob{"tblBlob"};
    qv::Table tblStates{"tblStates"};
    qv::Table tblStateTZ{"tblStateTZ"};
    qv::Table tblLocations{"tblLocations"};
    qv::Table tblTZ{"tblTZ"};
    qv::DataSource dsStatesGrid{&tblStates};
    qv::DataSource dsStateTZGrid{&tblStateTZ};
    qv::DataSource dsTZGrid{&tblTZ};
    qv::Table tblResults{"tblResults"};
    qv::DataSource dsLocations{&tblLocations};
    qv::Table tblWeather{"tblWeather"};
    qv::Table tblMaps{"tblMaps"};
    qv::Table tblLocationMaps{"tblLocationMaps"};

  private:
    std::vector<qv::Table*> TablesInComponentOrder();
    void CloseAll() noexcept;
    void PurgeWeather();
    // Deletes every row of Table whose Field equals ID (each with its own
    // cascade), with the table's filter switched off.
    static void DeleteDependants(qv::Table& Table, const char* Field, std::int64_t ID);
};

// The program's one data module, created by the program's start-up.
extern std::unique_ptr<TdmQuorvane> dmQuorvane;
