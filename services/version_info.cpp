#include "services/version_info.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "quorvane_version_block.h"
#include "services/name_value_list.h"
#include "services/program_paths.h"

// The product's version block as a section of every program file that
// reads version information, so that one program can read another's.
extern "C" __attribute__((section(".qv_version"), used)) const char kQuorvaneVersionBlock[] =
    "QVVERSION\n"
    "CompanyName=Velmora\n"
    "FileVersion=" QUORVANE_FILE_VERSION
    "\n"
    "ProductName=Quorvane 6\n"
    "ProductVersion=" QUORVANE_PRODUCT_VERSION "\n";

namespace {

template <typename T>
T ReadAt(const std::string& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) {
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    }
    return value;
}

// Size bytes of the file from Offset; fewer at its end.
std::string ReadBytes(std::ifstream& in, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(in ? size : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// The text of the section ".qv_version" of a 64-bit little-endian ELF file;
// nothing when the file is not one or has no such section.
std::optional<std::string> ElfVersionSection(const std::string& FileName) {
    constexpr std::uint64_t kMaxSectionBytes = 64 * 1024;
    std::ifstream in(FileName, std::ios::binary);
    const std::string head = ReadBytes(in, 0, 64);
    if (head.size() < 64 ||
        head.compare(0, 4,
                     "\x7f"
                     "ELF") != 0 ||
        head[4] != 2 || head[5] != 1) {
        return std::nullopt;
    }
    const auto shoff = ReadAt<std::uint64_t>(head, 0x28);
    const auto shentsize = ReadAt<std::uint16_t>(head, 0x3A);
    const auto shnum = ReadAt<std::uint16_t>(head, 0x3C);
    const auto shstrndx = ReadAt<std::uint16_t>(head, 0x3E);
    if (shentsize < 64 || shstrndx >= shnum) {
        return std::nullopt;
    }
    const std::string table = ReadBytes(in, shoff, std::size_t{shnum} * shentsize);
    if (table.size() != std::size_t{shnum} * shentsize) {
        return std::nullopt;
    }
    auto header = [&](std::size_t i) { return i * shentsize; };
    const std::string names =
        ReadBytes(in, ReadAt<std::uint64_t>(table, header(shstrndx) + 0x18),
                  static_cast<std::size_t>(std::min<std::uint64_t>(
                      ReadAt<std::uint64_t>(table, header(shstrndx) + 0x20), kMaxSectionBytes)));
    for (std::size_t i = 0; i < shnum; ++i) {
        const auto nameIndex = ReadAt<std::uint32_t>(table, header(i));
        if (nameIndex >= names.size() ||
            std::strcmp(names.c_str() + nameIndex, ".qv_version") != 0) {
            continue;
        }
        const auto size = ReadAt<std::uint64_t>(table, header(i) + 0x20);
        std::string text = ReadBytes(in, ReadAt<std::uint64_t>(table, header(i) + 0x18),
                                     static_cast<std::size_t>(std::min(size, kMaxSectionBytes)));
        return text.substr(0, text.find('\0'));  // the first block counts
    }
    return std::nullopt;
}

// The block written by a project build into a file; nothing otherwise.
std::optional<TVersionBlock> FileVersionBlock(const std::string& FileName) {
    const std::optional<std::string> text = ElfVersionSection(FileName);
    if (!text || text->rfind("QVVERSION\n", 0) != 0) {
        return std::nullopt;
    }
    TVersionBlock block;
    std::size_t at = std::strlen("QVVERSION\n");
    while (at < text->size()) {
        const std::size_t end = std::min(text->find('\n', at), text->size());
        const std::string line = text->substr(at, end - at);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            block.strings.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
        at = end + 1;
    }
    return block;
}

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
        const std::optional<TVersionBlock> block = FileVersionBlock(FileName);
        BuildVersionInfo(List, block ? &*block : nullptr);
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
