// The peak run on a copy of the delivered database, without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datastore/data_module.h"
#include "platform/exception.h"
#include "platform/table.h"
#include "storeddays/peak_run.h"
#include "storeddays/stored_days.h"
#include "tests/support/database_fixture.h"
#include "tests/support/temp_folder.h"

// The parent copies its environment from here into the child it spawns.
extern char** environ;

namespace {

// The variable holds the program folder. Its presence is what makes the child test run rather than
// skip.
constexpr const char* kChildEnv = "QUORVANE_STORED_DAYS_KILL_FOLDER";

// A program folder with a copy of the delivered database.
void CopyDelivered(const qvtest::TempFolder& folder) {
    // Any database already in Data is removed, so the folder holds only the delivered copy.
    std::filesystem::remove(folder.Path() / "Data" / "Quorvane.db");
    qvtest::CopyDeliveredDatabase(folder.Path());
}

// excluded lists Weekdays indices set false. The first test's {5, 6} drops Saturdays and Sundays,
// so index 0 is Monday. clear sets ClearFirst.
TPeriod Period(TDateTime from, TDateTime till, std::vector<int> excluded = {}, bool clear = false) {
    TPeriod p;
    p.From = from;
    p.Till = till;
    for (const int day : excluded) {
        p.Weekdays[static_cast<std::size_t>(day)] = false;
    }
    p.ClearFirst = clear;
    return p;
}

// The data module and the stored days of a run.
class Runs {
  public:
    explicit Runs(const std::string& programDir) {
        // The module's clock is fixed at 2024-03-01, so every run sees the same day.
        dm = std::make_unique<TdmQuorvane>(programDir, [] { return EncodeDate(2024, 3, 1); });
        dm->DataModuleCreate();
        days = std::make_unique<TStoredDays>(*dm);
    }

    int AddPlace(const std::string& name, const std::string& state, double lat, double lon) {
        std::string n = name;
        return dm->AddLocation(n, "", dm->GetStateIDByName(state), lat, lon, 0);
    }

    // Runs a period; the ID of its first day when that was included.
    std::optional<std::int32_t> Run(int idLocation, const TPeriod& period,
                                    const TRatingChoice& choice = {},
                                    const TPeakRun::TProgress& progress = {}) {
        // A new TPeakRun per call. LoadPlace must succeed before Run, as
        // APlaceThatCannotBeLoadedRunsNothing shows.
        TPeakRun run(*dm, *days);
        EXPECT_TRUE(run.LoadPlace(idLocation));
        run.Run(period, choice, TRatingOptions{}, progress);
        return run.FirstDayID();
    }

    int Rows() { return dm->tblResults.RecordCount(); }

    // Field of the result of a location and date; -1 when there is none.
    int ResultField(int idLocation, TDateTime date, const char* field) {
        qv::Table& t = dm->tblResults;
        // The lookup is by location and date together, the key under which a day is stored.
        if (!t.Locate("IDLocation;Date", {qv::Value{std::int64_t{idLocation}}, qv::Value{date}})) {
            return -1;
        }
        return t.FieldByName(field).AsInteger();
    }

    std::unique_ptr<TdmQuorvane> dm;
    std::unique_ptr<TStoredDays> days;
};

class PeakRun : public ::testing::Test {
  protected:
    // Every test starts from its own copy of the delivered database with one place added.
    void SetUp() override {
        CopyDelivered(folder_);
        runs_ = std::make_unique<Runs>(folder_.Path().string() + "/");
        lake_ = runs_->AddPlace("Lake Harriet", "Minnesota", 44.92, -93.31);
    }

    qvtest::TempFolder folder_{"/dev/shm"};
    std::unique_ptr<Runs> runs_;
    int lake_ = 0;
};

TEST_F(PeakRun, StoresTheIncludedWeekdaysAndReportsProgressForEveryDay) {
    std::vector<int> progress;
    // 2024-03-10 is a Sunday, 03-20 a Wednesday; Saturdays and Sundays out.
    const auto first =
        runs_->Run(lake_, Period(EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 20), {5, 6}), {},
                   [&](int percent) { progress.push_back(percent); });
    // March 10 to 20 is 11 days. Without Sunday the 10th, Saturday the 16th and Sunday the 17th, 8
    // rows remain.
    EXPECT_EQ(runs_->Rows(), 8);
    for (const int day : {10, 16, 17}) {
        EXPECT_EQ(runs_->ResultField(lake_, EncodeDate(2024, 3, day), "ID"), -1) << day;
    }
    EXPECT_NE(runs_->ResultField(lake_, EncodeDate(2024, 3, 11), "ID"), -1);
    EXPECT_FALSE(first) << "the first day was excluded";
    // Progress comes once for each of the 11 days, excluded ones too, and ends at 100.
    EXPECT_EQ(progress.size(), 11u);
    EXPECT_EQ(progress.back(), 100);
    // A period given backwards has no day.
    runs_->Run(lake_, Period(EncodeDate(2024, 4, 20), EncodeDate(2024, 4, 10)), {},
               [&](int percent) { progress.push_back(percent); });
    EXPECT_EQ(runs_->Rows(), 8);
}

TEST_F(PeakRun, ARecalculatedDayKeepsItsRowAndID) {
    const auto first = runs_->Run(lake_, Period(EncodeDate(2024, 3, 12), EncodeDate(2024, 3, 12)));
    const int id = runs_->ResultField(lake_, EncodeDate(2024, 3, 12), "ID");
    // With its first day included, FirstDayID is that day's row ID.
    EXPECT_EQ(first, id);
    const auto second = runs_->Run(lake_, Period(EncodeDate(2024, 3, 11), EncodeDate(2024, 3, 13)));
    // Days 11 to 13 make 3 rows, because the 12th is rewritten in place rather than added again.
    EXPECT_EQ(runs_->Rows(), 3);
    EXPECT_EQ(runs_->ResultField(lake_, EncodeDate(2024, 3, 12), "ID"), id);
    EXPECT_EQ(second, runs_->ResultField(lake_, EncodeDate(2024, 3, 11), "ID"));
}

TEST_F(PeakRun, ASouthernPlaceStoresReverseMoon) {
    const int sydney = runs_->AddPlace("Sydney Harbour", "New South Wales", -33.86, 151.21);
    const int equator = runs_->AddPlace("Equator Point", "Minnesota", 0.0, -93.0);
    const TDateTime d = EncodeDate(2024, 3, 12);
    for (const int id : {lake_, sydney, equator}) {
        runs_->Run(id, Period(d, d));
    }
    // Only the southern latitude stores ReverseMoon 1. Latitude 0 stores 0.
    EXPECT_EQ(runs_->ResultField(sydney, d, "ReverseMoon"), 1);
    EXPECT_EQ(runs_->ResultField(lake_, d, "ReverseMoon"), 0);
    EXPECT_EQ(runs_->ResultField(equator, d, "ReverseMoon"), 0);
    qv::Table& t = runs_->dm->tblResults;
    ASSERT_TRUE(t.Locate("IDLocation", qv::Value{std::int64_t{sydney}}));
    EXPECT_EQ(t.FieldByName("LocationName").AsString(), "Sydney Harbour");
    EXPECT_GT(t.FieldByName("SunSet").AsDateTime(), t.FieldByName("SunRise").AsDateTime());
}

TEST_F(PeakRun, ChanceHoldsTheChosenColumn) {
    // The choice {2, 2, 2} names column "222", which Chance must copy on each of March's 31 rows.
    runs_->Run(lake_, Period(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)), {2, 2, 2});
    qv::Table& t = runs_->dm->tblResults;
    int rows = 0;
    std::set<int> seen;
    for (t.First(); !t.Eof(); t.Next(), ++rows) {
        EXPECT_EQ(t.FieldByName("Chance").AsInteger(), t.FieldByName("222").AsInteger());
        seen.insert(t.FieldByName("011").AsInteger());
    }
    EXPECT_EQ(rows, 31);
    EXPECT_GT(seen.size(), 1u) << "a month of days is not rated alike";
}

TEST_F(PeakRun, APlaceThatCannotBeLoadedRunsNothing) {
    // Latitude beyond the pole: it passes the missing-value check but the
    // place cannot be loaded.
    const int broken = runs_->AddPlace("Broken", "Minnesota", 95.0, -93.0);
    TPeakRun run(*runs_->dm, *runs_->days);
    EXPECT_FALSE(run.LoadPlace(broken));
    EXPECT_FALSE(run.LoadPlace(9999));
    // Run after failed loads throws std::logic_error.
    EXPECT_THROW(run.Run(Period(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 5)), {}, {}),
                 std::logic_error);
}

TEST_F(PeakRun, AFailedRunStoresNothingAndKeepsTheClearedRows) {
    runs_->Run(lake_, Period(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3)));
    const int before = runs_->Rows();
    int posts = 0;
    // The hook throws on the fourth post of the run, after three days are written.
    runs_->dm->tblResults.BeforePost = [&](qv::Table&) {
        if (++posts == 4) {
            throw Exception("disk full");
        }
    };
    TPeakRun run(*runs_->dm, *runs_->days);
    ASSERT_TRUE(run.LoadPlace(lake_));
    // ClearFirst is true, so the run first clears stored rows, then fails partway through March 2
    // to 9.
    EXPECT_THROW(run.Run(Period(EncodeDate(2024, 3, 2), EncodeDate(2024, 3, 9), {}, true), {},
                         TRatingOptions{}),
                 Exception);
    runs_->dm->tblResults.BeforePost = nullptr;
    EXPECT_FALSE(run.FirstDayID());
    // The run is all or nothing: the cleared rows are restored and none of the three posted rows
    // remains.
    EXPECT_EQ(runs_->Rows(), before) << "the cleared rows are back, no new row stayed";
    EXPECT_EQ(runs_->ResultField(lake_, EncodeDate(2024, 3, 1), "IDLocation"), lake_);
    // The failed post leaves no insert or edit open on the table.
    EXPECT_EQ(runs_->dm->tblResults.State(), qv::DataSetState::Browse);
}

// ------------------------------------------------ a run killed midway

// Run only as the child of the test below: calculates a long period and
// waits, killed, in the middle of it.
TEST(PeakRunKillChild, CalculateUntilKilled) {
    // Set only by KilledRunLeavesEarlierResults, which names the folder it prepared.
    const char* folder = std::getenv(kChildEnv);
    if (folder == nullptr) {
        GTEST_SKIP() << "runs only as the child of KilledRunLeavesEarlierResults";
    }
    // Opens the database the parent filled, where Lake Harriet already exists.
    Runs runs(folder);
    const int id = runs.dm->GetLocationIDByName("Lake Harriet");
    // Two years with ClearFirst, so clearing the parent's ten rows is part of the run that gets
    // killed.
    runs.Run(id, Period(EncodeDate(2025, 1, 1), EncodeDate(2026, 12, 31), {}, true), {},
             [folder](int percent) {
                 // At half, the child writes the marker the parent polls for and waits, so the
                 // kill lands in the middle of the run.
                 if (percent >= 50) {
                     std::ofstream(std::string(folder) + "/halfway").put('1');
                     for (;;) {
                         ::pause();  // until SIGKILL
                     }
                 }
             });
    // Reached only if the run finished without reaching 50 percent.
    FAIL() << "the run ended";
}

TEST(PeakRunKill, KilledRunLeavesEarlierResults) {
    qvtest::TempFolder folder("/dev/shm");
    CopyDelivered(folder);
    const std::string programDir = folder.Path().string() + "/";
    int before = 0;
    {
        Runs runs(programDir);
        const int id = runs.AddPlace("Lake Harriet", "Minnesota", 44.92, -93.31);
        runs.Run(id, Period(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 10)));
        before = runs.Rows();
        // March 1 to 10 is ten rows.
        ASSERT_EQ(before, 10);
    }
    // The child is this same test binary, filtered down to the child test.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=PeakRunKillChild.CalculateUntilKilled";
    const std::string env = std::string(kChildEnv) + "=" + programDir;
    std::vector<std::string> envs;
    // The child gets the parent's environment plus the folder variable.
    for (char** e = environ; *e != nullptr; ++e) {
        envs.emplace_back(*e);
    }
    envs.push_back(env);
    std::vector<char*> envp;
    for (std::string& e : envs) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                               nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    const std::filesystem::path marker = folder.Path() / "halfway";
    // Polls up to 1200 times 50 ms, 60 seconds, for the marker.
    for (int i = 0; i < 1200 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Read before the kill, so a child that never got halfway is still killed and reaped before
    // the test fails.
    const bool halfway = std::filesystem::exists(marker);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(halfway) << "the child never reached the middle of its run";
    EXPECT_TRUE(WIFSIGNALED(status));

    // A fresh module on the killed child's database still has the ten earlier rows and no day of
    // 2025.
    TdmQuorvane dm(programDir, [] { return EncodeDate(2024, 3, 1); });
    dm.DataModuleCreate();
    EXPECT_EQ(dm.tblResults.RecordCount(), before);
    EXPECT_FALSE(dm.tblResults.Locate("Date", qv::Value{EncodeDate(2025, 1, 1)}));
}

}  // namespace
