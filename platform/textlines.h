#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Splits a text into lines the way a string list takes its text: a line ends
// at CR LF, LF or CR, and a break at the very end adds no empty line.
inline std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

// The lines joined, each followed by CR LF.
inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The text as its lines joined (joinLines(splitLines(text))), made in one
// pass without a string per line: each break becomes CR LF, and a text
// that does not end in a break gets one.
inline std::string joinedLines(std::string_view text) {
    std::string joined;
    joined.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            joined += "\r\n";
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 1 : 0;
        } else {
            joined += text[i];
        }
    }
    if (!joined.empty() && joined.back() != '\n') {
        joined += "\r\n";
    }
    return joined;
}

}  // namespace qv
