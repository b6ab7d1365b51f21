/*
 * Tests the log. FormatLogLine stamps a message with the time of day, given in milliseconds since
 * midnight. TLogFile writes such lines to kLogFileName in a folder only while that folder holds
 * kLogMarkerFileName. Open empties the file and takes a lock, so a second TLogFile on the same
 * folder stays closed until the first one closes. OpenLog, Log, LoggingEnabled and CloseLog drive
 * one program-wide log in the same way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "services/log.h"
#include "tests/support/temp_folder.h"

namespace {

// Reading in binary keeps the \r\n endings exactly as they were written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LineCase {
    long long millis;
    const char* expected;
};

class FormatLogLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FormatLogLine, StampsTheTimeOfDay) {
    EXPECT_EQ(::FormatLogLine(GetParam().millis, "Opening database"), GetParam().expected);
}

// 13:05:09.042 is ((13*60+5)*60+9)*1000+42 = 47109042 ms, and 86399999, one millisecond short of a
// full day, is the last time that can be shown.
INSTANTIATE_TEST_SUITE_P(Times, FormatLogLine,
                         ::testing::Values(LineCase{0, "00:00:00.000: Opening database\r\n"},
                                           LineCase{5, "00:00:00.005: Opening database\r\n"},
                                           LineCase{((13 * 60 + 5) * 60 + 9) * 1000LL + 42,
                                                    "13:05:09.042: Opening database\r\n"},
                                           LineCase{86399999,
                                                    "23:59:59.999: Opening database\r\n"}));

class LogFileTest : public ::testing::Test {
  protected:
    std::string LogPath() const { return folder_ / kLogFileName; }
    // The marker file is what turns logging on for the folder.
    void Mark() const { std::ofstream(folder_ / kLogMarkerFileName) << "on"; }
    qvtest::TempFolder folder_;
};

// Without the marker, Open still empties the old file, and Write adds nothing to it.
TEST_F(LogFileTest, WithoutTheMarkerTheFileIsCreatedEmptyAndStaysEmpty) {
    std::ofstream(LogPath()) << "old lines\r\n";
    TLogFile log;
    log.Open(folder_.Path().string());
    EXPECT_FALSE(log.Enabled());
    log.Write("ignored");
    EXPECT_TRUE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(ReadFile(LogPath()), "");
}

TEST_F(LogFileTest, WithTheMarkerEachCallAddsOneLineInOrder) {
    Mark();
    std::ofstream(LogPath()) << "from the last run\r\n";
    TLogFile log;
    log.Open(folder_.Path().string());
    ASSERT_TRUE(log.Enabled());
    log.Write("Opening database");
    log.Write("Database is open");
    // The file is read before any Close, so each Write must already have reached the disk.
    const std::string text = ReadFile(LogPath());  // written through, before Close
    const std::regex pattern(
        "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: Opening database\r\n"
        "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: Database is open\r\n");
    EXPECT_TRUE(std::regex_match(text, pattern)) << text;
}

TEST_F(LogFileTest, ASecondCopyRunsWithoutALogAndLeavesTheFirstOnesLines) {
    Mark();
    TLogFile first;
    first.Open(folder_.Path().string());
    first.Write("first");
    TLogFile second;
    second.Open(folder_.Path().string());
    EXPECT_TRUE(first.IsOpen());
    // The first copy holds the file, so the second fails to open, and its Write is lost while the
    // first one's lines keep arriving.
    EXPECT_FALSE(second.IsOpen());
    second.Write("second");
    first.Write("first again");
    const std::string text = ReadFile(LogPath());
    EXPECT_THAT(text, ::testing::HasSubstr(": first\r\n"));
    EXPECT_THAT(text, ::testing::HasSubstr(": first again\r\n"));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("second")));
    first.Close();
    second.Open(folder_.Path().string());
    // Once the first copy closes, its lock is released and another copy can open the file.
    EXPECT_TRUE(second.IsOpen()) << "the lock goes with the first copy";
}

TEST_F(LogFileTest, AMissingFolderLosesLinesAndRaisesNothing) {
    TLogFile log;
    // An unusable folder only means lost lines: neither Open nor Write throws.
    EXPECT_NO_THROW(log.Open((folder_.Path() / "no" / "such").string()));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_NO_THROW(log.Write("lost"));
}

TEST_F(LogFileTest, TheProgramLogWritesThroughTheGlobalFunctions) {
    Mark();
    OpenLog(folder_.Path().string());
    EXPECT_TRUE(LoggingEnabled());
    Log("one line");
    CloseLog();
    Log("after the end");  // harmless
    EXPECT_THAT(ReadFile(LogPath()), ::testing::EndsWith(": one line\r\n"));
}

TEST_F(LogFileTest, ClosingSwitchesLoggingOff) {
    Mark();
    OpenLog(folder_.Path().string());
    ASSERT_TRUE(LoggingEnabled());
    CloseLog();
    EXPECT_FALSE(LoggingEnabled()) << "no log is kept after the end";
    EXPECT_NO_THROW(Log("after the end"));
    // The next start finds the file free and empties it.
    std::filesystem::remove(folder_ / kLogMarkerFileName);
    TLogFile next;
    next.Open(folder_.Path().string());
    EXPECT_TRUE(next.IsOpen());
    EXPECT_FALSE(next.Enabled());
    EXPECT_EQ(ReadFile(LogPath()), "");
}

}  // namespace
