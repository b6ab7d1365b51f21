// The setup program's files: the payload after its code is read with every
// offset and size checked against the file's length, and a setup program
// whose payload does not hold together fails without registering anything.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "earthview/setup_payload.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_folder.h"

namespace {

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A setup program as the packer writes it: Code, then each file, then the
// offset of the first entry, the SHA-256 digest of the entries and the
// marker. A test may spoil the offset, a name's length or a file's size.
struct TSetupFile {
    std::string Code = std::string(100, 'c');
    std::vector<std::pair<std::string, std::string>> Files = {
        {"quorvane_earth_viewer.so", "viewer"}, {"earth.jpg", "picture"}};
    std::optional<std::uint64_t> FirstEntry;  // where the packer puts it
    std::optional<std::uint64_t> FirstNameLength;
    std::optional<std::uint64_t> FirstSize;

    std::string Bytes() const {
        std::string entries;
        for (std::size_t i = 0; i < Files.size(); ++i) {
            const auto& [name, bytes] = Files[i];
            PutNumber(entries, i == 0 && FirstNameLength ? *FirstNameLength : name.size(), 4);
            entries += name;
            PutNumber(entries, i == 0 && FirstSize ? *FirstSize : bytes.size(), 8);
            entries += bytes;
        }
        std::string out = Code + entries;
        PutNumber(out, FirstEntry.value_or(Code.size()), 8);
        out +=
            QCryptographicHash::hash(QByteArray::fromStdString(entries), QCryptographicHash::Sha256)
                .toStdString();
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

// The entries are whole only as packed: a byte changed in a file, a name or
// the digest, or a trailer of another format, is found.
TEST(SetupPayload, IsIntactOnlyAsPacked) {
    const std::string packed = TSetupFile().Bytes();
    const std::size_t trailer = packed.size() - kSetupTrailerBytes;
    struct Case {
        const char* What;
        std::size_t At;  // the byte changed
        bool Intact;
    };
    const Case cases[] = {{"as packed", std::string::npos, true},
                          {"a byte of a file", packed.find("picture") + 3, false},
                          {"a byte of a name", packed.find("earth.jpg") + 1, false},
                          {"a byte of the digest", trailer + 8 + 5, false},
                          {"the marker of another format", packed.size() - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::string bytes = packed;
        if (c.At != std::string::npos) {
            bytes[c.At] = static_cast<char>(bytes[c.At] ^ 0x01);
        }
        EXPECT_EQ(SetupPayloadIntact(bytes), c.Intact);
    }
    EXPECT_TRUE(ReadSetupPayload(packed).has_value());
}

// What a run of a setup program in a folder of its own said and left.
struct TSetupRun {
    int Exit = -1;
    std::string Out;
    std::string Err;
    bool Wrote = false;  // a registry or a viewer folder was made
};

TSetupRun RunSetup(const std::string& Program, const QStringList& Arguments,
                   const qvtest::TempFolder& Folder) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(Folder / "home"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(Folder / "data"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(Folder / "config"));
    env.insert("QUORVANE_REGISTRY_FILE", QString::fromStdString(Folder / "registry.ini"));
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString(Program), Arguments);
    TSetupRun result;
    if (!run.waitForFinished(30000)) {
        return result;
    }
    result.Exit = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.Out = run.readAllStandardOutput().toStdString();
    result.Err = run.readAllStandardError().toStdString();
    result.Wrote = std::filesystem::exists(Folder / "registry.ini") ||
                   std::filesystem::exists(Folder / "data/Velmora");
    return result;
}

// The setup program itself, with its payload spoilt: it says so, ends with
// an error and neither installs nor registers anything.
TEST(SetupProgram, WithADamagedPayloadFailsAndRegistersNothing) {
    std::ifstream code(QUORVANE_EARTH_SETUP_CODE, std::ios::binary);
    ASSERT_TRUE(code) << QUORVANE_EARTH_SETUP_CODE;
    for (const std::uint64_t firstEntry : {std::uint64_t{1} << 40, std::uint64_t{0}}) {
        qvtest::TempFolder folder;
        TSetupFile setup;
        code.seekg(0);
        setup.Code.assign(std::istreambuf_iterator<char>(code), {});
        setup.FirstEntry = firstEntry == 0 ? setup.Bytes().size() - kSetupTrailerBytes : firstEntry;
        const std::string program = folder / "QuorvaneEarthSetup";
        std::ofstream(program, std::ios::binary | std::ios::trunc) << setup.Bytes();
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        const TSetupRun run = RunSetup(program, {}, folder);
        EXPECT_EQ(run.Exit, 1) << firstEntry;
        EXPECT_EQ(run.Out, "") << "no word of success";
        EXPECT_NE(run.Err.find("damaged"), std::string::npos) << firstEntry;
        EXPECT_FALSE(run.Wrote) << "nothing registered, no folder made";
    }
}

// The setup program as built, with one byte of what it carries changed: in
// the night-lights picture, or in that picture's name. It names the damage,
// ends with 1 and writes and registers nothing; as built, it installs.
TEST(SetupProgram, AByteChangedInWhatItCarriesIsFoundAndNothingIsInstalled) {
    const std::string built = qv::test::readFile(std::string(QUORVANE_EARTH_SETUP));
    const auto files = ReadSetupPayload(built);
    ASSERT_TRUE(files.has_value());
    const auto night = std::find_if(files->begin(), files->end(),
                                    [](const TPayloadFile& f) { return f.Name == "night.jpg"; });
    ASSERT_NE(night, files->end()) << "the build carries no night-lights picture";
    struct Case {
        const char* What;
        std::optional<std::uint64_t> At;  // the byte changed
        int Exit;
    };
    const Case cases[] = {
        {"as built", std::nullopt, 0},
        {"a byte of the night-lights picture", night->Offset + night->Size / 2, 1},
        {"a byte of the picture's name", night->Offset - 8 - night->Name.size() + 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        qvtest::TempFolder folder;
        std::string bytes = built;
        if (c.At) {
            bytes[*c.At] = static_cast<char>(bytes[*c.At] ^ 0x01);
        }
        const std::string program = folder / "QuorvaneEarthSetup";
        qv::test::writeFile(program, bytes);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        const TSetupRun run = RunSetup(program, {}, folder);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        if (c.Exit == 0) {
            EXPECT_NE(run.Out.find("The earth viewer was installed in"), std::string::npos);
            EXPECT_TRUE(run.Wrote);
            continue;
        }
        EXPECT_EQ(run.Out, "") << "no word of success";
        EXPECT_EQ(run.Err.rfind("This setup program is damaged", 0), 0u) << run.Err;
        EXPECT_FALSE(run.Wrote) << "nothing is written or registered";
    }
}

// "--help" shows how the setup program is used, any other argument it does
// not know is refused with the same text; neither installs anything.
TEST(SetupProgram, HelpAndUnknownArgumentsShowTheUsageAndInstallNothing) {
    struct Case {
        QStringList Arguments;
        int Exit;
        bool ToOut;  // the usage goes to standard output, else to standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, true},        {{"-h"}, 0, true},   {{"--if-needed", "--help"}, 0, true},
        {{"--frobnicate"}, 2, false}, {{"now"}, 2, false}, {{"--if-needed", "--force"}, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(" ").toStdString());
        qvtest::TempFolder folder;
        const TSetupRun run = RunSetup(QUORVANE_EARTH_SETUP, c.Arguments, folder);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        const std::string& usage = c.ToOut ? run.Out : run.Err;
        EXPECT_NE(usage.find("Usage: QuorvaneEarthSetup [--if-needed]"), std::string::npos)
            << usage;
        EXPECT_NE(usage.find("--if-needed"), std::string::npos);
        EXPECT_EQ(run.Out.find("was installed"), std::string::npos);
        EXPECT_FALSE(run.Wrote) << "nothing is written or registered";
        if (!c.ToOut) {
            EXPECT_NE(run.Err.find(c.Arguments.last().toStdString()), std::string::npos)
                << "the unknown argument is named";
        }
    }
}

}  // namespace
