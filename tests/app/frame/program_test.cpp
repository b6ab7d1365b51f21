#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/program_entry.h"
#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "platform/instance_lock.h"
#include "platform/sqlite_db.h"
#include "tests/support/database_fixture.h"
#include "tests/support/file_io.h"
#include "tests/support/program_copies.h"
#include "tests/support/temp_folder.h"

namespace {

// The real program over a program folder of its own (logging on; the
// program makes its database there from the delivered one), with its own
// lock folder and registry file.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(folder_.Path() / "program");
        std::filesystem::create_directory(folder_.Path() / "locks");
        std::ofstream(ProgramFolder() + "/Logging.txt").put('\n');
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("QUORVANE_PROGRAM_FOLDER", QString::fromStdString(ProgramFolder()));
        env_.insert("QUORVANE_LOCK_FOLDER", QString::fromStdString(LockFolder()));
        env_.insert("QUORVANE_REGISTRY_FILE", QString::fromStdString(folder_ / "registry.ini"));
    }
    std::string ProgramFolder() const { return folder_ / "program"; }
    std::string DatabaseFile() const { return ProgramFolder() + "/Data/Quorvane.db"; }
    std::string Log() const { return qv::test::readFile(ProgramFolder() + "/VX.log"); }

    // Waits until the log holds Line; false after 20 s.
    bool WaitForLogLine(const std::string& Line) const {
        QElapsedTimer waited;
        waited.start();
        while (Log().find(Line) == std::string::npos) {
            if (waited.elapsed() > 20000) {
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    }
    std::string LockFolder() const { return folder_ / "locks"; }

    void Start(QProcess& Process) {
        Process.setProcessEnvironment(env_);
        Process.setWorkingDirectory(QString::fromStdString(ProgramFolder()));
        Process.start(QUORVANE_MAIN_PROGRAM, {});
        ASSERT_TRUE(Process.waitForStarted(10000));
    }

    qvtest::TempFolder folder_;
    QProcessEnvironment env_;
};

TEST_F(ProgramTest, ASecondCopyEndsSilentlyAndLeavesTheFirstAlone) {
    QProcess first;
    Start(first);
    // The first copy gets as far as its first-start question and waits there:
    // the Quick Start question, as without remote options the upgrade check
    // is not configured and not asked about.
    const std::string log = ProgramFolder() + "/VX.log";
    WaitForLogLine("Showing first time help");
    const std::string before = qv::test::readFile(log);
    ASSERT_NE(before.find("Forms created"), std::string::npos) << before;
    EXPECT_TRUE(qv::InstanceLock::HeldElsewhere(LockFolder(), kMainProgramLockName));
    // The viewer's six start-up warnings were switched off in the user's store.
    const std::string registry = qv::test::readFile(folder_ / "registry.ini");
    int values = 0;
    for (std::size_t at = registry.find("renderwarning-"); at != std::string::npos;
         at = registry.find("renderwarning-", at + 1)) {
        values += registry.compare(registry.find('=', at), 15, "=dword:00000000") == 0 ? 1 : 0;
    }
    EXPECT_EQ(values, 6) << registry;

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(qv::test::readFile(log), before);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(10000);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoPlainlyAndTouchesNothing) {
    qv::test::ExpectWithoutADesktopItSaysSo(QUORVANE_MAIN_PROGRAM, env_, "Quorvane6");
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/VX.log"));
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/Data"));
}

TEST_F(ProgramTest, ADatabaseAlreadyThereIsTheOneUsed) {
    // The user's database says the first start is behind: the start passes
    // the first-start question (a new database would stop there) and goes on
    // to the viewer check, so the file was neither replaced nor made anew.
    qvtest::CopyDeliveredDatabase(ProgramFolder());
    {
        TdmQuorvane dm(ProgramFolder());
        dm.DataModuleCreate();
        dm.SetOptBool("HasRun", true);
    }
    QProcess program;
    Start(program);
    EXPECT_TRUE(WaitForLogLine("Checking GE")) << Log();
    program.kill();
    program.waitForFinished(10000);
}

TEST_F(ProgramTest, ADatabaseThatCannotBeOpenedStopsTheStartBeforeAnyWindow) {
    const std::string file = qvtest::CopyDeliveredDatabase(ProgramFolder());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged" << std::string(5000, '?');
    const std::string before = qv::test::readFile(file);
    QProcess program;
    Start(program);
    // The program now shows its one message and ends when it is closed,
    // also by a request to end, with the code of a failed start.
    ASSERT_TRUE(WaitForLogLine("The database cannot be opened")) << Log();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(20000)) << "the box stayed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const std::string log = Log();
    EXPECT_EQ(log.find("Creating Search"), std::string::npos) << log;
    EXPECT_EQ(log.find("Creating Form"), std::string::npos) << log;
    EXPECT_EQ(qv::test::readFile(file), before);
}

// `kill` (SIGTERM, as a desktop session's end sends) and Ctrl+C (SIGINT)
// end the program as the session's end does: no question although
// "ConfirmExit" is on, the window's state stored as a close stores it, the
// database closed and the program ended normally.
class ProgramEndTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramEndTest, EndsAsTheSessionsEndStoringTheStateUnasked) {
    qvtest::CopyDeliveredDatabase(ProgramFolder());
    {
        TdmQuorvane dm(ProgramFolder());
        dm.DataModuleCreate();
        dm.SetOptBool("HasRun", true);
        dm.SetOptInt("pgMain", 2);
    }
    QProcess program;
    Start(program);
    ASSERT_TRUE(WaitForLogLine("pgMainChange")) << Log();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(LockFolder(), kMainProgramLockName));
    EXPECT_FALSE(std::filesystem::exists(DatabaseFile() + "-journal"));

    TdmQuorvane dm(ProgramFolder());
    dm.DataModuleCreate();
    // Only a close stores these.
    EXPECT_EQ(dm.GetOpt("Upgrade", "none"), "1");
    EXPECT_EQ(dm.GetOpt("AutoGE", "none"), "1");
    EXPECT_EQ(dm.GetOpt("cbSortStateTZ", "none"), "0");
    EXPECT_EQ(dm.GetOptInt("pgMain", -1), 2);
    std::vector<std::uint8_t> tree;
    dm.LoadBlob("tvLocations", tree);
    EXPECT_FALSE(tree.empty());
}

// Whether the process has stopped itself (state T); false once it has ended
// or after 20 s.
bool WaitUntilStopped(QProcess& Process) {
    const std::string stat = "/proc/" + std::to_string(Process.processId()) + "/stat";
    QElapsedTimer waited;
    waited.start();
    while (Process.state() == QProcess::Running && waited.elapsed() < 20000) {
        const std::string text = qv::test::readFile(stat);
        // "pid (name) state ...": the state follows the name's parenthesis.
        const std::size_t name = text.rfind(')');
        if (name != std::string::npos && name + 2 < text.size() &&
            (text[name + 2] == 'T' || text[name + 2] == 't')) {
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// Asks a stopped process to end and lets it go on: the request is the first
// thing it meets.
void TerminateWhereStopped(QProcess& Process) {
    const auto pid = static_cast<pid_t>(Process.processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
}

// A request to end (SIGTERM) from the moment the database is about to be
// opened to the end of the start, and a second one while the program closes
// down, end it as the session's end does: code 0, no journal, the lock
// released, the database whole. The program stops itself at a named log
// line, where the test sends the signal, so each request lands at its point.
TEST_F(ProgramTest, ARequestToEndAtAnyPointOfTheStartEndsItCleanly) {
    qvtest::CopyDeliveredDatabase(ProgramFolder());
    {
        TdmQuorvane dm(ProgramFolder());
        dm.DataModuleCreate();
        dm.SetOptBool("HasRun", true);
    }
    const std::vector<std::string> made = {"Creating dm",      "Opening database",
                                           "Database is open", "Creating Search",
                                           "Creating Form",    "Forms created"};
    const std::vector<std::string> started = {
        "Build Taskbands", "Init options",         "Init Persistence",
        "Init database",   "Update Results",       "Check update on first",
        "Checking GE",     "Checking GEInstalled", "pgMainChange"};
    std::vector<std::string> points = made;
    points.insert(points.end(), started.begin(), started.end());
    for (const std::string& point : points) {
        SCOPED_TRACE(point);
        env_.insert("QUORVANE_STOP_AT_LOG_LINES", QString::fromStdString(point + "\nClosing down"));
        QProcess program;
        Start(program);
        ASSERT_TRUE(WaitUntilStopped(program)) << Log();
        TerminateWhereStopped(program);
        ASSERT_TRUE(WaitUntilStopped(program)) << "not at \"Closing down\": " << Log();
        TerminateWhereStopped(program);
        ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(std::filesystem::exists(DatabaseFile() + "-journal"));
        EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(LockFolder(), kMainProgramLockName));
        // Asked to end while it was made, it shows no window and starts nothing.
        const bool beforeTheWindow = std::find(made.begin(), made.end(), point) != made.end();
        EXPECT_EQ(Log().find("Build Taskbands") == std::string::npos, beforeTheWindow) << Log();
        TdmQuorvane dm(ProgramFolder());
        EXPECT_NO_THROW(dm.DataModuleCreate());
        EXPECT_TRUE(dm.GetOptBool("HasRun", false));
    }
}

// At the first start the request comes while the start asks its question.
TEST_F(ProgramTest, ARequestToEndWhileTheStartAsksEndsItCleanly) {
    env_.insert("QUORVANE_STOP_AT_LOG_LINES", "Showing first time help");
    QProcess program;
    Start(program);
    ASSERT_TRUE(WaitUntilStopped(program)) << Log();
    TerminateWhereStopped(program);
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(DatabaseFile() + "-journal"));
    EXPECT_EQ(Log().find("pgMainChange"), std::string::npos) << "the start went on: " << Log();
}

// The log tells of an upgrade once the upgrade is kept: a program killed
// right after the line leaves the database of the version it upgraded to.
TEST_F(ProgramTest, AnUpgradeIsLoggedOnceItIsKept) {
    const std::string file = qvtest::CopyDeliveredDatabase(ProgramFolder());
    qv::Database::Open(file)->ExecuteScript(std::string(qvtest::kVersionTwoResultIndexes) +
                                            "PRAGMA user_version = 2;");
    env_.insert("QUORVANE_STOP_AT_LOG_LINES", "Database upgraded");
    QProcess program;
    Start(program);
    ASSERT_TRUE(WaitUntilStopped(program)) << Log();
    program.kill();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(qv::Database::Open(file)->UserVersion(), kSchemaVersion) << Log();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == SIGTERM ? std::string("SIGTERM")
                                                       : std::string("SIGINT");
                         });

}  // namespace
