// scripts/run as a user runs it, with the real commands: the program folder
// installed (cmake --install) into the user's data folder and the main
// program started there; a clean rebuild (rm -rf build) and a second run
// keep every place. The build step is a stand-in that gives build/ the
// real build's install rules, so the test needs no second build.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>

#include "datastore/data_module.h"
#include "services/log.h"
#include "tests/support/database_fixture.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class RunScript : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(Source() / "scripts");
        fs::copy_file(fs::path(QUORVANE_SOURCE_DIR) / "scripts/run", Source() / "scripts/run");
        std::ofstream(Source() / "scripts/build")
            << "#!/bin/sh\n"
               "# The build: the real build's install rules in a build/ of its own.\n"
               "mkdir -p build\n"
               "echo 'include(\"" QUORVANE_BINARY_DIR
               "/cmake_install.cmake\")' > "
               "build/cmake_install.cmake\n";
        fs::permissions(Source() / "scripts/build", fs::perms::owner_all);
        // A user's session with nothing of the program's yet; the user's
        // data and configuration folders are the defaults under HOME.
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", QString::fromStdString(folder_ / "home"));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "QUORVANE_REGISTRY_FILE",
                                 "QUORVANE_PROGRAM_FOLDER", "QUORVANE_EARLIER_PROGRAM_FOLDER"}) {
            env_.remove(name);
        }
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_ / "runtime"));
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        // Logging on in the user's folder, so that the test sees the start end.
        fs::create_directories(UserFolder());
        std::ofstream(UserFolder() / kLogMarkerFileName).put('\n');
    }

    fs::path Source() const { return folder_.Path() / "src"; }
    fs::path UserFolder() const { return folder_.Path() / "home/.local/share/Velmora/Quorvane6"; }
    std::string Log() const { return qv::test::readFile((UserFolder() / kLogFileName).string()); }

    // Runs scripts/run until the program has logged Line (by default: its
    // start sequence has ended), then ends the program as a session would.
    void Run(const std::string& Line = "pgMainChange") {
        fs::remove(UserFolder() / kLogFileName);
        QProcess run;
        run.setProcessEnvironment(env_);
        run.setWorkingDirectory(QString::fromStdString(Source()));
        run.start("bash", {"scripts/run"});
        ASSERT_TRUE(run.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (Log().find(Line) == std::string::npos && waited.elapsed() < 60000 &&
               !run.waitForFinished(50)) {
        }
        EXPECT_NE(Log().find(Line), std::string::npos)
            << Log() << run.readAllStandardOutput().toStdString()
            << run.readAllStandardError().toStdString();
        run.terminate();
        EXPECT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), 0) << "ended as at a session's end";
    }

    // The places in the user's database.
    std::vector<std::string> Places() {
        TdmQuorvane dm(UserFolder().string());
        dm.DataModuleCreate();
        std::vector<std::string> places;
        for (const char* name : {"Lake Harriet", "Lake Vermilion"}) {
            if (dm.GetLocationIDByName(name) != -1) {
                places.emplace_back(name);
            }
        }
        return places;
    }

    static void AddPlace(const fs::path& ProgramFolder, std::string Name) {
        TdmQuorvane dm(ProgramFolder.string());
        dm.DataModuleCreate();
        dm.SetOptBool("HasRun", true);
        dm.AddLocation(Name, "", dm.GetStateIDByName("Minnesota"), 47.85, -92.35, 0);
    }

    qvtest::TempFolder folder_;
    QProcessEnvironment env_;
};

TEST_F(RunScript, PlacesOutliveACleanRebuildAndTheEarlierBuildsDatabaseIsCarriedOver) {
    // Where earlier builds kept the user's database: in build/program/Data.
    const fs::path earlier = Source() / "build/program/Data/Quorvane.db";
    qvtest::CopyDeliveredDatabase(Source() / "build/program");
    AddPlace(Source() / "build/program", "Lake Harriet");

    // The start then tells where the database went in a box, which waits
    // for the user.
    Run("Check update on first");
    const fs::path database = UserFolder() / "Data/Quorvane.db";
    ASSERT_TRUE(fs::exists(database)) << "the database is in the user's folder";
    EXPECT_NE(Log().find("Your database was carried over"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(earlier.string() + ".carried-over")) << "renamed, never deleted";
    EXPECT_TRUE(fs::exists(UserFolder() / "Quorvane6"));
    EXPECT_TRUE(fs::exists(UserFolder() / "Help/QuickStart.html"));
    EXPECT_TRUE(fs::exists(folder_.Path() / "home/.local/share/Velmora/Earth Viewer"));
    EXPECT_TRUE(fs::exists(folder_.Path() / "home/.config/Velmora/registry.ini"));
    AddPlace(UserFolder(), "Lake Vermilion");

    // A clean rebuild, and the program started again the same way.
    QProcess clean;
    clean.setWorkingDirectory(QString::fromStdString(Source()));
    clean.start("rm", {"-rf", "build"});
    ASSERT_TRUE(clean.waitForFinished(30000));
    ASSERT_FALSE(fs::exists(Source() / "build"));
    Run();
    EXPECT_EQ(Places(), (std::vector<std::string>{"Lake Harriet", "Lake Vermilion"}));
    EXPECT_EQ(Log().find("Your database was carried over"), std::string::npos) << "said once";
    EXPECT_FALSE(fs::exists(Source() / "build/program/Data")) << "nothing of the user's in build/";
    EXPECT_TRUE(fs::exists(UserFolder() / kLogMarkerFileName)) << "an install leaves it";
}

}  // namespace
