#pragma once

#include <string>
#include <vector>

// The program's own version texts, window captions and folder. Each call
// reads the version information afresh. A FileName argument that is empty
// means the running program's own file.
class TAppInfo {
  public:
    // The fourteen name=value entries (see ReadVersionInfo).
    void GetVersionInfo(std::vector<std::string>& List, const std::string& FileName) const;
    std::string GetDescription(const std::string& FileName) const;
    std::string GetFileVersion(const std::string& FileName) const;
    std::string GetMajorVersion(const std::string& FileName) const;
    // "MajorVersion.MinorVersion.Release", compared with the newest version
    // that the remote options name.
    std::string GetVersionText(const std::string& FileName) const;
    // Caption of the program's windows: description, a blank, file version,
    // and " - " + Suffix when Suffix is not empty.
    std::string GetTitle(const std::string& Suffix) const;
    // Folder of the running program's file, with or without the trailing
    // path separator.
    std::string GetAppDir(bool WithSlash) const;
};

// The parts of GetTitle and GetVersionText as pure rules over a version list.
std::string VersionTextOf(const std::vector<std::string>& List);
std::string TitleOf(const std::vector<std::string>& List, const std::string& Suffix);
// The folder part of a program path: up to and including its last path
// separator, then with or without it.
std::string AppDirOf(const std::string& ProgramPath, bool WithSlash);
