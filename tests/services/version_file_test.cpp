// The version reader on files that are not what they claim: every size and
// offset of an ELF file is checked against the file's length before
// anything is allocated, and a file that does not hold together has no
// version information.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "services/name_value_list.h"
#include "services/version_info.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/temp_folder.h"

namespace {

// A small 64-bit little-endian ELF file: its header, the section names,
// the version block and three section headers (none, the names, the
// block).
struct TElfFile {
    // The version section's content: a QVVERSION line, then name=value lines for ReadVersionInfo
    // to find.
    std::string Block = "QVVERSION\nFileDescription=Quorvane Earth Viewer\nFileVersion=7.3.0.2\n";
    // The explicit length keeps the embedded zeros: ".shstrtab" starts at offset 1 and
    // ".qv_version" at offset 11, the name offsets that Bytes gives its sections.
    std::string Names = std::string("\0.shstrtab\0.qv_version\0", 23);
    // Each field below feeds one header value, and a zero offset, size or cut means the value is
    // taken from the layout Bytes builds.
    std::uint16_t EntrySize = 64;
    std::uint16_t Entries = 3;
    std::uint16_t NamesIndex = 1;
    std::uint64_t TableOffset = 0;  // 0: where the table is written
    std::uint64_t NamesOffset = 0;  // 0: where the names are written
    std::uint64_t NamesSize = 0;    // 0: their size
    std::uint64_t BlockSize = 0;    // 0: the block's size
    std::size_t CutAt = 0;          // 0: the whole file

    // Layout: a 64-byte header, the names at 64, the block after them, padding up to a multiple of
    // 8, then three 64-byte section headers, of which entry 0 stays all zeros.
    std::string Bytes() const {
        std::string file(64, '\0');
        auto put = [&file](std::size_t at, auto value) {
            std::memcpy(file.data() + at, &value, sizeof(value));
        };
        // The literal is split because 'E' is a hex digit and would otherwise join the \x7f
        // escape. The three bytes after "ELF" mark a 64-bit, little-endian, version 1 file.
        file.replace(0, 7,
                     "\x7f"
                     "ELF\x02\x01\x01");
        const std::uint64_t names = file.size();
        file += Names;
        const std::uint64_t block = file.size();
        file += Block;
        // Rounds up to a multiple of 8: the good file's 64 + 23 + 68 = 155 bytes become 160, so
        // the table starts at 160 and the file ends at 352.
        file.resize((file.size() + 7) / 8 * 8, '\0');
        const std::uint64_t table = file.size();
        file.resize(file.size() + 3 * 64, '\0');
        // The section name offset goes at +0, the file offset at 0x18 and the size at 0x20 of each
        // header, the ELF64 section header places.
        auto section = [&](int i, std::uint32_t name, std::uint64_t offset, std::uint64_t size) {
            const std::size_t at = table + static_cast<std::size_t>(i) * 64;
            put(at, name);
            put(at + 0x18, offset);
            put(at + 0x20, size);
        };
        section(1, 1, NamesOffset != 0 ? NamesOffset : names,
                NamesSize != 0 ? NamesSize : Names.size());
        section(2, 11, block, BlockSize != 0 ? BlockSize : Block.size());
        // ELF64 header places: table offset at 0x28, entry size at 0x3A, entry count at 0x3C and
        // names index at 0x3E.
        put(0x28, TableOffset != 0 ? TableOffset : table);
        put(0x3A, EntrySize);
        put(0x3C, Entries);
        put(0x3E, NamesIndex);
        return CutAt != 0 ? file.substr(0, CutAt) : file;
    }
};

// A case: its label, the change made to TElfFile, and the FileVersion expected; PrintTo shows the
// label in gtest's output.
struct Crafted {
    const char* what;
    std::function<void(TElfFile&)> craft;
    const char* fileVersion;
    friend void PrintTo(const Crafted& c, std::ostream* os) { *os << c.what; }
};

class CraftedElfFile : public ::testing::TestWithParam<Crafted> {};

// The read must not throw and must give the expected version. No single allocation may exceed 64
// KiB plus the file's size, so sizes the file claims beyond its length are never allocated. The
// counter is reset first, so only the read is measured.
TEST_P(CraftedElfFile, HasVersionInformationOnlyWhenItHoldsTogether) {
    TElfFile elf;
    GetParam().craft(elf);
    qvtest::TempFolder folder;
    const std::string path = folder / "viewer.so";
    std::ofstream(path, std::ios::binary) << elf.Bytes();
    qvtest::gAllocations.Reset();
    std::vector<std::string> list;
    ASSERT_NO_THROW(ReadVersionInfo(list, path));
    EXPECT_EQ(GetListValue(list, "FileVersion"), GetParam().fileVersion);
    EXPECT_LE(qvtest::gAllocations.Largest.load(), 64 * 1024 + std::filesystem::file_size(path));
}

constexpr const char* kUndefined = kUndefinedVersionValue;

// Against the good file's 352 bytes: 0xFFFF headers of 0xFFFF bytes claim 4294836225 bytes; 400
// headers need 25600 bytes; a table offset 8 short of 2^64 would wrap if added to; names claim
// 2^63 bytes or start at 2^40; the block claims 4096 bytes; a cut at 200 leaves 40 of the table's
// 192 bytes; and names index 3 lies past entries 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    VersionInfo, CraftedElfFile,
    ::testing::Values(
        Crafted{"a good file", [](TElfFile&) {}, "7.3.0.2"},
        Crafted{"65535 section headers of 65535 bytes",
                [](TElfFile& f) { f.EntrySize = f.Entries = 0xFFFF, f.NamesIndex = 1; },
                kUndefined},
        Crafted{"more section headers than the file holds", [](TElfFile& f) { f.Entries = 400; },
                kUndefined},
        Crafted{"a section table beyond the file's end",
                [](TElfFile& f) { f.TableOffset = ~std::uint64_t{0} - 8; }, kUndefined},
        Crafted{"section names of 2^63 bytes",
                [](TElfFile& f) { f.NamesSize = std::uint64_t{1} << 63; }, kUndefined},
        Crafted{"section names beyond the file's end",
                [](TElfFile& f) { f.NamesOffset = std::uint64_t{1} << 40; }, kUndefined},
        Crafted{"a version block running past the file's end",
                [](TElfFile& f) { f.BlockSize = 4096; }, kUndefined},
        Crafted{"a file cut in its section table", [](TElfFile& f) { f.CutAt = 200; }, kUndefined},
        Crafted{"a names index beyond the section headers", [](TElfFile& f) { f.NamesIndex = 3; },
                kUndefined}),
    [](const ::testing::TestParamInfo<Crafted>& crafted) {
        // The labels hold spaces, so each case is named by its index instead.
        return "Case" + std::to_string(crafted.index);
    });

}  // namespace
