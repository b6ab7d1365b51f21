#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small text helpers that look at ASCII letters only: texts from the web,
// schemas and filters compare the same on every machine, whatever its
// locale takes for a letter. Every operation is linear in the length of the
// text it scans (times the length of a searched part, which is short).
namespace qv {

char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLower(std::string text);
std::string AsciiUpper(std::string text);

// Blanks and control characters (every byte up to " ") at both ends removed.
std::string_view TrimmedView(std::string_view text);
std::string Trimmed(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Where `part` first occurs in `text` at or after `from`, ASCII letters of
// either case matching; npos when nowhere. An empty part is found at `from`.
std::size_t FindNoCase(std::string_view text, std::string_view part, std::size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view part);

// Every occurrence of `from` (scanned left to right, never overlapping)
// replaced by `to`, in one pass. An empty `from` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string ReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to);

// The whole text as a decimal int: an optional "-" and digits, nothing
// else (no blanks, no "+"); Default when it is not one or does not fit.
// Numbers from files and version blocks ("DownloadSize", "GEVersion",
// "MajorVersion") read the same everywhere.
int IntegerOr(std::string_view text, int Default);

}  // namespace qv
