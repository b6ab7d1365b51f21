#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/sqlite_db.h"

class TdmQuorvane;

// The stored days, the rows of tblResults, with their one owner: the data
// module's TResultRows (TdmQuorvane::Results). Every read and write of the
// stored days goes through it: the rows shown, exported and printed are read
// by position in its current order, in windows of rows, without a cursor
// that others move; the displayed rating is rewritten, the rows thinned out
// and the table cleared each by one statement in one transaction. (The
// cascades that delete a location's days are the data module's, which
// deletes the location.)

// One stored day as read, each field as the table's field of that name
// reads it (qv::Field: a text that is no number raises EConvertError).
struct TResultRow {
    std::int32_t ID = 0;
    std::int32_t IDLocation = 0;
    TDateTime Date = 0;
    std::string LocationName;
    // Local times of the day's events and periods; -1 for none, also where
    // the stored value is null.
    TDateTime SunRise = -1, SunSet = -1, MoonRise = -1, MoonSet = -1;
    TDateTime Major1 = -1, Major2 = -1, Minor1 = -1, Minor2 = -1;
    bool SunUp = false;
    bool ReverseMoon = false;
    int MoonIndex = 0;
    // The cell of the rating column read (TRowReading), as an integer field
    // reads it; 0 for a cell that holds no number.
    int Rating = 0;
    // MorningWeather of the location's weather row of that day (0 when it
    // has none), 1 (no weather known) without a row; read only when asked
    // for (TRowReading), else 1.
    int WeatherKind = 1;
};

// What a read of stored days reads besides the day itself.
struct TRowReading {
    // One of the eighteen rating columns, "011" .. "232".
    std::string RatingColumn = "011";
    // The day's weather kind (TResultRow::WeatherKind).
    bool Weather = false;
};

// A calculated day as Store writes it: the stored fields of tblResults.
struct TDayValues {
    std::int32_t IDLocation = 0;
    TDateTime Date = 0;
    TDateTime MoonRise = -1, MoonSet = -1, SunRise = -1, SunSet = -1;
    bool SunUp = false, MoonUp = false;
    std::string SunMessage, MoonMessage;
    int MoonIndex = 1;
    double MoonAge = -1;
    TDateTime Major1 = -1, Major2 = -1, Minor1 = -1, Minor2 = -1;
    int Peak0 = 0;
    bool ReverseMoon = false;
    std::string LocationName;
    // The eighteen ratings 0..4 in the order of their columns "011", "012",
    // "021" .. "232" (activity, hours, weather).
    int Ratings[18] = {};
    // The rating column that Chance takes, "011" .. "232".
    std::string ChanceColumn = "011";
};

// Reads the stored days from the first to the last in the order that was
// current when it began, a window of rows at a time, through a statement of
// its own: the owner's other reads meanwhile (the rows repainted while the
// events run) do not disturb it. Made by TResultRows::Walk; it must not
// outlive the data module's database.
class TResultWalk {
  public:
    TResultWalk(TResultWalk&&) noexcept;
    TResultWalk& operator=(TResultWalk&&) noexcept;
    ~TResultWalk();

    // The next rows, at most Count of them; none once the walk is through.
    std::vector<TResultRow> Next(int Count);
    // The number of rows when the walk began.
    int Total() const { return Total_; }

  private:
    friend class TResultRows;
    TResultWalk(std::unique_ptr<qv::Statement> Rows, bool Weather, int Total);
    std::unique_ptr<qv::Statement> Rows_;
    bool Weather_ = false;
    int Total_ = 0;
    bool Done_ = false;
};

class TResultRows {
  public:
    // The stored days of dm's results table, usable once the data module is
    // open.
    explicit TResultRows(TdmQuorvane& dm);
    TResultRows(const TResultRows&) = delete;
    TResultRows& operator=(const TResultRows&) = delete;

    // ------------------------------------------------------------ reading
    int Count();
    // The order the rows are read in, by name: "" (the table's primary
    // order, "IdxDLC"), qv::kSequentialAccessIndex (record order) or one of
    // tblResults' index names. An unknown name raises qv::DatabaseError and
    // the order stays.
    void SetOrder(const std::string& Name);
    const std::string& Order() const { return Order_; }

    // The rows at the positions First .. First + Count - 1 (0-based) of the
    // current order: fewer at its end, none before position 0 or past the
    // end. A report page k of n rows a page reads ReadRows(k * n, n, ...).
    // Near the start of the order the engine steps over the rows before
    // First, near its end over the rows after them in the reverse order;
    // between, the rows are read by their IDs from the list of the order's
    // IDs, which is read once while the rows and the order stay (a walk
    // over all rows takes Walk).
    std::vector<TResultRow> ReadRows(int First, int Count, const TRowReading& What);
    // The position (0-based) of the row with that ID in the current order;
    // -1 when no row has it. Reads the list of the order's IDs, unless the
    // row is the first or not stored.
    int PositionOf(std::int32_t ID);
    // The ID of the row at a position of the current order; none outside.
    std::optional<std::int32_t> IDAt(int Position);
    // Every row in the current order, window by window.
    TResultWalk Walk(const TRowReading& What);

    // ------------------------------------------------------------ writing
    // Each is all or nothing: on failure the exception reaches the caller
    // and the stored days are as they were.
    //
    // Inserts the day's row, or updates the row of its location and date
    // (which keeps its ID), through the table component tblResults, whose
    // field rules and events apply; Chance takes the value of the column
    // Day.ChanceColumn. Returns the row's ID.
    std::int32_t Store(const TDayValues& Day);
    // Chance := the cell of Column, as the field reads it, in every row, as
    // one statement in one transaction; rows that hold it already are not
    // written, so that a rewrite that changes nothing (the start, as a rule)
    // leaves everything as it was. A cell that holds no number fails it as
    // a whole. Returns the rows written.
    int RewriteChance(const std::string& Column);
    // The lowest and the highest Chance, each read as the field reads it;
    // Low 1000 and High -1 when the table is empty.
    struct TChanceRange {
        int Low = 1000;
        int High = -1;
    };
    TChanceRange ChanceRange();
    // Deletes the days dated before Day; rated below Chance; rated exactly
    // Chance. Each returns the rows deleted.
    int DeleteBefore(TDateTime Day);
    int DeleteRatedBelow(int Chance);
    int DeleteRatedAt(int Chance);
    // Deletes the day with that ID; false when none has it.
    bool Delete(std::int32_t ID);
    // Deletes every day; identities are not reused afterwards.
    void Clear();

  private:
    // The rating column Name, checked to be one, quoted.
    std::string RatingColumn(const std::string& Name) const;
    // " ORDER BY ..." of the current order, or of its exact reverse.
    std::string OrderBy(bool Reversed = false) const;
    // "SELECT <the columns of a TResultRow> FROM tblResults r".
    std::string SelectRows(const TRowReading& What) const;
    // Runs a write of rows of tblResults, Value bound to ?1 when given; the
    // rows written.
    int Write(const std::string& Sql, const qv::Value& Value = {});
    // A row left in edit state in the table component is given up first.
    void EndEdit();
    qv::Database& DB() const;

    // Positions before this are reached by stepping over the rows before
    // them, which costs less than reading the list of the order's IDs.
    static constexpr int kStepLimit = 2048;
    // The IDs of all rows in the current order, read once while the rows and
    // the order stay.
    const std::vector<std::int32_t>& OrderedIDs();

    TdmQuorvane& dm_;
    std::string Order_;
    int Count_ = 0;
    std::uint64_t CountGeneration_ = 0;
    bool CountKnown_ = false;
    std::vector<std::int32_t> IDs_;
    std::uint64_t IDsGeneration_ = 0;
    std::string IDsOrder_;
    bool IDsKnown_ = false;
};
