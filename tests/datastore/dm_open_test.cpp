#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "datastore/data_module.h"
#include "tests/support/database_fixture.h"

namespace {

const char* const kTables[] = {"tblOpt",       "tblBlob",        "tblStates",  "tblStateTZ",
                               "tblLocations", "tblTZ",          "tblResults", "tblWeather",
                               "tblMaps",      "tblLocationMaps"};

std::vector<qv::Table*> AllTables(TdmQuorvane& dm) {
    return {&dm.tblOpt, &dm.tblBlob,    &dm.tblStates,  &dm.tblStateTZ, &dm.tblLocations,
            &dm.tblTZ,  &dm.tblResults, &dm.tblWeather, &dm.tblMaps,    &dm.tblLocationMaps};
}

std::string OpenError(TdmQuorvane& dm) {
    try {
        dm.DataModuleCreate();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

void ExpectAllClosed(TdmQuorvane& dm) {
    EXPECT_FALSE(dm.IsOpen());
    for (qv::Table* t : AllTables(dm)) {
        EXPECT_FALSE(t->Active()) << t->TableName() << " was left open";
    }
}

TEST(DeliveredDatabase, OpensWithEveryTableAndIndex) {
    // A copy: the delivered file in the program folder stays untouched.
    qvtest::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "Data");
    std::filesystem::copy_file(std::string(QUORVANE_PROGRAM_DIR) + "/Data/Quorvane.db",
                               folder.Path() / "Data" / "Quorvane.db");
    TdmQuorvane dm(folder.Path().string());
    ASSERT_NO_THROW(dm.DataModuleCreate());
    for (qv::Table* t : AllTables(dm)) {
        EXPECT_TRUE(t->Active()) << t->TableName();
    }
    const std::vector<std::string> results = dm.tblResults.IndexNames();
    for (const char* name : {"Sequential Access Index", "IdxID", "IdxLocationDate", "IdxDLC",
                             "IdxDCL", "IdxLDC", "IdxLCD", "IdxCDL", "IdxCLD", "IdxLocationName",
                             "IdxIDLocation", "RDLC", "RDCL", "RLDC", "RLCD", "RCDL", "RCLD"}) {
        EXPECT_THAT(results, ::testing::Contains(std::string(name)));
    }
    EXPECT_EQ(dm.tblResults.FieldByName("232").DataType(), qv::FieldType::Word);
    EXPECT_EQ(dm.tblOpt.FieldByName("Val").Size(), 400);
    EXPECT_EQ(dm.tblStates.IndexName(), "IdxName");
    EXPECT_EQ(dm.tblTZ.IndexName(), "ixName");
    EXPECT_EQ(dm.tblWeather.IndexName(), "IdxLocDate");
    EXPECT_EQ(dm.tblStateTZ.FieldByName("loTZ").Size(), 50);
}

TEST(DeliveredDatabase, HoldsTheStatesZonesAndLinks) {
    qvtest::TempFolder folder("/dev/shm");
    std::filesystem::create_directory(folder.Path() / "Data");
    std::filesystem::copy_file(std::string(QUORVANE_PROGRAM_DIR) + "/Data/Quorvane.db",
                               folder.Path() / "Data" / "Quorvane.db");
    TdmQuorvane dm(folder.Path().string());
    dm.DataModuleCreate();
    ASSERT_GT(dm.tblStates.RecordCount(), 0) << "the delivered rows are missing";
    std::string country, name, abbreviation;
    dm.GetStateInfo(dm.GetStateIDByName("QUEBEC"), country, name, abbreviation);
    EXPECT_EQ(country, "Canada");
    EXPECT_EQ(abbreviation, "QC");
    EXPECT_EQ(dm.GetStateTypeName(dm.GetStateIDByName("Ontario")), "province");
    // A state split between zones gives a new location its main zone, the
    // first one delivered, whatever the zone's ID.
    for (const auto& [state, zone] : {std::pair{"Oregon", "PST"}, std::pair{"Tennessee", "CST"},
                                      std::pair{"Indiana", "EST"}, std::pair{"Texas", "CST"}}) {
        std::string place = std::string("Lake in ") + state;
        const int id = dm.AddLocation(place, "", dm.GetStateIDByName(state), 40, -100, 0);
        EXPECT_EQ(dm.GetTZName(dm.GetLocationTZ(id)), zone) << state;
    }
    qv::ComboList zones;
    dm.FillTZCombo(dm.GetStateIDByName("Oregon"), zones);
    ASSERT_EQ(zones.Count(), 2);
    EXPECT_EQ(zones.ItemText(0), "PST");
}

TEST(DeliveredDatabase, IsForItsOwnerOnly) {
    const auto perms =
        std::filesystem::status(std::string(QUORVANE_PROGRAM_DIR) + "/Data/Quorvane.db")
            .permissions();
    using std::filesystem::perms;
    EXPECT_EQ(perms & (perms::group_all | perms::others_all), perms::none);
}

TEST(OpenFailures, AMissingFolderIsNamed) {
    qvtest::TempFolder folder;
    TdmQuorvane dm(folder.Path().string());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("folder"));
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("does not exist"));
    ExpectAllClosed(dm);
}

TEST(OpenFailures, AMissingDatabaseFileIsNamed) {
    qvtest::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "Data");
    TdmQuorvane dm(folder.Path().string());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("does not exist"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Data" / "Quorvane.db"));
    ExpectAllClosed(dm);
}

class MissingTable : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingTable, IsNamedAndLeavesEveryTableClosed) {
    qvtest::ProgramFolder program;
    {
        auto db = qv::Database::Open(program.DatabaseFile());
        db->ExecuteScript(std::string("DROP TABLE \"") + GetParam() + "\"");
    }
    TdmQuorvane dm(program.Path());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr(GetParam()));
    ExpectAllClosed(dm);
}

INSTANTIATE_TEST_SUITE_P(Tables, MissingTable, ::testing::ValuesIn(kTables));

TEST(OpenFailures, ADamagedFileIsNamed) {
    qvtest::ProgramFolder program;
    {
        std::fstream f(program.DatabaseFile(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f << "this is not a database file at all";
    }
    TdmQuorvane dm(program.Path());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("damaged"));
    ExpectAllClosed(dm);
}

TEST(OpenFailures, ASecondProcessCannotOpenTheFolder) {
    qvtest::ProgramFolder program;
    TdmQuorvane dm(program.Path());
    ASSERT_NO_THROW(dm.DataModuleCreate());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 opened (wrong), 1 refused as in use, 2 refused otherwise.
        int code = 0;
        try {
            TdmQuorvane second(program.Path());
            second.DataModuleCreate();
        } catch (const Exception& e) {
            code = std::string(e.Message()).find("in use") != std::string::npos ? 1 : 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Writes of the holder still work.
    dm.tblOpt.Append();
    dm.tblOpt.FieldByName("Key").SetAsString("HasRun");
    EXPECT_NO_THROW(dm.tblOpt.Post());
}

TEST(OpenFailures, TheFolderIsFreeAgainAfterTheModuleGoes) {
    qvtest::ProgramFolder program;
    {
        TdmQuorvane first(program.Path());
        first.DataModuleCreate();
    }
    TdmQuorvane second(program.Path());
    EXPECT_NO_THROW(second.DataModuleCreate());
}

// ------------------------------------------------------------ weather purge

class WeatherPurge : public ::testing::Test {
  protected:
    // Rows of (location, date); then the module opens "today".
    void Open(const std::vector<std::pair<int, TDateTime>>& rows, TDateTime now) {
        {
            auto db = qv::Database::Open(program_.DatabaseFile());
            qv::Table weather("tblWeather");
            weather.SetDatabase(db.get());
            weather.Open();
            for (const auto& [location, date] : rows) {
                weather.Append();
                weather.FieldByName("IDLocation").SetAsInteger(location);
                weather.FieldByName("Date").SetAsDateTime(date);
                weather.FieldByName("MorningWeather").SetAsInteger(3);
                weather.Post();
            }
        }
        dm_ = std::make_unique<TdmQuorvane>(program_.Path(), [now] { return now; });
        dm_->DataModuleCreate();
    }
    std::vector<TDateTime> Dates() {
        std::vector<TDateTime> dates;
        dm_->tblWeather.SetIndexName("IdxDate");
        dm_->tblWeather.First();
        while (!dm_->tblWeather.Eof()) {
            dates.push_back(dm_->tblWeather.FieldByName("Date").AsDateTime());
            dm_->tblWeather.Next();
        }
        return dates;
    }

    qvtest::ProgramFolder program_;
    std::unique_ptr<TdmQuorvane> dm_;
    const TDateTime today_ = EncodeDate(2024, 3, 10);
};

TEST_F(WeatherPurge, AnEmptyTableEndsWithTheLocationDateOrder) {
    Open({}, today_ + 0.5);
    EXPECT_EQ(dm_->tblWeather.IndexName(), "IdxLocDate");
    EXPECT_TRUE(dm_->tblWeather.IsEmpty());
}

TEST_F(WeatherPurge, PastDaysGoAndTodayStaysWhateverItsTime) {
    const TDateTime yesterdayLate = today_ - 1 + EncodeTime(23, 59, 0, 0);
    Open({{1, today_ + 2},
          {1, yesterdayLate},
          {2, today_ + EncodeTime(15, 0, 0, 0)},
          {2, today_ - 5},
          {1, today_},
          {3, today_ - 400}},
         today_ + EncodeTime(8, 0, 0, 0));
    EXPECT_THAT(Dates(),
                ::testing::ElementsAre(today_, today_ + EncodeTime(15, 0, 0, 0), today_ + 2));
}

TEST_F(WeatherPurge, EveryRowOfThePastGoes) {
    Open({{1, today_ - 3}, {1, today_ - 2}, {2, today_ - 1}}, today_ + 0.99);
    EXPECT_TRUE(Dates().empty());
    EXPECT_EQ(dm_->tblWeather.IndexName(), "IdxDate");  // changed by Dates()
}

}  // namespace
