/*
 * Checks the data module's tables of countries and states, time zones, and the links between them.
 * The States fixture seeds four states with country codes 0 to 3 and three zones, keeping their
 * IDs for the lookups. AddCountry posts a row to tblStates the way the countries page does; the
 * tests show that every posted row becomes an editable country with code 4 and type "c". Posting
 * enforces trimmed, case-blind unique names for countries and zones, and lookup-driven completion
 * and uniqueness for links. The remaining tests cover lookups that return sentinels, the combo
 * fillers that leave table state as expected, and the zone grid's posting of a pending editor
 * change when the cursor moves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/dm_fixture.h"

namespace {

class States : public qvtest::DataModuleTest {
  protected:
    // The arguments are name, country code, type letter and abbreviation, so
    // GetStateCountryCode(victoria_) is 2. Zones are added in the order Eastern, Central,
    // Mountain.
    void SetUp() override {
        DataModuleTest::SetUp();
        ohio_ = AddState("Ohio", 0, "s", "OH");
        guam_ = AddState("Guam", 1, "t", "GU");
        victoria_ = AddState("Victoria", 2, "s", "VIC");
        quebec_ = AddState("Québec", 3, "p", "QC");
        eastern_ = AddZone("Eastern");
        central_ = AddZone("Central");
        mountain_ = AddZone("Mountain");
    }

    // A country as the countries page posts it.
    int AddCountry(const std::string& name) {
        // Only the name is set. The ID is read from the current row after Post, once the posting
        // rules have completed the row.
        dm_->tblStates.Append();
        dm_->tblStates.FieldByName("Name").SetAsString(name);
        dm_->tblStates.Post();
        return dm_->tblStates.FieldByName("ID").AsInteger();
    }

    // IDs of the seeded rows, set in SetUp.
    int ohio_ = 0, guam_ = 0, victoria_ = 0, quebec_ = 0;
    int eastern_ = 0, central_ = 0, mountain_ = 0;
};

// No lookup throws. Missing rows give "" for names and -1 for IDs and codes. Name lookups ignore
// case, accented letters included, so "QUÉBEC" finds Québec.
TEST_F(States, LookupsFindAndMissWithoutRaising) {
    EXPECT_EQ(dm_->GetTZName(central_), "Central");
    EXPECT_EQ(dm_->GetTZName(999), "");
    EXPECT_EQ(dm_->GetTZIDByName("CENTRAL"), central_);
    EXPECT_EQ(dm_->GetTZIDByName("Pacific"), -1);
    EXPECT_EQ(dm_->GetStateName(guam_), "Guam");
    EXPECT_EQ(dm_->GetStateName(-1), "");
    EXPECT_EQ(dm_->GetStateCountryCode(victoria_), 2);
    EXPECT_EQ(dm_->GetStateCountryCode(999), -1);
    EXPECT_EQ(dm_->GetStateIDByName("QUÉBEC"), quebec_);
    EXPECT_EQ(dm_->GetStateIDByName("Ontario"), -1);
}

// With a filter that hides Ohio, GetStateName still finds it. Afterwards the filter is still
// active and the cursor rests on the only visible row, France.
TEST_F(States, LookupsSeeThroughAFilterAndRestoreIt) {
    AddCountry("France");
    dm_->tblStates.SetFilter("CountryCode = 4");
    dm_->tblStates.SetFiltered(true);
    EXPECT_EQ(dm_->GetStateName(ohio_), "Ohio");
    EXPECT_TRUE(dm_->tblStates.Filtered());
    EXPECT_EQ(dm_->tblStates.RecordCount(), 1);
    EXPECT_EQ(dm_->tblStates.FieldByName("Name").AsString(), "France");
}

struct TypeCase {
    const char* type;
    const char* name;
};

class StateTypeNames : public qvtest::DataModuleTest,
                       public ::testing::WithParamInterface<TypeCase> {};

// Only the lowercase letters s, p, t and c have their own names. Uppercase "S" and empty text both
// give "country".
TEST_P(StateTypeNames, NameTheKindOfRow) {
    const int id = AddState("Somewhere", 0, GetParam().type);
    EXPECT_EQ(dm_->GetStateTypeName(id), GetParam().name) << GetParam().type;
}

INSTANTIATE_TEST_SUITE_P(Types, StateTypeNames,
                         ::testing::Values(TypeCase{"s", "state"}, TypeCase{"p", "province"},
                                           TypeCase{"t", "territory"}, TypeCase{"c", "country"},
                                           TypeCase{"S", "country"}, TypeCase{"", "country"}));

TEST_F(States, TheTypeNameOfAMissingRowIsCountry) {
    EXPECT_EQ(dm_->GetStateTypeName(12345), "country");
}

// Codes 0 and 1 give "US", 2 gives "Australia" and 3 gives "Canada". A country row (code 4)
// reports its own name with an empty abbreviation. A missing ID sets all three outputs to empty,
// overwriting the "x" placeholders.
TEST_F(States, StateInfoByCountryCode) {
    const int france = AddCountry("France");
    struct Case {
        int id;
        const char* country;
        const char* name;
        const char* abbreviation;
    };
    for (const Case& c :
         {Case{ohio_, "US", "Ohio", "OH"}, Case{guam_, "US", "Guam", "GU"},
          Case{victoria_, "Australia", "Victoria", "VIC"}, Case{quebec_, "Canada", "Québec", "QC"},
          Case{france, "France", "France", ""}, Case{999, "", "", ""}}) {
        std::string country = "x", name = "x", abbreviation = "x";
        dm_->GetStateInfo(c.id, country, name, abbreviation);
        EXPECT_EQ(country, c.country) << c.id;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(abbreviation, c.abbreviation);
    }
}

// Code 9 has no country name, so the country output is left as passed while the name is still
// filled in.
TEST_F(States, AnUnknownCountryCodeLeavesTheCountryAsPassed) {
    const int odd = AddState("Odd", 9);
    std::string country = "kept", name, abbreviation;
    dm_->GetStateInfo(odd, country, name, abbreviation);
    EXPECT_EQ(country, "kept");
    EXPECT_EQ(name, "Odd");
}

// The number follows the names already stored, compared without case. With "New Country #1" and
// "new country #2" present, the next is #3.
TEST_F(States, NewCountryNamesCountUp) {
    EXPECT_EQ(dm_->MakeNewCountryName(), "New Country #1");
    AddCountry("New Country #1");
    AddCountry("new country #2");
    EXPECT_EQ(dm_->MakeNewCountryName(), "New Country #3");
}

// A country posted with an empty name stores the name set by SetNewCountryName. Posting advances
// NewCountryName to the next number.
TEST_F(States, ACountryPostedWithoutANameTakesTheDefaultAndTheNextIsReady) {
    dm_->SetNewCountryName(dm_->MakeNewCountryName());
    const int id = AddCountry("");
    EXPECT_EQ(dm_->GetStateName(id), "New Country #1");
    EXPECT_EQ(dm_->NewCountryName(), "New Country #2");
}

// Ohio was seeded with code 0 and type "s". Any edit and post turns it into code 4, IsEditable
// true, type "c".
TEST_F(States, EveryPostedRowBecomesAnEditableCountry) {
    ASSERT_TRUE(dm_->tblStates.Locate("ID", qv::Value{std::int64_t{ohio_}}));
    dm_->tblStates.Edit();
    dm_->tblStates.FieldByName("Abbreviation").SetAsString("O");
    dm_->tblStates.Post();
    EXPECT_EQ(dm_->tblStates.FieldByName("CountryCode").AsInteger(), 4);
    EXPECT_TRUE(dm_->tblStates.FieldByName("IsEditable").AsBoolean());
    EXPECT_EQ(dm_->tblStates.FieldByName("Type").AsString(), "c");
}

// A name that another row holds in any case or between blanks, a state's
// too, one stored with blanks by an earlier build included, is refused in
// words that name the row holding it, and the row stays to be corrected; a
// row keeps its own name in another case.
TEST_F(States, ADuplicateCountryNameIsRefusedAndTheRowStaysForCorrection) {
    const int france = AddCountry("France");
    // A row inserted by plain SQL bypasses the posting rules, so its blanks are kept. Later posts
    // must still compare trimmed names against it.
    qv::Statement(*dm_->Database(),
                  "INSERT INTO \"tblStates\" (\"Name\", \"CountryCode\") VALUES (' Atlantis  ', 4)")
        .Run();
    qv::Table& t = dm_->tblStates;
    // Each pair gives a name to try and the stored spelling the refusal must quote: a case
    // variant, a seeded state's name, a name padded with blanks and a tab, and the padded SQL row
    // quoted trimmed.
    const std::pair<const char*, std::string> taken[] = {{"france", "France"},
                                                         {"QUÉBEC", "Québec"},
                                                         {" FRANCE\t", "France"},
                                                         {"atlantis", "Atlantis"}};
    for (const auto& [name, holder] : taken) {
        t.Append();
        t.FieldByName("Name").SetAsString(name);
        try {
            t.Post();
            ADD_FAILURE() << name << " stored";
        } catch (const qv::DatabaseError& e) {
            EXPECT_EQ(e.Message(), "A country or state named " + holder + " is already stored.");
        }
        // A refused row stays in Insert with its typed data, so it can be renamed and stored with
        // SafePost, which returns true on success.
        EXPECT_EQ(t.State(), qv::DataSetState::Insert);
        t.FieldByName("Name").SetAsString(std::string(name) + " Nouvelle");
        EXPECT_TRUE(TdmQuorvane::SafePost(t));
    }
    // The duplicate check leaves out the row being posted, so France can take its own name in
    // capitals.
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{france}}));
    t.Edit();
    t.FieldByName("Name").SetAsString("FRANCE");
    EXPECT_NO_THROW(t.Post());
}

// A country's name is stored without the blanks typed around it; one of
// blanks only is no name, and takes the default.
TEST_F(States, ACountrysNameIsStoredWithoutBlanksAround) {
    dm_->SetNewCountryName("New Country #1");
    // The blanks around the typed name are dropped. A name of blanks only counts as no name and
    // takes the name set by SetNewCountryName.
    const int narnia = AddCountry("  Narnia \t");
    EXPECT_EQ(dm_->GetStateName(narnia), "Narnia");
    EXPECT_EQ(dm_->GetStateName(AddCountry("   ")), "New Country #1");
}

// Zones are found by their names: a zone is stored only with a name, trimmed,
// that no other zone has in any case or between blanks (one stored with
// blanks by an earlier build included); a zone keeps its own name in
// another case. A refused row stays to be corrected.
TEST_F(States, AZoneIsStoredOnlyWithANameOfItsOwn) {
    // Plain SQL again stores a padded name the posting rules never saw.
    qv::Statement(*dm_->Database(), "INSERT INTO \"tblTZ\" (\"Name\") VALUES ('  Pacific ')").Run();
    qv::Table& t = dm_->tblTZ;
    // The zone-name rules live in CheckTZName, which this test attaches as the table's BeforePost
    // handler.
    t.BeforePost = [this](qv::Table& DataSet) { dm_->CheckTZName(DataSet); };
    // Empty and blank-only names need a name. " central " and "PACIFIC" clash after trimming and
    // case folding, and the message quotes the stored spelling trimmed.
    const std::pair<const char*, std::string> refused[] = {
        {"", "A time zone needs a name."},
        {" \t ", "A time zone needs a name."},
        {" central ", "A time zone named Central is already stored."},
        {"PACIFIC", "A time zone named Pacific is already stored."}};
    for (const auto& [name, reason] : refused) {
        SCOPED_TRACE(name);
        t.Append();
        t.FieldByName("Name").SetAsString(name);
        try {
            t.Post();
            ADD_FAILURE() << "stored";
        } catch (const qv::DatabaseError& e) {
            EXPECT_EQ(e.Message(), reason);
        }
        EXPECT_EQ(t.State(), qv::DataSetState::Insert);
        // Cancel discards each refused row so the next Append starts clean.
        t.Cancel();
    }
    t.Append();
    t.FieldByName("Name").SetAsString(" Atlantic ");
    t.Post();
    EXPECT_EQ(dm_->GetTZName(t.FieldByName("ID").AsInteger()), "Atlantic");

    // A zone may take its own name in another case, and it is stored trimmed as "CENTRAL".
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{central_}}));
    t.Edit();
    t.FieldByName("Name").SetAsString("CENTRAL ");
    EXPECT_NO_THROW(t.Post());
    EXPECT_EQ(dm_->GetTZName(central_), "CENTRAL");
}

// Only the lookup fields loState and loTZ are set. Posting fills the ID fields, the stored names,
// and the country code, which is 4 for a country.
TEST_F(States, LinkRowsAreCompletedFromTheirLookupNames) {
    AddCountry("France");
    const int france = dm_->GetStateIDByName("France");
    qv::Table& links = dm_->tblStateTZ;
    links.Append();
    links.FieldByName("loState").SetAsString("France");
    links.FieldByName("loTZ").SetAsString("Central");
    links.Post();
    EXPECT_EQ(links.FieldByName("IDState").AsInteger(), france);
    EXPECT_EQ(links.FieldByName("IDTZ").AsInteger(), central_);
    EXPECT_EQ(links.FieldByName("StateName").AsString(), "France");
    EXPECT_EQ(links.FieldByName("TZName").AsString(), "Central");
    EXPECT_EQ(links.FieldByName("CountryCode").AsInteger(), 4);
    EXPECT_EQ(links.FieldByName("loTZ").AsString(), "Central");
}

// A link connects a stored country and zone, once: anything else is refused
// with a message for the user, and the row stays to be corrected.
struct RefusedLink {
    const char* state;
    const char* zone;
    const char* message;
};

// Builds on States so the seeded zones exist. Each case first stores a France–Central link.
class RefusedLinks : public States, public ::testing::WithParamInterface<RefusedLink> {};

TEST_P(RefusedLinks, StoreNothingAndSayWhy) {
    AddCountry("France");
    qv::Table& links = dm_->tblStateTZ;
    links.Append();
    links.FieldByName("loState").SetAsString("France");
    links.FieldByName("loTZ").SetAsString("Central");
    links.Post();
    // The count after the first link, compared once the refused row is cancelled.
    const int stored = links.RecordCount();
    links.Append();
    links.FieldByName("loState").SetAsString(GetParam().state);
    links.FieldByName("loTZ").SetAsString(GetParam().zone);
    try {
        links.Post();
        ADD_FAILURE() << "stored";
    } catch (const qv::DatabaseError& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
    EXPECT_EQ(links.State(), qv::DataSetState::Insert);
    links.Cancel();
    EXPECT_EQ(links.RecordCount(), stored);
}

// An unknown name or an empty one on either side asks for a choice. The same pair in other case is
// refused, quoting the names as typed.
INSTANTIATE_TEST_SUITE_P(
    Links, RefusedLinks,
    ::testing::Values(RefusedLink{"Atlantis", "Lost",
                                  "Choose a country and a time zone for the link."},
                      RefusedLink{"", "Central", "Choose a country and a time zone for the link."},
                      RefusedLink{"France", "", "Choose a country and a time zone for the link."},
                      RefusedLink{"france", "CENTRAL", "france is already connected to CENTRAL."}));

// Re-posting a link with its own pair is not counted as a duplicate of itself.
TEST_F(States, ALinkEditedToItsOwnPairStaysStorable) {
    AddCountry("France");
    qv::Table& links = dm_->tblStateTZ;
    links.Append();
    links.FieldByName("loState").SetAsString("France");
    links.FieldByName("loTZ").SetAsString("Central");
    links.Post();
    links.Edit();
    links.FieldByName("loTZ").SetAsString("Central");
    EXPECT_NO_THROW(links.Post());
}

// FillTZCombo clears earlier items. With no links it leaves zero items and no selection. Links are
// made Mountain, Eastern, Central, but with the link table on IdxIDTZ the combo lists Eastern
// first and Mountain last, the order the zones were added. Guam's link is left out, the first item
// is selected, and the link table stays filtered on the state.
TEST_F(States, TZComboListsTheStatesZonesInTheLinkOrder) {
    qv::ComboList combo;
    combo.AddItem("stale", 0);
    dm_->FillTZCombo(ohio_, combo);
    EXPECT_EQ(combo.Count(), 0);
    EXPECT_EQ(combo.ItemIndex(), -1);
    Link(ohio_, mountain_);
    Link(ohio_, eastern_);
    Link(ohio_, central_);
    Link(guam_, central_);
    dm_->tblStateTZ.SetIndexName("IdxIDTZ");
    dm_->FillTZCombo(ohio_, combo);
    ASSERT_EQ(combo.Count(), 3);
    EXPECT_EQ(combo.ItemText(0), "Eastern");
    EXPECT_EQ(combo.ItemObject(0), eastern_);
    EXPECT_EQ(combo.ItemText(2), "Mountain");
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_TRUE(dm_->tblStateTZ.Filtered());
    EXPECT_EQ(dm_->tblStateTZ.Filter(), "IDState = " + std::to_string(ohio_));
}

// A country's states in name order, read without moving the table's own
// cursor, which a grid on another page shows.
TEST_F(States, StatesComboHoldsTheCountrysStatesInNameOrder) {
    const int france = AddCountry("France");
    AddCountry("Belgium");
    qv::Table& shown = dm_->tblStates;
    shown.SetFilter("CountryCode = 3");
    shown.SetFiltered(true);
    shown.First();
    qv::ComboList combo;
    dm_->FillStatesCombo(4, combo);
    ASSERT_EQ(combo.Count(), 2);
    EXPECT_EQ(combo.ItemText(0), "Belgium");
    EXPECT_EQ(combo.ItemText(1), "France");
    EXPECT_EQ(combo.ItemObject(1), france);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(shown.Filter(), "CountryCode = 3");
    EXPECT_TRUE(shown.Filtered());
    EXPECT_EQ(shown.FieldByName("ID").AsInteger(), quebec_);
}

// SafePost in browse state has nothing to post and returns true. SafeEdit returns true even when
// already editing, and false on a closed table.
TEST_F(States, SafePostAndSafeEditReportWithoutRaising) {
    EXPECT_TRUE(TdmQuorvane::SafePost(dm_->tblTZ)) << "browse state: nothing to post";
    EXPECT_TRUE(TdmQuorvane::SafeEdit(dm_->tblTZ));
    EXPECT_EQ(dm_->tblTZ.State(), qv::DataSetState::Edit);
    EXPECT_TRUE(TdmQuorvane::SafeEdit(dm_->tblTZ));
    dm_->tblTZ.Cancel();
    dm_->tblTZ.Close();
    EXPECT_FALSE(TdmQuorvane::SafeEdit(dm_->tblTZ));
}

// Tag = 1 marks a change the editor holds. Moving with First posts through BeforePost, which
// writes OffsetHour 5 into Central, and clears Tag. OnDataChange fires once, for the row moved to.
TEST_F(States, MovingTheZoneTableStoresAPendingEditorChange) {
    // The editor writes its controls into the row when it is posted.
    int offsetHour = 5;
    dm_->tblTZ.BeforePost = [&](qv::Table& t) {
        t.FieldByName("OffsetHour").SetAsInteger(offsetHour);
    };
    int loads = 0;
    dm_->dsTZGrid.OnDataChange = [&](qv::Field*) { ++loads; };
    ASSERT_TRUE(dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{central_}}));
    loads = 0;
    dm_->tblTZ.Tag = 1;  // the editor holds a change; the row is not in edit state
    dm_->tblTZ.First();
    EXPECT_EQ(dm_->tblTZ.Tag, 0);
    EXPECT_EQ(loads, 1) << "the editor loads the new row only, not the posted one";
    ASSERT_TRUE(dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{central_}}));
    EXPECT_EQ(dm_->tblTZ.FieldByName("OffsetHour").AsInteger(), 5);
    // Without the flag nothing is written.
    offsetHour = 7;
    dm_->tblTZ.First();
    ASSERT_TRUE(dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{central_}}));
    EXPECT_EQ(dm_->tblTZ.FieldByName("OffsetHour").AsInteger(), 5);
}

// BeforePost writes 5 and then throws. The move swallows the failure and still reaches Mountain in
// Browse. OffsetHour stays null on both Central and Mountain, so the failed change was neither
// stored nor carried to the next zone.
TEST_F(States, AnEditorChangeThatCannotBeStoredStaysOffTheNextZone) {
    bool fail = true;
    dm_->tblTZ.BeforePost = [&](qv::Table& t) {
        t.FieldByName("OffsetHour").SetAsInteger(5);
        if (fail) {
            throw Exception("cannot store");
        }
    };
    ASSERT_TRUE(dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{central_}}));
    dm_->tblTZ.Tag = 1;
    dm_->tblTZ.Last();  // the failure is not reported; the move goes on
    EXPECT_EQ(dm_->tblTZ.FieldByName("Name").AsString(), "Mountain");
    EXPECT_EQ(dm_->tblTZ.State(), qv::DataSetState::Browse);
    fail = false;
    dm_->tblTZ.BeforePost = nullptr;
    dm_->tblTZ.First();
    for (const int id : {central_, mountain_}) {
        ASSERT_TRUE(dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{id}}));
        EXPECT_TRUE(dm_->tblTZ.FieldByName("OffsetHour").IsNull()) << id;
    }
}

}  // namespace
