#include "services/version_info.h"

#include <QString>
#include <filesystem>

#include "quorvane_version_block.h"
#include "services/name_value_list.h"
#include "services/program_paths.h"

namespace {

std::string FileDescriptionOf(const std::string& programName) {
    if (programName == "Lintera") {
        return "Lintera";
    }
    if (programName == "Orbisk") {
        return "Orbisk";
    }
    return "Quorvane";
}

}  // namespace

TVersionBlock OwnVersionBlock(const std::string& programName) {
    // Each of the three programs has its own block; anything else (a test
    // runner) reads the main program's.
    const bool known =
        programName == "Quorvane6" || programName == "Lintera" || programName == "Orbisk";
    const std::string name = known ? programName : "Quorvane6";
    TVersionBlock block;
    block.strings = {
        {"CompanyName", "Velmora"},
        {"FileDescription", FileDescriptionOf(name)},
        {"FileVersion", QUORVANE_FILE_VERSION},
        {"InternalName", name},
        {"LegalCopyright", "Copyright (C) Velmora"},
        {"LegalTradeMarks", ""},
        {"OriginalFilename", name},
        {"ProductName", "Quorvane 6"},
        {"ProductVersion", QUORVANE_PRODUCT_VERSION},
        {"Comments", "Solunar calculator for anglers and hunters"},
    };
    return block;
}

void BuildVersionInfo(std::vector<std::string>& List, const TVersionBlock* Block) {
    static constexpr const char* kNumberNames[4] = {"MajorVersion", "MinorVersion", "Release",
                                                    "Build"};
    List.clear();
    for (const char* name : kVersionStringNames) {
        SetListValue(List, name, kUndefinedVersionValue);
    }
    for (const char* name : kNumberNames) {
        SetListValue(List, name, kUndefinedVersionValue);
    }
    if (Block != nullptr) {
        for (const char* name : kVersionStringNames) {
            for (const auto& [key, value] : Block->strings) {
                if (key == name) {
                    SetListValue(List, name, value);  // an empty string removes the entry
                    break;
                }
            }
        }
    }
    const std::string v = GetListValue(List, "FileVersion");
    if (v.empty() || v == kUndefinedVersionValue) {
        return;
    }
    std::vector<std::string> parts;
    SplitToList(v, ".", parts);
    if (parts.empty()) {
        SplitToList(v, ",", parts);
    }
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        SetListValue(List, kNumberNames[i], parts[i]);
    }
}

void ReadVersionInfo(std::vector<std::string>& List, const std::string& FileName) {
    const std::string own = RunningProgramPath();
    std::error_code ec;
    const bool isOwn =
        FileName.empty() || (!own.empty() && std::filesystem::equivalent(FileName, own, ec) && !ec);
    if (!isOwn) {
        BuildVersionInfo(List, nullptr);
        return;
    }
    const TVersionBlock block = OwnVersionBlock(std::filesystem::path(own).filename().string());
    BuildVersionInfo(List, &block);
}

std::string GetFileDescription(const std::string& FileName) {
    std::vector<std::string> list;
    ReadVersionInfo(list, FileName);
    return GetListValue(list, "FileDescription");
}
