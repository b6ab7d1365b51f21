#pragma once

#include <string>
#include <vector>

// A file's version information as name=value lines.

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
// block. Any other file: the block that a build of this project wrote into
// its section ".qv_version" (programs and the earth viewer have one); a file
// without one reads as having no version information.
void ReadVersionInfo(std::vector<std::string>& List, const std::string& FileName);
std::string GetFileDescription(const std::string& FileName);
