/*
 * Builds a file's version information as name=value lines from the version block compiled into the
 * running program, together with the list and path helpers that building uses. ReadVersionInfo
 * decides whether the file asked about is the running program. If it is, OwnVersionBlock supplies
 * the strings and BuildVersionInfo turns them into the fourteen entries; any other file gets the
 * same entries, all "[Undefined]". BuildVersionInfo relies on SetListValue and GetListValue to
 * match names without regard to case, and on SplitToList to break FileVersion into its four number
 * entries.
 */
#include "uFrameUtils.h"

#include <QString>
#include <filesystem>

#include "platform/text_fold.h"
#include "quorvane_version_block.h"

namespace {

constexpr char kPathDelim = '/';

// "Quorvane6" and any name not listed here get the main program's description.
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

std::string GetListValue(const std::vector<std::string>& List, const std::string& Name) {
    for (const std::string& line : List) {
        const auto eq = line.find('=');
        // The first line whose text before its first '=' matches Name wins, and the value may
        // itself hold more '='; a line without '=' never matches.
        if (eq != std::string::npos && qv::SameTextNoCase(line.substr(0, eq), Name)) {
            return line.substr(eq + 1);
        }
    }
    return {};
}

void SetListValue(std::vector<std::string>& List, const std::string& Name,
                  const std::string& Value) {
    for (auto it = List.begin(); it != List.end(); ++it) {
        const auto eq = it->find('=');
        if (eq != std::string::npos && qv::SameTextNoCase(it->substr(0, eq), Name)) {
            // Only the first matching line is changed or erased, and the function returns at once,
            // so the erased iterator is never used again. Later duplicates stay.
            if (Value.empty()) {
                List.erase(it);
            } else {
                *it = Name + "=" + Value;
            }
            return;
        }
    }
    if (!Value.empty()) {
        List.push_back(Name + "=" + Value);
    }
}

void SplitToList(const std::string& S, const std::string& Separator,
                 std::vector<std::string>& List) {
    List.clear();
    // Replace every separator (any case) by a line break.
    std::string text;
    if (Separator.empty()) {
        text = S;
    } else {
        const QString s = QString::fromStdString(S);
        const QString sep = QString::fromStdString(Separator);
        text = QString(s).replace(sep, QStringLiteral("\n"), Qt::CaseInsensitive).toStdString();
    }
    // Lines end at CR LF, LF or CR, as a string list reads its text.
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            List.push_back(line);
            line.clear();
            // A CR directly followed by LF makes one break, not an empty line between them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        List.push_back(line);
    }
    // Erasing walks from the back so that removing an entry does not shift entries that are still
    // to be visited. For example, "1..2" gives "1", "", "2", then "1", "2".
    for (auto i = List.size(); i-- > 0;) {
        if (List[i].empty()) {
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void BuildVersionInfo(std::vector<std::string>& List, const TVersionBlock* Block) {
    static constexpr const char* kNumberNames[4] = {"MajorVersion", "MinorVersion", "Release",
                                                    "Build"};
    List.clear();
    // All fourteen entries exist even when there is no block, so a missing string reads
    // "[Undefined]" and not empty.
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
    // Without a usable FileVersion, the four number entries stay "[Undefined]".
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

std::string RunningProgramPath() {
    std::error_code ec;
    // If the link cannot be read, the path is empty, and ReadVersionInfo then treats only an empty
    // FileName as the program's own file.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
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
    // The running file's own name picks the block, so a program file under any other name reads as
    // Quorvane6.
    const TVersionBlock block = OwnVersionBlock(std::filesystem::path(own).filename().string());
    BuildVersionInfo(List, &block);
}

std::string GetFileDescription(const std::string& FileName) {
    std::vector<std::string> list;
    ReadVersionInfo(list, FileName);
    return GetListValue(list, "FileDescription");
}

std::string AddSlash(const std::string& Path) {
    // An empty path becomes "/".
    if (!Path.empty() && Path.back() == kPathDelim) {
        return Path;
    }
    return Path + kPathDelim;
}

std::string RemoveSlash(const std::string& Path) {
    if (!Path.empty() && Path.back() == kPathDelim) {
        return Path.substr(0, Path.size() - 1);
    }
    return Path;
}
