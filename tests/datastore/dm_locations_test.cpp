/*
 * Checks the data module's location and map operations: adding a location with its state's zone
 * and a unique name, lookups by ID and by name, missing-value flags on the current row, storing
 * and loading map pictures, filling the locations combo, and weather and result lookups.
 * FakeGraphic carries raw bytes through the map calls and can fail partway through a save or on a
 * load. Locations are added through the fixture's Add overloads, which pass the name by reference
 * because AddLocation may rewrite it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/dm_fixture.h"

namespace {

// A picture that is just its bytes; it can be told to fail half-way.
class FakeGraphic : public TGraphic {
  public:
    explicit FakeGraphic(std::vector<std::uint8_t> content = {}) : bytes(std::move(content)) {}
    void SaveToStream(std::vector<std::uint8_t>& stream) const override {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // With failAfter at n, bytes 0 to n-1 are written before the throw, and -1 never
            // fails; failAfter 2 on {1,2,3,4} writes 1 and 2.
            if (failAfter >= 0 && static_cast<int>(i) == failAfter) {
                throw Exception("cannot save");
            }
            stream.push_back(bytes[i]);
        }
    }
    void LoadFromStream(const std::vector<std::uint8_t>& stream) override {
        // A leading 0xFF marks a damaged picture, and an empty stream loads as no bytes.
        if (!stream.empty() && stream[0] == 0xFF) {
            throw Exception("damaged picture");
        }
        bytes = stream;
    }
    std::vector<std::uint8_t> bytes;
    int failAfter = -1;
};

class Locations : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        ohio_ = AddState("Ohio", 0);
        eastern_ = AddZone("Eastern");
        central_ = AddZone("Central");
    }
    // The reference lets tests see the name AddLocation stored; city, coordinates and an offset of
    // 0 are fixed.
    int Add(std::string& name, int state) {
        return dm_->AddLocation(name, "Toledo", state, 41.6, -83.5, 0);
    }
    int Add(const char* name) {
        std::string n = name;
        // A writable copy, since a literal cannot take the rewritten name.
        return Add(n, ohio_);
    }
    int ohio_ = 0, eastern_ = 0, central_ = 0;
};

TEST_F(Locations, AddStoresTheRowWithItsStateAndZone) {
    // Ohio is linked to Central only, so the new location takes Central.
    Link(ohio_, central_);
    std::string name = "Maumee Bay";
    const int id = dm_->AddLocation(name, "Oregon", ohio_, 41.68, -83.37, 3);
    // A name that is free comes back unchanged.
    EXPECT_EQ(name, "Maumee Bay");
    EXPECT_EQ(dm_->GetLocationName(id), "Maumee Bay");
    EXPECT_EQ(dm_->GetLocationCity(id), "Oregon");
    EXPECT_EQ(dm_->GetLocationState(id), "Ohio");
    EXPECT_EQ(dm_->GetLocationIDState(id), ohio_);
    EXPECT_EQ(dm_->GetLocationTZ(id), central_);
    EXPECT_FALSE(dm_->GetLocationWeatherOK(id));
    // AddLocation leaves tblLocations on the new row, so its fields are read straight from the
    // cursor.
    EXPECT_EQ(dm_->tblLocations.FieldByName("Offset").AsInteger(), 3);
    EXPECT_DOUBLE_EQ(dm_->tblLocations.FieldByName("Lon").AsFloat(), -83.37);
}

TEST_F(Locations, TakeTheStatesFirstLinkedZoneWhateverTheGridOrder) {
    Link(ohio_, eastern_);
    Link(ohio_, central_);  // "Central" sorts first by name
    // Sorting the grid by zone name puts Central first; the zone must still follow link order, and
    // the grid's index and filter must be left as they were.
    dm_->tblStateTZ.SetIndexName("IdxTZName");
    const int id = Add("Erie");
    EXPECT_EQ(dm_->GetLocationTZ(id), eastern_);
    EXPECT_EQ(dm_->tblStateTZ.IndexName(), "IdxTZName") << "the grid keeps its order";
    EXPECT_FALSE(dm_->tblStateTZ.Filtered());
}

TEST_F(Locations, AStateWithoutZonesGivesZoneZeroWhichIsMissing) {
    const int id = Add("Erie");
    // The stored zone is 0, unlike the -1 that a missing location reads as.
    EXPECT_EQ(dm_->GetLocationTZ(id), 0);
    ASSERT_TRUE(dm_->tblLocations.Locate("ID", qv::Value{std::int64_t{id}}));
    EXPECT_TRUE(dm_->LocationTZMissing());
}

TEST_F(Locations, ANameTakenInAnotherCaseGetsACopyPrefix) {
    Add("Erie");
    // Names clash whatever their case: ERIE and erie both meet Erie, and the number after Copy
    // counts up, 1 then 2.
    std::string second = "ERIE";
    Add(second, ohio_);
    EXPECT_EQ(second, "Copy 1 of ERIE");
    std::string third = "erie";
    const int id = Add(third, ohio_);
    EXPECT_EQ(third, "Copy 2 of erie");
    EXPECT_EQ(dm_->GetLocationName(id), "Copy 2 of erie");
    // Lookup by name ignores case as well.
    EXPECT_EQ(dm_->GetLocationIDByName("COPY 2 OF ERIE"), id);
}

// Blanks at a name's ends are not part of it: " erie " is Erie's name, and
// a copy's name cut at a blank ends without it.
TEST_F(Locations, ANameIsTestedAndStoredWithoutTheBlanksAtItsEnds) {
    Add("Erie");
    std::string spaced = " erie\t ";
    const int id = Add(spaced, ohio_);
    EXPECT_EQ(spaced, "Copy 1 of erie");
    EXPECT_EQ(dm_->GetLocationName(id), "Copy 1 of erie");
    // Worked cut: this name is 39 L, a blank and "tail", 44 characters; with "Copy 1 of " it would
    // be 54, so it is cut to 50, which ends at the blank, and the blank is dropped, leaving 49.
    std::string cutAtBlank = std::string(39, 'L') + " tail";  // "Copy 1 of " makes 50 at the blank
    Add(cutAtBlank, ohio_);
    std::string again = "  " + cutAtBlank;
    // The leading blanks are trimmed, so this meets the stored name and gets the copy prefix.
    Add(again, ohio_);
    EXPECT_EQ(again, "Copy 1 of " + std::string(39, 'L'));
}

TEST_F(Locations, ALongNameIsCutBeforeItsUniquenessIsTested) {
    const std::string longName(60, 'L');
    std::string first = longName;
    const int a = Add(first, ohio_);
    // 60 characters are cut to 50 before the check, so the second name, the same once cut,
    // clashes; the copy is again 50: 10 for "Copy 1 of " and 40 L.
    EXPECT_EQ(first, std::string(50, 'L'));
    std::string second = longName + " other tail";  // the same once cut
    const int b = Add(second, ohio_);
    EXPECT_NE(a, b);
    EXPECT_EQ(second, "Copy 1 of " + std::string(40, 'L'));
    EXPECT_EQ(dm_->GetLocationName(b), second) << "the ID is the new row's own";
}

TEST_F(Locations, TheIDIsTheNewRowsOwnWhateverTheAfterPostHandlerDoes) {
    const int erie = Add("Erie");
    // The main window refills its location list after every post, walking the table.
    dm_->tblLocations.AfterPost = [](qv::Table& t) { t.First(); };
    // After the handler the cursor is on the first row, so an ID read from the cursor after Post
    // would be Erie's.
    const int huron = Add("Huron");
    EXPECT_NE(huron, erie);
    EXPECT_EQ(dm_->GetLocationName(huron), "Huron");
    dm_->tblMaps.AfterPost = [](qv::Table& t) { t.First(); };
    // AddMap must return its own row's ID in the same way; the loaded bytes show that second names
    // the second picture.
    const int first = dm_->AddMap(FakeGraphic({1}));
    const int second = dm_->AddMap(FakeGraphic({2}));
    EXPECT_NE(second, first);
    FakeGraphic loaded;
    dm_->LoadMap(second, loaded);
    EXPECT_EQ(loaded.bytes, std::vector<std::uint8_t>{2});
}

TEST_F(Locations, ARenameToATakenNameIsRefused) {
    Add("Erie");
    const int id = Add("Huron");
    ASSERT_TRUE(dm_->tblLocations.Locate("ID", qv::Value{std::int64_t{id}}));
    dm_->tblLocations.Edit();
    dm_->tblLocations.FieldByName("Name").SetAsString("erie");
    // SafePost reports the refusal as false; Cancel is still needed to leave edit mode.
    EXPECT_FALSE(TdmQuorvane::SafePost(dm_->tblLocations));
    dm_->tblLocations.Cancel();
    EXPECT_EQ(dm_->GetLocationName(id), "Huron");
}

TEST_F(Locations, LookupsOfAMissingLocation) {
    EXPECT_EQ(dm_->GetLocationName(77), "");
    EXPECT_EQ(dm_->GetLocationCity(77), "");
    EXPECT_EQ(dm_->GetLocationState(77), "");
    // IDs and zone read -1 for a missing location, and the texts are empty.
    EXPECT_EQ(dm_->GetLocationIDState(77), -1);
    EXPECT_EQ(dm_->GetLocationTZ(77), -1);
    EXPECT_FALSE(dm_->GetLocationWeatherOK(77));
    EXPECT_EQ(dm_->GetLocationIDByName("Nowhere"), -1);
}

TEST_F(Locations, UnsetValuesReadAsZeroAndFalse) {
    // A row with only a name: state, zone and coordinates are left without a value.
    dm_->tblLocations.Append();
    dm_->tblLocations.FieldByName("Name").SetAsString("Bare");
    dm_->tblLocations.Post();
    const int id = dm_->tblLocations.FieldByName("ID").AsInteger();
    // Unset numbers read as 0, unlike the -1 of a missing row.
    EXPECT_EQ(dm_->GetLocationIDState(id), 0);
    EXPECT_EQ(dm_->GetLocationTZ(id), 0);
    EXPECT_FALSE(dm_->GetLocationWeatherOK(id));
    EXPECT_TRUE(dm_->LocationLatMissing());
    EXPECT_TRUE(dm_->LocationLonMissing());
    EXPECT_TRUE(dm_->LocationTZMissing());
}

TEST_F(Locations, WeatherOKIsSetOnTheRowOnly) {
    const int id = Add("Erie");
    dm_->SetLocationWeatherOK(id, true);
    EXPECT_TRUE(dm_->GetLocationWeatherOK(id));
    // An unknown ID changes nothing and adds no row.
    dm_->SetLocationWeatherOK(999, true);  // nothing to set
    EXPECT_EQ(dm_->tblLocations.RecordCount(), 1);
}

constexpr int kEastern = 1 << 20;  // stands for the test's real zone

struct MissingCase {
    double lat, lon;
    int tz;  // kEastern, or stored as it stands (-1 and 0 name no zone)
    bool latMissing, lonMissing, tzMissing;
};

class MissingValues : public Locations, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingValues, AreFoundOnTheCurrentRow) {
    const MissingCase c = GetParam();
    std::string name = "Spot";
    const int id = dm_->AddLocation(name, "", ohio_, c.lat, c.lon, 0);
    ASSERT_TRUE(dm_->tblLocations.Locate("ID", qv::Value{std::int64_t{id}}));
    dm_->tblLocations.Edit();
    // Zone IDs exist only after SetUp, so kEastern is swapped here for eastern_; any other value
    // is stored as it stands.
    dm_->tblLocations.FieldByName("TZ").SetAsInteger(c.tz == kEastern ? eastern_ : c.tz);
    dm_->tblLocations.Post();
    EXPECT_EQ(dm_->LocationLatMissing(), c.latMissing);
    EXPECT_EQ(dm_->LocationLonMissing(), c.lonMissing);
    EXPECT_EQ(dm_->LocationTZMissing(), c.tzMissing);
}

// Worked cases: latitude 1000 counts as missing while 999.999 and -1000 do not; longitude 1000 is
// missing, 180 is not; zones -1 and 0 are missing.
INSTANTIATE_TEST_SUITE_P(Cases, MissingValues,
                         ::testing::Values(MissingCase{45, -93, kEastern, false, false, false},
                                           MissingCase{1000, -93, kEastern, true, false, false},
                                           MissingCase{999.999, 1000, kEastern, false, true, false},
                                           MissingCase{0, 0, -1, false, false, true},
                                           MissingCase{-1000, 180, 0, false, false, true}));

TEST_F(Locations, MapsAreAddedLoadedAndReplaced) {
    FakeGraphic picture({0xD8, 1, 2, 3});
    const int idMap = dm_->AddMap(picture);
    FakeGraphic loaded;
    dm_->LoadMap(idMap, loaded);
    EXPECT_EQ(loaded.bytes, picture.bytes);
    // UpdateMap replaces the stored bytes in place; the count at the end shows no row was added.
    dm_->UpdateMap(idMap, FakeGraphic({7, 7}));
    dm_->LoadMap(idMap, loaded);
    EXPECT_EQ(loaded.bytes, (std::vector<std::uint8_t>{7, 7}));
    FakeGraphic untouched({4});
    // Loading an unknown map leaves the graphic's bytes as they were.
    dm_->LoadMap(999, untouched);
    EXPECT_EQ(untouched.bytes, std::vector<std::uint8_t>{4});
    dm_->UpdateMap(999, FakeGraphic({1}));
    EXPECT_EQ(dm_->tblMaps.RecordCount(), 1);
}

TEST_F(Locations, AMapThatFailsToSaveIsStoredAsFarAsItGot) {
    FakeGraphic broken({1, 2, 3, 4});
    broken.failAfter = 2;
    // AddMap does not pass the save error on: it stores the two bytes written before it.
    const int idMap = dm_->AddMap(broken);
    FakeGraphic loaded;
    dm_->LoadMap(idMap, loaded);
    EXPECT_EQ(loaded.bytes, (std::vector<std::uint8_t>{1, 2}));
    // The leading 0xFF makes LoadFromStream throw when the map is read back.
    dm_->UpdateMap(idMap, FakeGraphic({0xFF, 0}));
    EXPECT_THROW(dm_->LoadMap(idMap, loaded), Exception) << "a damaged picture reaches the caller";
}

TEST_F(Locations, TheMapOfALocationIsItsFirstLink) {
    const int id = Add("Erie");
    // -1 while no map is linked.
    EXPECT_EQ(dm_->GetLocationMapID(id), -1);
    const int first = AddLinkedMap(id);
    AddLinkedMap(id);
    // A filter that hides every link must not hide the location's maps from the lookup, and it is
    // left off afterward.
    dm_->tblLocationMaps.SetFilter("IDLocation = 0");
    dm_->tblLocationMaps.SetFiltered(true);
    EXPECT_EQ(dm_->GetLocationMapID(id), first);
    EXPECT_FALSE(dm_->tblLocationMaps.Filtered());
}

TEST_F(Locations, TheLocationsComboKeepsItsSelectionByText) {
    qv::ComboList combo;
    dm_->FillLocationsCombo(combo);
    // An empty table gives no items and no selection.
    EXPECT_EQ(combo.Count(), 0);
    EXPECT_EQ(combo.ItemIndex(), -1);
    const int erie = Add("Erie");
    const int huron = Add("Huron");
    dm_->FillLocationsCombo(combo);
    ASSERT_EQ(combo.Count(), 2);
    // After a fill that has items, the first one is selected.
    EXPECT_EQ(combo.ItemIndex(), 0);
    combo.SetItemIndex(1);
    // Each item's object is its location ID.
    EXPECT_EQ(combo.ItemObject(1), huron);
    dm_->FillLocationsCombo(combo);
    // The selection is kept by its text: Huron is still listed, so item 1 is selected again.
    EXPECT_EQ(combo.ItemIndex(), 1) << "Huron stays selected";
    // The selected location is renamed: the first item is selected.
    ASSERT_TRUE(dm_->tblLocations.Locate("ID", qv::Value{std::int64_t{huron}}));
    dm_->tblLocations.Edit();
    dm_->tblLocations.FieldByName("Name").SetAsString("Lake Huron");
    dm_->tblLocations.Post();
    // "Huron" is no longer listed, so the selection falls back to item 0.
    dm_->FillLocationsCombo(combo);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.ItemObject(0), erie);
}

TEST_F(Locations, WeatherKindOfADay) {
    const TDateTime day = EncodeDate(2024, 3, 11);
    // Location 5 has no row in tblLocations; weather is looked up by location ID and day alone.
    AddWeather(5, day, 6);
    AddWeather(5, day + 1, 0);
    EXPECT_EQ(dm_->GetWeatherKind(5, day), 6);
    EXPECT_EQ(dm_->GetWeatherKind(5, day + 1), 0);
    EXPECT_EQ(dm_->GetWeatherKind(5, day + 2), 1) << "no row: 1";
    EXPECT_EQ(dm_->GetWeatherKind(6, day), 1);
    // 1 is given when no row matches, and half a day past the stored day matches nothing.
    EXPECT_EQ(dm_->GetWeatherKind(5, day + 0.5), 1) << "only the whole day matches";
}

TEST_F(Locations, ResultCellsAndTheirWeatherName) {
    const TDateTime day = EncodeDate(2024, 3, 11);
    AddResult(5, day, 3);
    // The three arguments name a column, as "no column 311" shows for (3,1,1); missing columns and
    // negative arguments read as 0.
    EXPECT_EQ(dm_->GetResultCell(1, 2, 1), 3);
    EXPECT_EQ(dm_->GetResultCell(0, 1, 1), 0);
    EXPECT_EQ(dm_->GetResultCell(3, 1, 1), 0) << "no column 311";
    EXPECT_EQ(dm_->GetResultCell(-1, 1, 1), 0);
    // "?" while the result has no weather row; once a kind-3 row is added for the same location
    // and day, its name is returned.
    EXPECT_EQ(dm_->GetResultWeatherName(), "?");
    AddWeather(5, day, 3);
    EXPECT_EQ(dm_->GetResultWeatherName(), "Ovecast");
    // With no results there is no current row, and every cell reads 0.
    dm_->tblResults.EmptyTable();
    EXPECT_EQ(dm_->GetResultCell(1, 2, 1), 0) << "no current row";
}

}  // namespace
