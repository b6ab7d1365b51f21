/*
 * Derives version texts, window captions and the program folder from a name=value version list.
 * Each TAppInfo getter reads a fresh list through ReadVersionInfo and picks entries from it with
 * GetListValue. VersionTextOf, TitleOf and AppDirOf hold the formatting rules and work on any list
 * or path, not only the running program's.
 */
#include "services/app_info.h"

#include "services/name_value_list.h"
#include "services/program_paths.h"
#include "services/version_info.h"

namespace {

// Wraps the out-parameter call so each getter can hand a fresh list straight on; nothing is kept
// between calls.
std::vector<std::string> Read(const std::string& FileName) {
    std::vector<std::string> list;
    ReadVersionInfo(list, FileName);
    return list;
}

}  // namespace

// A missing entry gives an empty part, so a list with MajorVersion 2 and Release 7 but no
// MinorVersion yields "2..7".
std::string VersionTextOf(const std::vector<std::string>& List) {
    return GetListValue(List, "MajorVersion") + "." + GetListValue(List, "MinorVersion") + "." +
           GetListValue(List, "Release");
}

std::string TitleOf(const std::vector<std::string>& List, const std::string& Suffix) {
    std::string title =
        GetListValue(List, "FileDescription") + " " + GetListValue(List, "FileVersion");
    if (!Suffix.empty()) {
        title += " - " + Suffix;
    }
    return title;
}

// Example: "/opt/app/bin/prog" gives "/opt/app/bin/" with the slash and "/opt/app/bin" without;
// only '/' counts as a separator here.
std::string AppDirOf(const std::string& ProgramPath, bool WithSlash) {
    const auto last = ProgramPath.find_last_of('/');
    const std::string folder =
        last == std::string::npos ? std::string() : ProgramPath.substr(0, last + 1);
    return WithSlash ? AddSlash(folder) : RemoveSlash(folder);
}

void TAppInfo::GetVersionInfo(std::vector<std::string>& List, const std::string& FileName) const {
    ReadVersionInfo(List, FileName);
}

std::string TAppInfo::GetDescription(const std::string& FileName) const {
    return GetListValue(Read(FileName), "FileDescription");
}

std::string TAppInfo::GetFileVersion(const std::string& FileName) const {
    return GetListValue(Read(FileName), "FileVersion");
}

std::string TAppInfo::GetMajorVersion(const std::string& FileName) const {
    return GetListValue(Read(FileName), "MajorVersion");
}

std::string TAppInfo::GetVersionText(const std::string& FileName) const {
    return VersionTextOf(Read(FileName));
}

std::string TAppInfo::GetTitle(const std::string& Suffix) const {
    return TitleOf(Read(""), Suffix);
}

std::string TAppInfo::GetAppDir(bool WithSlash) const {
    return AppDirOf(RunningProgramPath(), WithSlash);
}
