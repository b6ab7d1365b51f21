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

// The first `maxChars` characters (Unicode code points) of a UTF-8 text; a
// character is never split.
std::string CutToChars(std::string_view text, std::size_t maxChars);

// Number of characters (code points) of a UTF-8 text.
std::size_t CharCount(std::string_view text);

}  // namespace qv
