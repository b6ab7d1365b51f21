/*
 * Reads a file's version information as fourteen name=value entries. For another file,
 * ElfVersionSection walks its 64-bit ELF section headers through TBoundedFile to find the
 * ".qv_version" section, FileVersionBlock splits that text into a TVersionBlock, and
 * BuildVersionInfo turns the block into the list. For the running program itself, ReadVersionInfo
 * skips the file and uses the block that OwnVersionBlock assembles from the build's version
 * macros.
 */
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

// A field that runs past the end of Bytes reads as zero instead of reading beyond the buffer.
template <typename T>
T ReadAt(const std::string& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) {
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    }
    return value;
}

// A file read by offset and size, every request checked against the
// file's length before anything is allocated: the sizes come from the file.
class TBoundedFile {
  public:
    // A file that cannot be opened or is empty gets length 0, so every later Read of a nonzero
    // size fails.
    explicit TBoundedFile(const std::string& fileName) : in_(fileName, std::ios::binary) {
        in_.seekg(0, std::ios::end);
        const std::streamoff end = in_ ? static_cast<std::streamoff>(in_.tellg()) : -1;
        length_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    // Size bytes from Offset; nothing when they are not all in the file.
    std::optional<std::string> Read(std::uint64_t offset, std::uint64_t size) {
        // Checked against the room left after offset, so offset + size is never computed and
        // cannot wrap around for sizes taken from the file.
        if (offset > length_ || size > length_ - offset) {
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(bytes.data(), static_cast<std::streamsize>(size));
        if (!in_) {
            return std::nullopt;
        }
        return bytes;
    }

  private:
    std::ifstream in_;
    std::uint64_t length_ = 0;
};

// The text of the section ".qv_version" of a 64-bit little-endian ELF file;
// nothing when the file is not one, does not hold together or has no such
// section.
std::optional<std::string> ElfVersionSection(const std::string& FileName) {
    // Caps every section read, so a huge size field never makes the reader allocate more than 64
    // KiB.
    constexpr std::uint64_t kMaxSectionBytes = 64 * 1024;
    constexpr std::uint64_t kSectionHeaderBytes = 64;
    TBoundedFile file(FileName);
    // The ELF header: the magic, class 2 (64-bit) at byte 4 and data encoding 1 (little-endian) at
    // byte 5 must all match.
    const std::optional<std::string> head = file.Read(0, 64);
    if (!head ||
        head->compare(0, 4,
                      "\x7f"
                      "ELF") != 0 ||
        (*head)[4] != 2 || (*head)[5] != 1) {
        return std::nullopt;
    }
    const auto shoff = ReadAt<std::uint64_t>(*head, 0x28);
    const auto shentsize = ReadAt<std::uint16_t>(*head, 0x3A);
    const auto shnum = ReadAt<std::uint16_t>(*head, 0x3C);
    const auto shstrndx = ReadAt<std::uint16_t>(*head, 0x3E);
    // An entry smaller than a 64-bit section header, or a name-section index past the end of the
    // table, rejects the file.
    if (shentsize < kSectionHeaderBytes || shstrndx >= shnum) {
        return std::nullopt;
    }
    const std::optional<std::string> table =
        file.Read(shoff, std::uint64_t{shnum} * std::uint64_t{shentsize});
    if (!table) {
        return std::nullopt;
    }
    // Entries lie shentsize bytes apart; a section's file offset is at 0x18 within its entry and
    // its size at 0x20.
    auto header = [&](std::size_t i) { return i * shentsize; };
    // A section's bytes, at most kMaxSectionBytes of them.
    auto section = [&](std::size_t i) {
        return file.Read(
            ReadAt<std::uint64_t>(*table, header(i) + 0x18),
            std::min(ReadAt<std::uint64_t>(*table, header(i) + 0x20), kMaxSectionBytes));
    };
    const std::optional<std::string> names = section(shstrndx);
    if (!names) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < shnum; ++i) {
        const auto nameIndex = ReadAt<std::uint32_t>(*table, header(i));
        // A name offset past the name section is skipped; strcmp stops at the name's zero inside
        // the section, or at the string's own terminator after its last byte.
        if (nameIndex >= names->size() ||
            std::strcmp(names->c_str() + nameIndex, ".qv_version") != 0) {
            continue;
        }
        const std::optional<std::string> text = section(i);
        if (!text) {
            return std::nullopt;
        }
        return text->substr(0, text->find('\0'));  // the first block counts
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
    // Each line after the marker splits at its first '='; lines without one are dropped, and a
    // last line without a newline still counts because npos is cut down to the text's size.
    // "FileVersion=6.2=x" gives FileVersion and "6.2=x".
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
    // Every entry starts as the undefined marker, so a missing block or string still leaves all
    // fourteen entries; then each name takes its first match in the block.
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
    // Own file when the name is empty or names the same file as RunningProgramPath; the error-code
    // overload keeps equivalent from raising for a missing file, and any error counts as another
    // file.
    const bool isOwn =
        FileName.empty() || (!own.empty() && std::filesystem::equivalent(FileName, own, ec) && !ec);
    if (!isOwn) {
        const std::optional<TVersionBlock> block = FileVersionBlock(FileName);
        BuildVersionInfo(List, block ? &*block : nullptr);
        return;
    }
    // The program's own file name picks its block, so Lintera and Orbisk get their own
    // descriptions.
    const TVersionBlock block = OwnVersionBlock(std::filesystem::path(own).filename().string());
    BuildVersionInfo(List, &block);
}

std::string GetFileDescription(const std::string& FileName) {
    std::vector<std::string> list;
    ReadVersionInfo(list, FileName);
    return GetListValue(list, "FileDescription");
}
