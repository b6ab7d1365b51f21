/*
 * Implements the ASCII-only text helpers: case mapping touches only A to Z and a to z, trimming
 * drops every byte up to a blank, and FindNoCase is the one case-blind search that ContainsNoCase
 * and ReplaceAllNoCase build on. Both replacements share ReplaceEach, which takes its finder as a
 * parameter and copies the text in one pass.
 */
#include "platform/ascii_text.h"

#include <algorithm>
#include <charconv>

namespace qv {

namespace {

bool IsBlankOrControl(char c) {
    // The cast to unsigned char makes bytes of 0x80 and above, such as UTF-8 sequences, count as
    // ordinary characters rather than as negatives below a blank.
    return static_cast<unsigned char>(c) <= ' ';
}

bool SameLetter(char a, char b) {
    return AsciiLower(a) == AsciiLower(b);
}

// One pass over the text: each match is copied over as `to`, everything
// between matches as it stands.
template <typename Find>
std::string ReplaceEach(std::string_view text, std::string_view from, std::string_view to,
                        Find find) {
    // An empty `from` would be found again at the same position on every search, so the loop would
    // never advance.
    if (from.empty()) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    std::size_t done = 0;
    // Each search starts at `done`, just past the last match, so matches never overlap: "aaaa"
    // with "aa" matches at 0 and 2 only.
    for (std::size_t at = find(text, from, 0); at != std::string_view::npos;
         at = find(text, from, done)) {
        result.append(text.substr(done, at - done));
        result.append(to);
        done = at + from.size();
    }
    result.append(text.substr(done));
    return result;
}

}  // namespace

char AsciiLower(char c) {
    // Only the 26 capitals shift, so any other byte, including parts of UTF-8 characters, passes
    // unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        c = AsciiLower(c);
    }
    return text;
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        c = AsciiUpper(c);
    }
    return text;
}

std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankOrControl(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimmedView(text));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::size_t FindNoCase(std::string_view text, std::string_view part, std::size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    const auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                 part.begin(), part.end(), SameLetter);
    // With an empty part std::search returns its own start; when `from` equals the size that start
    // is text.end(), and the !part.empty() test keeps it from being read as a miss.
    return hit == text.end() && !part.empty() ? std::string_view::npos
                                              : static_cast<std::size_t>(hit - text.begin());
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    return FindNoCase(text, part) != std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    return ReplaceEach(text, from, to, [](std::string_view t, std::string_view f, std::size_t at) {
        return t.find(f, at);
    });
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to) {
    return ReplaceEach(text, from, to, FindNoCase);
}

int IntegerOr(std::string_view text, int Default) {
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading "-" but no "+" or blanks; stop != end rejects a tail such as
    // "12a", and a number too large for int gives an error, so both return Default.
    return text.empty() || error != std::errc() || stop != end ? Default : value;
}

}  // namespace qv
