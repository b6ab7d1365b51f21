#include "storeddays/stored_days.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "datastore/data_module.h"
#include "platform/sqlite_db.h"
#include "platform/table.h"
#include "solunar/day_info.h"

namespace {

// Index of each sort choice, and of its reverse.
struct TSortIndex {
    const char* Forward;
    const char* Reverse;
};
constexpr TSortIndex kSortIndexes[TStoredDays::kSortChoices] = {
    {qv::kSequentialAccessIndex, qv::kSequentialAccessIndex},
    {"IdxDLC", "RDLC"},
    {"IdxDCL", "RDCL"},
    {"IdxLDC", "RLDC"},
    {"IdxLCD", "RLCD"},
    {"IdxCDL", "RCDL"},
    {"IdxCLD", "RCLD"},
};

qv::Value IDValue(std::int32_t ID) {
    return qv::Value{std::int64_t{ID}};
}

}  // namespace

TStoredDays::TStoredDays(TdmQuorvane& dm) : dm_(dm) {}

qv::Table& TStoredDays::Rows() {
    return dm_.tblResults;
}

int TStoredDays::Count() {
    return Rows().RecordCount();
}

bool TStoredDays::IsEmpty() {
    return Rows().IsEmpty();
}

bool TStoredDays::GotoTop() {
    qv::Table& t = Rows();
    if (t.IsEmpty()) {
        return false;
    }
    if (!t.Locate("ID", IDValue(TopID))) {
        t.First();
        TopID = t.FieldByName("ID").AsInteger();
    }
    return true;
}

bool TStoredDays::GotoRow(int RowIndex) {
    qv::Table& t = Rows();
    if (t.IsEmpty() || !t.Locate("ID", IDValue(TopID))) {
        return false;
    }
    return t.MoveBy(RowIndex) == RowIndex;
}

int TStoredDays::TopRecNo() {
    qv::Table& t = Rows();
    if (t.IsEmpty()) {
        return 0;
    }
    if (!t.Locate("ID", IDValue(TopID))) {
        t.First();
    }
    return t.RecNo();
}

void TStoredDays::ScrollTo(int RecNo) {
    qv::Table& t = Rows();
    if (t.IsEmpty()) {
        return;
    }
    t.MoveBy(RecNo - t.RecNo());
    TopID = t.FieldByName("ID").AsInteger();
}

void TStoredDays::SetTopToFirst() {
    qv::Table& t = Rows();
    t.First();
    TopID = t.IsEmpty() ? -1 : t.FieldByName("ID").AsInteger();
}

std::optional<TStoredDay> TStoredDays::ShownDay(int RowIndex, const TRatingChoice& Choice) {
    if (!GotoTop() || Rows().MoveBy(RowIndex) != RowIndex) {
        return std::nullopt;
    }
    TStoredDay day = Read(Choice);
    Rows().Locate("ID", IDValue(TopID));
    return day;
}

TStoredDay TStoredDays::Read(const TRatingChoice& Choice) {
    return ReadStoredDay(dm_, Rows(), Choice);
}

bool TStoredDays::ForEach(const TRatingChoice& Choice,
                          const std::function<void(const TStoredDay&)>& Do,
                          const TProgress& Progress) {
    qv::Table& t = Rows();
    const int total = t.RecordCount();
    const int step = std::max(1, total / 100);
    int done = 0;
    t.First();
    while (!t.Eof()) {
        if (Progress && done % step == 0 && !Progress(done, total)) {
            return false;
        }
        Do(Read(Choice));
        ++done;
        t.Next();
    }
    return !Progress || Progress(done, total);
}

std::int32_t TStoredDays::Store(const TDayInfo& Day, const TRatingChoice& Choice) {
    qv::Table& t = Rows();
    const std::int64_t idLocation = Day.Place.ID;
    const bool stored = t.Locate("IDLocation;Date", {qv::Value{idLocation}, qv::Value{Day.Date}});
    if (stored) {
        t.Edit();
    } else {
        t.Append();
    }
    t.FieldByName("IDLocation").SetAsInteger(idLocation);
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
    t.FieldByName("ReverseMoon").SetAsBoolean(Day.Place.Latitude < 0);
    t.FieldByName("LocationName").SetAsString(Day.Place.Name);
    for (int a = 0; a <= 2; ++a) {
        for (int h = 1; h <= 3; ++h) {
            for (int w = 1; w <= 2; ++w) {
                const TRatingChoice column{a, h, w};
                t.FieldByName(column.FieldName())
                    .SetAsInteger(std::clamp(Day.Chances(a, h, w), 0, 4));
            }
        }
    }
    t.FieldByName("Chance").SetAsInteger(t.FieldByName(Choice.FieldName()).AsInteger());
    // Read from the row being written: a field read after the post would
    // make the cursor read all rows anew, once per stored day.
    const std::int64_t id = stored ? t.FieldByName("ID").AsInteger() : 0;
    t.Post();
    return static_cast<std::int32_t>(stored ? id : t.LastInsertRowId());
}

void TStoredDays::Clear() {
    qv::Table& t = Rows();
    t.EmptyTable();
    t.First();
}

void TStoredDays::RewriteChance(const TRatingChoice& Choice) {
    qv::Table& t = Rows();
    if (t.State() == qv::DataSetState::Edit || t.State() == qv::DataSetState::Insert) {
        t.Cancel();
    }
    // One statement, in one transaction: every row's Chance becomes its
    // value of the column as the row's field reads it (a text that is no
    // number fails the whole change). Rows that hold it already are left
    // unwritten.
    const std::string column = qv::QuoteIdentifier(Choice.FieldName());
    const std::string value = std::string(qv::kAsIntegerFunction) + "(" + column + ")";
    qv::Database& db = *dm_.Database();
    qv::Savepoint rewrite(db);
    db.Cached("UPDATE \"tblResults\" SET \"Chance\" = " + value + " WHERE \"Chance\" IS NOT " +
              value)
        .Run();
    qv::Statement& changes = db.Cached("SELECT changes()");
    // Nothing written (the start, as a rule): the cursors keep their rows.
    if (changes.Step() && changes.ColumnInt(0) > 0) {
        db.Touch("tblResults");
    }
    changes.Reset();
    rewrite.Release();
}

std::string TStoredDays::OrderIndexName(int SortChoice, bool Reverse) {
    if (SortChoice < 0 || SortChoice >= kSortChoices) {
        return {};
    }
    const TSortIndex& s = kSortIndexes[SortChoice];
    return Reverse ? s.Reverse : s.Forward;
}

void TStoredDays::SetOrder(int SortChoice, bool Reverse) {
    Rows().SetIndexName(OrderIndexName(SortChoice, Reverse));
}

std::string TStoredDays::OrderIndex() {
    return Rows().IndexName();
}

void TStoredDays::CutOutdated(TDayNumber Today) {
    dm_.DeleteResultsBefore(Today);
    SetTopToFirst();
}

void TStoredDays::ChanceRange(int& Low, int& High) {
    // Over every row, each Chance as its field reads it.
    const std::string chance = std::string(qv::kAsIntegerFunction) + "(\"Chance\")";
    qv::Statement& s = dm_.Database()->Cached("SELECT count(*), min(" + chance + "), max(" +
                                              chance + ") FROM \"tblResults\"");
    const bool any = s.Step() && s.ColumnInt(0) > 0;
    Low = any ? static_cast<int>(s.ColumnInt(1)) : 1000;
    High = any ? static_cast<int>(s.ColumnInt(2)) : -1;
    s.Reset();
}

bool TStoredDays::CutToBest() {
    int low = 0, high = 0;
    ChanceRange(low, high);
    if (low == high) {
        return false;
    }
    dm_.DeleteResultsRatedBelow(high);
    SetTopToFirst();
    return true;
}

bool TStoredDays::CutWorst() {
    int low = 0, high = 0;
    ChanceRange(low, high);
    if (low == high) {
        return false;
    }
    dm_.DeleteResultsRatedAt(low);
    SetTopToFirst();
    return true;
}

bool TStoredDays::DeleteRow(int RowIndex) {
    if (RowIndex < 0 || !GotoRow(RowIndex)) {
        return false;
    }
    Rows().Delete();
    return true;
}
