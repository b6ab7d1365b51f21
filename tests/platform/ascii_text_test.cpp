/*
 * Checks the ASCII text helpers of namespace qv: case folding, trimming, case-insensitive search
 * and replace, and the strict integer parse. Each test feeds literal strings and compares results;
 * the replace rows share one table, so ReplaceAll and ReplaceAllNoCase get the same inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/ascii_text.h"

namespace {

TEST(AsciiText, CaseFoldingTouchesAsciiLettersOnly) {
    // Only A to Z and a to z change; the hyphen and the two bytes outside the ASCII letters come
    // back unchanged.
    EXPECT_EQ(qv::AsciiLower("AbC-Z\xC4\xD6"), "abc-z\xC4\xD6");
    EXPECT_EQ(qv::AsciiUpper("abc-z\xE4\xF6"), "ABC-Z\xE4\xF6");
}

TEST(AsciiText, TrimmingTakesBlanksAndControlCharactersAtBothEnds) {
    // The leading blanks, the line ends and the trailing control byte all go, while the inner
    // space stays.
    EXPECT_EQ(qv::Trimmed(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(qv::Trimmed("   "), "");
    EXPECT_EQ(qv::TrimmedView("x"), "x");
}

TEST(AsciiText, ComparisonsIgnoreTheCaseOfLetters) {
    EXPECT_TRUE(qv::EqualsNoCase("FileID", "fileid"));
    EXPECT_FALSE(qv::EqualsNoCase("FileID", "fileid "));
    EXPECT_TRUE(qv::StartsWithNoCase("HTTPS://x", "https://"));
    EXPECT_FALSE(qv::StartsWithNoCase("http", "https://"));
    EXPECT_EQ(qv::FindNoCase("a {Query} {query}", "{QUERY}"), 2u);
    // Start position 3 lies past the first match at index 2, so the search finds the second one at
    // 10.
    EXPECT_EQ(qv::FindNoCase("a {Query} {query}", "{QUERY}", 3), 10u);
    EXPECT_EQ(qv::FindNoCase("abc", "abcd"), std::string::npos);
    // An empty needle matches at the start position itself, and a start beyond the length 3 finds
    // nothing.
    EXPECT_EQ(qv::FindNoCase("abc", "", 1), 1u);
    EXPECT_EQ(qv::FindNoCase("abc", "a", 4), std::string::npos);
    EXPECT_TRUE(qv::ContainsNoCase("Observed At noon", "observed at"));
}

struct ReplaceCase {
    const char* text;
    const char* from;
    const char* to;
    const char* plain;   // ReplaceAll
    const char* noCase;  // ReplaceAllNoCase
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, EveryOccurrenceInOnePass) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(qv::ReplaceAll(c.text, c.from, c.to), c.plain);
    EXPECT_EQ(qv::ReplaceAllNoCase(c.text, c.from, c.to), c.noCase);
}

// The "aaa" row shows that the scan resumes after each inserted text: three a become six, with no
// loop. An empty `from` leaves the text unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, Replace,
                         ::testing::Values(ReplaceCase{"a b,c", " ", "%20", "a%20b,c", "a%20b,c"},
                                           ReplaceCase{"41&#176;f&NBSP;&nbsp;", "&nbsp;", "",
                                                       "41&#176;f&NBSP;", "41&#176;f"},
                                           // What a replacement forms is not replaced again.
                                           ReplaceCase{"&nb&nbsp;sp;", "&nbsp;", "", "&nbsp;",
                                                       "&nbsp;"},
                                           ReplaceCase{"aaa", "a", "aa", "aaaaaa", "aaaaaa"},
                                           ReplaceCase{"abc", "", "x", "abc", "abc"},
                                           ReplaceCase{"", "a", "b", "", ""}));

// One meaning wherever a number is read from a file: the whole text, a
// decimal int, or the default.
TEST(IntegerOr, TakesOnlyAWholeDecimalInt) {
    // A text counts only if it is an optional minus and decimal digits that fit an int; 2147483648
    // and -2147483649 lie one past that range.
    const std::pair<const char*, int> cases[] = {
        {"12", 12},         {"-3", -3},  {"0", 0},   {"2147483647", 2147483647},
        {" 12", 7},         {"12 ", 7},  {"+5", 7},  {"", 7},
        {"12a", 7},         {"0x10", 7}, {"1.5", 7}, {"2147483648", 7},
        {"-2147483649", 7}, {"-", 7},    {"\r\n", 7}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(qv::IntegerOr(text, 7), expected) << '"' << text << '"';
    }
}

}  // namespace
