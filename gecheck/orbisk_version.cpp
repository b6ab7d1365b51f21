// This program's reader of a file's version information: like the
// program-wide reader, but entries that were not read hold "?", an empty
// file name has no default file, and it logs what it does.
#include <cstddef>

#include "orbisk_window.h"
#include "services/log.h"
#include "services/name_value_list.h"
#include "services/version_info.h"

namespace {

constexpr const char* kUnread = "?";
constexpr const char* kNumberNames[4] = {"MajorVersion", "MinorVersion", "Release", "Build"};

}  // namespace

void TfrmOrbisk::ReadVersionInfo(std::vector<std::string>& List, const std::string& FileName) {
    Log("ReadVersionInfo entered");
    List.clear();
    for (const char* name : kVersionStringNames) {
        SetListValue(List, name, kUnread);
    }
    for (const char* name : kNumberNames) {
        SetListValue(List, name, kUnread);
    }
    if (!FileName.empty()) {
        std::vector<std::string> block;
        ::ReadVersionInfo(block, FileName);
        for (const char* name : kVersionStringNames) {
            const std::string value = GetListValue(block, name);
            if (value != kUndefinedVersionValue) {
                SetListValue(List, name, value);  // an empty string removes the entry
            }
        }
    }
    const std::string version = GetListValue(List, "FileVersion");
    if (version.empty() || version == kUnread) {
        return;
    }
    std::vector<std::string> parts;
    SplitToList(version, ".", parts);
    if (parts.empty()) {
        SplitToList(version, ",", parts);
    }
    if (parts.empty()) {
        return;
    }
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        SetListValue(List, kNumberNames[i], parts[i]);
    }
    Log("ReadVersionInfo done.");
}
