// States, countries and time zones: lookups, combo lists, the countries
// page's posting rules and the time-zone editor's scroll events.

#include "datastore/data_module.h"
#include "platform/ascii_text.h"
#include "row_access.h"

using datastore_rows::Number;
using datastore_rows::Text;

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

void TdmQuorvane::FillStatesCombo(int CountryCode, qv::ComboItems& Combo) {
    qv::Table rows("tblStates");
    rows.SetDatabase(DB.get());
    rows.SetIndexName("IdxName");
    rows.Open();
    rows.SetFilter("CountryCode = " + std::to_string(CountryCode));
    rows.SetFiltered(true);
    Combo.Clear();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        Combo.AddItem(rows.FieldByName("Name").AsString(), rows.FieldByName("ID").AsInteger());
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
    qv::Field& name = DataSet.FieldByName("Name");
    SetTrimmed(name);
    if (name.AsString().empty()) {
        name.SetAsString(FNewCountryName);
    }
    // Names are unique without regard to case, hidden states included: the
    // user is told which row holds the name, in the row's own spelling,
    // rather than meeting the table's unique index.
    const std::string stored = StoredName("tblStates", name.AsString(), EditedRow(DataSet));
    if (!stored.empty()) {
        throw qv::DatabaseError("A country or state named " + stored + " is already stored.");
    }
    DataSet.FieldByName("CountryCode").SetAsInteger(4);
    DataSet.FieldByName("IsEditable").SetAsBoolean(true);
    DataSet.FieldByName("Type").SetAsString("c");
}

void TdmQuorvane::CheckTZName(qv::Table& DataSet) {
    // Links are made by a zone's name, and places and lists show it: a zone
    // without one, or with another zone's, could not be told apart.
    qv::Field& name = DataSet.FieldByName("Name");
    SetTrimmed(name);
    if (name.AsString().empty()) {
        throw qv::DatabaseError("A time zone needs a name.");
    }
    const std::string stored = StoredName("tblTZ", name.AsString(), EditedRow(DataSet));
    if (!stored.empty()) {
        throw qv::DatabaseError("A time zone named " + stored + " is already stored.");
    }
}

void TdmQuorvane::tblStatesAfterPost(qv::Table&) {
    FNewCountryName = MakeNewCountryName();
}

void TdmQuorvane::tblStateTZBeforePost(qv::Table& DataSet) {
    const std::string stateName = DataSet.FieldByName("loState").AsString();
    const std::string tzName = DataSet.FieldByName("loTZ").AsString();
    const int idState = GetStateIDByName(stateName);
    const int idTZ = GetTZIDByName(tzName);
    // A link is a country and a zone that exist, once: a row that names
    // neither would connect nothing, and a pair made twice would meet the
    // table's unique index with a message of its own.
    if (idState < 0 || idTZ < 0) {
        throw qv::DatabaseError("Choose a country and a time zone for the link.");
    }
    if (LinkExists(idState, idTZ, EditedRow(DataSet))) {
        throw qv::DatabaseError(stateName + " is already connected to " + tzName + ".");
    }
    DataSet.FieldByName("IDState").SetAsInteger(idState);
    DataSet.FieldByName("IDTZ").SetAsInteger(idTZ);
    DataSet.FieldByName("StateName").SetAsString(stateName);
    DataSet.FieldByName("TZName").SetAsString(tzName);
    DataSet.FieldByName("CountryCode").SetAsInteger(GetStateCountryCode(idState));
}

void TdmQuorvane::SetTrimmed(qv::Field& Name) {
    const std::string typed = Name.AsString();
    const std::string trimmed = qv::Trimmed(typed);
    if (trimmed != typed) {
        Name.SetAsString(trimmed);
    }
}

std::int64_t TdmQuorvane::EditedRow(qv::Table& DataSet) {
    return DataSet.State() == qv::DataSetState::Edit ? DataSet.CurrentRowId() : -1;
}

std::string TdmQuorvane::StoredName(const char* Table, const std::string& Name,
                                    std::int64_t OtherThanRow) {
    // Names stored before they were trimmed count as trimmed: a row whose
    // name begins or ends with a blank or control character (?3: every byte
    // up to a blank, which qv::Trimmed drops) is compared trimmed, the others
    // as they are, which tblStates' name index answers.
    static const std::string kBlanks = [] {
        std::string blanks;
        for (char c = 1; c <= ' '; ++c) {
            blanks += c;
        }
        return blanks;
    }();
    const std::string from = std::string(" FROM \"") + Table + "\" WHERE rowid <> ?2 AND ";
    const std::string same = std::string(" = ?1 COLLATE ") + qv::kNoCaseCollation;
    qv::Statement& s = DB->Cached(
        "SELECT \"Name\"" + from + "\"Name\"" + same + " UNION ALL SELECT trim(\"Name\", ?3)" +
        from +
        "(unicode(\"Name\") <= 32 OR unicode(substr(\"Name\", -1)) <= 32) AND trim(\"Name\", ?3)" +
        same + " LIMIT 1");
    s.Bind(1, Text(Name));
    s.Bind(2, qv::Value{OtherThanRow});
    s.Bind(3, Text(kBlanks));
    const std::string stored = s.Step() ? s.ColumnText(0) : std::string();
    s.Reset();
    return stored;
}

bool TdmQuorvane::LinkExists(int IDState, int IDTZ, std::int64_t OtherThanRow) {
    qv::Statement& s = DB->Cached(
        "SELECT 1 FROM \"tblStateTZ\" WHERE \"IDState\" = ?1 AND \"IDTZ\" = ?2 AND rowid <> ?3");
    s.Bind(1, qv::Value{std::int64_t{IDState}});
    s.Bind(2, qv::Value{std::int64_t{IDTZ}});
    s.Bind(3, qv::Value{OtherThanRow});
    const bool found = s.Step();
    s.Reset();
    return found;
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
