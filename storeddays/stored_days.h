#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "storeddays/stored_day.h"

class TdmQuorvane;
class TDayInfo;
class TResultRows;

// The stored days as the results page, the text export and the printed
// report see them: the rows of the results table read through their owner
// (dm.Results(), datastore/result_rows.h) by position in its current order,
// with the top row of the view (the result shown first) kept by ID. It
// stores calculated days, sets the order, rewrites the displayed rating and
// thins the rows out. No cursor is moved: what one reader reads leaves the
// others' rows as they were.
class TStoredDays {
  public:
    // The sort choices: "Unsorted" and six orders, each also reversed.
    static constexpr int kSortChoices = 7;
    // Rows read at once for the view, about as many as it shows.
    static constexpr int kWindowRows = 8;

    explicit TStoredDays(TdmQuorvane& dm);
    TStoredDays(const TStoredDays&) = delete;
    TStoredDays& operator=(const TStoredDays&) = delete;

    TdmQuorvane& DataModule() { return dm_; }
    int Count();
    bool IsEmpty() { return Count() == 0; }

    // ------------------------------------------------------- the view
    // ID of the result shown first.
    std::int32_t TopID = 0;
    // The ID of the result that row RowIndex of the view shows, RowIndex
    // results below the top result; none when the top result is gone or the
    // rows end before.
    std::optional<std::int32_t> RowID(int RowIndex);
    // The top result's record number (1-based) in the current order, 1 when
    // the top result is gone; 0 when empty.
    int TopRecNo();
    // The result at record number RecNo (within 1 .. Count) becomes the top.
    void ScrollTo(int RecNo);
    // The top becomes the first result in the current order (-1 when none).
    void SetTopToFirst();
    // The day that row RowIndex of the view shows: RowIndex results below
    // the top, where a top result that is gone gives way to the first, which
    // becomes the top. None when the rows end before. The rows of the view
    // are read a window at a time and kept while the stored days, the
    // weather, the order, the top and Choice stay as they were.
    std::optional<TStoredDay> ShownDay(int RowIndex, const TRatingChoice& Choice);

    // ------------------------------------------------------- reading
    // The days at positions First .. First + Count - 1 (0-based) of the
    // current order; fewer at its end. A report page k of 8 days reads
    // ReadRows(8 * k, 8, Choice). For a walk over all days: ForEach.
    std::vector<TStoredDay> ReadRows(int First, int Count, const TRatingChoice& Choice);
    // The days from the first to the last in the current order, one at a
    // time, read a window at a time through a statement of its own, so that
    // the view's reads meanwhile do not disturb it. It must not outlive the
    // data module's database.
    class TWalk {
      public:
        // The next day; none once every day has been read.
        std::optional<TStoredDay> Next();
        // The number of days when the walk began.
        int Total() const { return Rows_.Total(); }

      private:
        friend class TStoredDays;
        TWalk(TResultWalk Rows, const TRatingChoice& Choice);
        TResultWalk Rows_;
        TRatingChoice Choice_;
        std::vector<TResultRow> Window_;
        std::size_t Next_ = 0;
    };
    TWalk Walk(const TRatingChoice& Choice);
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
    // The order of a sort choice (0 "Unsorted" .. 6), reversed or not; ""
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
    TResultRows& Rows();
    // Where the stored days stand: a change of them, of the weather or of
    // the order makes what was read of them stale.
    struct TStamp {
        std::uint64_t Results = 0;
        std::uint64_t Weather = 0;
        std::string Order;
        bool operator==(const TStamp&) const = default;
    };
    TStamp Stamp();
    // The top result's position (0-based) in the current order; -1 when it
    // is gone. Looked up once while the stored days and the top stay.
    int TopPosition();

    TdmQuorvane& dm_;
    // The top's position as last looked up.
    struct TTop {
        TStamp Stamp;
        std::int32_t ID = 0;
        int Position = -1;
    };
    std::optional<TTop> Top_;
    // The rows of the view as read so far, from the top on.
    struct TWindow {
        TStamp Stamp;
        std::int32_t TopID = 0;
        int TopPosition = 0;
        TRatingChoice Choice;
        std::vector<TStoredDay> Days;
        bool Ended = false;  // the last result is among Days
    };
    std::optional<TWindow> Window_;
};
