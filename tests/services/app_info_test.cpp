/*
 * Tests the program's version information and path helpers. BuildVersionInfo turns a version
 * block's strings into a list of name=value entries. GetListValue and VersionTextOf read single
 * values back from that list. ReadVersionInfo fills the same list from a file, and TAppInfo
 * answers for the running program or for a named file. SplitToList, AddSlash, RemoveSlash and
 * AppDirOf are checked on fixed text, and the last test reads a copy of the test program itself as
 * another file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/app_info.h"
#include "services/name_value_list.h"
#include "services/program_paths.h"
#include "services/version_info.h"

namespace {

// The FileVersion entry to build from, and the values expected for MajorVersion, MinorVersion,
// Release, Build and the version text.
struct VersionCase {
    const char* fileVersion;  // nullptr: the entry is missing
    const char* major;
    const char* minor;
    const char* release;
    const char* build;
    const char* versionText;
};

class VersionNumbers : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionNumbers, FollowTheFileVersion) {
    const VersionCase c = GetParam();
    TVersionBlock block;
    if (c.fileVersion != nullptr) {
        block.strings.emplace_back("FileVersion", c.fileVersion);
    }
    std::vector<std::string> list;
    BuildVersionInfo(list, &block);
    // The list holds 14 entries, including when FileVersion is missing; only when FileVersion is
    // present but empty does the test expect 13.
    EXPECT_EQ(list.size(), c.fileVersion != nullptr && *c.fileVersion == '\0' ? 13u : 14u);
    EXPECT_EQ(GetListValue(list, "MajorVersion"), c.major);
    EXPECT_EQ(GetListValue(list, "MinorVersion"), c.minor);
    EXPECT_EQ(GetListValue(list, "Release"), c.release);
    EXPECT_EQ(GetListValue(list, "Build"), c.build);
    EXPECT_EQ(VersionTextOf(list), c.versionText);
}

// The text shown for any value that could not be found.
constexpr const char* U = "[Undefined]";

// "6.1" gives major 6 and minor 1, with release and build undefined, and the version text joins
// major, minor and release. "6, 0, 3, 12" has no dot, so all of it becomes the major. In "6..3"
// the empty part is skipped, so 3 becomes the minor. "1.2.3.4.5" keeps only the first four parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionNumbers,
    ::testing::Values(VersionCase{"6.0.3.12", "6", "0", "3", "12", "6.0.3"},
                      VersionCase{"6.1", "6", "1", U, U, "6.1.[Undefined]"},
                      VersionCase{"6, 0, 3, 12", "6, 0, 3, 12", U, U, U,
                                  "6, 0, 3, 12.[Undefined].[Undefined]"},
                      VersionCase{"6..3", "6", "3", U, U, "6.3.[Undefined]"},
                      VersionCase{"1.2.3.4.5", "1", "2", "3", "4", "1.2.3"},
                      VersionCase{"", U, U, U, U, "[Undefined].[Undefined].[Undefined]"},
                      VersionCase{nullptr, U, U, U, U, "[Undefined].[Undefined].[Undefined]"}));

TEST(VersionInfo, AFileWithoutVersionInformationIsUndefinedThroughout) {
    std::vector<std::string> list;
    // Even with no file at the path, the list gets all 14 entries, from CompanyName first to Build
    // last, each undefined.
    ReadVersionInfo(list, "/no/such/file");
    ASSERT_EQ(list.size(), 14u);
    EXPECT_EQ(list.front(), "CompanyName=[Undefined]");
    EXPECT_EQ(list.back(), "Build=[Undefined]");
}

TEST(VersionInfo, TheProgramKnowsItsOwnVersion) {
    TAppInfo app;
    EXPECT_EQ(app.GetFileVersion(""), "6.1.0.0");
    EXPECT_EQ(app.GetVersionText(""), "6.1.0");
    EXPECT_EQ(app.GetMajorVersion(""), "6");
    EXPECT_EQ(app.GetDescription(""), "Quorvane");
    EXPECT_EQ(app.GetTitle(""), "Quorvane 6.1.0.0");
    EXPECT_EQ(app.GetTitle("Select Period"), "Quorvane 6.1.0.0 - Select Period");
    std::vector<std::string> list;
    app.GetVersionInfo(list, "");
    EXPECT_EQ(GetListValue(list, "LegalTradeMarks"), "") << "an empty string reads as empty";
    EXPECT_EQ(GetListValue(list, "ProductVersion"), "6.1.0");
}

TEST(VersionInfo, EachProgramHasItsOwnDescription) {
    // The block depends on the program name: Lintera and Quorvane6 each get their own text in
    // strings[1], and for any other name strings[3] reads Quorvane6.
    EXPECT_EQ(OwnVersionBlock("Lintera").strings[1].second, "Lintera");
    EXPECT_EQ(OwnVersionBlock("Quorvane6").strings[1].second, "Quorvane");
    EXPECT_EQ(OwnVersionBlock("some_test").strings[3].second, "Quorvane6");
}

struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> parts;
};

class SplitToListCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitToListCases, Split) {
    // "left over" must be gone afterwards, so SplitToList replaces the list rather than appending
    // to it.
    std::vector<std::string> list{"left over"};
    SplitToList(GetParam().text, GetParam().separator, list);
    EXPECT_EQ(list, GetParam().parts);
}

// Empty parts are dropped (";;" gives nothing), the separator matches regardless of case ("XoR"
// for "xor"), a line break also splits ("a\r\nb;c" gives three parts), and spaces around parts are
// kept.
INSTANTIATE_TEST_SUITE_P(Cases, SplitToListCases,
                         ::testing::Values(SplitCase{"a;;b", ";", {"a", "b"}},
                                           SplitCase{"", ";", {}},
                                           SplitCase{"a XoR b", "xor", {"a ", " b"}},
                                           SplitCase{"a\r\nb;c", ";", {"a", "b", "c"}},
                                           SplitCase{" ; ", ";", {" ", " "}},
                                           SplitCase{";;", ";", {}}));

// AddSlash and RemoveSlash change a path only when needed. AppDirOf gives the folder of a program
// path with or without the slash, and for a program at the root the form without the slash is
// empty.
TEST(Paths, SlashesAndTheProgramFolder) {
    EXPECT_EQ(AddSlash("/opt/q"), "/opt/q/");
    EXPECT_EQ(AddSlash("/opt/q/"), "/opt/q/");
    EXPECT_EQ(RemoveSlash("/opt/q/"), "/opt/q");
    EXPECT_EQ(RemoveSlash("/opt/q"), "/opt/q");
    EXPECT_EQ(AppDirOf("/opt/q/Quorvane6", true), "/opt/q/");
    EXPECT_EQ(AppDirOf("/opt/q/Quorvane6", false), "/opt/q");
    EXPECT_EQ(AppDirOf("/Quorvane6", false), "");  // the root, as "C:" of "C:\"
    TAppInfo app;
    EXPECT_EQ(app.GetAppDir(true), AppDirOf(RunningProgramPath(), true));
    EXPECT_TRUE(std::filesystem::is_directory(app.GetAppDir(false)));
}

}  // namespace

// The process id in the copy's name keeps runs apart, and overwrite_existing replaces a copy left
// behind by an earlier run.
TEST(VersionInfo, AnotherFileOfTheProjectIsReadFromItsVersionSection) {
    // A copy of this test program is another file, built by the project.
    const std::filesystem::path copy = std::filesystem::temp_directory_path() /
                                       ("quorvane-version-copy-" + std::to_string(::getpid()));
    std::filesystem::copy_file(RunningProgramPath(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    TAppInfo app;
    EXPECT_EQ(app.GetMajorVersion(copy.string()), "6");
    EXPECT_EQ(app.GetFileVersion(copy.string()), "6.1.0.0");
    // A file that is not a program of the project has no version information.
    {
        // The copy becomes the ELF magic followed by text, so no version section can be found in
        // it. The braces close the stream before the read.
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << "\x7f"
                                                                   "ELF not really";
    }
    EXPECT_EQ(app.GetMajorVersion(copy.string()), kUndefinedVersionValue);
    std::filesystem::remove(copy);
}
