/*
 * Checks the six hour lists HourLists() returns: CRLF-separated labels with no final break, padded
 * with leading spaces, with noon and midnight written as words, and the whole-day 12-hour list
 * starting with the morning list.
 */
#include "widgets/hour_lists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Splits on CRLF. The last piece is taken once find returns npos, so "a\r\nb" gives {"a", "b"},
// and a trailing break would leave an empty last item that the checks would catch.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 2;
    }
}

// One-digit hours have six leading spaces and 10 pm and 11 pm have four, with noon first and
// midnight last.
TEST(HourLists, AfternoonIn12HourNotation) {
    const std::vector<std::string> pm = Split(HourLists().HourList12PM);
    std::vector<std::string> expected = {"      noon"};
    for (int h = 1; h <= 9; ++h) {
        expected.push_back("      " + std::to_string(h) + " pm");
    }
    expected.insert(expected.end(), {"    10 pm", "    11 pm", "midnight"});
    EXPECT_EQ(pm, expected);
}

// Each entry gives the line count and the first and last labels. The half-day lists have 13 lines
// because both noon and midnight appear.
TEST(HourLists, LengthsEndsAndNoFinalLineBreak) {
    const THourLists& h = HourLists();
    struct Expect {
        const std::string& text;
        std::size_t lines;
        const char* first;
        const char* last;
    };
    for (const Expect& e : {Expect{h.HourList12, 24, "midnight", "    11 pm"},
                            Expect{h.HourList12AM, 13, "midnight", "      noon"},
                            Expect{h.HourList12PM, 13, "      noon", "midnight"},
                            Expect{h.HourList24, 24, "midnight", "         23"},
                            Expect{h.HourList24AM, 13, "midnight", "      noon"},
                            Expect{h.HourList24PM, 13, "      noon", "midnight"}}) {
        const std::vector<std::string> lines = Split(e.text);
        EXPECT_EQ(lines.size(), e.lines) << e.first << " .. " << e.last;
        EXPECT_EQ(lines.front(), e.first);
        EXPECT_EQ(lines.back(), e.last);
    }
    const std::vector<std::string> h24 = Split(h.HourList24);
    EXPECT_EQ(h24[1], "           1");
    EXPECT_EQ(h24[11], "           11");
    EXPECT_EQ(h24[12], "      noon");
    EXPECT_EQ(h24[13], "         13");
    EXPECT_EQ(Split(h.HourList12)[12], "      noon");
    EXPECT_EQ(Split(h.HourList12)[13], "      1 pm");
    // The whole-day list continues the morning list.
    EXPECT_EQ(h.HourList12.substr(0, h.HourList12AM.size()), h.HourList12AM);
}

}  // namespace
