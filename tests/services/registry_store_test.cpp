/*
 * Tests TRegistry, a store of keys and values kept in the file it is given, and the helper
 * functions built on it. A key is opened with OpenKey or OpenKeyReadOnly, values are then read or
 * written, and CloseKey ends the access. Key and value names match regardless of case, and what is
 * written is found again by a new TRegistry on the same file. The current-user functions use
 * whichever file SetCurrentUserRegistryFile last named.
 */
#include <gtest/gtest.h>

#include "services/registry_store.h"
#include "tests/support/temp_folder.h"

namespace {

class RegistryTest : public ::testing::Test {
  protected:
    std::string File() const { return folder_ / "registry.ini"; }
    qvtest::TempFolder folder_;
};

TEST_F(RegistryTest, MissingKeysAndValuesGiveTheDefault) {
    TRegistry reg(File());
    // With no value written, RegReadString gives the default, and the same holds for a missing
    // value inside a key that exists.
    EXPECT_EQ(RegReadString(reg, "Software\\Google\\Google Earth Plus", "InstallLocation", "d"),
              "d");
    RegWriteInteger(reg, "Software\\X", "Other", 1);
    EXPECT_EQ(RegReadString(reg, "Software\\X", "Missing", "d"), "d");
}

TEST_F(RegistryTest, ANumberIsNotText) {
    TRegistry reg(File());
    // The value is written under a key with a leading backslash and read without it, so both
    // spellings reach one key.
    RegWriteInteger(reg, "\\Software\\Google\\Google Earth", "renderWarning-DXforceOGL", 0);
    // The value is an integer, so the string helper falls back to its default, ReadInteger gives 0
    // and ReadString throws.
    EXPECT_EQ(
        RegReadString(reg, "Software\\Google\\Google Earth", "renderWarning-DXforceOGL", "default"),
        "default");
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Google\\Google Earth"));
    EXPECT_EQ(reg.ReadInteger("renderWarning-DXforceOGL"), 0);
    EXPECT_THROW(reg.ReadString("renderWarning-DXforceOGL"), ERegistryException);
    reg.CloseKey();
}

TEST_F(RegistryTest, WritingCreatesTheKeyAndKeepsAcrossInstances) {
    {
        TRegistry reg(File());
        // OpenKeyReadOnly does not create a missing key; the write on the next line does.
        EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\New\\Key"));
        RegWriteInteger(reg, "Software\\New\\Key", "Value", -2);
        ASSERT_TRUE(reg.OpenKey("Software\\New\\Key", false));
        reg.WriteString("Path", "C:\\Program Files\\Earth/x%y");
        reg.CloseKey();
    }
    TRegistry again(File());
    // A second instance on the same file finds the key and values whatever their case, with
    // backslashes, slashes and % kept in the text.
    ASSERT_TRUE(again.OpenKeyReadOnly("software\\new\\KEY"));
    EXPECT_EQ(again.ReadInteger("value"), -2);
    EXPECT_EQ(again.ReadString("PATH"), "C:\\Program Files\\Earth/x%y");
    EXPECT_THROW(again.WriteInteger("Value", 1), ERegistryException) << "opened read-only";
    again.CloseKey();
    EXPECT_EQ(RegReadString(again, "SOFTWARE\\NEW\\KEY", "Path", ""),
              "C:\\Program Files\\Earth/x%y");
}

// The root key has no place for a nameless value: writing one is refused
// instead of being lost. Inside a key the nameless value is kept.
TEST_F(RegistryTest, ANamelessValueAtTheRootIsRefusedOnWrite) {
    TRegistry r(File());
    ASSERT_TRUE(r.OpenKey("", true));
    // At the root a nameless value is refused for both kinds, and nothing is left behind.
    EXPECT_THROW(r.WriteString("", "lost"), ERegistryException);
    EXPECT_THROW(r.WriteInteger("", 1), ERegistryException);
    EXPECT_FALSE(r.ValueExists(""));
    ASSERT_TRUE(r.OpenKey("Software\\Velmora", true));
    r.WriteString("", "kept");
    r.CloseKey();
    TRegistry again(File());
    ASSERT_TRUE(again.OpenKeyReadOnly("Software\\Velmora"));
    EXPECT_EQ(again.ReadString(""), "kept");
}

TEST_F(RegistryTest, NamesThatLookLikePathsStayNames) {
    TRegistry reg(File());
    ASSERT_TRUE(reg.OpenKey("Software\\A", true));
    reg.WriteString("b/c", "one");
    reg.WriteString(".", "dot");
    reg.CloseKey();
    EXPECT_EQ(RegReadString(reg, "Software\\A", "b/c", ""), "one");
    // "b/c" and "." are single value names, so a key Software\A\b is never made, and looking for
    // "c" in it gives the default.
    EXPECT_EQ(RegReadString(reg, "Software\\A\\b", "c", "none"), "none");
    EXPECT_EQ(RegReadString(reg, "Software\\A", ".", ""), "dot");
}

TEST_F(RegistryTest, TheCurrentUserStoreCanBePointedAtAFile) {
    SetCurrentUserRegistryFile(File());
    // The integer lands in the test's file; read as a string through the current-user store it
    // gives the default "x".
    WriteCurrentUserInteger("Software\\Google\\Google Earth Plus", "renderWarning-DXunknownCard",
                            0);
    EXPECT_EQ(ReadCurrentUserString("Software\\Google\\Google Earth Plus",
                                    "renderWarning-DXunknownCard", "x"),
              "x");
    TRegistry reg(File());
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Google\\Google Earth Plus"));
    EXPECT_EQ(reg.ReadInteger("renderWarning-DXunknownCard"), 0);
    // Afterwards the store names another file rather than this test's one.
    SetCurrentUserRegistryFile(folder_ / "other.ini");
}

}  // namespace
