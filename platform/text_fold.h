#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Case-insensitive comparison of UTF-8 texts by Unicode case folding, so that
// 'Québec' equals 'QUÉBEC'. Returns <0, 0 or >0 like strcmp; texts that fold
// to the same characters compare equal.
int CompareTextNoCase(std::string_view a, std::string_view b);
inline bool SameTextNoCase(std::string_view a, std::string_view b) {
    return CompareTextNoCase(a, b) == 0;
}

// Orders UTF-8 texts as a reader expects a sorted list, the same on every
// machine whatever locale it has: a multi-level comparison.
//  1. Letters compare by their base letter without regard to case or
//     accents ("Lake of the Woods" < "Lake Taupo"); blanks and control
//     characters come first, then punctuation and symbols (by code), then
//     digits (by value), then letters. Hyphens and apostrophes are passed
//     over here, so "co-op" stands beside "coop".
//  2. Then accents: a letter without one before the same letter with one.
//  3. Then case: lower case before upper case ("a" < "A" < "b").
//  4. Then the whole texts by code, hyphens and apostrophes included, so
//     that only equal texts compare equal.
// Returns <0, 0 or >0 like strcmp.
int CompareTextForSort(std::string_view a, std::string_view b);

// The first `maxChars` characters (Unicode code points) of a UTF-8 text; a
// character is never split.
std::string CutToChars(std::string_view text, std::size_t maxChars);

// Number of characters (code points) of a UTF-8 text.
std::size_t CharCount(std::string_view text);

}  // namespace qv
