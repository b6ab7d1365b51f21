#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastore/clock_format.h"
#include "datastore/option_table.h"
#include "platform/combo_items.h"
#include "platform/datetime.h"
#include "platform/graphic.h"
#include "platform/table.h"

class TResultRows;
class TTableChanges;

// The ten tables, as the change announcement names them (TTableChanges).
enum class TTableId {
    tblOpt,
    tblBlob,
    tblStates,
    tblStateTZ,
    tblLocations,
    tblTZ,
    tblResults,
    tblWeather,
    tblMaps,
    tblLocationMaps,
};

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

    // Opens the database folder exclusively, upgrades a database of an older
    // version in place (UpgradeSchema, program_database.h), opens the ten
    // tables in component order and deletes the weather rows of past days.
    // Before it writes anything it checks the file: its schema always
    // (CheckSchema); the pages of every table, and the rows that name
    // others (CheckReferences), unless the file is as the program closed it
    // last (the record of a clean close, program_database.h), when the
    // pages of the tables that stay small are checked and a damaged page
    // of the others is met when it is read.
    // On failure (folder, file or table missing, file damaged, made by a
    // newer version, folder held by another program, an upgrade that fails)
    // it raises a qv::DatabaseError whose text names the cause, and leaves
    // every table closed and a refused file as it was.
    void DataModuleCreate();
    bool IsOpen() const { return DB != nullptr; }
    // Announces every committed change of a table (datastore/table_changes.h).
    TTableChanges& TableChanges() { return *Changes_; }
    // The database folder, without a trailing separator.
    const std::string& AliasPath() const { return AliasPath_; }
    qv::Database* Database() const { return DB.get(); }

    // ------------------------------------------ options and named blobs
    // Keys (at most 50 characters) match without regard to case and keep the
    // spelling they were first stored with. A failed post reaches the caller
    // and leaves the stored row as it was.
    void SetOpt(const std::string& Key, const std::string& Value);
    std::string GetOpt(const std::string& Key, const std::string& Default);
    void SetOptInt(const std::string& Key, int Value);
    // Default when the stored text is not a decimal integer.
    int GetOptInt(const std::string& Key, int Default);
    void SetOptBool(const std::string& Key, bool Value);  // "1" / "0"
    // Exactly "1" true, exactly "0" false, anything else Default.
    bool GetOptBool(const std::string& Key, bool Default);
    // Stores all bytes of Stream under Name (a new or the existing row).
    void SaveBlob(const std::string& Name, const std::vector<std::uint8_t>& Stream);
    // Replaces Stream with the bytes stored under Name; empty when none.
    void LoadBlob(const std::string& Name, std::vector<std::uint8_t>& Stream);

    // ----------------------------------- states, countries and time zones
    // Lookups never raise: not found gives "", -1 or "country". They search
    // with the table's filter off and switch it back afterwards; the current
    // row stays on the row found (while the filter shows it).
    std::string GetTZName(int ID);
    int GetTZIDByName(const std::string& Name);  // without regard to case
    std::string GetStateName(int ID);
    int GetStateCountryCode(int ID);
    int GetStateIDByName(const std::string& Name);  // without regard to case
    // "state", "province", "territory" or "country" by the row's Type.
    std::string GetStateTypeName(int ID);
    // Country "US" (codes 0, 1), "Australia" (2), "Canada" (3) or the row's
    // own name (4), the row's name and abbreviation; no row: all three empty.
    void GetStateInfo(int ID, std::string& Country, std::string& StateName,
                      std::string& Abbreviation);
    // The first of "New Country #1", "#2", ... that no row of tblStates (under
    // its current filter) has.
    std::string MakeNewCountryName();
    // The name a new country gets when posted without one.
    void SetNewCountryName(const std::string& Name) { FNewCountryName = Name; }
    const std::string& NewCountryName() const { return FNewCountryName; }

    // The state's zones, each item carrying the zone's ID; tblStateTZ stays
    // filtered to the state; the first item is selected.
    void FillTZCombo(int IDState, qv::ComboItems& Combo);
    // The states of a country (CountryCode, 0 to 4) in name order, each
    // carrying its ID, as stored now. Read through a cursor of its own:
    // tblStates, which the countries page's grid shows, keeps its filter and
    // its current row.
    void FillStatesCombo(int CountryCode, qv::ComboItems& Combo);
    // Before every post of a zone: its name, without the blanks and control
    // characters at either end, must be given and be no other zone's
    // (without regard to case); raises with the reason for the user when it
    // is not.
    void CheckTZName(qv::Table& DataSet);
    // Post / edit reported as a result: false when it raised (the row then
    // stays in edit state); true when there was nothing to do.
    static bool SafePost(qv::Table& DataSet);
    static bool SafeEdit(qv::Table& DataSet);

    // --------------------------------- locations, maps, weather, results
    // Location lookups by ID (exact); the current row moves to the row found.
    std::string GetLocationName(int ID);
    std::string GetLocationCity(int ID);
    std::string GetLocationState(int ID);
    int GetLocationIDState(int ID);  // 0 when unset, -1 without the row
    int GetLocationTZ(int ID);       // 0 when unset, -1 without the row
    bool GetLocationWeatherOK(int ID);
    int GetLocationIDByName(const std::string& Name);  // without regard to case
    // The same for many names at once, unfiltered, without moving the
    // current row of tblLocations.
    std::vector<int> GetLocationIDsByNames(const std::vector<std::string>& Names);
    // Appends a location and returns its ID. Name is cut to the field's size
    // and, when another location has it (without regard to case), replaced
    // by "Copy 1 of " + Name, "Copy 2 of " + Name, ...; it comes back as
    // stored. The zone is the state's first linked zone in the order the
    // links were made (the delivered data lists a state's main zone first);
    // 0 when the state has none. A refused post reaches the caller.
    int AddLocation(std::string& Name, const std::string& City, int IDState, double Lat, double Lon,
                    int Offset);
    void SetLocationWeatherOK(int ID, bool OK);
    // A stored location's name and position in degrees (north and east
    // positive).
    struct TLocationPoint {
        int ID = 0;
        std::string Name;
        double Latitude = 0;
        double Longitude = 0;
    };
    // Every stored location with a usable position (set, finite, within
    // +-90 / +-180), in record order. Read through a cursor of its own: the
    // pages' current rows and pending edits stay as they are.
    std::vector<TLocationPoint> LocationPoints();
    // On the current row of tblLocations: latitude/longitude unset or 1000;
    // zone unset, -1, or naming no tblTZ row.
    bool LocationLatMissing();
    bool LocationLonMissing();
    bool LocationTZMissing();
    void LoadMap(int ID, TGraphic& Graphic);
    int AddMap(const TGraphic& Graphic);
    void UpdateMap(int ID, const TGraphic& Graphic);
    int GetLocationMapID(int IDLocation);  // -1 without a link
    // All locations in the table's order; reselects the item that had the
    // previous text (without regard to case), else the first.
    void FillLocationsCombo(qv::ComboItems& Combo);
    // MorningWeather (a TWeatherKind value) of the location's row for that
    // whole day; wkNone (1) without one.
    int GetWeatherKind(int IDLocation, TDayNumber Date);
    // Of the current row of tblResults.
    std::string GetResultWeatherName();
    // The rating in column "<Activity><Hours><Weather>" of the current result
    // row; 0 for any error.
    int GetResultCell(int Activity, int Hours, int Weather);
    // The stored days, the rows of tblResults, with their one owner
    // (datastore/result_rows.h): what the results page shows, exports and
    // prints is read through it, and its maintenance writes through it.
    TResultRows& Results() { return *Results_; }

    // ------------------------------------------------- display formats
    // "ddd, mm/dd/yyyy", or "ddd, dd/mm/yyyy" with the option "EUDate".
    std::string FormatDisplayDate(TDateTime Date);
    // "hh:nn am/pm", or "hh:nn" with the option "Hr24"; -1 gives "--:--". A
    // negative time (a period starting before midnight) is the previous
    // evening's clock time.
    std::string FormatDisplayTime(TDateTime Time);
    // "S - F", or over midnight "- F, S - ".
    std::string FormatTimeSpan(TDateTime Start, TDateTime Finish);
    // The three above with the options as they are now, for many values.
    TDisplayFormat DisplayFormat();
    // Morning from, morning till, afternoon from, afternoon till as times of
    // day, from the hour options.
    void GetWorkdayHours(std::array<TTimeOfDay, 4>& Hours);
    void GetHolidayHours(std::array<TTimeOfDay, 4>& Hours);
    static int BoolToInt(bool Value) { return Value ? 1 : 0; }

    // ------------------------------------ several options as one change
    // Runs Store (which sets options) as one transaction: every key it
    // writes is stored, or, when it raises, none.
    void StoreOptions(const std::function<void(TdmQuorvane&)>& Store);

    // ------------------------------- what a cascade delete takes with it
    // The locations that deleting the state or country (by IDState), or the
    // time zone (by TZ), deletes with their maps, results and weather rows.
    int CountStateLocations(int IDState);
    int CountTZLocations(int IDTZ);

    // Called by the cascades of a state or country and of a time zone with
    // the IDs of the locations they deleted, inside the same transaction:
    // the location tree drops their nodes and stores itself, so that rows and
    // tree change together. Raising undoes the whole deletion. May be empty.
    std::function<void(const std::vector<int>& IDs)> LocationsDeletedByCascade;

    // ----------------------------------------------------- table events
    void tblStatesBeforePost(qv::Table& DataSet);
    void tblStatesAfterPost(qv::Table& DataSet);
    void tblStatesBeforeDelete(qv::Table& DataSet);
    void tblStateTZBeforePost(qv::Table& DataSet);
    void tblTZBeforeDelete(qv::Table& DataSet);
    void tblTZBeforeScroll(qv::Table& DataSet);
    void tblTZAfterScroll(qv::Table& DataSet);
    void tblLocationsBeforeDelete(qv::Table& DataSet);
    void tblLocationMapsBeforeDelete(qv::Table& DataSet);

  private:
    std::string FNewCountryName;
    std::string ProgramDir_;
    std::string AliasPath_;
    TClock Now_;
    std::unique_ptr<TTableChanges> Changes_;
    std::unique_ptr<TResultRows> Results_;
    std::unique_ptr<qv::Database> DB;
    bool Opened_ = false;             // DataModuleCreate succeeded
    qv::Subscription Announcements_;  // of DB, while it is open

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
    // In component order, which is also TTableId's.
    std::vector<qv::Table*> TablesInComponentOrder();
    void DefineResultOrders();
    // Closes the tables and the database; a database opened by
    // DataModuleCreate in which no damaged page was met is recorded as
    // closed cleanly (program_database.h).
    void CloseAll() noexcept;
    // What the open of File checks: the schema always; of a file as the
    // last clean close left it, the pages of the tables that do not grow
    // with stored days and maps; of any other, every page and the rows that
    // name others. UpgradeNotes receives the upgrade's lines for the log.
    qv::Database::OpenChecks ChecksFor(const std::string& File,
                                       std::vector<std::string>& UpgradeNotes);
    void Announce(const std::string& Name);
    void PurgeWeather();
    // A pending edit of Table is posted when modified, else given up.
    static void SettleEdit(qv::Table& Table);
    // Runs one statement Sql that writes rows of Table, with Values bound in
    // order (a pending edit of the table settled first), and marks the
    // table written: its cursors read it anew and it is announced
    // (qv::Database::RunWrite). Returns the number of rows written.
    int WriteRows(qv::Table& Table, const std::string& Sql, const std::vector<qv::Value>& Values);
    // Deletes every row of Table whose Field equals ID, with the table's
    // filter switched off. Table's own dependants are not deleted: the
    // table it is used for (the links of states and zones) has none.
    void DeleteDependants(qv::Table& Table, const char* Field, std::int64_t ID);
    // Deletes the maps, map links, results and weather rows of the locations
    // whose IDs the SQL selection Locations (with Values bound) gives; a map
    // that a location outside the selection links too stays.
    void DeleteLocationDependants(const std::string& Locations,
                                  const std::vector<qv::Value>& Values);
    // The locations whose Field equals ID, with their dependants; their IDs
    // then go to LocationsDeletedByCascade.
    void DeleteLocationsOf(const char* Field, std::int64_t ID);
    // Locates with the table's filter off, reads the row found, then
    // restores the filter. Never raises.
    bool LookupUnfiltered(qv::Table& Table, const char* Field, const qv::Value& Value,
                          bool CaseInsensitive, const std::function<void()>& Read);
    bool LocateLocation(int ID);
    // Whether a link of the state and zone is stored in a row other than
    // OtherThanRow (a rowid; -1 for none).
    bool LinkExists(int IDState, int IDTZ, std::int64_t OtherThanRow);
    // A name field without the blanks and control characters at its ends.
    static void SetTrimmed(qv::Field& Name);
    // The rowid of the row being edited; -1 for a new row.
    static std::int64_t EditedRow(qv::Table& DataSet);
    // The name of the row of Table (tblStates or tblTZ), other than that row,
    // whose name is Name without regard to case or the blanks at its ends,
    // as stored but for those blanks; empty when there is none.
    std::string StoredName(const char* Table, const std::string& Name, std::int64_t OtherThanRow);
    void HourWindows(const TIntOption (&Keys)[4], std::array<TTimeOfDay, 4>& Hours);
};
