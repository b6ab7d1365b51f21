/*
 * Exercises the data module's option store, reached through the fixture's dm_ over tblOpt, and its
 * named blob store over tblBlob. Option keys match without regard to case, including letters
 * beyond ASCII, yet keep the spelling they were first stored with. Integer and boolean options are
 * kept as text. Their readers fall back to the caller's default whenever the stored text is not a
 * full in-range decimal or exactly "1"/"0". Blobs are replaced by name, load as empty when the
 * name is missing, and keep their old bytes when a save fails.
 */
#include <gtest/gtest.h>

#include "tests/support/dm_fixture.h"

namespace {

using Options = qvtest::DataModuleTest;

// A second SetOpt whose key differs only in case updates the existing row, so the count stays 1
// and Key still reads "MapDir". A key never set returns the default passed to GetOpt.
TEST_F(Options, AKeyMatchesWithoutCaseAndKeepsItsFirstSpelling) {
    dm_->SetOpt("MapDir", "/home/a");
    dm_->SetOpt("mapdir", "/home/b");
    EXPECT_EQ(dm_->GetOpt("MAPDIR", "C:\\"), "/home/b");
    EXPECT_EQ(dm_->tblOpt.RecordCount(), 1);
    ASSERT_TRUE(dm_->tblOpt.Locate("Key", qv::Value{std::string("MapDir")}));
    EXPECT_EQ(dm_->tblOpt.FieldByName("Key").AsString(), "MapDir");
    EXPECT_EQ(dm_->GetOpt("Missing", "C:\\"), "C:\\");
}

// Case folding works letter by letter, so "Ö" matches "ö". "ß" is not expanded to "ss", so the key
// spelled with "SS" misses.
TEST_F(Options, KeysCompareWithoutCaseBeyondAscii) {
    dm_->SetOpt("Größe", "1");
    EXPECT_EQ(dm_->GetOpt("GRÖSSE", "none"), "none");  // ß is no "ss"
    EXPECT_EQ(dm_->GetOpt("GRÖßE", "none"), "1");
}

// Each case pairs the stored text with what GetOptInt must return when the default is 7.
struct IntCase {
    const char* stored;
    int expected;
};

class OptionInts : public qvtest::DataModuleTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(OptionInts, ReadTheNumberOrTheDefault) {
    dm_->SetOpt("WrkAM", GetParam().stored);
    EXPECT_EQ(dm_->GetOptInt("WrkAM", 7), GetParam().expected) << GetParam().stored;
}

// Only a complete decimal within int range is read. "abc", empty, "12a" with trailing text, "1.5",
// and "2147483648" (one past the largest 32-bit int) all yield the default 7, while 2147483647
// itself is read.
INSTANTIATE_TEST_SUITE_P(Texts, OptionInts,
                         ::testing::Values(IntCase{"12", 12}, IntCase{"-3", -3}, IntCase{"0", 0},
                                           IntCase{"abc", 7}, IntCase{"", 7}, IntCase{"12a", 7},
                                           IntCase{"2147483647", 2147483647},
                                           IntCase{"2147483648", 7}, IntCase{"1.5", 7}));

// SetOptInt stores plain decimal text, so GetOpt sees "-42". An unset key gives back the default
// 2.
TEST_F(Options, IntegersRoundTripInDecimal) {
    dm_->SetOptInt("cbHours", -42);
    EXPECT_EQ(dm_->GetOpt("cbHours", ""), "-42");
    EXPECT_EQ(dm_->GetOptInt("cbHours", 2), -42);
    EXPECT_EQ(dm_->GetOptInt("cbSorting", 2), 2);
}

// Each case gives the stored text, the default passed to GetOptBool, and the expected result.
struct BoolCase {
    const char* stored;
    bool defaultValue;
    bool expected;
};

class OptionBools : public qvtest::DataModuleTest,
                    public ::testing::WithParamInterface<BoolCase> {};

TEST_P(OptionBools, OnlyOneAndZeroCount) {
    dm_->SetOpt("Hr24", GetParam().stored);
    EXPECT_EQ(dm_->GetOptBool("Hr24", GetParam().defaultValue), GetParam().expected)
        << GetParam().stored;
}

// Only "1" and "0" are read. "yes", "true", empty text and " 1" with a leading blank all return
// the default, which is why "true" reads true only because its default is true.
INSTANTIATE_TEST_SUITE_P(Texts, OptionBools,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"yes", false, false},
                                           BoolCase{"true", true, true}, BoolCase{"", true, true},
                                           BoolCase{"", false, false},
                                           BoolCase{" 1", false, false}));

// SetOptBool writes "1" or "0". A key never stored returns the default true.
TEST_F(Options, BooleansAreStoredAsOneAndZero) {
    dm_->SetOptBool("ConfirmExit", true);
    EXPECT_EQ(dm_->GetOpt("ConfirmExit", ""), "1");
    dm_->SetOptBool("ConfirmExit", false);
    EXPECT_EQ(dm_->GetOpt("ConfirmExit", ""), "0");
    EXPECT_TRUE(dm_->GetOptBool("Upgrade", true));
}

// A 60-character key and a 500-character value are cut to their field sizes. The cut key must
// still locate the same row on the second SetOpt, and the value reads back at 400 characters.
TEST_F(Options, LongKeysAndValuesAreCutToTheirFields) {
    const std::string key(60, 'k');
    dm_->SetOpt(key, "first");
    dm_->SetOpt(key, std::string(500, 'v'));
    EXPECT_EQ(dm_->tblOpt.RecordCount(), 1) << "the same long key must find its row again";
    EXPECT_EQ(dm_->GetOpt(key, "").size(), 400u);
}

// A fresh data module over the same program path, opened with DataModuleCreate, must still hold
// the value, found here with a lowercase key.
TEST_F(Options, AValueSurvivesAReopen) {
    dm_->SetOpt("HTTPProxy", "proxy.example:8080");
    dm_ = std::make_unique<TdmQuorvane>(program_.Path(), [this] { return now_; });
    dm_->DataModuleCreate();
    EXPECT_EQ(dm_->GetOpt("httpproxy", ""), "proxy.example:8080");
}

using Blobs = qvtest::DataModuleTest;

// Blob names match without case. LoadBlob replaces the vector's earlier contents ({9, 9})
// entirely, zero and 255 bytes included. Saving under another casing overwrites the single row.
TEST_F(Blobs, RoundTripReplaceAndCase) {
    std::vector<std::uint8_t> tree{0, 1, 2, 255, 0, 7};
    dm_->SaveBlob("tvLocations", tree);
    std::vector<std::uint8_t> read{9, 9};
    dm_->LoadBlob("TVLOCATIONS", read);
    EXPECT_EQ(read, tree);
    dm_->SaveBlob("tvlocations", {5});
    dm_->LoadBlob("tvLocations", read);
    EXPECT_EQ(read, std::vector<std::uint8_t>{5});
    EXPECT_EQ(dm_->tblBlob.RecordCount(), 1);
}

// A missing name clears the output vector. An empty vector is still stored as a row and loads back
// empty.
TEST_F(Blobs, AMissingNameGivesAnEmptyStreamAndAnEmptyOneIsStored) {
    std::vector<std::uint8_t> read{1, 2, 3};
    dm_->LoadBlob("tvLayers", read);
    EXPECT_TRUE(read.empty());
    dm_->SaveBlob("tvLayers", {});
    EXPECT_EQ(dm_->tblBlob.RecordCount(), 1);
    read = {4};
    dm_->LoadBlob("tvLayers", read);
    EXPECT_TRUE(read.empty());
}

// A throwing BeforePost makes SaveBlob propagate the exception. The table must be back in Browse
// and hold the earlier bytes. The handler is cleared first so it cannot affect the checks that
// follow.
TEST_F(Blobs, AFailedSaveLeavesThePreviousBlob) {
    dm_->SaveBlob("tvLayers", {1, 2, 3});
    dm_->tblBlob.BeforePost = [](qv::Table&) { throw Exception("disk full"); };
    EXPECT_THROW(dm_->SaveBlob("tvLayers", {9}), Exception);
    dm_->tblBlob.BeforePost = nullptr;
    EXPECT_EQ(dm_->tblBlob.State(), qv::DataSetState::Browse);
    std::vector<std::uint8_t> read;
    dm_->LoadBlob("tvLayers", read);
    EXPECT_EQ(read, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
