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

void TStoredDays::ForEach(const TRatingChoice& Choice,
                          const std::function<void(const TStoredDay&)>& Do) {
    qv::Table& t = Rows();
    t.First();
    while (!t.Eof()) {
        Do(Read(Choice));
        t.Next();
    }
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
    if (t.IsEmpty()) {
        return;
    }
    const std::string name = Choice.FieldName();
    // The active index may hold Chance: rewriting it moves rows under a
    // cursor, so the rows are taken from a list of their IDs.
    std::vector<std::int64_t> ids;
    t.First();
    while (!t.Eof()) {
        ids.push_back(t.FieldByName("ID").AsInteger());
        t.Next();
    }
    qv::Savepoint rewrite(*dm_.Database());
    for (const std::int64_t id : ids) {
        if (t.Locate("ID", qv::Value{id})) {
            t.Edit();
            t.FieldByName("Chance").SetAsInteger(t.FieldByName(name).AsInteger());
            t.Post();
        }
    }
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
    qv::Table& t = Rows();
    Low = 1000;
    High = -1;
    t.First();
    while (!t.Eof()) {
        const int chance = t.FieldByName("Chance").AsInteger();
        Low = std::min(Low, chance);
        High = std::max(High, chance);
        t.Next();
    }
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
