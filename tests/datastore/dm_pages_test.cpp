// The data module's operations for the countries and preferences pages: the
// counts a cascade question names, options stored as one change, and state
// names unique without regard to case.
#include "tests/support/dm_fixture.h"

namespace {

using qvtest::DataModuleTest;

TEST_F(DataModuleTest, TheCountsNameTheLocationsThatACascadeDeletes) {
    const int wales = AddState("Wales", 4, "c");
    const int ohio = AddState("Ohio", 0);
    const int gmt = AddZone("GMT");
    const int est = AddZone("EST");
    AddLocationRow("Cardiff", wales, gmt);
    AddLocationRow("Swansea", wales, est);  // a location may lie outside its state's zones
    AddLocationRow("Toledo", ohio, est);
    EXPECT_EQ(dm_->CountStateLocations(wales), 2);
    EXPECT_EQ(dm_->CountStateLocations(ohio), 1);
    EXPECT_EQ(dm_->CountTZLocations(est), 2);
    EXPECT_EQ(dm_->CountTZLocations(gmt), 1);
    EXPECT_EQ(dm_->CountStateLocations(999), 0);

    // Exactly the counted rows go with the zone.
    ASSERT_TRUE(dm_->tblTZ.Locate("ID", qv::Value{std::int64_t{est}}));
    dm_->tblTZ.Delete();
    EXPECT_EQ(dm_->CountStateLocations(wales), 1);
    EXPECT_EQ(dm_->CountStateLocations(ohio), 0);
}

TEST_F(DataModuleTest, OptionsStoredAsOneChangeAreAllStoredOrNone) {
    dm_->SetOpt("Grid", "0");
    EXPECT_THROW(dm_->StoreOptions([](TdmQuorvane& dm) {
        dm.SetOptBool("Grid", true);
        dm.SetOpt("Miles", "1");
        throw qv::DatabaseError("refused");
    }),
                 qv::DatabaseError);
    EXPECT_EQ(dm_->GetOpt("Grid", ""), "0");
    EXPECT_EQ(dm_->GetOpt("Miles", "missing"), "missing");
    EXPECT_EQ(dm_->tblOpt.State(), qv::DataSetState::Browse);

    dm_->StoreOptions([](TdmQuorvane& dm) {
        dm.SetOptBool("Grid", true);
        dm.SetOpt("Miles", "1");
    });
    EXPECT_EQ(dm_->GetOpt("Grid", ""), "1");
    EXPECT_EQ(dm_->GetOpt("Miles", ""), "1");
}

TEST_F(DataModuleTest, ACountryCannotTakeAStateNameInAnotherCase) {
    AddState("Georgia", 0);
    qv::Table& t = dm_->tblStates;
    t.Append();
    t.FieldByName("Name").SetAsString("GEORGIA");
    EXPECT_THROW(t.Post(), qv::DatabaseError);
    t.Cancel();
    EXPECT_EQ(dm_->GetStateIDByName("GEORGIA"), dm_->GetStateIDByName("Georgia"));
    // The name order ignores case too.
    AddState("alaska", 0);
    t.First();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "alaska");
}

}  // namespace
