// The stored rows without a window: the cursor and its top row, the reader
// of a stored day, the orders, the displayed rating and the cuts.
#include <gtest/gtest.h>

#include "datastore/clock_format.h"
#include "datastore/data_module.h"
#include "platform/table.h"
#include "stored_days_fixture.h"

namespace {

using qvtest::StoredDaysTest;

// ------------------------------------------------------------ the cursor

TEST_F(StoredDaysTest, RowsShowTheResultsBelowTheTopAndTheCursorGoesBack) {
    const std::vector<int> ids = AddRows(5);
    days_->TopID = ids[3];
    ASSERT_TRUE(days_->ShownDay(0, {}));
    EXPECT_EQ(days_->ShownDay(1, {})->ID, ids[4]);
    // The cursor rests on the top row's result.
    EXPECT_EQ(dm_->tblResults.FieldByName("ID").AsInteger(), ids[3]);
    EXPECT_FALSE(days_->ShownDay(2, {})) << "below the last result";
    EXPECT_EQ(dm_->tblResults.FieldByName("ID").AsInteger(), ids[4]) << "left on the last";
    EXPECT_EQ(days_->TopRecNo(), 4);
}

TEST_F(StoredDaysTest, ScrollingToThreeMakesTheThirdResultTheTop) {
    const std::vector<int> ids = AddRows(5);
    dm_->tblResults.Last();  // wherever the cursor was before
    days_->ScrollTo(3);
    EXPECT_EQ(days_->TopID, ids[2]);
}

TEST_F(StoredDaysTest, AMissingTopResultFallsBackToTheFirst) {
    const std::vector<int> ids = AddRows(3);
    days_->TopID = 9999;
    EXPECT_FALSE(days_->GotoRow(0)) << "GotoRow needs the top result itself";
    EXPECT_EQ(days_->TopRecNo(), 1);
    ASSERT_TRUE(days_->ShownDay(0, {}));
    EXPECT_EQ(days_->TopID, ids[0]);
}

TEST_F(StoredDaysTest, AnEmptyTableShowsNothing) {
    EXPECT_FALSE(days_->ShownDay(0, {}));
    EXPECT_FALSE(days_->GotoRow(0));
    EXPECT_EQ(days_->TopRecNo(), 0);
    EXPECT_FALSE(days_->DeleteRow(0));
}

TEST_F(StoredDaysTest, DeleteOnARowDeletesThatRowsResult) {
    const std::vector<int> ids = AddRows(5);
    EXPECT_FALSE(days_->DeleteRow(7));  // below the last result: nothing
    EXPECT_FALSE(days_->DeleteRow(-1));
    EXPECT_EQ(Ids(), ids);
    EXPECT_TRUE(days_->DeleteRow(2));
    EXPECT_EQ(Ids(), (std::vector<int>{ids[0], ids[1], ids[3], ids[4]}));
    // The third row now shows the next result.
    ASSERT_TRUE(days_->GotoRow(2));
    EXPECT_EQ(dm_->tblResults.FieldByName("ID").AsInteger(), ids[3]);
}

// ------------------------------------------------------------ the reader

TEST_F(StoredDaysTest, OneReaderBoundsTheIndexAndTheRatingAndReadsNullsAsNone) {
    const int id = AddStoredDay(EncodeDate(2024, 3, 12), 0, "Lake Minnetonka");
    Set(id, {{"MoonIndex", 0}, {"132", 7}, {"131", 2}, {"Major1", 0.5}});
    AddWeather(1, EncodeDate(2024, 3, 12), 6);
    qv::Table& t = dm_->tblResults;
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
    t.Edit();
    t.FieldByName("Minor2").Clear();
    t.Post();

    const TStoredDay withWeather = days_->Read({1, 3, 2});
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

    const TStoredDay without = days_->Read({1, 3, 1});
    EXPECT_EQ(without.Chance, 2);
    EXPECT_EQ(without.ChanceName(), "Good");
    EXPECT_EQ(without.WeatherName, "") << "not read without weather";

    Set(id, {{"MoonIndex", 12}, {"132", 258}});  // a byte of 2
    const TStoredDay wrapped = days_->Read({1, 3, 2});
    EXPECT_EQ(wrapped.MoonIndex, 8);
    EXPECT_EQ(wrapped.PhaseName(), "Morning crescent");
    EXPECT_EQ(wrapped.Chance, 2);

    // A crafted database: a date and a time far beyond year 9999.
    EXPECT_TRUE(wrapped.ValidDate);
    Set(id, {{"Date", 1e15}, {"SunRise", -1e15}});
    const TStoredDay noDate = days_->Read({1, 3, 2});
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
// no row into the program, and the cursor then reads the new order once.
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
    ASSERT_EQ(dm_->tblResults.RecordCount(), 500);
    qv::Database& db = *dm_->Database();
    const std::uint64_t statements = db.StatementsRun();
    const std::uint64_t rows = db.RowsRead();
    days_->RewriteChance({1, 1, 1});
    ASSERT_EQ(dm_->tblResults.RecordCount(), 500);
    EXPECT_LE(db.StatementsRun() - statements, 10u);
    EXPECT_LE(db.RowsRead() - rows, 500u + 10u) << "the new order, read once";
    EXPECT_EQ(Column("Chance"), Column("111"));
}

}  // namespace
