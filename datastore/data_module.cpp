#include "datastore/data_module.h"

#include <filesystem>

#include <cmath>
#include <cstdio>

#include "platform/text_fold.h"
#include "services/log.h"
#include "services/program_paths.h"
#include "vocabulary/display_names.h"

std::unique_ptr<TdmQuorvane> dmQuorvane;

TdmQuorvane::TdmQuorvane(std::string ProgramDir, TClock Now)
    : ProgramDir_(std::move(ProgramDir)), Now_(Now ? std::move(Now) : TClock(&::Now)) {
    // Component settings.
    tblStates.SetIndexName("IdxName");
    tblTZ.SetIndexName("ixName");
    tblMaps.SetIndexName("IdxID");
    tblLocationMaps.SetIndexName("IdxLocation");
    tblOpt.SetPrimaryIndexName("idxKey");
    tblResults.SetPrimaryIndexName("IdxDLC");
    tblWeather.SetPrimaryIndexName("IdxLocDate");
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

TdmQuorvane::~TdmQuorvane() {
    CloseAll();
}

std::vector<qv::Table*> TdmQuorvane::TablesInComponentOrder() {
    return {&tblOpt, &tblBlob,    &tblStates,  &tblStateTZ, &tblLocations,
            &tblTZ,  &tblResults, &tblWeather, &tblMaps,    &tblLocationMaps};
}

void TdmQuorvane::CloseAll() noexcept {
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
            throw qv::DatabaseError("The database folder \"" + AliasPath_ + "\" does not exist.");
        }
        DB = qv::Database::Open(AddSlash(AliasPath_) + kDatabaseFileName);
        for (qv::Table* table : TablesInComponentOrder()) {
            table->SetDatabase(DB.get());
            table->Open();
        }
        PurgeWeather();
        tblWeather.SetIndexName("IdxLocDate");
    } catch (...) {
        CloseAll();  // never a half-open module
        throw;
    }
    Log("Database is open");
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

void TdmQuorvane::tblStatesBeforeDelete(qv::Table& DataSet) {
    const std::int64_t id = DataSet.FieldByName("ID").AsInteger();
    DeleteDependants(tblLocations, "IDState", id);
    DeleteDependants(tblStateTZ, "IDState", id);
}

void TdmQuorvane::tblTZBeforeDelete(qv::Table& DataSet) {
    const std::int64_t id = DataSet.FieldByName("ID").AsInteger();
    DeleteDependants(tblLocations, "TZ", id);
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

// ----------------------------------------------- options and named blobs

namespace {

qv::Value Text(const std::string& s) {
    return qv::Value{s};
}
qv::Value Number(std::int64_t i) {
    return qv::Value{i};
}

// Posts the row; on failure the edit is given up, so the stored row stays as
// it was and the table is usable, and the error goes on to the caller.
void PostOrCancel(qv::Table& t) {
    try {
        t.Post();
    } catch (...) {
        t.Cancel();
        throw;
    }
}

// A decimal integer (optional blanks before it, optional sign) in 32 bits.
bool TextToInt(const std::string& text, int& value) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) {
        return false;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) {
            return false;
        }
    }
    v = negative ? -v : v;
    if (v > 2147483647LL) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

void TdmQuorvane::SetOpt(const std::string& Key, const std::string& Value) {
    // The key as the field keeps it: a longer one must find its own row.
    const std::string key = qv::CutToChars(Key, 50);
    if (tblOpt.Locate("Key", Text(key), {.caseInsensitive = true})) {
        tblOpt.Edit();
    } else {
        tblOpt.Append();
        tblOpt.FieldByName("Key").SetAsString(key);
    }
    tblOpt.FieldByName("Val").SetAsString(Value);
    PostOrCancel(tblOpt);
}

std::string TdmQuorvane::GetOpt(const std::string& Key, const std::string& Default) {
    if (tblOpt.Locate("Key", Text(qv::CutToChars(Key, 50)), {.caseInsensitive = true})) {
        return tblOpt.FieldByName("Val").AsString();
    }
    return Default;
}

void TdmQuorvane::SetOptInt(const std::string& Key, int Value) {
    SetOpt(Key, std::to_string(Value));
}

int TdmQuorvane::GetOptInt(const std::string& Key, int Default) {
    int value = Default;
    return TextToInt(GetOpt(Key, std::to_string(Default)), value) ? value : Default;
}

void TdmQuorvane::SetOptBool(const std::string& Key, bool Value) {
    SetOpt(Key, Value ? "1" : "0");
}

bool TdmQuorvane::GetOptBool(const std::string& Key, bool Default) {
    const std::string t = GetOpt(Key, Default ? "1" : "0");
    if (t == "0") {
        return false;
    }
    if (t == "1") {
        return true;
    }
    return Default;
}

void TdmQuorvane::SaveBlob(const std::string& Name, const std::vector<std::uint8_t>& Stream) {
    const std::string name = qv::CutToChars(Name, 200);
    if (tblBlob.Locate("Name", Text(name), {.caseInsensitive = true})) {
        tblBlob.Edit();
    } else {
        tblBlob.Append();
        tblBlob.FieldByName("Name").SetAsString(name);
    }
    tblBlob.FieldByName("Data").SetAsBytes(Stream);  // all of it, whatever was read of it
    PostOrCancel(tblBlob);
}

void TdmQuorvane::LoadBlob(const std::string& Name, std::vector<std::uint8_t>& Stream) {
    Stream.clear();
    if (tblBlob.Locate("Name", Text(qv::CutToChars(Name, 200)), {.caseInsensitive = true})) {
        Stream = tblBlob.FieldByName("Data").AsBytes();
    }
}

// ----------------------------------------- states, countries, time zones

bool TdmQuorvane::LookupUnfiltered(qv::Table& Table, const char* Field, const qv::Value& Value,
                                   bool CaseInsensitive, const std::function<void()>& Read) {
    // The row is read before the filter is switched back: the filter may
    // hide it.
    bool found = false;
    try {
        const bool filtered = Table.Filtered();
        Table.SetFiltered(false);
        try {
            found = Table.Locate(Field, Value, {.caseInsensitive = CaseInsensitive});
            if (found) {
                Read();
            }
        } catch (...) {
            found = false;
        }
        Table.SetFiltered(filtered);
    } catch (...) {
    }
    return found;
}

std::string TdmQuorvane::GetTZName(int ID) {
    std::string name;
    LookupUnfiltered(tblTZ, "ID", Number(ID), false,
                     [&] { name = tblTZ.FieldByName("Name").AsString(); });
    return name;
}

int TdmQuorvane::GetTZIDByName(const std::string& Name) {
    int id = -1;
    LookupUnfiltered(tblTZ, "Name", Text(Name), true,
                     [&] { id = tblTZ.FieldByName("ID").AsInteger(); });
    return id;
}

std::string TdmQuorvane::GetStateName(int ID) {
    std::string name;
    LookupUnfiltered(tblStates, "ID", Number(ID), false,
                     [&] { name = tblStates.FieldByName("Name").AsString(); });
    return name;
}

int TdmQuorvane::GetStateCountryCode(int ID) {
    int code = -1;
    LookupUnfiltered(tblStates, "ID", Number(ID), false,
                     [&] { code = tblStates.FieldByName("CountryCode").AsInteger(); });
    return code;
}

int TdmQuorvane::GetStateIDByName(const std::string& Name) {
    int id = -1;
    LookupUnfiltered(tblStates, "Name", Text(Name), true,
                     [&] { id = tblStates.FieldByName("ID").AsInteger(); });
    return id;
}

std::string TdmQuorvane::GetStateTypeName(int ID) {
    std::string type = "c";
    LookupUnfiltered(tblStates, "ID", Number(ID), false,
                     [&] { type = tblStates.FieldByName("Type").AsString(); });
    if (type == "s") {
        return "state";
    }
    if (type == "p") {
        return "province";
    }
    if (type == "t") {
        return "territory";
    }
    return "country";
}

void TdmQuorvane::GetStateInfo(int ID, std::string& Country, std::string& StateName,
                               std::string& Abbreviation) {
    int code = -1;
    std::string name, abbreviation;
    const bool found = LookupUnfiltered(tblStates, "ID", Number(ID), false, [&] {
        code = tblStates.FieldByName("CountryCode").AsInteger();
        name = tblStates.FieldByName("Name").AsString();
        abbreviation = tblStates.FieldByName("Abbreviation").AsString();
    });
    if (!found) {
        Country.clear();
        StateName.clear();
        Abbreviation.clear();
        return;
    }
    switch (code) {
        case 0:
        case 1:
            Country = "US";
            break;
        case 2:
            Country = "Australia";
            break;
        case 3:
            Country = "Canada";
            break;
        case 4:
            Country = name;
            break;
        default:
            break;  // Country stays as the caller passed it
    }
    StateName = name;
    Abbreviation = abbreviation;
}

std::string TdmQuorvane::MakeNewCountryName() {
    // Searched under whatever filter the table has.
    for (int n = 1;; ++n) {
        const std::string name = "New Country #" + std::to_string(n);
        if (!tblStates.Locate("Name", Text(name), {.caseInsensitive = true})) {
            return name;
        }
    }
}

void TdmQuorvane::FillTZCombo(int IDState, qv::ComboItems& Combo) {
    Combo.Clear();
    tblStateTZ.SetFilter("IDState = " + std::to_string(IDState));
    tblStateTZ.SetFiltered(true);
    tblStateTZ.First();
    while (!tblStateTZ.Eof()) {
        const int idTZ = tblStateTZ.FieldByName("IDTZ").AsInteger();
        Combo.AddItem(GetTZName(idTZ), idTZ);
        tblStateTZ.Next();
    }
    try {
        Combo.SetItemIndex(0);
    } catch (...) {
        // An empty list stays without a selection.
    }
}

void TdmQuorvane::FillStatesCombo(qv::ComboItems& Combo) {
    Combo.Clear();
    tblStates.First();
    while (!tblStates.Eof()) {
        Combo.AddItem(tblStates.FieldByName("Name").AsString(),
                      tblStates.FieldByName("ID").AsInteger());
        tblStates.Next();
    }
}

bool TdmQuorvane::SafePost(qv::Table& DataSet) {
    const qv::DataSetState state = DataSet.State();
    if (state != qv::DataSetState::Edit && state != qv::DataSetState::Insert) {
        return true;
    }
    try {
        DataSet.Post();
        return true;
    } catch (...) {
        return false;
    }
}

bool TdmQuorvane::SafeEdit(qv::Table& DataSet) {
    const qv::DataSetState state = DataSet.State();
    if (state == qv::DataSetState::Edit || state == qv::DataSetState::Insert) {
        return true;
    }
    try {
        DataSet.Edit();
        return true;
    } catch (...) {
        return false;
    }
}

void TdmQuorvane::tblStatesBeforePost(qv::Table& DataSet) {
    // Only the countries page posts rows here, and all of them are countries.
    if (DataSet.FieldByName("Name").AsString().empty()) {
        DataSet.FieldByName("Name").SetAsString(FNewCountryName);
    }
    DataSet.FieldByName("CountryCode").SetAsInteger(4);
    DataSet.FieldByName("IsEditable").SetAsBoolean(true);
    DataSet.FieldByName("Type").SetAsString("c");
}

void TdmQuorvane::tblStatesAfterPost(qv::Table&) {
    FNewCountryName = MakeNewCountryName();
}

void TdmQuorvane::tblStateTZBeforePost(qv::Table& DataSet) {
    const std::string stateName = DataSet.FieldByName("loState").AsString();
    const std::string tzName = DataSet.FieldByName("loTZ").AsString();
    const int idState = GetStateIDByName(stateName);
    DataSet.FieldByName("IDState").SetAsInteger(idState);
    DataSet.FieldByName("IDTZ").SetAsInteger(GetTZIDByName(tzName));
    DataSet.FieldByName("StateName").SetAsString(stateName);
    DataSet.FieldByName("TZName").SetAsString(tzName);
    DataSet.FieldByName("CountryCode").SetAsInteger(GetStateCountryCode(idState));
}

void TdmQuorvane::tblTZBeforeScroll(qv::Table& DataSet) {
    // The editor's pending change goes into the row before it is left; its
    // loading must not run meanwhile.
    auto onDataChange = std::move(dsTZGrid.OnDataChange);
    dsTZGrid.OnDataChange = nullptr;
    if (DataSet.Tag != 0) {
        SafeEdit(DataSet);
    }
    SafePost(DataSet);
    dsTZGrid.OnDataChange = std::move(onDataChange);
}

void TdmQuorvane::tblTZAfterScroll(qv::Table& DataSet) {
    DataSet.Tag = 0;
}

// ------------------------------------------ locations, maps, weather, results

bool TdmQuorvane::LocateLocation(int ID) {
    try {
        return tblLocations.Locate("ID", Number(ID));
    } catch (...) {
        return false;
    }
}

std::string TdmQuorvane::GetLocationName(int ID) {
    return LocateLocation(ID) ? tblLocations.FieldByName("Name").AsString() : std::string();
}

std::string TdmQuorvane::GetLocationCity(int ID) {
    return LocateLocation(ID) ? tblLocations.FieldByName("City").AsString() : std::string();
}

std::string TdmQuorvane::GetLocationState(int ID) {
    return LocateLocation(ID) ? tblLocations.FieldByName("State").AsString() : std::string();
}

int TdmQuorvane::GetLocationIDState(int ID) {
    return LocateLocation(ID) ? tblLocations.FieldByName("IDState").AsInteger() : -1;
}

int TdmQuorvane::GetLocationTZ(int ID) {
    return LocateLocation(ID) ? tblLocations.FieldByName("TZ").AsInteger() : -1;
}

bool TdmQuorvane::GetLocationWeatherOK(int ID) {
    return LocateLocation(ID) && tblLocations.FieldByName("WeatherOK").AsBoolean();
}

int TdmQuorvane::GetLocationIDByName(const std::string& Name) {
    try {
        if (tblLocations.Locate("Name", Text(Name), {.caseInsensitive = true})) {
            return tblLocations.FieldByName("ID").AsInteger();
        }
    } catch (...) {
    }
    return -1;
}

int TdmQuorvane::AddLocation(std::string& Name, const std::string& City, int IDState, double Lat,
                             double Lon, int Offset) {
    // Every candidate is tested as the field will keep it, so the name
    // stored is the name found free.
    constexpr std::size_t kNameChars = 50;
    std::string candidate = qv::CutToChars(Name, kNameChars);
    for (int n = 1; tblLocations.Locate("Name", Text(candidate), {.caseInsensitive = true}); ++n) {
        candidate = qv::CutToChars("Copy " + std::to_string(n) + " of " + Name, kNameChars);
    }
    Name = candidate;

    const std::string stateName = GetStateName(IDState);
    // The state's first zone in the order its links were made, whatever
    // order the countries page last chose for its grid.
    int zone = 0;
    const std::string index = tblStateTZ.IndexName();
    tblStateTZ.SetIndexName(qv::kSequentialAccessIndex);
    tblStateTZ.SetFilter("IDState = " + std::to_string(IDState));
    tblStateTZ.SetFiltered(true);
    tblStateTZ.First();
    if (!tblStateTZ.Eof()) {
        zone = tblStateTZ.FieldByName("IDTZ").AsInteger();
    }
    tblStateTZ.SetFiltered(false);
    tblStateTZ.SetIndexName(index);

    tblLocations.Append();
    tblLocations.FieldByName("Name").SetAsString(Name);
    tblLocations.FieldByName("City").SetAsString(City);
    tblLocations.FieldByName("IDState").SetAsInteger(IDState);
    tblLocations.FieldByName("State").SetAsString(stateName);
    tblLocations.FieldByName("Lat").SetAsFloat(Lat);
    tblLocations.FieldByName("Lon").SetAsFloat(Lon);
    tblLocations.FieldByName("TZ").SetAsInteger(zone);
    tblLocations.FieldByName("Offset").SetAsInteger(Offset);
    tblLocations.FieldByName("WeatherOK").SetAsBoolean(false);
    PostOrCancel(tblLocations);
    // The insert's own identity: the after-post handler may have moved the row.
    return static_cast<int>(tblLocations.LastInsertRowId());
}

void TdmQuorvane::SetLocationWeatherOK(int ID, bool OK) {
    if (!tblLocations.Locate("ID", Number(ID))) {
        return;
    }
    tblLocations.Edit();
    tblLocations.FieldByName("WeatherOK").SetAsBoolean(OK);
    PostOrCancel(tblLocations);
}

bool TdmQuorvane::LocationLatMissing() {
    const qv::Field& f = tblLocations.FieldByName("Lat");
    return f.IsNull() || f.AsFloat() == 1000.0;
}

bool TdmQuorvane::LocationLonMissing() {
    const qv::Field& f = tblLocations.FieldByName("Lon");
    return f.IsNull() || f.AsFloat() == 1000.0;
}

bool TdmQuorvane::LocationTZMissing() {
    const qv::Field& f = tblLocations.FieldByName("TZ");
    if (f.IsNull() || f.AsInteger() == -1) {
        return true;
    }
    return !tblTZ.Locate("ID", Number(f.AsInteger()));
}

namespace {

// The graphic's file image; a picture that fails to save leaves what it
// wrote, possibly nothing.
std::vector<std::uint8_t> GraphicBytes(const TGraphic& Graphic) {
    std::vector<std::uint8_t> bytes;
    try {
        Graphic.SaveToStream(bytes);
    } catch (...) {
    }
    return bytes;
}

}  // namespace

void TdmQuorvane::LoadMap(int ID, TGraphic& Graphic) {
    if (tblMaps.Locate("ID", Number(ID))) {
        Graphic.LoadFromStream(tblMaps.FieldByName("Map").AsBytes());
    }
}

int TdmQuorvane::AddMap(const TGraphic& Graphic) {
    tblMaps.Append();
    tblMaps.FieldByName("Map").SetAsBytes(GraphicBytes(Graphic));
    PostOrCancel(tblMaps);
    return static_cast<int>(tblMaps.LastInsertRowId());
}

void TdmQuorvane::UpdateMap(int ID, const TGraphic& Graphic) {
    if (!tblMaps.Locate("ID", Number(ID))) {
        return;
    }
    tblMaps.Edit();
    tblMaps.FieldByName("Map").SetAsBytes(GraphicBytes(Graphic));
    PostOrCancel(tblMaps);
}

int TdmQuorvane::GetLocationMapID(int IDLocation) {
    tblLocationMaps.SetFiltered(false);
    if (tblLocationMaps.Locate("IDLocation", Number(IDLocation))) {
        return tblLocationMaps.FieldByName("IDMap").AsInteger();
    }
    return -1;
}

void TdmQuorvane::FillLocationsCombo(qv::ComboItems& Combo) {
    const std::string previous = Combo.Text();
    Combo.Clear();
    tblLocations.First();
    while (!tblLocations.Eof()) {
        Combo.AddItem(tblLocations.FieldByName("Name").AsString(),
                      tblLocations.FieldByName("ID").AsInteger());
        tblLocations.Next();
    }
    try {
        int select = 0;
        for (int i = 0; i < Combo.Count(); ++i) {
            if (qv::SameTextNoCase(Combo.ItemText(i), previous)) {
                select = i;
                break;
            }
        }
        if (Combo.Count() > 0) {
            Combo.SetItemIndex(select);
        }
    } catch (...) {
    }
}

int TdmQuorvane::GetWeatherKind(int IDLocation, TDateTime Date) {
    if (tblWeather.Locate("IDLocation;Date", {Number(IDLocation), qv::Value{Date}})) {
        return tblWeather.FieldByName("MorningWeather").AsInteger();  // 0 when unset
    }
    return 1;
}

std::string TdmQuorvane::GetResultWeatherName() {
    return WeatherKindName(GetWeatherKind(tblResults.FieldByName("IDLocation").AsInteger(),
                                          tblResults.FieldByName("Date").AsDateTime()));
}

int TdmQuorvane::GetResultCell(int Activity, int Hours, int Weather) {
    try {
        const std::string column =
            std::to_string(Activity) + std::to_string(Hours) + std::to_string(Weather);
        return tblResults.FieldByName(column).AsInteger();
    } catch (...) {
        return 0;
    }
}

// ---------------------------------------------------------- display formats

std::string FormatClockTime(TDateTime Time, bool Hour24) {
    // The time of day counted forward from the start of the value's own day:
    // -20 minutes is 23:40 of the evening before (not 00:20, as a date-time
    // before the epoch would read). A value that is no time shows nothing.
    if (!std::isfinite(Time)) {
        return {};
    }
    const double fraction = Time - std::floor(Time);
    long long ms = std::llround(fraction * static_cast<double>(kMillisecondsPerDay));
    if (ms >= kMillisecondsPerDay) {
        ms = 0;
    }
    const int hour = static_cast<int>(ms / 3600000);
    const int minute = static_cast<int>(ms / 60000 % 60);
    char text[16];
    if (Hour24) {
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    } else {
        const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(text, sizeof text, "%02d:%02d %s", hour12, minute, hour < 12 ? "am" : "pm");
    }
    return text;
}

std::string FormatClockDate(TDateTime Date, bool DayFirst) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    int year = 0, month = 0, day = 0;
    DecodeDate(DateOf(Date), year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%s, %02d/%02d/%04d", kDays[DayOfWeek(Date) - 1],
                  DayFirst ? day : month, DayFirst ? month : day, year);
    return text;
}

std::string TdmQuorvane::FormatDisplayDate(TDateTime Date) {
    return FormatClockDate(Date, GetOptBool("EUDate", false));
}

std::string TdmQuorvane::FormatDisplayTime(TDateTime Time) {
    if (Time == -1) {
        return "--:--";
    }
    return FormatClockTime(Time, GetOptBool("Hr24", false));
}

std::string TdmQuorvane::FormatTimeSpan(TDateTime Start, TDateTime Finish) {
    const std::string s = FormatDisplayTime(Start);
    const std::string f = FormatDisplayTime(Finish);
    if (Finish >= Start) {
        return s + " - " + f;
    }
    return "- " + f + ", " + s + " - ";  // over midnight
}

void TdmQuorvane::HourWindows(const char* const Keys[4], const int Defaults[4],
                              std::array<TDateTime, 4>& Hours) {
    // Morning values are hours 0..12, afternoon values hours after noon.
    Hours[0] = GetOptInt(Keys[0], Defaults[0]) / 24.0;
    Hours[1] = GetOptInt(Keys[1], Defaults[1]) / 24.0;
    Hours[2] = (12 + GetOptInt(Keys[2], Defaults[2])) / 24.0;
    Hours[3] = (12 + GetOptInt(Keys[3], Defaults[3])) / 24.0;
}

void TdmQuorvane::GetWorkdayHours(std::array<TDateTime, 4>& Hours) {
    static const char* const kKeys[4] = {"WrkAM", "WrkAMTill", "WrkPM", "WrkPMTill"};
    static const int kDefaults[4] = {7, 8, 6, 9};
    HourWindows(kKeys, kDefaults, Hours);
}

void TdmQuorvane::GetHolidayHours(std::array<TDateTime, 4>& Hours) {
    static const char* const kKeys[4] = {"HDAM", "HDAMTill", "HDPM", "HDPMTill"};
    static const int kDefaults[4] = {7, 12, 12, 9};
    HourWindows(kKeys, kDefaults, Hours);
}
