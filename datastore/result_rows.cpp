// The stored days and their one owner: reads by position in the current
// order, and the writes of the results page, each one statement.
#include "datastore/result_rows.h"

#include <algorithm>
#include <exception>

#include "datastore/data_module.h"
#include "datastore/result_orders.h"
#include "platform/table.h"

namespace {

// The columns of a row as TResultRow holds them, in the order read.
enum TColumn {
    // Positions in the row SelectRows builds: the fifteen kDayColumns, then the chosen rating
    // column at cRating, then the weather value at cWeather only when weather is read; this order
    // must match kDayColumns.
    cID,
    cIDLocation,
    cDate,
    cLocationName,
    cSunRise,
    cSunSet,
    cMoonRise,
    cMoonSet,
    cMajor1,
    cMajor2,
    cMinor1,
    cMinor2,
    cSunUp,
    cReverseMoon,
    cMoonIndex,
    cRating,
    cWeather,
};
constexpr const char* kDayColumns[] = {
    "ID",     "IDLocation", "Date",    "LocationName", "SunRise",
    "SunSet", "MoonRise",   "MoonSet", "Major1",       "Major2",
    "Minor1", "Minor2",     "SunUp",   "ReverseMoon",  "MoonIndex",
};

// The eighteen rating columns in the order of TDayValues::Ratings.
std::string RatingName(int Index) {
    // Index 0 to 17 becomes three digits; for example, 7 gives activity 1, hours 7/2%3+1 = 1 and
    // weather 7%2+1 = 2, so "112", and 17 gives "232".
    const int activity = Index / 6;
    const int hours = Index / 2 % 3 + 1;
    const int weather = Index % 2 + 1;
    return std::to_string(activity) + std::to_string(hours) + std::to_string(weather);
}

// Name, when it is one of the eighteen rating columns.
const std::string& RatingName(const std::string& Name) {
    // Accepts the same shape RatingName(int) makes, so only those eighteen names reach the SQL
    // that RatingColumn builds; the reference returned is Name itself.
    if (Name.size() != 3 || Name[0] < '0' || Name[0] > '2' || Name[1] < '1' || Name[1] > '3' ||
        (Name[2] != '1' && Name[2] != '2')) {
        throw qv::DatabaseError("tblResults: \"" + Name + "\" is no rating column");
    }
    return Name;
}

TDateTime TimeValue(const qv::Value& v) {
    // A null time reads as -1.0.
    return qv::IsNull(v) ? -1.0 : qv::FloatValue(v);
}

TResultRow ReadRow(const qv::Statement& s, bool Weather) {
    TResultRow r;
    r.ID = qv::Int32Value(s.Column(cID));
    r.IDLocation = qv::Int32Value(s.Column(cIDLocation));
    r.Date = qv::FloatValue(s.Column(cDate));
    r.LocationName = qv::TextValue(s.Column(cLocationName), qv::FieldType::String);
    r.SunRise = TimeValue(s.Column(cSunRise));
    r.SunSet = TimeValue(s.Column(cSunSet));
    r.MoonRise = TimeValue(s.Column(cMoonRise));
    r.MoonSet = TimeValue(s.Column(cMoonSet));
    r.Major1 = TimeValue(s.Column(cMajor1));
    r.Major2 = TimeValue(s.Column(cMajor2));
    r.Minor1 = TimeValue(s.Column(cMinor1));
    r.Minor2 = TimeValue(s.Column(cMinor2));
    r.SunUp = qv::BooleanValue(s.Column(cSunUp));
    r.ReverseMoon = qv::BooleanValue(s.Column(cReverseMoon));
    r.MoonIndex = qv::Int32Value(s.Column(cMoonIndex));
    // Only the rating tolerates a value that cannot be converted; an error in any other column
    // propagates to the caller.
    try {
        r.Rating = qv::Int32Value(s.Column(cRating));
    } catch (const std::exception&) {
        r.Rating = 0;  // a damaged cell rates as 0
    }
    if (Weather) {
        const qv::Value kind = s.Column(cWeather);
        // No weather row for that location and day gives a null here, which reads as kind 1.
        r.WeatherKind = qv::IsNull(kind) ? 1 : qv::Int32Value(kind);
    }
    return r;
}

}  // namespace

// ------------------------------------------------------------ TResultWalk

TResultWalk::TResultWalk(std::unique_ptr<qv::Statement> Rows, bool Weather, int Total)
    : Rows_(std::move(Rows)), Weather_(Weather), Total_(Total) {}
TResultWalk::TResultWalk(TResultWalk&&) noexcept = default;
TResultWalk& TResultWalk::operator=(TResultWalk&&) noexcept = default;
TResultWalk::~TResultWalk() = default;

std::vector<TResultRow> TResultWalk::Next(int Count) {
    std::vector<TResultRow> rows;
    // Returns at most Count rows, none when Count is zero or less; once the statement runs out,
    // Done_ keeps later calls from stepping it again.
    while (!Done_ && static_cast<int>(rows.size()) < Count) {
        if (!Rows_->Step()) {
            Done_ = true;
            break;
        }
        rows.push_back(ReadRow(*Rows_, Weather_));
    }
    return rows;
}

// ------------------------------------------------------------ TResultRows

TResultRows::TResultRows(TdmQuorvane& dm) : dm_(dm) {}

qv::Database& TResultRows::DB() const {
    // Every read and write goes through here, so each one raises this error while the data module
    // has no database open.
    if (dm_.Database() == nullptr) {
        throw qv::DatabaseError("tblResults: Cannot perform this operation on a closed dataset");
    }
    return *dm_.Database();
}

int TResultRows::Count() {
    qv::Database& db = DB();
    const std::uint64_t generation = db.Generation("tblResults");
    // The count is cached against the table's generation, so any write that changes the generation
    // forces a new count.
    if (!CountKnown_ || CountGeneration_ != generation) {
        qv::Statement& s = db.Cached("SELECT count(*) FROM \"tblResults\"");
        Count_ = s.Step() ? static_cast<int>(s.ColumnInt(0)) : 0;
        // Reset after each use so the cached statement can run again.
        s.Reset();
        CountGeneration_ = generation;
        CountKnown_ = true;
    }
    return Count_;
}

void TResultRows::SetOrder(const std::string& Name) {
    const qv::Table& t = dm_.tblResults;
    // Names are checked only while the table is active; an empty name or the sequential-access
    // name is accepted as it stands.
    if (t.Active() && !Name.empty() && Name != qv::kSequentialAccessIndex &&
        std::none_of(t.IndexDefs().begin(), t.IndexDefs().end(),
                     [&](const qv::IndexDef& d) { return d.name == Name; })) {
        throw qv::DatabaseError("tblResults: Index '" + Name + "' not found");
    }
    Order_ = Name;
}

std::string TResultRows::OrderBy(bool Reversed) const {
    const qv::Table& t = dm_.tblResults;
    // No chosen order means the table's primary index.
    const std::string& name = Order_.empty() ? t.PrimaryIndexName() : Order_;
    const auto& defs = t.IndexDefs();
    const auto it = std::find_if(defs.begin(), defs.end(),
                                 [&](const qv::IndexDef& d) { return d.name == name; });
    if (!Reversed) {
        return qv::OrderByClause(it == defs.end() ? nullptr : &*it);
    }
    // A reversed order with no known fields falls back to the row id, newest first.
    if (it == defs.end() || it->fields.empty()) {
        return " ORDER BY rowid DESC";
    }
    // Every field the other way round, and with the last one the row id
    // that breaks ties: the exact reverse of the order.
    qv::IndexDef reversed = *it;
    for (qv::IndexField& field : reversed.fields) {
        field.descending = !field.descending;
    }
    return qv::OrderByClause(&reversed);
}

std::string TResultRows::RatingColumn(const std::string& Name) const {
    // Quoting applies only to a name RatingName has accepted, which raises for any other name.
    return qv::QuoteIdentifier(RatingName(Name));
}

std::string TResultRows::SelectRows(const TRowReading& What) const {
    std::string sql = "SELECT ";
    for (const char* column : kDayColumns) {
        sql += "r." + qv::QuoteIdentifier(column) + ", ";
    }
    sql += "r." + RatingColumn(What.RatingColumn);
    if (What.Weather) {
        // As the weather lookup finds it: the first row of the location and
        // that whole day (GetWeatherKind).
        sql += ", (SELECT " + std::string(qv::kAsIntegerFunction) +
               "(w.\"MorningWeather\") FROM \"tblWeather\" w WHERE w.\"IDLocation\" = "
               "r.\"IDLocation\" AND w.\"Date\" = r.\"Date\" ORDER BY w.rowid LIMIT 1)";
    }
    // The alias r is what the WHERE r.rowid lookup in ReadRows relies on.
    return sql + " FROM \"tblResults\" r";
}

const std::vector<std::int32_t>& TResultRows::OrderedIDs() {
    const std::uint64_t generation = DB().Generation("tblResults");
    // The list is rebuilt when the table's generation or the chosen order has changed; the
    // reference stays valid until the next rebuild.
    if (!IDsKnown_ || IDsGeneration_ != generation || IDsOrder_ != Order_) {
        IDs_.clear();
        qv::Statement& s = DB().Cached("SELECT rowid FROM \"tblResults\"" + OrderBy());
        while (s.Step()) {
            IDs_.push_back(static_cast<std::int32_t>(s.ColumnInt(0)));
        }
        s.Reset();
        IDsGeneration_ = generation;
        IDsOrder_ = Order_;
        IDsKnown_ = true;
    }
    return IDs_;
}

std::vector<TResultRow> TResultRows::ReadRows(int First, int Count, const TRowReading& What) {
    std::vector<TResultRow> rows;
    // A negative First or a Count of zero or less yields no rows.
    if (First < 0 || Count <= 0) {
        return rows;
    }
    // Resets the cached statement on success and on failure alike, so the next user of the same
    // SQL never finds it stopped halfway.
    const auto read = [&](qv::Statement& s) {
        try {
            while (s.Step()) {
                rows.push_back(ReadRow(s, What.Weather));
            }
        } catch (...) {
            s.Reset();
            throw;
        }
        s.Reset();
    };
    // Early positions use LIMIT and OFFSET in the forward order, whose cost grows with the offset.
    if (First < kStepLimit) {
        qv::Statement& s = DB().Cached(SelectRows(What) + OrderBy() + " LIMIT ?1 OFFSET ?2");
        s.Bind(1, qv::Value{std::int64_t{Count}});
        s.Bind(2, qv::Value{std::int64_t{First}});
        read(s);
        return rows;
    }
    // Near the end of the order (the last page, the scroll bar at its
    // foot): the same from the end, stepping over the rows after them.
    const int total = this->Count();
    if (First >= total) {
        return rows;
    }
    // For example, with total 1000, First 990 and Count 20, window is 10 and after is 0, so the
    // reversed read takes LIMIT 10 OFFSET 0.
    const int window = std::min(Count, total - First);
    const int after = total - First - window;
    if (after < kStepLimit) {
        qv::Statement& s = DB().Cached(SelectRows(What) + OrderBy(true) + " LIMIT ?1 OFFSET ?2");
        s.Bind(1, qv::Value{std::int64_t{window}});
        s.Bind(2, qv::Value{std::int64_t{after}});
        read(s);
        // The reversed order is the exact reverse, with the row id as the tie-breaker, so
        // reversing the result restores the forward order.
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    // Far into the order: the rows by their IDs, from the list of the order.
    const std::vector<std::int32_t>& ids = OrderedIDs();
    const auto from = static_cast<std::size_t>(First);
    // Clamped to the list, so a First past its end reads nothing; each row costs its own lookup by
    // id.
    const std::size_t to = std::min(ids.size(), from + static_cast<std::size_t>(Count));
    for (std::size_t i = from; i < to; ++i) {
        qv::Statement& s = DB().Cached(SelectRows(What) + " WHERE r.rowid = ?1");
        s.Bind(1, qv::Value{std::int64_t{ids[i]}});
        read(s);
    }
    return rows;
}

int TResultRows::PositionOf(std::int32_t ID) {
    // The first row, and a row that is not stored, are known without the
    // list (the view's top at the start is one or the other).
    if (IDAt(0) == ID) {
        return 0;
    }
    // A check by row id answers for an id that is not stored without building the whole ordered
    // list.
    qv::Statement& stored = DB().Cached("SELECT 1 FROM \"tblResults\" WHERE rowid = ?1");
    stored.Bind(1, qv::Value{std::int64_t{ID}});
    const bool found = stored.Step();
    stored.Reset();
    if (!found) {
        return -1;
    }
    const std::vector<std::int32_t>& ids = OrderedIDs();
    const auto it = std::find(ids.begin(), ids.end(), ID);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

std::optional<std::int32_t> TResultRows::IDAt(int Position) {
    if (Position < 0) {
        return std::nullopt;
    }
    // Far positions come from the cached list rather than from a large OFFSET.
    if (Position >= kStepLimit) {
        const std::vector<std::int32_t>& ids = OrderedIDs();
        if (static_cast<std::size_t>(Position) >= ids.size()) {
            return std::nullopt;
        }
        return ids[static_cast<std::size_t>(Position)];
    }
    qv::Statement& s =
        DB().Cached("SELECT rowid FROM \"tblResults\"" + OrderBy() + " LIMIT 1 OFFSET ?1");
    s.Bind(1, qv::Value{std::int64_t{Position}});
    std::optional<std::int32_t> id;
    if (s.Step()) {
        id = static_cast<std::int32_t>(s.ColumnInt(0));
    }
    s.Reset();
    return id;
}

TResultWalk TResultRows::Walk(const TRowReading& What) {
    // Total is the count at the moment the walk starts.
    const int total = Count();
    // The walk owns its statement rather than taking a cached one, so it can be stepped across
    // calls while cached statements are used meanwhile.
    return TResultWalk(std::make_unique<qv::Statement>(DB(), SelectRows(What) + OrderBy()),
                       What.Weather, total);
}

// ------------------------------------------------------------ writing

void TResultRows::EndEdit() {
    qv::Table& t = dm_.tblResults;
    // Drops, without posting, any edit or insert the table cursor holds before a statement writes
    // the table directly.
    if (t.State() == qv::DataSetState::Edit || t.State() == qv::DataSetState::Insert) {
        t.Cancel();
    }
}

int TResultRows::Write(const std::string& Sql, const qv::Value& Value) {
    EndEdit();
    qv::Statement& s = DB().Cached(Sql);
    // A null Value binds nothing, for statements without a parameter, such as the one from
    // RewriteChance.
    if (!qv::IsNull(Value)) {
        s.Bind(1, Value);
    }
    return DB().RunWrite(s, "tblResults");
}

std::int32_t TResultRows::Store(const TDayValues& Day) {
    qv::Table& t = dm_.tblResults;
    // There is one row per location and date: an existing row is edited, otherwise a new one is
    // appended.
    const bool stored =
        t.Locate("IDLocation;Date", {qv::Value{std::int64_t{Day.IDLocation}}, qv::Value{Day.Date}});
    if (stored) {
        t.Edit();
    } else {
        t.Append();
    }
    try {
        t.FieldByName("IDLocation").SetAsInteger(Day.IDLocation);
        t.FieldByName("Date").SetAsDateTime(Day.Date);
        t.FieldByName("MoonRise").SetAsDateTime(Day.MoonRise);
        t.FieldByName("MoonSet").SetAsDateTime(Day.MoonSet);
        t.FieldByName("SunRise").SetAsDateTime(Day.SunRise);
        t.FieldByName("SunSet").SetAsDateTime(Day.SunSet);
        t.FieldByName("SunUp").SetAsBoolean(Day.SunUp);
        t.FieldByName("MoonUp").SetAsBoolean(Day.MoonUp);
        t.FieldByName("SunMessage").SetAsString(Day.SunMessage);
        t.FieldByName("MoonMessage").SetAsString(Day.MoonMessage);
        t.FieldByName("MoonIndex").SetAsInteger(Day.MoonIndex);
        t.FieldByName("MoonAge").SetAsFloat(Day.MoonAge);
        t.FieldByName("Major1").SetAsDateTime(Day.Major1);
        t.FieldByName("Major2").SetAsDateTime(Day.Major2);
        t.FieldByName("Minor1").SetAsDateTime(Day.Minor1);
        t.FieldByName("Minor2").SetAsDateTime(Day.Minor2);
        t.FieldByName("Peak0").SetAsInteger(Day.Peak0);
        t.FieldByName("ReverseMoon").SetAsBoolean(Day.ReverseMoon);
        t.FieldByName("LocationName").SetAsString(Day.LocationName);
        for (int i = 0; i < 18; ++i) {
            t.FieldByName(RatingName(i)).SetAsInteger(Day.Ratings[i]);
        }
        // Chance copies the rating column that Day.ChanceColumn picks, read back from the field
        // just set; for example, 7 copies column "112", which is Ratings[7].
        t.FieldByName("Chance").SetAsInteger(
            t.FieldByName(RatingName(Day.ChanceColumn)).AsInteger());
        // Read from the row being written: a field read after the post would
        // make the cursor read all rows anew, once per stored day.
        const std::int64_t id = stored ? t.FieldByName("ID").AsInteger() : 0;
        t.Post();
        // A new row's id comes from the insert, an edited row's id from the value read before the
        // post.
        return static_cast<std::int32_t>(stored ? id : t.LastInsertRowId());
    } catch (...) {
        // On any failure the edit or append is cancelled, so the cursor is not left mid-edit, and
        // the error is rethrown.
        EndEdit();
        throw;
    }
}

int TResultRows::RewriteChance(const std::string& Column) {
    // Every row's Chance becomes its value of the column as the row's field
    // reads it (a text that is no number fails the whole change); rows that
    // hold it already are left unwritten.
    const std::string value =
        std::string(qv::kAsIntegerFunction) + "(" + RatingColumn(Column) + ")";
    // The update runs inside a savepoint that is released only once the write has returned.
    qv::Savepoint rewrite(DB());
    const int written = Write("UPDATE \"tblResults\" SET \"Chance\" = " + value +
                              " WHERE \"Chance\" IS NOT " + value);
    rewrite.Release();
    return written;
}

TResultRows::TChanceRange TResultRows::ChanceRange() {
    // Over every row, each Chance as its field reads it.
    const std::string chance = std::string(qv::kAsIntegerFunction) + "(\"Chance\")";
    qv::Statement& s = DB().Cached("SELECT count(*), min(" + chance + "), max(" + chance +
                                   ") FROM \"tblResults\"");
    TChanceRange range;
    try {
        // With no rows, count is 0 and range keeps its initial values.
        if (s.Step() && s.ColumnInt(0) > 0) {
            range.Low = static_cast<int>(s.ColumnInt(1));
            range.High = static_cast<int>(s.ColumnInt(2));
        }
    } catch (...) {
        s.Reset();
        throw;
    }
    s.Reset();
    return range;
}

int TResultRows::DeleteBefore(TDateTime Day) {
    // Rows dated exactly Day are kept.
    return Write("DELETE FROM \"tblResults\" WHERE \"Date\" < ?1", qv::Value{Day});
}

int TResultRows::DeleteRatedBelow(int Chance) {
    return Write("DELETE FROM \"tblResults\" WHERE \"Chance\" < ?1",
                 qv::Value{std::int64_t{Chance}});
}

int TResultRows::DeleteRatedAt(int Chance) {
    return Write("DELETE FROM \"tblResults\" WHERE \"Chance\" = ?1",
                 qv::Value{std::int64_t{Chance}});
}

bool TResultRows::Delete(std::int32_t ID) {
    // True when at least one row was deleted.
    return Write("DELETE FROM \"tblResults\" WHERE rowid = ?1", qv::Value{std::int64_t{ID}}) > 0;
}

void TResultRows::Clear() {
    // Any pending cursor edit is cancelled before the table is emptied.
    EndEdit();
    dm_.tblResults.EmptyTable();
}
