/*
 * Checks what deleting a state, zone, location or map link through the data module's cursors takes
 * with it, and how the database guards the same links. The fixture stores two states linked to
 * zones and four locations, each with a linked map, two results and two weather rows;
 * ExpectLocation checks all of a location's rows together. Tests cover which rows go, that a
 * failure partway leaves every row, that a large cascade stays within a bound on statements run
 * and rows read, that each written table is announced once afterward, and that the database
 * refuses rows naming what is not stored and deletes that would strand dependants.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "datastore/table_changes.h"
#include "tests/support/dm_fixture.h"

namespace {

class Cascades : public qvtest::DataModuleTest {
  protected:
    // Two states with a zone each, two locations in each, every location
    // with a map, two results and two weather rows.
    void SetUp() override {
        // The base SetUp runs first so that dm_ exists before any row is added.
        DataModuleTest::SetUp();
        ohio_ = AddState("Ohio", 0);
        maine_ = AddState("Maine", 0);
        eastern_ = AddZone("Eastern");
        central_ = AddZone("Central");
        // Ohio is linked to Eastern only and Maine to both zones, so deleting Ohio drops one link
        // and deleting Central drops one.
        Link(ohio_, eastern_);
        Link(maine_, central_);
        Link(maine_, eastern_);
        const TDateTime day = EncodeDate(2024, 3, 11);
        // A location's zone is set directly, not taken from its state's links: Grand sits in Ohio
        // but in Central, so the state and zone cascades take different locations (0 and 1 against
        // 1, 2 and 3).
        for (const auto& [name, state, zone] :
             {std::tuple{"Erie", ohio_, eastern_}, std::tuple{"Grand", ohio_, central_},
              std::tuple{"Sebago", maine_, central_}, std::tuple{"Moose", maine_, central_}}) {
            const int id = AddLocationRow(name, state, zone);
            locations_.push_back(id);
            maps_.push_back(AddLinkedMap(id));
            AddResult(id, day);
            AddResult(id, day + 1);
            AddWeather(id, day, 2);
            AddWeather(id, day + 1, 3);
        }
    }

    // The location's row, its map link and map, its two results and two
    // weather rows: all kept or all gone.
    void ExpectLocation(int index, bool kept) {
        const int id = locations_[index];
        // With one at 1 or 0 the same counts expect the rows present or absent; results and
        // weather have two rows per location.
        const int one = kept ? 1 : 0;
        SCOPED_TRACE("location " + std::to_string(index) + (kept ? " kept" : " gone"));
        EXPECT_EQ(Count(dm_->tblLocations, "ID", id), one);
        EXPECT_EQ(Count(dm_->tblLocationMaps, "IDLocation", id), one);
        EXPECT_EQ(Count(dm_->tblMaps, "ID", maps_[index]), one);
        EXPECT_EQ(Count(dm_->tblResults, "IDLocation", id), 2 * one);
        EXPECT_EQ(Count(dm_->tblWeather, "IDLocation", id), 2 * one);
    }
    void ExpectLocationGone(int index) { ExpectLocation(index, false); }
    void ExpectLocationKept(int index) { ExpectLocation(index, true); }

    int ohio_ = 0, maine_ = 0, eastern_ = 0, central_ = 0;
    // Kept in step: maps_[i] is the map linked to locations_[i].
    std::vector<int> locations_, maps_;
};

TEST_F(Cascades, ALocationTakesItsMapsResultsAndWeather) {
    // A filter on a dependant table must not hide rows from the cascade.
    dm_->tblResults.SetFilter("IDLocation = 0");
    // The filter "IDLocation = 0" hides every fixture result from this cursor.
    dm_->tblResults.SetFiltered(true);
    ASSERT_TRUE(dm_->tblLocations.Locate("ID", qv::Value{std::int64_t{locations_[0]}}));
    dm_->tblLocations.Delete();
    ExpectLocationGone(0);
    for (int i = 1; i < 4; ++i) {
        ExpectLocationKept(i);
    }
    // The cascade switches the filter off and does not switch it back on.
    EXPECT_FALSE(dm_->tblResults.Filtered()) << "the cascade leaves the filter off";
}

TEST_F(Cascades, AMapLinkTakesItsMap) {
    ASSERT_TRUE(dm_->tblLocationMaps.Locate("IDLocation", qv::Value{std::int64_t{locations_[1]}}));
    dm_->tblLocationMaps.Delete();
    // Deleting a link deletes the map it names but never the location, and another location's map
    // stays.
    EXPECT_EQ(Count(dm_->tblMaps, "ID", maps_[1]), 0);
    EXPECT_EQ(Count(dm_->tblLocations, "ID", locations_[1]), 1);
    EXPECT_EQ(Count(dm_->tblMaps, "ID", maps_[0]), 1);
}

TEST_F(Cascades, AStateTakesItsLocationsAndLinks) {
    ASSERT_TRUE(dm_->tblStates.Locate("ID", qv::Value{std::int64_t{ohio_}}));
    dm_->tblStates.Delete();
    ExpectLocationGone(0);
    ExpectLocationGone(1);
    ExpectLocationKept(2);
    ExpectLocationKept(3);
    // Worked counts: Ohio had one zone link and Maine two, and deleting a state deletes no zone.
    EXPECT_EQ(Count(dm_->tblStateTZ, "IDState", ohio_), 0);
    EXPECT_EQ(Count(dm_->tblStateTZ, "IDState", maine_), 2);
    EXPECT_EQ(Count(dm_->tblTZ, "ID", eastern_), 1) << "zones stay";
}

TEST_F(Cascades, AZoneTakesItsLocationsAndLinks) {
    ASSERT_TRUE(dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{central_}}));
    dm_->tblTZ.Delete();
    ExpectLocationKept(0);
    ExpectLocationGone(1);
    ExpectLocationGone(2);
    ExpectLocationGone(3);
    // Central's only link was Maine's; Eastern keeps Ohio's and Maine's.
    EXPECT_EQ(Count(dm_->tblStateTZ, "IDTZ", central_), 0);
    EXPECT_EQ(Count(dm_->tblStateTZ, "IDTZ", eastern_), 2);
    EXPECT_EQ(Count(dm_->tblStates, "ID", maine_), 1) << "states stay";
}

TEST_F(Cascades, AFailureInsideTheCascadeLeavesEverything) {
    // The weather step fails after maps and results were deleted.
    dm_->Database()->ExecuteScript(
        "CREATE TRIGGER \"fails\" BEFORE DELETE ON \"tblWeather\" "
        "BEGIN SELECT RAISE(ABORT, 'disk gone'); END;");
    ASSERT_TRUE(dm_->tblStates.Locate("ID", qv::Value{std::int64_t{ohio_}}));
    // The trigger aborts any delete on tblWeather, so the error comes after earlier steps already
    // ran, and all of them must be undone together; the error reaches the caller as Exception.
    EXPECT_THROW(dm_->tblStates.Delete(), Exception);
    for (int i = 0; i < 4; ++i) {
        ExpectLocationKept(i);
    }
    EXPECT_EQ(Count(dm_->tblStates, "ID", ohio_), 1);
    EXPECT_EQ(Count(dm_->tblStateTZ, "IDState", ohio_), 1);
}

// However many places a country holds, deleting it runs a few statements
// (one a table) and reads no table whole: nothing per place or per day.
TEST_F(Cascades, ACountryOfManyPlacesGoesInAFewStatements) {
    const int country = AddState("Bench Country", 4, "c");
    Link(country, central_);
    const TDateTime day = EncodeDate(2024, 3, 11);
    std::vector<int> places;
    {
        // The savepoint only speeds up the setup; releasing it keeps the rows.
        qv::Savepoint quick(*dm_->Database());
        for (int i = 0; i < 150; ++i) {
            places.push_back(AddLocationRow("Bench " + std::to_string(i), country, central_));
            AddLinkedMap(places.back());
            AddResult(places.back(), day);
            AddResult(places.back(), day + 1);
            AddWeather(places.back(), day, 2);
        }
        quick.Release();
    }
    std::vector<int> told;
    // The callback receives the deleted location IDs; the vector comparison below also requires
    // them in the order the places were added.
    dm_->LocationsDeletedByCascade = [&told](const std::vector<int>& IDs) { told = IDs; };
    ASSERT_TRUE(dm_->tblStates.Locate("ID", qv::Value{std::int64_t{country}}));
    qv::Database& db = *dm_->Database();
    // The counters are read just before Delete, so only the cascade's own statements and rows are
    // counted.
    const std::uint64_t statements = db.StatementsRun();
    const std::uint64_t rows = db.RowsRead();
    dm_->tblStates.Delete();
    EXPECT_LE(db.StatementsRun() - statements, 40u);
    // Reading each of the 150 IDs once is allowed, plus 40 rows more; a lookup per place or per
    // day would pass the bound.
    EXPECT_LE(db.RowsRead() - rows, 150u + 40u) << "the places' IDs, and a few rows besides";
    EXPECT_EQ(told, places);
    for (const int id : places) {
        // ASSERT stops at the first place that still has any row.
        ASSERT_EQ(Count(dm_->tblLocations, "ID", id) + Count(dm_->tblResults, "IDLocation", id) +
                      Count(dm_->tblWeather, "IDLocation", id) +
                      Count(dm_->tblLocationMaps, "IDLocation", id),
                  0);
    }
    // All 150 linked maps went, so only the four fixture maps remain.
    EXPECT_EQ(dm_->tblMaps.RecordCount(), 4) << "the maps of the four places of the fixture";
    for (int i = 0; i < 4; ++i) {
        ExpectLocationKept(i);
    }
}

// The data module's signal: every table that the cascade wrote, once, after
// the whole deletion is stored, when the module's own cursors show it.
TEST_F(Cascades, EveryTableACascadeWroteIsAnnouncedOnceAfterItIsStored) {
    std::vector<TTableId> heard;
    std::vector<int> statesSeen;
    // Each signal records the table and how many states the module's cursor shows at that moment,
    // to tell when it fired.
    QObject::connect(&dm_->TableChanges(), &TTableChanges::TableChanged, [&](TTableId Table) {
        heard.push_back(Table);
        statesSeen.push_back(dm_->tblStates.RecordCount());
    });
    ASSERT_TRUE(dm_->tblStates.Locate("ID", qv::Value{std::int64_t{ohio_}}));
    dm_->tblStates.Delete();
    using enum TTableId;
    // UnorderedElementsAre with exactly these seven also rules out repeats and any table that was
    // not written, such as tblTZ.
    EXPECT_THAT(
        heard, ::testing::UnorderedElementsAre(tblStates, tblStateTZ, tblLocations, tblLocationMaps,
                                               tblMaps, tblResults, tblWeather));
    // With Ohio deleted and Maine left, each signal seeing one state shows that none fired before
    // the deletion was stored and visible to the cursor.
    EXPECT_THAT(statesSeen, ::testing::Each(1)) << "Maine is left";
}

// The database itself refuses a row that names what is not stored, whoever
// writes it (here straight through the table layer, past the data module's
// own checks), and a "none" of the field stays writable.
struct ReferenceCase {
    const char* table;
    const char* field;
    std::int64_t none;  // a stored "none" besides no value (0: only no value)
    const char* refusal;
};

// Gives each case a readable table.field name in test output.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.table << "." << c.field;
}

class References : public Cascades, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(References, ARowThatNamesNothingIsRefusedByTheDatabase) {
    const ReferenceCase c = GetParam();
    qv::Table t(c.table);  // a cursor of its own: no event of the module runs
    t.SetDatabase(dm_->Database());
    t.Open();
    const int before = t.RecordCount();
    // Insert first, then update: Edit in the second pass works on the row the first pass posted,
    // so exactly one row is added.
    for (const bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insert" : "update");
        insert ? t.Append() : t.Edit();
        // 987654 is an ID that no fixture row has.
        t.FieldByName(c.field).SetAsInteger(987654);
        try {
            t.Post();
            ADD_FAILURE() << "stored";
        } catch (const qv::DatabaseError& e) {
            // The message must match exactly, with the "Key violation: " prefix.
            EXPECT_EQ(e.Message(), std::string("Key violation: ") + c.refusal);
        }
        // Clearing the field leaves no value, which must be accepted; where the case has a stored
        // none, that value is written instead.
        t.FieldByName(c.field).Clear();
        if (c.none != 0) {
            t.FieldByName(c.field).SetAsInteger(c.none);
        }
        EXPECT_NO_THROW(t.Post()) << "a row that names none";
    }
    EXPECT_EQ(t.RecordCount(), before + 1);
}

// Only the zone and state references in tblStateTZ and the zone in tblLocations have a stored
// none, -1; the other fields accept only no value.
INSTANTIATE_TEST_SUITE_P(
    EveryReference, References,
    ::testing::Values(ReferenceCase{"tblStateTZ", "IDState", -1,
                                    "The link names a state or country that is not stored."},
                      ReferenceCase{"tblStateTZ", "IDTZ", -1,
                                    "The link names a time zone that is not stored."},
                      ReferenceCase{"tblLocations", "IDState", 0,
                                    "The location names a state or country that is not stored."},
                      ReferenceCase{"tblLocations", "TZ", -1,
                                    "The location names a time zone that is not stored."},
                      ReferenceCase{"tblResults", "IDLocation", 0,
                                    "The result names a location that is not stored."},
                      ReferenceCase{"tblWeather", "IDLocation", 0,
                                    "The weather row names a location that is not stored."},
                      ReferenceCase{"tblLocationMaps", "IDLocation", 0,
                                    "The map link names a location that is not stored."},
                      ReferenceCase{"tblLocationMaps", "IDMap", 0,
                                    "The map link names a map that is not stored."}),
    [](const ::testing::TestParamInfo<ReferenceCase>& c) {
        // Test names become table_field, such as tblStateTZ_IDState, so no two cases may share a
        // table and field.
        return std::string(c.param.table) + "_" + c.param.field;
    });

TEST_F(Cascades, ANamedRowCannotGoWithoutItsDependantsButItsCascadeTakesThem) {
    // Straight through a cursor of its own, no cascade runs: refused.
    for (const auto& [table, id] : {std::pair{"tblStates", ohio_}, std::pair{"tblTZ", eastern_},
                                    std::pair{"tblLocations", locations_[0]}}) {
        SCOPED_TRACE(table);
        qv::Table t(table);
        t.SetDatabase(dm_->Database());
        t.Open();
        ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
        // Each of these rows has fixture dependants, and a bare cursor runs no cascade, so the
        // database refuses the delete and the row stays.
        EXPECT_THROW(t.Delete(), qv::DatabaseError);
        EXPECT_EQ(Count(t, "ID", id), 1);
    }
    // The refused deletes left every row of Erie in place.
    ExpectLocationKept(0);
    // The module's own delete runs the cascade first.
    ASSERT_TRUE(dm_->tblStates.Locate("ID", qv::Value{std::int64_t{ohio_}}));
    EXPECT_NO_THROW(dm_->tblStates.Delete());
    ExpectLocationGone(0);
}

}  // namespace
