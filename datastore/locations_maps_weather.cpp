// Locations, their maps, the stored weather kinds and the result cells.

#include "datastore/data_module.h"

#include <cmath>
#include "platform/ascii_text.h"
#include "platform/text_fold.h"
#include "row_access.h"
#include "vocabulary/display_names.h"
#include "vocabulary/kinds.h"

using datastore_rows::Number;
using datastore_rows::PostOrCancel;
using datastore_rows::RowText;
using datastore_rows::Text;

// Moves tblLocations' current row to the location with that ID, and the getters below read their
// field from that row. A raise from Locate counts as not found.
bool TdmQuorvane::LocateLocation(int ID) {
    try {
        return tblLocations.Locate("ID", Number(ID));
    } catch (...) {
        return false;
    }
}

// On a miss the text getters give an empty string, GetLocationIDState and GetLocationTZ give -1,
// and GetLocationWeatherOK gives false.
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

// Gives the first row whose Name matches ignoring case. A raise during the locate gives -1, the
// same as no match.
int TdmQuorvane::GetLocationIDByName(const std::string& Name) {
    try {
        if (tblLocations.Locate("Name", Text(Name), {.caseInsensitive = true})) {
            return tblLocations.FieldByName("ID").AsInteger();
        }
    } catch (...) {
    }
    return -1;
}

// The result has one ID per name, in the same order, with -1 for a name that has no row. ORDER BY
// rowid LIMIT 1 picks the earliest inserted of several names that differ only in case. The cached
// statement is bound and reset for each name so the next Step starts from its first row.
std::vector<int> TdmQuorvane::GetLocationIDsByNames(const std::vector<std::string>& Names) {
    // The index on Name compares as the case-insensitive locate does.
    std::vector<int> ids;
    ids.reserve(Names.size());
    qv::Statement& s =
        DB->Cached(std::string("SELECT \"ID\" FROM \"tblLocations\" WHERE \"Name\" = ?1 COLLATE ") +
                   qv::kNoCaseCollation + " ORDER BY rowid LIMIT 1");
    for (const std::string& name : Names) {
        s.Bind(1, Text(name));
        ids.push_back(s.Step() ? static_cast<int>(s.ColumnInt(0)) : -1);
        s.Reset();
    }
    return ids;
}

// Name is in and out: the caller gets back the name that was stored.
int TdmQuorvane::AddLocation(std::string& Name, const std::string& City, int IDState, double Lat,
                             double Lon, int Offset) {
    // Every candidate is tested as the field will keep it, so the name
    // stored is the name found free; blanks at its ends are not part of it
    // (" Spot " is "Spot" taken).
    constexpr std::size_t kNameChars = 50;
    Name = qv::Trimmed(Name);
    std::string candidate = qv::Trimmed(qv::CutToChars(Name, kNameChars));
    // For example, " Spot " becomes "Spot". If "Spot" is taken, the loop tries "Copy 1 of Spot",
    // then "Copy 2 of Spot", and so on, each cut to 50 characters and trimmed, until the locate
    // finds no row.
    for (int n = 1; tblLocations.Locate("Name", Text(candidate), {.caseInsensitive = true}); ++n) {
        candidate =
            qv::Trimmed(qv::CutToChars("Copy " + std::to_string(n) + " of " + Name, kNameChars));
    }
    Name = candidate;

    const std::string stateName = GetStateName(IDState);
    // The state's first zone in the order its links were made, whatever
    // order the countries page last chose for its grid.
    int zone = 0;
    // The index is saved and restored, and the filter is switched off again, so the grid keeps its
    // order and shows all rows. Zone stays 0 when the state has no linked zone.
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

// An unknown ID changes nothing and reports nothing.
void TdmQuorvane::SetLocationWeatherOK(int ID, bool OK) {
    if (!tblLocations.Locate("ID", Number(ID))) {
        return;
    }
    tblLocations.Edit();
    tblLocations.FieldByName("WeatherOK").SetAsBoolean(OK);
    PostOrCancel(tblLocations);
}

// Reads the current row of tblLocations, so the caller must position it first. A null or the value
// 1000.0 counts as missing.
bool TdmQuorvane::LocationLatMissing() {
    const qv::Field& f = tblLocations.FieldByName("Lat");
    return f.IsNull() || f.AsFloat() == 1000.0;
}

bool TdmQuorvane::LocationLonMissing() {
    const qv::Field& f = tblLocations.FieldByName("Lon");
    return f.IsNull() || f.AsFloat() == 1000.0;
}

// A zone ID that has no row in tblTZ also counts as missing. The check moves tblTZ's current row.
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

// With no map of that ID, Graphic keeps what it held.
void TdmQuorvane::LoadMap(int ID, TGraphic& Graphic) {
    if (tblMaps.Locate("ID", Number(ID))) {
        Graphic.LoadFromStream(tblMaps.FieldByName("Map").AsBytes());
    }
}

// A graphic that fails to save still adds a row, holding whatever bytes were written, and its ID
// is returned.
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

// Clears any filter first, so a filter set elsewhere cannot hide the link. The table stays
// unfiltered afterwards. The first link found gives the map, and no link gives -1.
int TdmQuorvane::GetLocationMapID(int IDLocation) {
    tblLocationMaps.SetFiltered(false);
    if (tblLocationMaps.Locate("IDLocation", Number(IDLocation))) {
        return tblLocationMaps.FieldByName("IDMap").AsInteger();
    }
    return -1;
}

std::vector<TdmQuorvane::TLocationPoint> TdmQuorvane::LocationPoints() {
    // Read at every change of the places, thousands of rows: one statement
    // read straight, in the order of the rows.
    qv::Statement& rows = DB->Cached(
        "SELECT \"ID\", \"Name\", \"Lat\", \"Lon\" FROM \"tblLocations\" ORDER BY rowid");
    // Accepts a stored real or integer and rejects null, text and blobs. The limit leaves out
    // out-of-range values: a latitude of 95 fails, a longitude of -180 passes, and 1000.0 fails
    // either limit, so rows the Missing checks flag are skipped here too.
    const auto usable = [](const qv::Value& v, double LimitDeg, double& Deg) {
        if (const auto* d = std::get_if<double>(&v)) {
            Deg = *d;
        } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
            Deg = static_cast<double>(*i);
        } else {
            return false;  // none, or no number
        }
        return std::isfinite(Deg) && std::fabs(Deg) <= LimitDeg;
    };
    std::vector<TLocationPoint> points;
    while (rows.Step()) {
        double lat = 0;
        double lon = 0;
        if (usable(rows.Column(2), 90, lat) && usable(rows.Column(3), 180, lon)) {
            points.push_back(
                {static_cast<int>(rows.ColumnInt(0)), RowText(rows.Column(1)), lat, lon});
        }
    }
    // The reset lets the next call reuse the cached statement.
    rows.Reset();
    return points;
}

// Keeps the item whose text matches the previous text ignoring case, or falls back to the first
// item. An empty list gets no selection. Raises while selecting are swallowed.
void TdmQuorvane::FillLocationsCombo(qv::ComboItems& Combo) {
    const std::string previous = Combo.Text();
    Combo.Clear();
    // Every row in the table's order, read at once; the current row stays.
    tblLocations.ReadRows("Name;ID", [&Combo](const std::vector<qv::Value>& Row) {
        Combo.AddItem(RowText(Row[0]), static_cast<int>(std::get<std::int64_t>(Row[1])));
    });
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

int TdmQuorvane::GetWeatherKind(int IDLocation, TDayNumber Date) {
    if (tblWeather.Locate("IDLocation;Date", {Number(IDLocation), qv::Value{Date}})) {
        return tblWeather.FieldByName("MorningWeather").AsInteger();  // 0 when unset
    }
    return wkNone;
}

// Reads the location and date from tblResults' current row.
std::string TdmQuorvane::GetResultWeatherName() {
    return WeatherKindName(GetWeatherKind(tblResults.FieldByName("IDLocation").AsInteger(),
                                          tblResults.FieldByName("Date").AsDateTime()));
}

// The column name is the three numbers written one after another in decimal: Activity 1, Hours 2,
// Weather 3 reads column "123". A name with no such column gives 0.
int TdmQuorvane::GetResultCell(int Activity, int Hours, int Weather) {
    try {
        const std::string column =
            std::to_string(Activity) + std::to_string(Hours) + std::to_string(Weather);
        return tblResults.FieldByName(column).AsInteger();
    } catch (...) {
        return 0;
    }
}
