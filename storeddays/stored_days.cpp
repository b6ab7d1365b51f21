/*
 * Reads the stored days by position in the result rows' current order and keeps two caches against
 * a stamp of the results' and weather's generations and the order: the top result's position and
 * the view's rows read from the top. ScrollTo and SetTopToFirst set the top directly, ShownDay
 * rebuilds its window whenever the stamp, top or choice differs, and the cuts that delete rows
 * reset the top.
 */
#include "storeddays/stored_days.h"

#include <algorithm>

#include "datastore/data_module.h"
#include "datastore/result_orders.h"
#include "datastore/result_rows.h"
#include "platform/sqlite_db.h"
#include "platform/table.h"
#include "solunar/day_info.h"

namespace {

// Rows handed on at a time by a walk over all stored days.
constexpr int kWalkWindow = 256;

}  // namespace

TStoredDays::TStoredDays(TdmQuorvane& dm) : dm_(dm) {}

TResultRows& TStoredDays::Rows() {
    return dm_.Results();
}

int TStoredDays::Count() {
    return Rows().Count();
}

TStoredDays::TStamp TStoredDays::Stamp() {
    const qv::Database* db = dm_.Database();
    // Without a database both generations read as 0, so the stamp then depends only on the order.
    return TStamp{db != nullptr ? db->Generation("tblResults") : 0,
                  db != nullptr ? db->Generation("tblWeather") : 0, Rows().Order()};
}

// ------------------------------------------------------------ the view

int TStoredDays::TopPosition() {
    const TStamp stamp = Stamp();
    // The weather generation is left out: only the results and the order move a row's position, so
    // a weather change alone keeps the cached position.
    if (!Top_ || Top_->ID != TopID ||
        !(Top_->Stamp.Results == stamp.Results && Top_->Stamp.Order == stamp.Order)) {
        Top_ = TTop{stamp, TopID, Rows().PositionOf(TopID)};
    }
    return Top_->Position;
}

std::optional<std::int32_t> TStoredDays::RowID(int RowIndex) {
    if (RowIndex < 0 || IsEmpty()) {
        return std::nullopt;
    }
    const int top = TopPosition();
    // A gone top (-1) yields no ID, instead of counting from position 0.
    return top < 0 ? std::nullopt : Rows().IDAt(top + RowIndex);
}

int TStoredDays::TopRecNo() {
    if (IsEmpty()) {
        return 0;
    }
    return std::max(TopPosition(), 0) + 1;
}

void TStoredDays::ScrollTo(int RecNo) {
    const int n = Count();
    if (n == 0) {
        return;
    }
    // The rows shown from the new top are read with it, in the rating shown
    // last: one read of the days at that position.
    const int position = std::clamp(RecNo, 1, n) - 1;
    // Keeps the rating that the window was last read with, so the next ShownDay with that choice
    // reuses these rows.
    const TRatingChoice choice = Window_ ? Window_->Choice : TRatingChoice{};
    std::vector<TStoredDay> days = ReadRows(position, kWindowRows, choice);
    if (days.empty()) {
        return;
    }
    TopID = days.front().ID;
    const TStamp stamp = Stamp();
    Top_ = TTop{stamp, TopID, position};
    const bool ended = static_cast<int>(days.size()) < kWindowRows;
    Window_ = TWindow{stamp, TopID, position, choice, std::move(days), ended};
}

void TStoredDays::SetTopToFirst() {
    TopID = Rows().IDAt(0).value_or(-1);
    // An empty order caches -1, so TopPosition reports the top gone until the stamp or TopID
    // changes.
    Top_ = TTop{Stamp(), TopID, TopID == -1 ? -1 : 0};
}

std::optional<TStoredDay> TStoredDays::ShownDay(int RowIndex, const TRatingChoice& Choice) {
    if (RowIndex < 0 || IsEmpty()) {
        return std::nullopt;
    }
    const TStamp stamp = Stamp();
    // The full stamp, weather included, is compared here, since each read day carries its weather
    // name.
    if (!Window_ || !(Window_->Stamp == stamp) || Window_->TopID != TopID ||
        !(Window_->Choice == Choice)) {
        int top = TopPosition();
        if (top < 0) {
            SetTopToFirst();  // the top result is gone
            top = 0;
        }
        Window_ = TWindow{stamp, TopID, top, Choice, {}, false};
    }
    TWindow& w = Window_.value();
    // The rows below are read as far as they are shown, a window at a time.
    while (RowIndex >= static_cast<int>(w.Days.size()) && !w.Ended) {
        std::vector<TStoredDay> more =
            ReadRows(w.TopPosition + static_cast<int>(w.Days.size()), kWindowRows, Choice);
        w.Ended = static_cast<int>(more.size()) < kWindowRows;
        w.Days.insert(w.Days.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    }
    if (RowIndex >= static_cast<int>(w.Days.size())) {
        return std::nullopt;  // below the last result
    }
    return w.Days[static_cast<std::size_t>(RowIndex)];
}

// ------------------------------------------------------------ reading

std::vector<TStoredDay> TStoredDays::ReadRows(int First, int Count, const TRatingChoice& Choice) {
    std::vector<TStoredDay> days;
    for (const TResultRow& row : Rows().ReadRows(First, Count, Choice.Reading())) {
        days.push_back(ReadStoredDay(row, Choice));
    }
    return days;
}

TStoredDays::TWalk::TWalk(TResultWalk Rows, const TRatingChoice& Choice)
    : Rows_(std::move(Rows)), Choice_(Choice) {}

std::optional<TStoredDay> TStoredDays::TWalk::Next() {
    // Next_ also equals the size at the start (0 == 0), so the first call reads the first window.
    if (Next_ == Window_.size()) {
        Window_ = Rows_.Next(kWalkWindow);
        Next_ = 0;
        if (Window_.empty()) {
            return std::nullopt;
        }
    }
    return ReadStoredDay(Window_[Next_++], Choice_);
}

TStoredDays::TWalk TStoredDays::Walk(const TRatingChoice& Choice) {
    return TWalk(Rows().Walk(Choice.Reading()), Choice);
}

bool TStoredDays::ForEach(const TRatingChoice& Choice,
                          const std::function<void(const TStoredDay&)>& Do,
                          const TProgress& Progress) {
    TWalk walk = Walk(Choice);
    const int total = walk.Total();
    // Progress comes about every 1/100 of the days: 250 days give a step of 2, and under 200 days
    // every day is reported.
    const int step = std::max(1, total / 100);
    int done = 0;
    for (std::optional<TStoredDay> day = walk.Next(); day; day = walk.Next()) {
        if (Progress && done % step == 0 && !Progress(done, total)) {
            return false;
        }
        Do(*day);
        ++done;
    }
    // A last report with done equal to total, whose false still counts as stopped.
    return !Progress || Progress(done, total);
}

// ------------------------------------------------------------ calculated

std::int32_t TStoredDays::Store(const TDayInfo& Day, const TRatingChoice& Choice) {
    TDayValues v;
    v.IDLocation = Day.Place.ID;
    v.Date = Day.Date;
    v.MoonRise = Day.MoonRise;
    v.MoonSet = Day.MoonSet;
    v.SunRise = Day.SunRise;
    v.SunSet = Day.SunSet;
    v.SunUp = Day.SunUp;
    v.MoonUp = Day.MoonUp;
    v.SunMessage = Day.SunMessage;
    v.MoonMessage = Day.MoonMessage;
    v.MoonIndex = Day.MoonIndex;
    v.MoonAge = Day.MoonAge;
    v.Major1 = Day.Major1;
    v.Major2 = Day.Major2;
    v.Minor1 = Day.Minor1;
    v.Minor2 = Day.Minor2;
    v.Peak0 = Day.Peak0;
    // A negative latitude, south of the equator, is stored with the row, so the reading needs no
    // place.
    v.ReverseMoon = Day.Place.Latitude < 0;
    v.LocationName = Day.Place.Name;
    int i = 0;
    // Ratings fill in activity, hours, weather order: (a, h, w) lands at a*6 + (h-1)*2 + (w-1), so
    // big game, all day, with weather (1, 3, 2) lands at 11.
    for (int a = 0; a <= 2; ++a) {
        for (int h = 1; h <= 3; ++h) {
            for (int w = 1; w <= 2; ++w) {
                v.Ratings[i++] = std::clamp(Day.Chances(a, h, w), 0, 4);
            }
        }
    }
    v.ChanceColumn = Choice.FieldName();
    return Rows().Store(v);
}

// ------------------------------------------------------------ maintenance

void TStoredDays::Clear() {
    Rows().Clear();
}

void TStoredDays::RewriteChance(const TRatingChoice& Choice) {
    Rows().RewriteChance(Choice.FieldName());
}

std::string TStoredDays::OrderIndexName(int SortChoice, bool Reverse) {
    if (SortChoice < 0 || SortChoice >= kSortChoices) {
        return {};
    }
    if (SortChoice == 0) {
        return qv::kSequentialAccessIndex;  // "Unsorted", also reversed
    }
    const TSortedOrder& s = kSortedOrders[static_cast<std::size_t>(SortChoice - 1)];
    return Reverse ? s.Reverse : s.Index;
}

void TStoredDays::SetOrder(int SortChoice, bool Reverse) {
    Rows().SetOrder(OrderIndexName(SortChoice, Reverse));
}

std::string TStoredDays::OrderIndex() {
    return Rows().Order();
}

void TStoredDays::CutOutdated(TDayNumber Today) {
    Rows().DeleteBefore(Today);
    // The top may have been among the deleted days, so it is reset.
    SetTopToFirst();
}

bool TStoredDays::CutToBest() {
    const TResultRows::TChanceRange range = Rows().ChanceRange();
    // Equal lowest and highest ratings mean every day is rated alike, and nothing is deleted.
    if (range.Low == range.High) {
        return false;
    }
    // Deleting below the highest rating keeps only the best days.
    Rows().DeleteRatedBelow(range.High);
    SetTopToFirst();
    return true;
}

bool TStoredDays::CutWorst() {
    const TResultRows::TChanceRange range = Rows().ChanceRange();
    if (range.Low == range.High) {
        return false;
    }
    Rows().DeleteRatedAt(range.Low);
    SetTopToFirst();
    return true;
}

bool TStoredDays::DeleteRow(int RowIndex) {
    const std::optional<std::int32_t> id = RowID(RowIndex);
    // RowIndex counts from the top, so the row deleted is the one that the view shows there.
    return id && Rows().Delete(*id);
}
