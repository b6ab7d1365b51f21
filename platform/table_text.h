#pragma once

// Text conversions shared by the table layer's sources (not part of its
// interface).
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qv::detail {

inline std::string Upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

inline std::string FloatToStr(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

inline std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

inline bool ParseInteger(std::string_view text, std::int64_t& out) {
    const std::string t = Trimmed(text);
    const char* begin = t.data();
    if (!t.empty() && t[0] == '+') {
        ++begin;
    }
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), out);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}

inline bool ParseFloat(std::string_view text, double& out) {
    const std::string t = Trimmed(text);
    if (t.empty()) {
        return false;
    }
    char* stop = nullptr;
    out = std::strtod(t.c_str(), &stop);
    return stop == t.c_str() + t.size();
}

}  // namespace qv::detail
