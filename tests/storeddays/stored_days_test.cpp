// The stored days without a window: the view and its top row, reads by
// position and walks, the reader of a stored day, the orders, the displayed
// rating and the cuts.
#include <gtest/gtest.h>

#include "datastore/clock_format.h"
#include "datastore/data_module.h"
#include "datastore/result_rows.h"
#include "platform/table.h"
#include "stored_days_fixture.h"

namespace {

using qvtest::StoredDaysTest;

// ------------------------------------------------------------ the view

TEST_F(StoredDaysTest, RowsShowTheResultsBelowTheTop) {
    const std::vector<int> ids = AddRows(5);
    days_->TopID = ids[3];
    ASSERT_TRUE(days_->ShownDay(0, {}));
    EXPECT_EQ(days_->ShownDay(0, {})->ID, ids[3]);
    EXPECT_EQ(days_->ShownDay(1, {})->ID, ids[4]);
    EXPECT_FALSE(days_->ShownDay(2, {})) << "below the last result";
    EXPECT_EQ(days_->TopRecNo(), 4);
    EXPECT_EQ(days_->RowID(1), ids[4]);
    EXPECT_FALSE(days_->RowID(2));
}

TEST_F(StoredDaysTest, ScrollingToThreeMakesTheThirdResultTheTop) {
    const std::vector<int> ids = AddRows(5);
    days_->ScrollTo(3);
    EXPECT_EQ(days_->TopID, ids[2]);
    EXPECT_EQ(days_->TopRecNo(), 3);
    EXPECT_EQ(days_->ShownDay(0, {})->ID, ids[2]);
    days_->ScrollTo(99);  // as far as the rows go
    EXPECT_EQ(days_->TopID, ids[4]);
}

TEST_F(StoredDaysTest, AMissingTopResultFallsBackToTheFirst) {
    const std::vector<int> ids = AddRows(3);
    days_->TopID = 9999;
    EXPECT_FALSE(days_->RowID(0)) << "a row's result is counted from the top result itself";
    EXPECT_EQ(days_->TopRecNo(), 1);
    ASSERT_TRUE(days_->ShownDay(0, {}));
    EXPECT_EQ(days_->TopID, ids[0]);
    EXPECT_EQ(days_->RowID(0), ids[0]);
}

TEST_F(StoredDaysTest, AnEmptyTableShowsNothing) {
    EXPECT_FALSE(days_->ShownDay(0, {}));
    EXPECT_FALSE(days_->RowID(0));
    EXPECT_EQ(days_->TopRecNo(), 0);
    EXPECT_FALSE(days_->DeleteRow(0));
}

TEST_F(StoredDaysTest, DeleteOnARowDeletesThatRowsResult) {
    const std::vector<int> ids = AddRows(5);
    EXPECT_FALSE(days_->DeleteRow(7));  // below the last result: nothing
    EXPECT_FALSE(days_->DeleteRow(-1));
    EXPECT_EQ(Ids(), ids);
    ASSERT_TRUE(days_->ShownDay(2, {}));
    EXPECT_TRUE(days_->DeleteRow(2));
    EXPECT_EQ(Ids(), (std::vector<int>{ids[0], ids[1], ids[3], ids[4]}));
    // The third row now shows the next result.
    EXPECT_EQ(days_->RowID(2), ids[3]);
    EXPECT_EQ(days_->ShownDay(2, {})->ID, ids[3]);
}

// The rows of the view follow every change of what they show: the stored
// days (here a rating rewritten under an order by rating), the day's
// weather and the rating chosen.
TEST_F(StoredDaysTest, TheViewFollowsTheDaysTheWeatherAndTheChoice) {
    const std::vector<int> ids = AddRows(3);
    Set(ids[0], {{"111", 4}, {"112", 1}});
    days_->SetOrder(5, true);  // Chance first, highest first
    days_->TopID = ids[0];
    const TRatingChoice bigGame{1, 1, 1};
    ASSERT_TRUE(days_->ShownDay(0, bigGame));
    EXPECT_EQ(days_->ShownDay(0, bigGame)->ID, ids[0]);
    EXPECT_EQ(days_->ShownDay(0, bigGame)->Chance, 4) << "the rating shown is the choice's";
    EXPECT_FALSE(days_->ShownDay(1, bigGame)) << "rated 1 as the others, and stored first: last";
    days_->RewriteChance(bigGame);
    ASSERT_TRUE(days_->ShownDay(1, bigGame)) << "rated 4 now: first, the others below";
    EXPECT_EQ(days_->ShownDay(1, bigGame)->ID, ids[2]);

    const TRatingChoice withWeather{1, 1, 2};
    EXPECT_EQ(days_->ShownDay(0, withWeather)->Chance, 1);
    EXPECT_EQ(days_->ShownDay(0, withWeather)->WeatherName, "?");
    AddWeather(1, EncodeDate(2024, 3, 10), 6);
    EXPECT_EQ(days_->ShownDay(0, withWeather)->WeatherName, "Thunderstorm");
}

// Every order reads by position as its walk goes, nulls and ties included:
// a window at any position holds the rows the walk gives there, in the
// order the table component walks it.
TEST_F(StoredDaysTest, WindowsByPositionFollowEveryOrdersWalk) {
    for (int id = 1; id <= 3; ++id) {
        qvtest::StoreLocation(*dm_->Database(), id);
    }
    // Days of three places over three dates, with ties in every field, and
    // (a crafted database) days without a name, a rating or a location.
    dm_->Database()->ExecuteScript(R"sql(
        INSERT INTO "tblResults" ("IDLocation", "Date", "LocationName", "Chance") VALUES
          (2, 45361, 'Beta', 0), (1, 45362, 'Alpha', 2), (2, 45362, 'Beta', 4),
          (3, 45360, 'Gamma', 1), (1, 45360, 'Alpha', 3), (2, 45360, 'Beta', 0),
          (1, 45361, 'Alpha', 2), (NULL, 45370, NULL, NULL), (3, 45370, 'Alpha', NULL);)sql");
    dm_->Database()->TouchAll();
    qv::Table& t = dm_->tblResults;
    for (const std::string& order : t.IndexNames()) {
        SCOPED_TRACE(order);
        t.SetIndexName(order);
        std::vector<int> walked;
        for (t.First(); !t.Eof(); t.Next()) {
            walked.push_back(t.FieldByName("ID").AsInteger());
        }
        TResultRows& rows = dm_->Results();
        rows.SetOrder(order);
        std::vector<int> windows;
        for (int first = 0; first < 9; first += 4) {
            for (const TResultRow& row : rows.ReadRows(first, 4, {})) {
                windows.push_back(row.ID);
            }
        }
        EXPECT_EQ(windows, walked);
        for (int position = 0; position < 9; ++position) {
            EXPECT_EQ(rows.PositionOf(walked[static_cast<std::size_t>(position)]), position);
            EXPECT_EQ(rows.IDAt(position), walked[static_cast<std::size_t>(position)]);
        }
        EXPECT_EQ(rows.PositionOf(9999), -1);
        EXPECT_FALSE(rows.IDAt(9));
    }
    EXPECT_THROW(dm_->Results().SetOrder("NoSuchOrder"), qv::DatabaseError);
    EXPECT_EQ(dm_->Results().Order(), t.IndexNames().back()) << "the order stays";
}

// Far into an order the rows are read by the list of its IDs, and near its
// end in the reverse order: the same rows the walk gives there, and the list
// follows a change of the rows.
TEST_F(StoredDaysTest, FarPositionsReadTheRowsOfTheWalk) {
    qvtest::StoreLocation(*dm_->Database(), 1);
    qvtest::StoreLocation(*dm_->Database(), 2);
    dm_->Database()->ExecuteScript(R"sql(
        WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < 4999)
        INSERT INTO "tblResults" ("IDLocation", "Date", "LocationName", "Chance")
        SELECT 1 + n % 2, 45000 + n / 2, CASE n % 2 WHEN 0 THEN 'Alpha' ELSE 'Beta' END, n % 5
        FROM k;)sql");
    dm_->Database()->TouchAll();
    TResultRows& rows = dm_->Results();
    std::vector<int> walked;
    // Ties of rating and place over the dates, of place and date over the
    // ratings, and the record order.
    for (const std::string order : {"IdxLDC", qv::kSequentialAccessIndex, "RCLD"}) {
        SCOPED_TRACE(order);
        rows.SetOrder(order);
        walked.clear();
        TResultWalk walk = rows.Walk({});
        for (std::vector<TResultRow> w = walk.Next(1000); !w.empty(); w = walk.Next(1000)) {
            for (const TResultRow& row : w) {
                walked.push_back(row.ID);
            }
        }
        ASSERT_EQ(walked.size(), 5000u);
        for (const int first : {0, 2040, 3000, 4985, 4990}) {
            std::vector<int> window;
            for (const TResultRow& row : rows.ReadRows(first, 20, {})) {
                window.push_back(row.ID);
            }
            const auto begin = walked.begin() + first;
            EXPECT_EQ(window, std::vector<int>(begin, std::min(begin + 20, walked.end()))) << first;
            EXPECT_EQ(rows.IDAt(first + 5), walked[static_cast<std::size_t>(first + 5)]);
            EXPECT_EQ(rows.PositionOf(walked[static_cast<std::size_t>(first + 7)]), first + 7);
        }
        EXPECT_TRUE(rows.ReadRows(5000, 20, {}).empty());
    }
    EXPECT_FALSE(rows.IDAt(5000));
    // The first row of the order deleted: every later row moves up one.
    ASSERT_TRUE(rows.Delete(walked[0]));
    EXPECT_EQ(rows.IDAt(3000), walked[3001]);
    EXPECT_EQ(rows.PositionOf(walked[4000]), 3999);
    EXPECT_EQ(rows.PositionOf(walked[0]), -1);
}

// A walk reads through a statement of its own: the view's reads between its
// steps (the rows repainted while the export runs) leave it where it was.
TEST_F(StoredDaysTest, AWalkGoesOnUndisturbedByTheViewsReads) {
    const int n = 600;  // more than a walk reads at once
    std::vector<int> ids;
    {
        qv::Savepoint quick(*dm_->Database());
        for (int i = 0; i < n; ++i) {
            ids.push_back(AddStoredDay(EncodeDate(2024, 1, 1) + i, i % 5));
        }
        quick.Release();
    }
    days_->TopID = ids[n / 2];
    std::vector<int> walked;
    int shown = 0;
    TStoredDays::TWalk walk = days_->Walk({});
    EXPECT_EQ(walk.Total(), n);
    while (const std::optional<TStoredDay> day = walk.Next()) {
        walked.push_back(day->ID);
        days_->ScrollTo(static_cast<int>(walked.size()) % n + 1);
        shown += days_->ShownDay(1, {}) ? 1 : 0;
        shown += days_->ReadRows(n - 3, 3, {}).size() == 3 ? 1 : 0;
    }
    EXPECT_EQ(walked, ids);
    EXPECT_EQ(shown, 2 * n - 1) << "the last top shows no second row";
}

// ------------------------------------------------------------ the reader

// Reads the only stored day with a choice.
TStoredDay OnlyDay(TStoredDays& Days, const TRatingChoice& Choice) {
    const std::vector<TStoredDay> days = Days.ReadRows(0, 2, Choice);
    EXPECT_EQ(days.size(), 1u);
    return days.empty() ? TStoredDay{} : days.front();
}

TEST_F(StoredDaysTest, OneReaderBoundsTheIndexAndTheRatingAndReadsNullsAsNone) {
    const int id = AddStoredDay(EncodeDate(2024, 3, 12), 0, "Lake Minnetonka");
    Set(id, {{"MoonIndex", 0}, {"132", 7}, {"131", 2}, {"Major1", 0.5}});
    AddWeather(1, EncodeDate(2024, 3, 12), 6);
    qv::Table& t = dm_->tblResults;
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
    t.Edit();
    t.FieldByName("Minor2").Clear();
    t.Post();

    const TStoredDay withWeather = OnlyDay(*days_, {1, 3, 2});
    EXPECT_EQ(withWeather.ID, id);
    EXPECT_EQ(withWeather.LocationName, "Lake Minnetonka");
    EXPECT_EQ(withWeather.MoonIndex, 1);
    EXPECT_EQ(withWeather.PhaseName(), "New");
    EXPECT_EQ(withWeather.Chance, 4);
    EXPECT_EQ(withWeather.ChanceName(), "Excellent");
    EXPECT_EQ(withWeather.WeatherName, "Thunderstorm");
    EXPECT_EQ(withWeather.Major1, 0.5);
    EXPECT_EQ(withWeather.Minor2, -1) << "a stored null is no time";
    EXPECT_EQ(withWeather.Minor1, -1);

    const TStoredDay without = OnlyDay(*days_, {1, 3, 1});
    EXPECT_EQ(without.Chance, 2);
    EXPECT_EQ(without.ChanceName(), "Good");
    EXPECT_EQ(without.WeatherName, "") << "not read without weather";

    Set(id, {{"MoonIndex", 12}, {"132", 258}});  // a byte of 2
    const TStoredDay wrapped = OnlyDay(*days_, {1, 3, 2});
    EXPECT_EQ(wrapped.MoonIndex, 8);
    EXPECT_EQ(wrapped.PhaseName(), "Morning crescent");
    EXPECT_EQ(wrapped.Chance, 2);

    // A rating cell that holds no number rates as 0; the weather of a row
    // that holds none as 0, "?".
    dm_->Database()->ExecuteScript(
        "UPDATE \"tblResults\" SET \"132\" = 'x';"
        "UPDATE \"tblWeather\" SET \"MorningWeather\" = NULL;");
    const TStoredDay damaged = OnlyDay(*days_, {1, 3, 2});
    EXPECT_EQ(damaged.Chance, 0);
    EXPECT_EQ(damaged.WeatherName, "?");

    // A crafted database: a date and a time far beyond year 9999.
    EXPECT_TRUE(wrapped.ValidDate);
    Set(id, {{"Date", 1e15}, {"SunRise", -1e15}});
    const TStoredDay noDate = OnlyDay(*days_, {1, 3, 2});
    EXPECT_FALSE(noDate.ValidDate);
    EXPECT_EQ(noDate.DateText(TDisplayFormat{}), "Invalid date");
    EXPECT_EQ(noDate.SunRise, -1) << "a stored time beyond the calendar is no time";
    EXPECT_EQ(noDate.WeatherName, "?");
}

TEST(RatingChoice, NamesOneOfTheEighteenColumnsWhateverTheItems) {
    EXPECT_EQ(TRatingChoice::FromItems(1, 2, true).FieldName(), "132");
    EXPECT_EQ(TRatingChoice::FromItems(-1, -1, false).FieldName(), "011");
    EXPECT_EQ(TRatingChoice::FromItems(7, 9, false).FieldName(), "231");
}

// ------------------------------------------------------------ maintenance

struct CutCase {
    std::vector<int> ratings;
    std::vector<int> afterBest;
    std::vector<int> afterWorst;
};

class Cuts : public StoredDaysTest, public ::testing::WithParamInterface<CutCase> {
  protected:
    void Fill() {
        int day = 0;
        for (const int rating : GetParam().ratings) {
            AddStoredDay(EncodeDate(2024, 3, 10 + day++), rating);
        }
        days_->TopID = 4242;
    }
};

TEST_P(Cuts, ToBestAndWorst) {
    const CutCase& c = GetParam();
    const bool alike = c.afterBest == c.ratings;
    Fill();
    EXPECT_EQ(days_->CutToBest(), !alike);
    EXPECT_EQ(Column("Chance"), c.afterBest);
    EXPECT_EQ(days_->TopID, alike ? 4242 : Ids().front());
    dm_->tblResults.EmptyTable();
    Fill();
    EXPECT_EQ(days_->CutWorst(), !alike);
    EXPECT_EQ(Column("Chance"), c.afterWorst);
}

INSTANTIATE_TEST_SUITE_P(Ratings, Cuts,
                         ::testing::Values(CutCase{{1, 3, 3}, {3, 3}, {3, 3}},
                                           CutCase{{1, 1, 3}, {3}, {3}},
                                           CutCase{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
                                           CutCase{{0, 4, 2, 4, 0}, {4, 4}, {4, 2, 4}}));

TEST_F(StoredDaysTest, CutOnAnEmptyTableResetsTheTop) {
    days_->TopID = 12;
    EXPECT_TRUE(days_->CutToBest()) << "the view is refreshed";
    EXPECT_EQ(days_->TopID, -1);
}

TEST_F(StoredDaysTest, CutOutdatedKeepsTodayAndLater) {
    const TDateTime today = DateOf(now_);
    AddStoredDay(today - 2, 1);
    AddStoredDay(today - 1, 1);
    const int keptToday = AddStoredDay(today, 1);
    const int keptLater = AddStoredDay(today + 3, 1);
    days_->CutOutdated(today);
    EXPECT_EQ(Ids(), (std::vector<int>{keptToday, keptLater}));
    EXPECT_EQ(days_->TopID, keptToday);
}

TEST_F(StoredDaysTest, ClearKeepsTheTopResultID) {
    AddRows(3);
    days_->TopID = 2;
    days_->Clear();
    EXPECT_TRUE(dm_->tblResults.IsEmpty());
    EXPECT_EQ(days_->TopID, 2);
}

TEST_F(StoredDaysTest, SortChoicesSelectTheirIndexes) {
    const int a = AddStoredDay(EncodeDate(2024, 3, 12), 1, "Alpha");
    const int b = AddStoredDay(EncodeDate(2024, 3, 10), 3, "Beta");
    const int c = AddStoredDay(EncodeDate(2024, 3, 11), 2, "Gamma");
    const auto sort = [&](int item, bool reverse) {
        days_->SetOrder(item, reverse);
        return days_->OrderIndex();
    };
    EXPECT_EQ(sort(0, true), qv::kSequentialAccessIndex);
    EXPECT_EQ(Ids(), (std::vector<int>{a, b, c}));
    EXPECT_EQ(sort(1, false), "IdxDLC");
    EXPECT_EQ(Ids(), (std::vector<int>{b, c, a}));
    EXPECT_EQ(sort(1, true), "RDLC");
    EXPECT_EQ(Ids(), (std::vector<int>{a, c, b}));
    EXPECT_EQ(sort(6, true), "RCLD");
    EXPECT_EQ(Ids(), (std::vector<int>{b, c, a}));
    EXPECT_EQ(sort(3, false), "IdxLDC");
    EXPECT_EQ(sort(-1, false), "");
    EXPECT_EQ(sort(7, true), "");
    // The thirteen orders, all of them indexes of the table.
    const std::vector<std::string> names = dm_->tblResults.IndexNames();
    for (int item = 1; item < TStoredDays::kSortChoices; ++item) {
        for (const bool reverse : {false, true}) {
            const std::string name = TStoredDays::OrderIndexName(item, reverse);
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        }
    }
}

TEST_F(StoredDaysTest, RatingChoiceRewritesChanceOfEveryRow) {
    days_->RewriteChance({1, 3, 2});  // empty: nothing
    // Under an index holding Chance, rewriting moves rows under a cursor.
    for (int i = 0; i < 6; ++i) {
        const int id = AddStoredDay(EncodeDate(2024, 3, 10 + i), i % 3);
        Set(id, {{"132", 4 - i % 5}});
    }
    days_->SetOrder(5, false);
    days_->RewriteChance({1, 3, 2});
    EXPECT_EQ(Column("Chance"), Column("132"));
    EXPECT_EQ(Ids().size(), 6u);
}

// Each row's Chance is its cell as the row picture reads it: no value 0, a
// fraction rounded, a text of a number that number; a cell that is no
// number leaves every Chance as it was.
TEST_F(StoredDaysTest, RatingChoiceReadsEachCellAsItsFieldDoes) {
    const std::vector<int> ids = AddRows(4);
    dm_->Database()->ExecuteScript(R"sql(
        UPDATE "tblResults" SET "211" = NULL WHERE "ID" = )sql" +
                                   std::to_string(ids[0]) + R"sql(;
        UPDATE "tblResults" SET "211" = 2.5 WHERE "ID" = )sql" +
                                   std::to_string(ids[1]) + R"sql(;
        UPDATE "tblResults" SET "211" = ' 3' WHERE "ID" = )sql" +
                                   std::to_string(ids[2]) + R"sql(;
        UPDATE "tblResults" SET "211" = 4 WHERE "ID" = )sql" +
                                   std::to_string(ids[3]) + ";");
    dm_->Database()->TouchAll();
    days_->RewriteChance({2, 1, 1});
    EXPECT_EQ(Column("Chance"), (std::vector<int>{0, 3, 3, 4}));
    dm_->Database()->ExecuteScript("UPDATE \"tblResults\" SET \"012\" = 2");
    dm_->Database()->ExecuteScript("UPDATE \"tblResults\" SET \"012\" = 'two' WHERE \"ID\" = " +
                                   std::to_string(ids[3]));
    EXPECT_THROW(days_->RewriteChance({0, 1, 2}), Exception);
    EXPECT_EQ(Column("Chance"), (std::vector<int>{0, 3, 3, 4})) << "all or nothing";
}

// However many days are stored, a rating change is one statement that reads
// no row into the program, and the view then reads the rows it shows of the
// new order.
TEST_F(StoredDaysTest, RatingChoiceIsOneStatementWhateverTheRows) {
    {
        qv::Savepoint quick(*dm_->Database());
        for (int i = 0; i < 500; ++i) {
            const int id = AddStoredDay(EncodeDate(2024, 1, 1) + i, i % 5);
            Set(id, {{"111", (i * 3) % 5}});
        }
        quick.Release();
    }
    days_->SetOrder(5, false);  // Chance leads the order
    ASSERT_EQ(days_->Count(), 500);
    days_->SetTopToFirst();
    ASSERT_TRUE(days_->ShownDay(0, {}));
    qv::Database& db = *dm_->Database();
    const std::uint64_t statements = db.StatementsRun();
    const std::uint64_t rows = db.RowsRead();
    days_->RewriteChance({1, 1, 1});
    ASSERT_EQ(days_->Count(), 500);
    days_->SetTopToFirst();
    ASSERT_TRUE(days_->ShownDay(0, {}));
    EXPECT_LE(db.StatementsRun() - statements, 10u);
    EXPECT_LE(db.RowsRead() - rows, 10u + TStoredDays::kWindowRows)
        << "the new order's first rows, read once";
    EXPECT_EQ(Column("Chance"), Column("111"));
}

}  // namespace
