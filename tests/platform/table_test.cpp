/*
 * Tests qv::Table, a cursor over one table of a SQLite database reached through qv::Database,
 * along with the pure helpers beside it. The TableTest fixture builds the kSchema tables in a
 * fresh database and opens a cursor on Items with a lookup into Kinds. Tests then drive the cursor
 * through Append, Edit, Post, Cancel, Delete and moves, switch its index and filter, and compare
 * what it shows with what a fresh cursor or a direct statement reads. Further groups cover
 * triggers that write other rows, change announcements, bounded row reads after writes, open
 * failures, case folding, cutting text by characters and filter parsing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/table.h"
#include "platform/table_filter.h"
#include "platform/text_fold.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::Table;
using qv::Value;

// A small table with what the layer must cope with: a text of limited size,
// a case-insensitive unique index, a reversed index, a column named by
// digits, a blob, and a second table for lookups.
constexpr const char* kSchema = R"sql(
CREATE TABLE "Items" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Name" VARCHAR(8),
  "Group" INTEGER,
  "Small" WORD,
  "Flag" BOOLEAN,
  "When" DATETIME,
  "121" WORD,
  "Data" BLOB,
  "KindID" INTEGER
);
CREATE UNIQUE INDEX "Items.ByName" ON "Items" ("Name" COLLATE UNICODE_NOCASE);
CREATE INDEX "Items.ByGroup" ON "Items" ("Group");
CREATE INDEX "Items.ByGroupDesc" ON "Items" ("Group" DESC);
CREATE INDEX "Items.ByGroupWhen" ON "Items" ("Group", "When");
CREATE TABLE "Kinds" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Name" VARCHAR(20));
INSERT INTO "Kinds" ("ID", "Name") VALUES (1, 'Lake'), (2, 'River');
)sql";

// Each test gets a new database file. SetUp runs the schema before binding the cursor and adds the
// lookup field before Open. The lookup field loKind shows the Name of the Kinds row whose ID
// equals the item's KindID, with a size of 20.
class TableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = qv::Database::Create(folder_ / "test.db");
        db_->ExecuteScript(kSchema);
        items_.SetDatabase(db_.get());
        items_.AddLookupField("loKind", "KindID", "Kinds", "ID", "Name", 20);
        items_.Open();
    }

    // Appends rows of (Name, Group).
    void Add(const std::vector<std::pair<std::string, int>>& rows) {
        // Each row is appended and posted on its own. Every row therefore fires its own post
        // events and leaves the cursor on the row just added.
        for (const auto& [name, group] : rows) {
            items_.Append();
            items_.FieldByName("Name").SetAsString(name);
            items_.FieldByName("Group").SetAsInteger(group);
            items_.Post();
        }
    }

    std::vector<std::string> Walk() {
        // Walks from First to Eof in the cursor's current index and filter, which leaves the
        // cursor at Eof.
        std::vector<std::string> names;
        items_.First();
        while (!items_.Eof()) {
            names.push_back(items_.FieldByName("Name").AsString());
            items_.Next();
        }
        return names;
    }

    // Members are destroyed in reverse order, so items_ goes before db_, and the folder outlives
    // both.
    qvtest::TempFolder folder_{"/dev/shm"};  // fail-safe commits cost nothing in memory
    std::unique_ptr<qv::Database> db_;
    Table items_{"Items"};
};

TEST_F(TableTest, IndexOrdersAreTotalAndEndInRecordOrder) {
    // Record order is d, a, c, b. ByGroup puts group 1 (a, b) before group 2 (d, c), keeping
    // record order within each group, so ByGroupDesc must give exactly c, d, b, a.
    Add({{"d", 2}, {"a", 1}, {"c", 2}, {"b", 1}});
    using ::testing::ElementsAre;
    EXPECT_THAT(Walk(), ElementsAre("d", "a", "c", "b"));  // record order
    items_.SetIndexName("ByName");
    EXPECT_THAT(Walk(), ElementsAre("a", "b", "c", "d"));
    items_.SetIndexName("ByGroup");  // ties keep record order
    EXPECT_THAT(Walk(), ElementsAre("a", "b", "d", "c"));
    items_.SetIndexName("ByGroupDesc");  // the exact reverse, ties included
    EXPECT_THAT(Walk(), ElementsAre("c", "d", "b", "a"));
    items_.SetIndexName(qv::kSequentialAccessIndex);
    EXPECT_THAT(Walk(), ElementsAre("d", "a", "c", "b"));
    // An index name unknown to the table is refused with a DatabaseError.
    EXPECT_THROW(items_.SetIndexName("NoSuchIndex"), qv::DatabaseError);
}

TEST_F(TableTest, ChangingTheIndexKeepsTheCurrentRow) {
    // c is third in record order but second by name (a, c, d), so RecNo reports the position in
    // the new order.
    Add({{"d", 2}, {"a", 1}, {"c", 2}});
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("c")}));
    items_.SetIndexName("ByName");
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "c");
    EXPECT_EQ(items_.RecNo(), 2);
}

TEST_F(TableTest, NavigationFlagsAndPositions) {
    // On an empty table both flags are set and RecNo is 0.
    EXPECT_TRUE(items_.Eof());
    EXPECT_TRUE(items_.Bof());
    EXPECT_EQ(items_.RecordCount(), 0);
    EXPECT_EQ(items_.RecNo(), 0);
    Add({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}});
    items_.First();
    EXPECT_TRUE(items_.Bof());
    EXPECT_FALSE(items_.Eof());
    EXPECT_EQ(items_.RecNo(), 1);
    // From row 1, MoveBy(2) reaches row 3 and returns the number of rows actually moved.
    EXPECT_EQ(items_.MoveBy(2), 2);
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "c");
    EXPECT_EQ(items_.MoveBy(5), 1);  // stops at the last row
    // Eof is set by the attempt to move past the end, while the current row stays d.
    EXPECT_TRUE(items_.Eof());
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "d");
    // Prior from the last row clears Eof and gives row 3.
    items_.Prior();
    EXPECT_FALSE(items_.Eof());
    EXPECT_EQ(items_.RecNo(), 3);
    items_.Last();
    EXPECT_TRUE(items_.Eof());
    EXPECT_EQ(items_.RecordCount(), 4);
    // From row 4, asking for ten rows back makes three actual moves, returned as -3. The cursor
    // stops at row 1 with Bof set.
    EXPECT_EQ(items_.MoveBy(-10), -3);
    EXPECT_TRUE(items_.Bof());
    EXPECT_EQ(items_.RecNo(), 1);
}

// Opening a table of many rows reads its first row only: a table reached
// otherwise costs nothing at the start; its rows are read when a move or a
// count needs them, and it stands on its first row meanwhile.
TEST_F(TableTest, OpeningReadsTheFirstRowOnly) {
    // Inserts 500 rows in one statement. Group is 500 - i, so n0 has group 500 and n499 has group
    // 1, and ByGroup therefore starts with n499.
    std::string rows;
    for (int i = 0; i < 500; ++i) {
        rows += std::string(rows.empty() ? "" : ", ") + "('n" + std::to_string(i) + "', " +
                std::to_string(500 - i) + ")";
    }
    db_->ExecuteScript("INSERT INTO \"Items\" (\"Name\", \"Group\") VALUES " + rows);
    for (const char* order : {"", "ByGroup"}) {
        SCOPED_TRACE(order);
        Table t("Items");
        t.SetDatabase(db_.get());
        t.SetIndexName(order);
        // RowsRead is sampled just before Open, so the bound of 40 counts only what opening reads.
        const std::uint64_t read = db_->RowsRead();
        t.Open();
        EXPECT_LE(db_->RowsRead() - read, 40u) << "the schema and the first row";
        // The cursor stands on its first row, with Bof set and RecNo 1, before anything more is
        // read.
        EXPECT_FALSE(t.Eof());
        EXPECT_TRUE(t.Bof());
        EXPECT_EQ(t.FieldByName("Name").AsString(), *order == '\0' ? "n0" : "n499");
        EXPECT_EQ(t.RecNo(), 1);
        // Next and RecordCount must still work, reading the remaining rows as they are needed.
        t.Next();
        EXPECT_EQ(t.RecNo(), 2);
        EXPECT_EQ(t.RecordCount(), 500);
    }
    db_->ExecuteScript("DELETE FROM \"Items\"");
    // With every row deleted, a fresh cursor opens at Eof with RecNo 0 and a count of 0.
    Table empty("Items");
    empty.SetDatabase(db_.get());
    empty.Open();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_EQ(empty.RecordCount(), 0);
}

TEST_F(TableTest, FilterOnAndOff) {
    // Groups are a 1, b 2, c 1 and x'y 3.
    Add({{"a", 1}, {"b", 2}, {"c", 1}, {"x'y", 3}});
    items_.SetFilter("Group = 1");
    EXPECT_EQ(items_.RecordCount(), 4) << "the text alone filters nothing";
    // Filtering starts only here. With Group = 1, the rows a and c remain.
    items_.SetFiltered(true);
    EXPECT_EQ(items_.RecordCount(), 2);
    EXPECT_THAT(Walk(), ::testing::ElementsAre("a", "c"));
    // A row hidden by the filter cannot be located.
    EXPECT_FALSE(items_.Locate("Name", Value{std::string("b")}));
    // Brackets name a field and conditions join with 'and'. b has group 2 but is excluded by its
    // name, which leaves x'y with group 3.
    items_.SetFilter("[Group] >= 2 and Name <> 'b'");
    EXPECT_THAT(Walk(), ::testing::ElementsAre("x'y"));
    items_.SetFilter("Name = 'x''y'");  // quotes are values, never SQL
    EXPECT_EQ(items_.RecordCount(), 1);
    // Turning filtering off keeps the filter text.
    items_.SetFiltered(false);
    EXPECT_EQ(items_.RecordCount(), 4);
    EXPECT_EQ(items_.Filter(), "Name = 'x''y'");
}

// Stored and filter numbers use "." whatever the machine's locale says.
TEST_F(TableTest, DecimalNumbersIgnoreTheMachinesDecimalComma) {
    // Installs, for this test only, a locale whose decimal point is ',' and thousands separator
    // '.'. If it cannot be made, the test is skipped.
    const qvtest::ScopedLocale comma(
        "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\nEND LC_NUMERIC\n");
    if (!comma.active() || std::localeconv()->decimal_point != std::string(",")) {
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    }
    Add({{"a", 1}, {"b", 2}});
    items_.First();
    items_.Edit();
    // Only '.' is taken as the decimal point despite the locale: '41.5' reads back as 41.5, and
    // '41,5' is refused.
    items_.FieldByName("When").SetAsString("41.5");
    EXPECT_EQ(items_.FieldByName("When").AsFloat(), 41.5);
    EXPECT_EQ(items_.FieldByName("When").AsString(), "41.5");
    // A float assigned to a text field is stored as its text.
    items_.FieldByName("Name").SetAsFloat(-2.25);
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "-2.25");
    EXPECT_THROW(items_.FieldByName("When").SetAsString("41,5"), EConvertError);
    items_.Post();
    // Row a now has When 41.5 and Name '-2.25', while row b has no When, so only a passes. The
    // filter's number uses '.' too, and '41,25' is refused.
    items_.SetFilter("When > 41.25");
    items_.SetFiltered(true);
    EXPECT_THAT(Walk(), ::testing::ElementsAre("-2.25"));
    EXPECT_THROW(items_.SetFilter("When > 41,25"), qv::DatabaseError);
}

// A whole float reads the same before and after it was stored (the engine
// keeps it as an integer).
TEST_F(TableTest, AWholeFloatReadsTheSameOnceStored) {
    // The text 1000000004000060 is read as a float and already prints as 1.00000000400006e+15
    // before Post. After Post the engine holds an integer, but the value must still print the same
    // way.
    Add({{"a", 1}});
    items_.First();
    items_.Edit();
    items_.FieldByName("When").SetAsString("1000000004000060");
    const std::string before = items_.FieldByName("When").AsString();
    items_.Post();
    EXPECT_EQ(items_.FieldByName("When").AsString(), before);
    EXPECT_EQ(before, "1.00000000400006e+15");
}

TEST(TableFilter, NumbersAreFiniteAndLocaleFree) {
    // Signs, decimals and exponents all parse as doubles: -1e+2 gives -100 and +7 gives 7.
    const auto conditions = qv::ParseSimpleFilter("Lat > 41.5 and Lon <= -1e+2 and N = +7");
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(std::get<double>(conditions[0].value), 41.5);
    EXPECT_EQ(std::get<double>(conditions[1].value), -100.0);
    EXPECT_EQ(std::get<double>(conditions[2].value), 7.0);
    // NaN is refused, and so is a value that overflows a double, as 1e999 does.
    EXPECT_THROW(qv::ParseSimpleFilter("Lat > nan"), qv::DatabaseError);
    EXPECT_THROW(qv::ParseSimpleFilter("Lat > 1e999"), qv::DatabaseError);
}

TEST_F(TableTest, FilterIsCheckedAgainstTheSchema) {
    // The first filter is accepted and kept. The two that follow name an unknown field or carry a
    // second statement, and both are refused.
    items_.SetFilter("Group = 1");
    EXPECT_THROW(items_.SetFilter("Nope = 1"), qv::DatabaseError);
    EXPECT_THROW(items_.SetFilter("Group = 1; DROP TABLE Items"), qv::DatabaseError);
    EXPECT_EQ(items_.Filter(), "Group = 1") << "a refused filter changes nothing";
}

TEST_F(TableTest, SwitchingTheFilterKeepsAVisibleCurrentRow) {
    Add({{"a", 1}, {"b", 2}, {"c", 1}});
    // c has group 1, so it stays current when filtering starts. b has group 2 and is hidden, so
    // the cursor moves to a, the first visible row.
    items_.SetFilter("Group = 1");
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("c")}));
    items_.SetFiltered(true);
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "c");
    items_.SetFiltered(false);
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("b")}));
    items_.SetFiltered(true);  // b is hidden: the first visible row
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "a");
}

TEST_F(TableTest, LocateExactCaseInsensitiveAndOnTwoFields) {
    Add({{"Québec", 1}, {"ohio", 2}, {"Ohio2", 2}});
    // Exact matching fails on case. With caseInsensitive, É and é fold alike.
    EXPECT_FALSE(items_.Locate("Name", Value{std::string("QUÉBEC")}));
    EXPECT_TRUE(items_.Locate("Name", Value{std::string("QUÉBEC")}, {.caseInsensitive = true}));
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "Québec");
    // Several fields are separated by ';', with one value for each field in the same order.
    EXPECT_TRUE(items_.Locate("Group;Name", {Value{std::int64_t{2}}, Value{std::string("Ohio2")}}));
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "Ohio2");
    // Not found: the current row stays.
    EXPECT_FALSE(items_.Locate("Group;Name", {Value{std::int64_t{1}}, Value{std::string("ohio")}}));
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "Ohio2");
    // Two fields with only one value are refused.
    EXPECT_THROW(items_.Locate("Group;Name", {Value{std::int64_t{1}}}), qv::DatabaseError);
}

TEST_F(TableTest, LocateFindsTheFirstRowInTheCurrentOrder) {
    // b comes first in record order, but a comes first by name, so Locate finds a at RecNo 1.
    Add({{"b", 7}, {"a", 7}});
    items_.SetIndexName("ByName");
    ASSERT_TRUE(items_.Locate("Group", Value{std::int64_t{7}}));
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "a");
    EXPECT_EQ(items_.RecNo(), 1);
}

TEST_F(TableTest, EventsRunInOrder) {
    std::vector<std::string> events;
    // Each handler appends its event's name, so the order of calls can be compared.
    const auto record = [&](const char* name) {
        return [&events, name](Table&) { events.push_back(name); };
    };
    items_.BeforeScroll = record("BeforeScroll");
    items_.AfterScroll = record("AfterScroll");
    items_.BeforePost = record("BeforePost");
    items_.AfterPost = record("AfterPost");
    items_.BeforeDelete = record("BeforeDelete");
    items_.AfterDelete = record("AfterDelete");

    // Appending counts as a move onto a new row, so the scroll events come before the post events.
    items_.Append();
    items_.FieldByName("Name").SetAsString("a");
    items_.Post();
    EXPECT_THAT(events,
                ::testing::ElementsAre("BeforeScroll", "AfterScroll", "BeforePost", "AfterPost"));
    events.clear();
    items_.Edit();
    items_.FieldByName("Group").SetAsInteger(4);
    items_.Next();  // a modified row is posted before the move
    EXPECT_THAT(events,
                ::testing::ElementsAre("BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"));
    EXPECT_EQ(items_.FieldByName("Group").AsInteger(), 4);
    events.clear();
    // For a delete, the scroll to the following row falls between the two delete events.
    items_.Delete();
    EXPECT_THAT(events, ::testing::ElementsAre("BeforeDelete", "BeforeScroll", "AfterDelete",
                                               "AfterScroll"));
    EXPECT_TRUE(items_.IsEmpty());
}

// A scroll handler that tries to store a change and fails leaves the row it
// was on in edit state; the move goes on, and that row's buffer must not be
// written into the row the cursor lands on.
struct LeftEditCase {
    const char* name;
    std::function<void(Table&)> move;
    std::vector<int> groups;  // by name afterwards
};

// Lets test output show a case by its name.
void PrintTo(const LeftEditCase& c, std::ostream* os) {
    *os << c.name;
}

class AnEditLeftOpenBeforeAMove : public TableTest,
                                  public ::testing::WithParamInterface<LeftEditCase> {};

TEST_P(AnEditLeftOpenBeforeAMove, StaysWithItsOwnRow) {
    Add({{"a", 1}, {"b", 2}, {"c", 3}});
    items_.First();
    // The handler opens an edit on row a and sets Group 9 only while the cursor is in Browse. It
    // therefore does not act again while that edit is open.
    items_.BeforeScroll = [](Table& t) {
        if (t.State() == qv::DataSetState::Browse && t.FieldByName("Name").AsString() == "a") {
            t.Edit();
            t.FieldByName("Group").SetAsInteger(9);
        }
    };
    GetParam().move(items_);
    items_.BeforeScroll = nullptr;
    // After the move the cursor is back in Browse, and the row it landed on does not show 9.
    EXPECT_EQ(items_.State(), qv::DataSetState::Browse);
    EXPECT_NE(items_.FieldByName("Group").AsInteger(), 9);
    items_.Last();  // a pending edit would be posted here, into the wrong row
    items_.SetIndexName("ByName");
    std::vector<int> groups;
    items_.First();
    while (!items_.Eof()) {
        groups.push_back(items_.FieldByName("Group").AsInteger());
        items_.Next();
    }
    // Group 9 never reaches a stored row. The groups by name stay 1, 2, 3, or 2, 3 once a is
    // deleted.
    EXPECT_EQ(groups, GetParam().groups);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AnEditLeftOpenBeforeAMove,
    ::testing::Values(LeftEditCase{"Next", [](Table& table) { table.Next(); }, {1, 2, 3}},
                      LeftEditCase{"Last", [](Table& table) { table.Last(); }, {1, 2, 3}},
                      LeftEditCase{"Locate",
                                   [](Table& table) {
                                       ASSERT_TRUE(table.Locate("Name", Value{std::string("c")}));
                                   },
                                   {1, 2, 3}},
                      LeftEditCase{"Delete", [](Table& table) { table.Delete(); }, {2, 3}}),
    [](const auto& moveCase) { return std::string(moveCase.param.name); });

TEST_F(TableTest, CancelDiscardsTheBufferAndReturnsToTheRow) {
    // Cancel after Edit restores the stored name. Cancel after Append drops the new row and
    // returns to a, leaving one row.
    Add({{"a", 1}});
    items_.Edit();
    items_.FieldByName("Name").SetAsString("changed");
    items_.Cancel();
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "a");
    items_.Append();
    items_.FieldByName("Name").SetAsString("never");
    items_.Cancel();
    EXPECT_EQ(items_.RecordCount(), 1);
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "a");
    EXPECT_EQ(items_.State(), qv::DataSetState::Browse);
}

TEST_F(TableTest, FieldsCannotBeSetOutsideEditState) {
    Add({{"a", 1}});
    // Outside Edit or Insert, a field refuses a value. ID, the autoincrement key, refuses one even
    // in Edit.
    EXPECT_THROW(items_.FieldByName("Name").SetAsString("b"), qv::DatabaseError);
    items_.Edit();
    EXPECT_THROW(items_.FieldByName("ID").SetAsInteger(99), qv::DatabaseError);
}

TEST_F(TableTest, AFailedPostStaysInEditStateWithItsValues) {
    // The unique index compares names with UNICODE_NOCASE, so TAKEN collides with taken.
    Add({{"taken", 1}});
    items_.Append();
    items_.FieldByName("Name").SetAsString("TAKEN");  // equal without regard to case
    items_.FieldByName("Group").SetAsInteger(5);
    try {
        items_.Post();
        FAIL() << "a duplicate name was posted";
    } catch (const qv::DatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("Key violation"));
    }
    // The failed insert keeps its state and every value set, so the caller can change one field
    // and post again.
    EXPECT_EQ(items_.State(), qv::DataSetState::Insert);
    EXPECT_EQ(items_.FieldByName("Group").AsInteger(), 5);
    // The caller fixes the row and posts it.
    items_.FieldByName("Name").SetAsString("free");
    items_.Post();
    EXPECT_EQ(items_.RecordCount(), 2);
    // Or gives up on an edit.
    items_.Edit();
    items_.FieldByName("Name").SetAsString("Taken");
    // Taken collides with taken too. Cancel then restores the stored name, free.
    EXPECT_THROW(items_.Post(), qv::DatabaseError);
    EXPECT_EQ(items_.State(), qv::DataSetState::Edit);
    items_.Cancel();
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "free");
    EXPECT_EQ(items_.RecordCount(), 2);
}

TEST_F(TableTest, AnEventThatRaisesStopsThePost) {
    // A BeforePost handler that throws stops the post: the state stays Insert, and Cancel leaves
    // no row.
    items_.BeforePost = [](Table&) { throw Exception("refused"); };
    items_.Append();
    items_.FieldByName("Name").SetAsString("a");
    EXPECT_THROW(items_.Post(), Exception);
    EXPECT_EQ(items_.State(), qv::DataSetState::Insert);
    items_.Cancel();
    EXPECT_EQ(items_.RecordCount(), 0);
}

TEST_F(TableTest, ADeleteIsOneUnitWithItsCascade) {
    Add({{"a", 1}, {"b", 2}});
    // A second cursor over the same table carries out the handler's delete.
    Table other("Items");
    other.SetDatabase(db_.get());
    other.Open();
    // The handler deletes another row first and then fails.
    items_.BeforeDelete = [&](Table&) {
        ASSERT_TRUE(other.Locate("Name", Value{std::string("b")}));
        other.Delete();
        throw Exception("failed half-way");
    };
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("a")}));
    // The delete and the handler's own delete form one unit. The throw undoes both, so each cursor
    // still counts two rows and items_ stays on a.
    EXPECT_THROW(items_.Delete(), Exception);
    EXPECT_EQ(items_.RecordCount(), 2) << "the cascade's delete must be undone";
    EXPECT_EQ(other.RecordCount(), 2);
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "a");
}

TEST_F(TableTest, DeletingMovesToTheNextRowOrSetsEof) {
    // Deleting a moves to b. Deleting c, the last row, sets Eof and leaves b current.
    Add({{"a", 1}, {"b", 1}, {"c", 1}});
    items_.First();
    items_.Delete();
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "b");
    EXPECT_FALSE(items_.Eof());
    items_.Last();
    items_.Delete();
    EXPECT_TRUE(items_.Eof());
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "b");
    // The usual loop: delete some rows while walking.
    Add({{"d", 2}, {"e", 1}, {"f", 2}});
    items_.First();
    // A delete already advances the cursor, so Next is called only for rows that are kept. The
    // rows are b 1, d 2, e 1 and f 2, so d and f go.
    while (!items_.Eof()) {
        if (items_.FieldByName("Group").AsInteger() == 2) {
            items_.Delete();
        } else {
            items_.Next();
        }
    }
    EXPECT_THAT(Walk(), ::testing::ElementsAre("b", "e"));
}

// Triggers that write more than the row a statement names: the rows of
// group 9 go together, and an item goes with its kind. A cursor that wrote
// such a row reads what is stored, never a row that is gone.
class TriggeredWrites : public TableTest {
  protected:
    // The triggers are created after the base schema, and other_, a second cursor on Items, is
    // opened only once they exist.
    void SetUp() override {
        TableTest::SetUp();
        db_->ExecuteScript(R"sql(
            CREATE TRIGGER "Items.group 9 goes together" AFTER DELETE ON "Items"
            WHEN OLD."Group" = 9
            BEGIN DELETE FROM "Items" WHERE "Group" = 9; END;
            CREATE TRIGGER "Kinds.items go with their kind" AFTER DELETE ON "Kinds"
            BEGIN DELETE FROM "Items" WHERE "KindID" = OLD."ID"; END;
        )sql");
        other_.SetDatabase(db_.get());
        other_.Open();
    }
    // Names in record order as stored.
    std::vector<std::string> Stored() {
        std::vector<std::string> names;
        // Reads with a plain statement in rowid order, bypassing any cursor, so it shows exactly
        // what is stored.
        qv::Statement rows(*db_, "SELECT \"Name\" FROM \"Items\" ORDER BY rowid");
        while (rows.Step()) {
            names.push_back(rows.ColumnText(0));
        }
        return names;
    }
    // Both cursors count, walk and show what is stored.
    void ExpectAsStored() {
        const std::vector<std::string> stored = Stored();
        // Both cursors must count the stored rows and stand on a stored row. Only items_ is
        // walked, which also leaves it at Eof.
        for (Table* cursor : {&items_, &other_}) {
            EXPECT_EQ(cursor->RecordCount(), static_cast<int>(stored.size()));
            if (!stored.empty()) {
                EXPECT_THAT(stored, ::testing::Contains(cursor->FieldByName("Name").AsString()))
                    << "the current row is one that is stored";
            }
        }
        EXPECT_EQ(Walk(), stored);
    }
    void SetKind(const char* Name, int Kind) {
        // Sets the KindID of the named row so that the Kinds trigger can delete it.
        ASSERT_TRUE(items_.Locate("Name", Value{std::string(Name)}));
        items_.Edit();
        items_.FieldByName("KindID").SetAsInteger(Kind);
        items_.Post();
    }

    Table other_{"Items"};
};

TEST_F(TriggeredWrites, ADeleteWhoseTriggerTakesOtherRowsOfTheTable) {
    // a, c and d are in group 9, so deleting a makes the trigger delete c and d as well. other_
    // stood on d, which is now gone, and items_ must land on b, the only row left.
    Add({{"a", 9}, {"b", 1}, {"c", 9}, {"d", 9}});
    other_.Last();
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("a")}));
    items_.Delete();
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "b");
    ExpectAsStored();
}

TEST_F(TriggeredWrites, ADeleteWhoseCascadeTookTheRowFirst) {
    Add({{"a", 1}, {"b", 1}, {"c", 1}});
    // a and b get kind 2, so deleting kind 2 deletes both through the trigger.
    SetKind("a", 2);
    SetKind("b", 2);
    // As a data module's cascade does: a statement on the other table,
    // whose trigger deletes this row and its neighbour.
    items_.BeforeDelete = [this](Table& t) {
        // The handler's statement deletes the row about to be deleted, and its neighbour b, before
        // the cursor's own delete runs. items_ must end on c.
        qv::Statement& kind = db_->Cached("DELETE FROM \"Kinds\" WHERE \"ID\" = ?1");
        kind.Bind(1, Value{std::int64_t{t.FieldByName("KindID").AsInteger()}});
        kind.Run();
        db_->Touch("Kinds");
    };
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("a")}));
    items_.Delete();
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "c");
    ExpectAsStored();
}

TEST_F(TriggeredWrites, SeveralWritesBeforeTheNextRead) {
    // Starts with a 1, b 9 and c 9. It then adds d, deletes b (whose trigger also takes c), adds e
    // in group 9 and renames a, all before either cursor reads again. That leaves a2, d and e.
    Add({{"a", 1}, {"b", 9}, {"c", 9}});
    items_.First();
    other_.First();
    // Each write is kept for the next read; one of them took more rows.
    Add({{"d", 1}});
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("b")}));
    items_.Delete();
    Add({{"e", 9}});
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("a")}));
    items_.Edit();
    items_.FieldByName("Name").SetAsString("a2");
    items_.Post();
    ExpectAsStored();
    EXPECT_THAT(Stored(), ::testing::ElementsAre("a2", "d", "e"));
}

TEST_F(TableTest, IdentitiesAreNeverReused) {
    // AUTOINCREMENT keeps the highest identity used. With b deleted, c gets last + 1, and after
    // EmptyTable, d gets last + 2.
    Add({{"a", 1}, {"b", 1}});
    items_.Last();
    const int last = items_.FieldByName("ID").AsInteger();
    items_.Delete();
    Add({{"c", 1}});
    EXPECT_EQ(items_.FieldByName("ID").AsInteger(), last + 1);
    items_.First();
    EXPECT_EQ(items_.LastInsertRowId(), last + 1) << "the insert's identity, wherever the row is";
    items_.EmptyTable();
    EXPECT_TRUE(items_.IsEmpty());
    Add({{"d", 1}});
    EXPECT_EQ(items_.FieldByName("ID").AsInteger(), last + 2);
}

TEST_F(TableTest, TextIsCutToTheFieldSizeByCharacters) {
    items_.Append();
    items_.FieldByName("Name").SetAsString("ÉÉÉÉÉÉÉÉÉÉ");  // ten characters, twenty bytes
    // VARCHAR(8) cuts by characters: eight É of two bytes each, sixteen bytes in all, remain. The
    // cut happens on assignment, before Post.
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "ÉÉÉÉÉÉÉÉ");
    items_.Post();
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "ÉÉÉÉÉÉÉÉ");
    EXPECT_EQ(items_.FieldByName("Name").Size(), 8);
}

TEST_F(TableTest, NumbersAreRangeCheckedAndConverted) {
    items_.Append();
    // Small is declared WORD, taking 0 to 65535, so -1 and 65536 are refused. An integer field
    // refuses a text that is not a number but converts '12'.
    EXPECT_THROW(items_.FieldByName("Small").SetAsInteger(-1), EConvertError);
    EXPECT_THROW(items_.FieldByName("Small").SetAsInteger(65536), EConvertError);
    EXPECT_THROW(items_.FieldByName("Group").SetAsString("twelve"), EConvertError);
    items_.FieldByName("Group").SetAsString("12");
    items_.FieldByName("Flag").SetAsBoolean(true);
    items_.FieldByName("When").SetAsDateTime(45351.75);
    items_.Post();
    EXPECT_EQ(items_.FieldByName("Group").AsInteger(), 12);
    EXPECT_TRUE(items_.FieldByName("Flag").AsBoolean());
    // A true boolean reads as the text 'True'.
    EXPECT_EQ(items_.FieldByName("Flag").AsString(), "True");
    EXPECT_DOUBLE_EQ(items_.FieldByName("When").AsDateTime(), 45351.75);
    // Small was never set: it reads as null, and as 0 through AsInteger.
    EXPECT_TRUE(items_.FieldByName("Small").IsNull());
    EXPECT_EQ(items_.FieldByName("Small").AsInteger(), 0);
}

TEST_F(TableTest, AColumnNamedByDigitsStaysAColumn) {
    items_.Append();
    items_.FieldByName("Name").SetAsString("a");
    // The column named 121 is set and read as an ordinary field.
    items_.FieldByName("121").SetAsInteger(3);
    items_.Post();
    EXPECT_EQ(items_.FieldByName("121").AsInteger(), 3);
    // Brackets name the column, so [121] = 3 matches the one row. In double quotes it is also the
    // column, compared with the number 121, so nothing matches.
    items_.SetFilter("[121] = 3");
    items_.SetFiltered(true);
    EXPECT_EQ(items_.RecordCount(), 1);
    items_.SetFilter("\"121\" = 121");
    EXPECT_EQ(items_.RecordCount(), 0) << "\"121\" must compare the column, not the number";
    items_.SetFiltered(false);
    // Locate treats 121 as a field name as well.
    EXPECT_TRUE(items_.Locate("121", Value{std::int64_t{3}}));
    EXPECT_FALSE(items_.Locate("121", Value{std::int64_t{121}}));
}

TEST_F(TableTest, BlobsRoundTripWholeAndEmpty) {
    // 70000 bytes of the pattern (i * 7) mod 256, with index 5 set to zero as index 0 already is.
    // The whole sequence must come back equal.
    qv::Bytes bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    bytes[5] = 0;
    items_.Append();
    items_.FieldByName("Name").SetAsString("pic");
    items_.FieldByName("Data").SetAsBytes(bytes);
    items_.Post();
    items_.Append();
    items_.FieldByName("Name").SetAsString("empty");
    // An empty byte sequence is stored as an empty blob, which is not null.
    items_.FieldByName("Data").SetAsBytes({});
    items_.Post();
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("pic")}));
    EXPECT_EQ(items_.FieldByName("Data").AsBytes(), bytes);
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("empty")}));
    EXPECT_FALSE(items_.FieldByName("Data").IsNull()) << "an empty blob is not a missing one";
    EXPECT_TRUE(items_.FieldByName("Data").AsBytes().empty());
}

TEST_F(TableTest, LookupFieldsReadAndSetTheirKey) {
    items_.Append();
    items_.FieldByName("Name").SetAsString("a");
    // KindID 2 shows as River. Setting the lookup to Lake writes Kinds ID 1 into KindID.
    items_.FieldByName("KindID").SetAsInteger(2);
    EXPECT_EQ(items_.FieldByName("loKind").AsString(), "River");
    items_.FieldByName("loKind").SetAsString("Lake");
    EXPECT_EQ(items_.FieldByName("KindID").AsInteger(), 1);
    items_.Post();
    EXPECT_EQ(items_.FieldByName("loKind").AsString(), "Lake");
    items_.Edit();
    items_.FieldByName("loKind").SetAsString("Sea");  // no such kind: the key is cleared
    EXPECT_TRUE(items_.FieldByName("KindID").IsNull());
    // The lookup keeps the text it was given even though no kind matches, and Cancel drops the
    // change.
    EXPECT_EQ(items_.FieldByName("loKind").AsString(), "Sea");
    items_.Cancel();
}

TEST_F(TableTest, EditingWhileWalkingVisitsEveryRowOnce) {
    Add({{"a", 3}, {"b", 1}, {"c", 2}});
    // ByGroup order is b 1, c 2, a 3.
    items_.SetIndexName("ByGroup");
    // Changing a non-key field keeps the order.
    std::vector<std::string> seen;
    items_.First();
    while (!items_.Eof()) {
        seen.push_back(items_.FieldByName("Name").AsString());
        // Only Small, which no index uses, changes, so the ByGroup order holds and each row is
        // seen once.
        items_.Edit();
        items_.FieldByName("Small").SetAsInteger(1);
        items_.Post();
        items_.Next();
    }
    EXPECT_THAT(seen, ::testing::ElementsAre("b", "c", "a"));
    // Changing a key field: the row moves and the cursor follows it.
    ASSERT_TRUE(items_.Locate("Name", Value{std::string("b")}));
    items_.Edit();
    // Group 9 moves b from first to last, and RecNo follows it to 3.
    items_.FieldByName("Group").SetAsInteger(9);
    items_.Post();
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "b");
    EXPECT_EQ(items_.RecNo(), 3);
}

TEST_F(TableTest, DataSourcesHearOfChanges) {
    Add({{"a", 1}, {"b", 1}});
    qv::DataSource source(&items_);
    int rows = 0;
    std::vector<std::string> fields;
    // A null field means the row changed; a field means that one field's value changed.
    source.OnDataChange = [&](qv::Field* f) {
        if (f == nullptr) {
            ++rows;
        } else {
            fields.push_back(f->FieldName());
        }
    };
    items_.First();
    items_.Next();
    // First and Next each count as one row change.
    EXPECT_EQ(rows, 2);
    items_.Edit();
    items_.FieldByName("Group").SetAsInteger(2);
    EXPECT_THAT(fields, ::testing::ElementsAre("Group"));
    items_.Cancel();
}

// The change announcement: what one cursor writes reaches every other
// cursor over the table, and over a table whose lookup reads it, once the
// whole operation is committed; the cursor that wrote told its own sources
// already and does not tell them twice.
TEST_F(TableTest, AChangeIsAnnouncedToEveryCursorOnceCommitted) {
    // items_, other and kinds are three cursors on one database. mine and theirs count row-level
    // notices to the sources of items_ and of other.
    Add({{"a", 1}, {"b", 2}});
    Table other("Items");
    other.SetDatabase(db_.get());
    other.Open();
    Table kinds("Kinds");
    kinds.SetDatabase(db_.get());
    kinds.Open();
    int mine = 0, theirs = 0;
    qv::DataSource own(&items_), second(&other);
    own.OnDataChange = [&](qv::Field* f) { mine += f == nullptr ? 1 : 0; };
    second.OnDataChange = [&](qv::Field* f) { theirs += f == nullptr ? 1 : 0; };
    std::vector<std::string> heard;
    const qv::Subscription listening = db_->Subscribe([&](const std::string& table) {
        // sqlite3_get_autocommit returns zero inside an open transaction. An entry marked (open)
        // would therefore mean an announcement made before commit.
        heard.push_back(table + (sqlite3_get_autocommit(db_->Handle()) != 0 ? "" : " (open)"));
    });

    items_.First();
    mine = 0;
    items_.Edit();
    items_.FieldByName("Group").SetAsInteger(7);
    items_.Post();
    EXPECT_EQ(mine, 1) << "the writer's own sources hear it once";
    EXPECT_EQ(theirs, 1) << "another cursor's sources hear it";
    EXPECT_THAT(heard, ::testing::ElementsAre("Items"));

    // A delete whose event deletes a row of another table: each table is
    // announced once, after the whole unit is committed, in name order, and
    // the other cursor's sources hear of the unit once.
    heard.clear();
    theirs = 0;
    // The handler deletes kind 2 through the kinds cursor inside the items delete, so both writes
    // are committed together.
    items_.BeforeDelete = [&](Table&) {
        ASSERT_TRUE(kinds.Locate("ID", Value{std::int64_t{2}}));
        kinds.Delete();
        EXPECT_TRUE(heard.empty()) << "nothing is announced inside the unit";
    };
    items_.Delete();
    EXPECT_THAT(heard, ::testing::ElementsAre("Items", "Kinds"));
    EXPECT_EQ(theirs, 1);

    // A cursor whose lookup reads a table hears of that table's changes.
    other.AddLookupField("loKind", "KindID", "Kinds", "ID", "Name", 20);
    other.Close();
    other.Open();
    theirs = 0;
    kinds.First();
    kinds.Edit();
    kinds.FieldByName("Name").SetAsString("Pond");
    kinds.Post();
    EXPECT_EQ(theirs, 1);

    // A savepoint holds the announcement until it is gone, committed or not.
    heard.clear();
    {
        // The savepoint is destroyed without Release, so the two added rows are rolled back. Items
        // is still announced, and other counts only b, the row left after a was deleted.
        qv::Savepoint unit(*db_);
        Add({{"c", 3}, {"d", 4}});
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_THAT(heard, ::testing::ElementsAre("Items")) << "rolled back: views re-read";
    EXPECT_EQ(other.RecordCount(), 1);
}

TEST_F(TableTest, AListenerThatRaisesStopsNeitherTheWriteNorTheOthers) {
    int heard = 0;
    // The first listener throws on every announcement. The second must still hear it, and the
    // write must succeed.
    const qv::Subscription failing =
        db_->Subscribe([](const std::string&) { throw Exception("view gone"); });
    auto later =
        std::make_unique<qv::Subscription>(db_->Subscribe([&](const std::string&) { ++heard; }));
    EXPECT_NO_THROW(Add({{"a", 1}}));
    EXPECT_EQ(heard, 1);
    // Destroying the second subscription ends it, so the next write is not counted.
    later.reset();
    Add({{"b", 1}});
    EXPECT_EQ(heard, 1) << "an ended subscription hears nothing";
    // A subscription may outlive its database.
    qv::Subscription last = db_->Subscribe([](const std::string&) {});
    // The cursor is closed before the database is destroyed. Reset on a subscription whose
    // database is gone must still work.
    items_.Close();
    db_.reset();
    last.Reset();
}

// A control that holds a value it has not written yet (a grid's open cell
// editor) writes it whenever the table is about to post or leave the row.
TEST_F(TableTest, AControlWritesWhatItHoldsBeforeEveryPostAndMove) {
    Add({{"a", 1}, {"b", 1}});
    qv::DataSource editor(&items_);
    std::string held;
    // Stands in for a control that holds an unwritten value. If it holds one, it puts the cursor
    // in Edit and writes the value.
    editor.OnUpdateRecord = [&] {
        if (!held.empty()) {
            items_.Edit();
            items_.FieldByName("Name").SetAsString(held);
            held.clear();
        }
    };
    items_.First();
    held = "typed";
    items_.Next();  // the move posts it first
    EXPECT_EQ(items_.FieldByName("Name").AsString(), "b");
    held = "again";
    items_.Post();  // from browse state too
    EXPECT_EQ(items_.State(), qv::DataSetState::Browse);
    // a got 'typed' through the move, and b got 'again' through the Post made from Browse.
    EXPECT_THAT(Walk(), ::testing::ElementsAre("typed", "again"));
}

TEST_F(TableTest, FieldNamesCompareWithoutRegardToCase) {
    Add({{"a", 1}});
    // A field name is found whatever its case, and FieldName gives it as declared. For a missing
    // name FieldByName throws, while FindField returns nullptr.
    EXPECT_EQ(items_.FieldByName("nAmE").FieldName(), "Name");
    EXPECT_THROW(items_.FieldByName("Missing"), qv::DatabaseError);
    EXPECT_EQ(items_.FindField("Missing"), nullptr);
}

// ------------------------------------------- the rows follow the writes

// A cursor in one order over 300 rows, written through: each write is
// followed by the cursor's rows without reading the table again (a binary
// search reads a few rows), and the cursor then walks exactly what a cursor
// that reads the table afresh walks.
struct FollowCase {
    // An empty index means record order, and an empty filter leaves filtering off.
    const char* name;
    const char* index;
    const char* filter;  // "" for none
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

class TheRowsFollow : public TableTest, public ::testing::WithParamInterface<FollowCase> {
  protected:
    // Names in the order of a fresh cursor in the same order and filter.
    std::vector<std::string> Fresh() {
        // A new cursor opened after the writes reads the table afresh, which gives the expected
        // walk.
        Table fresh("Items");
        fresh.SetDatabase(db_.get());
        fresh.SetIndexName(GetParam().index);
        fresh.SetFilter(GetParam().filter);
        fresh.SetFiltered(*GetParam().filter != '\0');
        fresh.Open();
        std::vector<std::string> names;
        while (!fresh.Eof()) {
            names.push_back(fresh.FieldByName("Name").AsString());
            fresh.Next();
        }
        return names;
    }
    // The rows the write read, and those its cursor reads to know its
    // position afterwards.
    std::uint64_t RowsReadBy(const std::function<void()>& Write) {
        const std::uint64_t before = db_->RowsRead();
        Write();
        // RecNo is called after the write so that working out the position is counted with it.
        items_.RecNo();
        return db_->RowsRead() - before;
    }
};

TEST_P(TheRowsFollow, EveryWriteWithoutReadingTheTable) {
    // Adds 300 rows in one savepoint and releases it before the cursor is set up. Groups (i * 7) %
    // 13 spread the rows over 0 to 12 with many ties.
    qv::Savepoint quick(*db_);
    for (int i = 0; i < 300; ++i) {
        Add({{"n" + std::to_string(1000 + i), (i * 7) % 13}});
    }
    quick.Release();
    items_.SetIndexName(GetParam().index);
    items_.SetFilter(GetParam().filter);
    items_.SetFiltered(*GetParam().filter != '\0');
    items_.First();
    const std::uint64_t bound = 24;  // a binary search over 300 rows reads about 9
    const auto locate = [this](const char* Name) {
        ASSERT_TRUE(items_.Locate("Name", Value{std::string(Name)}));
    };
    EXPECT_LE(RowsReadBy([&] { Add({{"new1", 5}}); }), bound) << "insert";
    EXPECT_EQ(Walk(), Fresh());
    // In the Filtered case, n1100 has group 700 % 13 = 11, n1200 has 9 and n1150 has 10. All are
    // above 4, so Locate finds each. Setting n1100 to group 2 then takes it out of the filter.
    locate("n1100");
    EXPECT_LE(RowsReadBy([&] {
                  items_.Edit();
                  items_.FieldByName("Group").SetAsInteger(2);
                  items_.FieldByName("When").SetAsFloat(7.5);
                  items_.Post();
              }),
              bound)
        << "a changed key";
    EXPECT_EQ(Walk(), Fresh());
    locate("n1200");
    EXPECT_LE(RowsReadBy([&] {
                  items_.Edit();
                  // The key is written with its own value.
                  items_.FieldByName("Group").SetAsInteger(items_.FieldByName("Group").AsInteger());
                  items_.FieldByName("Small").SetAsInteger(4);
                  items_.Post();
              }),
              bound)
        << "a key written unchanged";
    EXPECT_EQ(Walk(), Fresh());
    locate("n1150");
    // After the delete, the cursor keeps the same position, now held by the following row. fresh
    // lists names by RecNo, which counts from one.
    const int position = items_.RecNo();
    EXPECT_LE(RowsReadBy([&] { items_.Delete(); }), bound) << "delete";
    // The cursor is on the row that followed the deleted one.
    const std::vector<std::string> fresh = Fresh();
    EXPECT_EQ(items_.RecNo(), position);
    EXPECT_EQ(items_.FieldByName("Name").AsString(),
              fresh.at(static_cast<std::size_t>(position - 1)));
    EXPECT_EQ(Walk(), fresh);
}

INSTANTIATE_TEST_SUITE_P(Orders, TheRowsFollow,
                         ::testing::Values(FollowCase{"RecordOrder", "", ""},
                                           FollowCase{"Name", "ByName", ""},
                                           FollowCase{"GroupWithTies", "ByGroup", ""},
                                           FollowCase{"GroupDescending", "ByGroupDesc", ""},
                                           FollowCase{"TwoFields", "ByGroupWhen", ""},
                                           FollowCase{"Filtered", "ByGroup", "Group > 4"}),
                         [](const auto& orderCase) { return std::string(orderCase.param.name); });

TEST_F(TableTest, AnOrderWithoutAnIndexOfItsOwn) {
    Add({{"d", 2}, {"a", 1}, {"c", 2}, {"b", 1}});
    Table t("Items");
    t.SetDatabase(db_.get());
    qv::IndexDef reverse{"GroupWhenReversed", {{"Group", true}, {"When", true}}};
    // Both fields are marked true, and the walk must be the exact reverse of the schema's
    // ByGroupWhen order.
    t.DefineOrder(reverse);
    // The schema's own index of a name takes the place of a defined one.
    t.DefineOrder(qv::IndexDef{"ByName", {{"Group"}}});
    t.Open();
    EXPECT_THAT(t.IndexNames(), ::testing::Contains(std::string("GroupWhenReversed")));
    items_.SetIndexName("ByGroupWhen");
    std::vector<std::string> forward = Walk();
    t.SetIndexName("GroupWhenReversed");
    std::vector<std::string> backward;
    for (t.First(); !t.Eof(); t.Next()) {
        backward.push_back(t.FieldByName("Name").AsString());
    }
    EXPECT_EQ(backward, std::vector<std::string>(forward.rbegin(), forward.rend()));
    t.SetIndexName("ByName");
    t.First();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "a");

    Table wrong("Items");
    wrong.SetDatabase(db_.get());
    // An order on a field the table lacks is refused at Open, and the message names that field.
    wrong.DefineOrder(qv::IndexDef{"Broken", {{"NoSuchField"}}});
    try {
        wrong.Open();
        ADD_FAILURE() << "an order of a missing field was taken";
    } catch (const qv::DatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("NoSuchField"));
    }
}

// One rule reads a value as an integer: a field reads it, a statement
// reads it, and an integer field takes it, alike (a value beyond 32 bits is
// cut when read and refused when set).
TEST_F(TableTest, TheIntegerReadingOfAStatementIsTheFieldsOwn) {
    // Small holds an integer, two halves, a padded signed text, null, a blob, and 4294967299,
    // which is 2^32 + 3 and so beyond 32 bits.
    db_->ExecuteScript(R"sql(
        INSERT INTO "Items" ("Name", "Small") VALUES
          ('int', 3), ('half', 2.5), ('minushalf', -2.5), ('text', ' +7 '), ('null', NULL),
          ('blob', X'01'), ('wide', 4294967299);
    )sql");
    items_.SetIndexName("ByName");
    for (items_.First(); !items_.Eof(); items_.Next()) {
        // The statement is fetched from the cache by its text on each pass. It is reset before the
        // next pass binds it again.
        qv::Statement& s = db_->Cached(std::string("SELECT ") + qv::kAsIntegerFunction +
                                       "(\"Small\") FROM \"Items\" WHERE \"Name\" = ?1");
        s.Bind(1, items_.FieldByName("Name").AsValue());
        ASSERT_TRUE(s.Step());
        const std::string name = items_.FieldByName("Name").AsString();
        // The SQL function and the field must read each value as the same integer.
        EXPECT_EQ(s.ColumnInt(0), items_.FieldByName("Small").AsInteger()) << name;
        const qv::Value value = items_.FieldByName("Small").AsValue();
        s.Reset();
        items_.Edit();
        // Setting the integer field Group from the blob or the wide value is refused. The other
        // values set it to what Int32Value gives.
        if (name == "blob" || name == "wide") {
            EXPECT_THROW(items_.FieldByName("Group").SetValue(value), EConvertError) << name;
        } else {
            items_.FieldByName("Group").SetValue(value);
            EXPECT_EQ(items_.FieldByName("Group").AsInteger(), qv::Int32Value(value)) << name;
        }
        items_.Cancel();
    }
    // Added after the loop so the loop never meets it. 'seven' is not an integer, so the UPDATE
    // must fail on it.
    db_->ExecuteScript(R"sql(INSERT INTO "Items" ("Name", "Small") VALUES ('word', 'seven');)sql");
    try {
        db_->Cached(std::string("UPDATE \"Items\" SET \"Group\" = ") + qv::kAsIntegerFunction +
                    "(\"Small\")")
            .Run();
        ADD_FAILURE() << "a text that is no number was read as one";
    } catch (const qv::DatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("'seven' is not a valid integer value"));
    }
    // Eight rows: the seven above and word.
    EXPECT_EQ(items_.RecordCount(), 8);
    qv::Statement& set = db_->Cached("SELECT count(*) FROM \"Items\" WHERE \"Group\" IS NOT NULL");
    ASSERT_TRUE(set.Step());
    // Group is null on all eight rows, so the failed UPDATE changed none of them, including rows
    // it reached before 'word'.
    EXPECT_EQ(set.ColumnInt(0), 0) << "the failed statement must have written nothing";
    set.Reset();
}

// ------------------------------------------------------ opening failures

class OpenFailures : public ::testing::Test {
  protected:
    qvtest::TempFolder folder_;
};

TEST_F(OpenFailures, AMissingTableIsNamed) {
    auto db = qv::Database::Create(folder_ / "a.db");
    Table t("tblNothing");
    t.SetDatabase(db.get());
    try {
        // Open on a missing table throws with the table's name and leaves the cursor inactive.
        t.Open();
        FAIL();
    } catch (const qv::DatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("tblNothing"));
    }
    EXPECT_FALSE(t.Active());
}

TEST_F(OpenFailures, AMissingFileIsNamedAndNotCreated) {
    const std::string path = folder_ / "missing.db";
    try {
        // Open does not create a file that is missing.
        qv::Database::Open(path);
        FAIL();
    } catch (const qv::DatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("does not exist"));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(OpenFailures, ADamagedFileIsReported) {
    const std::string path = folder_ / "damaged.db";
    // 4096 bytes of 'x' do not make a database header.
    std::ofstream(path) << std::string(4096, 'x');
    try {
        qv::Database::Open(path);
        FAIL();
    } catch (const qv::DatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("damaged"));
    }
}

TEST_F(OpenFailures, ANewFileIsForItsOwnerOnly) {
    const std::string path = folder_ / "new.db";
    qv::Database::Create(path);
    const auto perms = std::filesystem::status(path).permissions();
    using std::filesystem::perms;
    // No read, write or execute bit is set for group or others.
    EXPECT_EQ(perms & (perms::group_all | perms::others_all), perms::none);
}

// ---------------------------------------------------------- pure helpers

struct FoldCase {
    const char* a;
    const char* b;
    int sign;
};

class CompareTextNoCase : public ::testing::TestWithParam<FoldCase> {};

TEST_P(CompareTextNoCase, ComparesByFoldedCharacters) {
    const FoldCase c = GetParam();
    const int r = qv::CompareTextNoCase(c.a, c.b);
    // (r > 0) - (r < 0) maps any result to -1, 0 or 1, so only the sign is checked, in both
    // argument orders.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    const int back = qv::CompareTextNoCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << "the order must be antisymmetric";
}

// 'ab' sorts after its prefix 'A', 'Z' sorts before 'é', and accented and Cyrillic capitals fold
// like plain ones.
INSTANTIATE_TEST_SUITE_P(
    Texts, CompareTextNoCase,
    ::testing::Values(FoldCase{"Québec", "QUÉBEC", 0}, FoldCase{"ohio", "OHIO", 0},
                      FoldCase{"", "", 0}, FoldCase{"a", "B", -1}, FoldCase{"ab", "A", 1},
                      FoldCase{"Straße", "STRASSE", 1},  // simple folding: ß stays ß
                      FoldCase{"Ärger", "ärger", 0}, FoldCase{"Z", "é", -1},
                      FoldCase{"Москва", "МОСКВА", 0}));

TEST(CutToChars, NeverSplitsACharacter) {
    // Counts are in UTF-8 characters. 'aé' is three bytes but two characters and stays whole, and
    // 'éé' cut to one character keeps two bytes. A count above the length changes nothing, and
    // Québec is seven bytes but six characters.
    EXPECT_EQ(qv::CutToChars("abc", 2), "ab");
    EXPECT_EQ(qv::CutToChars("aé", 2), "aé");
    EXPECT_EQ(qv::CutToChars("éé", 1), "é");
    EXPECT_EQ(qv::CutToChars("abc", 0), "");
    EXPECT_EQ(qv::CutToChars("a", 50), "a");
    EXPECT_EQ(qv::CharCount("Québec"), 6u);
}

struct FilterCase {
    const char* text;
    std::size_t conditions;
    const char* firstField;
    const char* firstOp;
};

class ParseSimpleFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ParseSimpleFilter, Parses) {
    const FilterCase c = GetParam();
    const auto parsed = qv::ParseSimpleFilter(c.text);
    ASSERT_EQ(parsed.size(), c.conditions) << c.text;
    // With no conditions there is nothing more to compare.
    if (c.conditions > 0) {
        EXPECT_EQ(parsed[0].field, c.firstField);
        EXPECT_EQ(parsed[0].op, c.firstOp);
    }
}

// Empty or blank text gives no conditions. Brackets and double quotes around a field are removed,
// and operators may stand without spaces.
INSTANTIATE_TEST_SUITE_P(Texts, ParseSimpleFilter,
                         ::testing::Values(FilterCase{"", 0, "", ""}, FilterCase{"   ", 0, "", ""},
                                           FilterCase{"CountryCode = 4", 1, "CountryCode", "="},
                                           FilterCase{"IDState = -12", 1, "IDState", "="},
                                           FilterCase{"[121]<>3 AND Name='x'", 2, "121", "<>"},
                                           FilterCase{"\"My Field\" >= 2.5 and a<=1 and b>0", 3,
                                                      "My Field", ">="}));

TEST(ParseSimpleFilterValues, KeepTheirTypes) {
    const auto parsed = qv::ParseSimpleFilter("a = 4 and b = 2.5 and c = 'it''s'");
    ASSERT_EQ(parsed.size(), 3u);
    // Integers stay int64, decimals become double, and quoted text becomes a string with each
    // doubled quote made one.
    EXPECT_EQ(std::get<std::int64_t>(parsed[0].value), 4);
    EXPECT_DOUBLE_EQ(std::get<double>(parsed[1].value), 2.5);
    EXPECT_EQ(std::get<std::string>(parsed[2].value), "it's");
}

class ParseSimpleFilterFaults : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseSimpleFilterFaults, AreRefused) {
    EXPECT_THROW(qv::ParseSimpleFilter(GetParam()), qv::DatabaseError) << GetParam();
}

// These are refused: a field with no operator, an operator with no value or no field, two
// conditions without 'and', 'or', an unclosed quote, a number followed by letters, a second
// statement and an unclosed bracket.
INSTANTIATE_TEST_SUITE_P(Texts, ParseSimpleFilterFaults,
                         ::testing::Values("CountryCode", "CountryCode =", "= 4", "a = 4 b = 5",
                                           "a = 4 or b = 5", "a = 'open", "a = 4x",
                                           "a = 1; DROP TABLE t", "[a = 1"));

}  // namespace
