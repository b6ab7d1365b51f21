#pragma once

#include <string>
#include <vector>

// A file's version information as name=value lines, and small path and list
// helpers.

// The ten string entries of a version block, in the order they are read.
inline constexpr const char* kVersionStringNames[10] = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};
inline constexpr const char* kUndefinedVersionValue = "[Undefined]";

// The version strings of one file: name and value per entry present.
struct TVersionBlock {
    std::vector<std::pair<std::string, std::string>> strings;
};

// The version block built into the running program (generated at build time
// from the project version); the program's file description depends on which
// program it is (Quorvane6, Lintera, Orbisk).
TVersionBlock OwnVersionBlock(const std::string& programName);

// Fills List as ReadVersionInfo does for a file with the given block (none:
// a file without version information). Pure: the rules of the reader.
void BuildVersionInfo(std::vector<std::string>& List, const TVersionBlock* Block);

// Fills List with the fourteen entries of a file's version information.
// FileName empty (or the running program's own path): the program's own
// block. Any other file reads as having no version information.
void ReadVersionInfo(std::vector<std::string>& List, const std::string& FileName);
std::string GetFileDescription(const std::string& FileName);

// Value of a name=value line (names compare without regard to case); empty
// when the name is not in the list.
std::string GetListValue(const std::vector<std::string>& List, const std::string& Name);
// Sets a name=value line; an empty value removes the name.
void SetListValue(std::vector<std::string>& List, const std::string& Name,
                  const std::string& Value);

// The parts of S between separators (matched without regard to case), one
// per line; line breaks in S also separate; empty parts are dropped, nothing
// is trimmed.
void SplitToList(const std::string& S, const std::string& Separator,
                 std::vector<std::string>& List);

// Path with a trailing path separator added when its last character is not
// one; RemoveSlash takes one away.
std::string AddSlash(const std::string& Path);
std::string RemoveSlash(const std::string& Path);

// Full path of the running program's file.
std::string RunningProgramPath();
