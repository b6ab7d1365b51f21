#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/datetime.h"
#include "storeddays/stored_day.h"

class TdmQuorvane;
class TDayInfo;
namespace qv {
class Table;
}

// The stored days: the rows of the results table, one per location and
// date, with the cursor that the result rows, the text export and the
// printed report read them through. It keeps the top row (the result shown
// first) by ID, stores calculated days, sets the order, rewrites the
// displayed rating and thins the rows out.
class TStoredDays {
  public:
    // The sort choices: "Unsorted" and six orders, each also reversed.
    static constexpr int kSortChoices = 7;

    // Over dm's results table, whose cursor it moves.
    explicit TStoredDays(TdmQuorvane& dm);
    TStoredDays(const TStoredDays&) = delete;
    TStoredDays& operator=(const TStoredDays&) = delete;

    TdmQuorvane& DataModule() { return dm_; }
    qv::Table& Rows();
    int Count();
    bool IsEmpty();

    // ------------------------------------------------------- the cursor
    // ID of the result shown first.
    std::int32_t TopID = 0;
    // Puts the cursor on the top result; one that is gone gives way to the
    // first, which becomes the top. False when there is none.
    bool GotoTop();
    // The result RowIndex rows below the top result; false when the top
    // result is gone or the rows end before.
    bool GotoRow(int RowIndex);
    // The top result's record number (1-based) in the current order, the
    // first when the top result is gone; 0 when empty.
    int TopRecNo();
    // The result at record number RecNo becomes the top.
    void ScrollTo(int RecNo);
    // The top becomes the first result in the current order (-1 when none).
    void SetTopToFirst();
    // The day that row RowIndex of the view shows: RowIndex results below
    // the top (see GotoTop); the cursor goes back to the top. None when the
    // rows end before, the cursor then resting on the last result.
    std::optional<TStoredDay> ShownDay(int RowIndex, const TRatingChoice& Choice);
    // The current row as a stored day.
    TStoredDay Read(const TRatingChoice& Choice);
    // Told how many results of how many were read; false stops the walk.
    using TProgress = std::function<bool(int Done, int Total)>;
    // Each result from the first to the last in the current order; Progress
    // (when given) is told about every 1/100 of them and may stop the walk.
    // False when it was stopped.
    bool ForEach(const TRatingChoice& Choice, const std::function<void(const TStoredDay&)>& Do,
                 const TProgress& Progress = {});

    // ------------------------------------------------------- calculated
    // Inserts the day's row or updates the row of its location and date;
    // Chance takes the column of Choice. Returns the row's ID.
    std::int32_t Store(const TDayInfo& Day, const TRatingChoice& Choice);

    // ------------------------------------------------------- maintenance
    // Empties the table; TopID stays.
    void Clear();
    // Chance := the column of Choice, in every row, as one statement in one
    // transaction (rows that hold it already are not written). Also where
    // the stored Chance may not match the choice shown (the start): it then
    // writes only the rows that differ. A rating cell that holds no number
    // fails it as a whole.
    void RewriteChance(const TRatingChoice& Choice);
    // The index of a sort choice (0 "Unsorted" .. 6), reversed or not; ""
    // (the table's primary order) for none selected (-1) or one outside.
    static std::string OrderIndexName(int SortChoice, bool Reverse);
    void SetOrder(int SortChoice, bool Reverse);
    std::string OrderIndex();
    // Deletes the days before Today; the top becomes the first.
    void CutOutdated(TDayNumber Today);
    // Keep only the best rated days / delete the worst rated ones. When all
    // days are rated alike nothing changes and false is returned; otherwise
    // the top becomes the first.
    bool CutToBest();
    bool CutWorst();
    // Deletes the result of a row; false when the row shows none.
    bool DeleteRow(int RowIndex);

  private:
    // Lowest and highest Chance; 1000 and -1 for an empty table.
    void ChanceRange(int& Low, int& High);

    TdmQuorvane& dm_;
};
