// Sorting texts as a reader expects, whatever locale the machine has: the
// comparison is built on Unicode data alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_fold.h"

namespace {

struct Ordered {
    const char* Before;
    const char* After;
};

class SortOrder : public ::testing::TestWithParam<Ordered> {};

TEST_P(SortOrder, TheFirstComesBeforeTheSecond) {
    const Ordered& o = GetParam();
    EXPECT_LT(qv::CompareTextForSort(o.Before, o.After), 0) << o.Before << " | " << o.After;
    EXPECT_GT(qv::CompareTextForSort(o.After, o.Before), 0) << o.After << " | " << o.Before;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortOrder,
    ::testing::Values(
        // Letters without regard to case first; a code order puts capitals first.
        Ordered{"Lake of the Woods", "Lake Taupo"}, Ordered{"Lake Taupo", "Lake Zurich"},
        Ordered{"apple", "Banana"}, Ordered{"a", "A"}, Ordered{"A", "b"},
        Ordered{"lake erie", "Lake Erie"},
        // Only then case, wherever it differs first.
        Ordered{"Lake erie", "Lake Erie"}, Ordered{"LAKE erie", "LAKE Erie"},
        // A shorter text that begins the other comes first.
        Ordered{"Lake", "lake a"},
        // Blanks, then punctuation, then digits, then letters.
        Ordered{"Lake Erie", "LakeErie"}, Ordered{"Pond 2", "Pond."}, Ordered{"Pond.", "Pond2"},
        Ordered{"Pond 9", "Pond A"}, Ordered{"(North)", "1st Lake"}, Ordered{"#1", "(1)"},
        // Digits by value, one at a time: no number reading.
        Ordered{"Pond 10", "Pond 9"},
        // Accents after the base letter, and only when the letters are equal.
        Ordered{"Lac Leman", "Lac Léman"}, Ordered{"Lac Léman", "Lac Lemano"},
        Ordered{"Étang", "Etangs"}, Ordered{"Zürich", "Zurich Lake"},
        // Hyphens and apostrophes weigh only last.
        Ordered{"Coop", "Co-op Pond"}, Ordered{"co-op", "coop"}, Ordered{"O'Hara", "Ohio"},
        Ordered{"Lake O'hara", "Lake Ohara"}),
    [](const ::testing::TestParamInfo<Ordered>& p) { return "Case" + std::to_string(p.index); });

TEST(SortOrder, OnlyEqualTextsCompareEqualAndTheOrderIsTotal) {
    EXPECT_EQ(qv::CompareTextForSort("Lake Taupo", "Lake Taupo"), 0);
    EXPECT_EQ(qv::CompareTextForSort("", ""), 0);
    EXPECT_LT(qv::CompareTextForSort("", "a"), 0);
    // A list sorted by the comparison, and again from its reverse, gives one order.
    std::vector<std::string> names{
        "Lake Zurich", "lake zurich", "Lake of the Woods", "Lake Taupo",  "Lake Zürich",
        "Lake-Zurich", "Lake 2",      "Lake #2",           "LAKE ZURICH", "Lake Zurich"};
    const auto less = [](const std::string& a, const std::string& b) {
        return qv::CompareTextForSort(a, b) < 0;
    };
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), less);
    std::reverse(names.begin(), names.end());
    std::sort(names.begin(), names.end(), less);
    EXPECT_EQ(sorted, names);
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"Lake #2", "Lake 2", "Lake of the Woods", "Lake Taupo",
                                        "lake zurich", "Lake Zurich", "Lake Zurich", "LAKE ZURICH",
                                        "Lake Zürich", "Lake-Zurich"}));
}

}  // namespace
