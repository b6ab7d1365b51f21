#pragma once

// Text conversions shared by the table layer's sources (not part of its
// interface). Numbers are read and written with "." whatever the process
// locale, so that stored texts and filters mean the same on every machine.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/ascii_text.h"

namespace qv::detail {

inline std::string Upper(std::string s) {
    return AsciiUpper(std::move(s));
}

// Fifteen significant digits, as many as a double always holds exactly.
inline std::string FloatToStr(double v) {
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

using qv::Trimmed;

// A whole text as a number of type T; one leading "+" is allowed.
template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    std::string_view t = TrimmedView(text);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') {
            return false;
        }
    }
    T value{};
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        return false;
    }
    out = value;
    return true;
}

inline bool ParseInteger(std::string_view text, std::int64_t& out) {
    return ParseWhole(text, out);
}

// Finite numbers only: SQLite keeps no NaN, and no field stands for an
// infinite amount.
inline bool ParseFloat(std::string_view text, double& out) {
    double value = 0;
    if (!ParseWhole(text, value) || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace qv::detail
