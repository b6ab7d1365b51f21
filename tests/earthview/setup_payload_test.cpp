// The setup program's files: the payload after its code is read with every
// offset and size checked against the file's length, and a setup program
// whose payload does not hold together fails without registering anything.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "earthview/setup_payload.h"
#include "tests/support/temp_folder.h"

namespace {

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A setup program as the packer writes it: Code, then each file, then the
// offset of the first entry and the marker. A test may spoil the offset,
// a name's length or a file's size.
struct TSetupFile {
    std::string Code = std::string(100, 'c');
    std::vector<std::pair<std::string, std::string>> Files = {
        {"quorvane_earth_viewer.so", "viewer"}, {"earth.jpg", "picture"}};
    std::optional<std::uint64_t> FirstEntry;  // where the packer puts it
    std::optional<std::uint64_t> FirstNameLength;
    std::optional<std::uint64_t> FirstSize;

    std::string Bytes() const {
        std::string out = Code;
        for (std::size_t i = 0; i < Files.size(); ++i) {
            const auto& [name, bytes] = Files[i];
            PutNumber(out, i == 0 && FirstNameLength ? *FirstNameLength : name.size(), 4);
            out += name;
            PutNumber(out, i == 0 && FirstSize ? *FirstSize : bytes.size(), 8);
            out += bytes;
        }
        PutNumber(out, FirstEntry.value_or(Code.size()), 8);
        out.append(kSetupPayloadMarker, sizeof(kSetupPayloadMarker));
        return out;
    }
};

struct PayloadCase {
    const char* what;
    std::function<void(TSetupFile&)> spoil;
    std::size_t files;  // 0: refused
    friend void PrintTo(const PayloadCase& c, std::ostream* os) { *os << c.what; }
};

class SetupPayload : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(SetupPayload, IsReadOnlyWhenItHoldsTogether) {
    TSetupFile setup;
    GetParam().spoil(setup);
    const std::string bytes = setup.Bytes();
    const auto files = ReadSetupPayload(bytes);
    ASSERT_EQ(files.has_value(), GetParam().files != 0);
    if (files) {
        ASSERT_EQ(files->size(), GetParam().files);
        EXPECT_EQ(bytes.substr((*files)[0].Offset, (*files)[0].Size), setup.Files[0].second);
        EXPECT_EQ((*files)[1].Name, "earth.jpg");
    }
}

constexpr std::uint64_t kHuge = ~std::uint64_t{0} - 4;

INSTANTIATE_TEST_SUITE_P(
    Setup, SetupPayload,
    ::testing::Values(
        PayloadCase{"a good setup program", [](TSetupFile&) {}, 2},
        PayloadCase{"a first entry beyond the file's end",
                    [](TSetupFile& s) { s.FirstEntry = 1 << 20; }, 0},
        PayloadCase{"a first entry at the trailer, no files",
                    [](TSetupFile& s) { s.FirstEntry = s.Bytes().size() - kSetupTrailerBytes; }, 0},
        PayloadCase{"a first entry near 2^64", [](TSetupFile& s) { s.FirstEntry = kHuge; }, 0},
        PayloadCase{"a first entry inside a file's bytes",
                    [](TSetupFile& s) { s.FirstEntry = s.Code.size() + 5; }, 0},
        PayloadCase{"a name longer than the payload",
                    [](TSetupFile& s) { s.FirstNameLength = 0xffffffff; }, 0},
        PayloadCase{"a file size near 2^64", [](TSetupFile& s) { s.FirstSize = kHuge; }, 0},
        PayloadCase{"a file size past the trailer", [](TSetupFile& s) { s.FirstSize = 40; }, 0},
        PayloadCase{"a name with a folder",
                    [](TSetupFile& s) { s.Files[0].first = "../quorvane_earth_viewer.so"; }, 0},
        PayloadCase{"a hidden name", [](TSetupFile& s) { s.Files[1].first = ".profile"; }, 0},
        PayloadCase{"no marker", [](TSetupFile& s) { s.Files.clear(), s.Code.clear(); }, 0}),
    [](const ::testing::TestParamInfo<PayloadCase>& c) {
        return "Case" + std::to_string(c.index);
    });

// The setup program itself, with its payload spoilt: it says so, ends with
// an error and neither installs nor registers anything.
TEST(SetupProgram, WithADamagedPayloadFailsAndRegistersNothing) {
    std::ifstream code(QUORVANE_EARTH_SETUP_CODE, std::ios::binary);
    ASSERT_TRUE(code) << QUORVANE_EARTH_SETUP_CODE;
    qvtest::TempFolder folder;
    for (const std::uint64_t firstEntry : {std::uint64_t{1} << 40, std::uint64_t{0}}) {
        TSetupFile setup;
        code.seekg(0);
        setup.Code.assign(std::istreambuf_iterator<char>(code), {});
        setup.FirstEntry = firstEntry == 0 ? setup.Bytes().size() - kSetupTrailerBytes : firstEntry;
        const std::string program = folder / "QuorvaneEarthSetup";
        std::ofstream(program, std::ios::binary | std::ios::trunc) << setup.Bytes();
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", QString::fromStdString(folder / "data"));
        env.insert("QUORVANE_REGISTRY_FILE", QString::fromStdString(folder / "registry.ini"));
        run.setProcessEnvironment(env);
        run.start(QString::fromStdString(program), {});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 1) << firstEntry;
        EXPECT_TRUE(run.readAllStandardOutput().isEmpty()) << "no word of success";
        EXPECT_TRUE(run.readAllStandardError().contains("damaged")) << firstEntry;
        EXPECT_FALSE(std::filesystem::exists(folder / "registry.ini")) << "nothing registered";
        EXPECT_FALSE(std::filesystem::exists(folder / "data/Velmora")) << "no folder made";
    }
}

}  // namespace
