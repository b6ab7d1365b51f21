// The prepared report's file format: what is saved loads back the same; a
// file that is not one, or is damaged, is refused with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "report/report_file.h"
#include "sample_report.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace qv::report;

// Round trip through a real file: the saved bytes must begin with the two header lines, and the
// loaded report must compare equal to the one that was saved.
TEST(ReportFile, SavedReportLoadsWithIdenticalPrimitives) {
    const qvtest::TempFolder folder;
    const std::string name = folder / "days.qvr";
    const TPreparedReport report = qvtest::SampleReport();
    SaveReportToFile(report, name);
    // rfind with position 0 searches only at the start, so it gives 0 exactly when the file begins
    // with the magic line and the version line, and npos otherwise.
    EXPECT_EQ(qv::test::readFile(name).rfind("QUORVANE PREPARED REPORT\nVERSION 1\n", 0), 0u);
    const TPreparedReport loaded = LoadReportFromFile(name);
    EXPECT_EQ(loaded, report);
    // The pixels themselves, transparency included.
    const QImage& picture = std::get<TImagePrimitive>(loaded.Pages[1].Primitives[3]).Image;
    // SampleReport made pixel (0,0) fully transparent with colour (0,0,0,0), so a faithful load
    // reads 0 there, while (1,0) keeps the fill colour (10,20,200,255).
    EXPECT_EQ(picture.pixel(0, 0), 0u);
    EXPECT_EQ(picture.pixel(1, 0), qRgba(10, 20, 200, 255));
}

// "an older file" is not a report at all. After the save the file must load as the sample, and the
// folder must hold exactly one entry, so no side file is left beside it.
TEST(ReportFile, SavingOverAFileReplacesItWholeAndLeavesNoTemporaryFile) {
    const qvtest::TempFolder folder;
    const std::string name = folder / "days.qvr";
    qv::test::writeFile(QString::fromStdString(name), "an older file");
    SaveReportToFile(qvtest::SampleReport(), name);
    EXPECT_EQ(LoadReportFromFile(name), qvtest::SampleReport());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Pages saved one at a time make the file an earlier build saved of the
// whole report, byte for byte.
TEST(ReportFile, PagesSavedOneByOneMakeTheFileOfTheWholeReport) {
    // The fixture bytes are the reference that both the paged save and ReportToBytes must
    // reproduce exactly.
    const std::string kept = qv::test::readFile(std::string(QUORVANE_FIXTURES_DIR) +
                                                "/fuzz/report_file/saved_report.qvr");
    const TPreparedReport report = ReportFromBytes(kept, "saved_report.qvr");
    const qvtest::TempFolder folder;
    const std::string name = folder / "again.qvr";
    // TPreparedPages wraps the report so that SaveReportToFile writes it page by page and calls
    // the callback as it goes.
    TPreparedPages pages(report);
    std::vector<std::pair<int, int>> told;
    // The callback records each (done, total) pair, and returning true lets the save go on.
    SaveReportToFile(pages, name, [&told](int done, int total) {
        told.emplace_back(done, total);
        return true;
    });
    EXPECT_EQ(qv::test::readFile(name), kept);
    EXPECT_EQ(ReportToBytes(report), kept);
    const int n = static_cast<int>(report.Pages.size());
    // There is one call more than there are pages, and the last call reports (n, n) with all pages
    // done.
    ASSERT_EQ(told.size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(told.back(), std::make_pair(n, n));
}

// The program's end stops a save between pages: the earlier file stays as
// it was, and no partial file is left.
TEST(ReportFile, ASaveStoppedHalfWayLeavesTheEarlierFile) {
    const qvtest::TempFolder folder;
    const std::string name = folder / "days.qvr";
    qv::test::writeFile(QString::fromStdString(name), "an older file");
    TPreparedPages pages(qvtest::SampleReport());
    // The callback returns done < 1, so it lets the call with done 0 pass and refuses the next
    // one, after the first page; the save must then throw EReportStopped.
    EXPECT_THROW(SaveReportToFile(pages, name, [](int done, int) { return done < 1; }),
                 EReportStopped);
    EXPECT_EQ(qv::test::readFile(name), "an older file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Saving into a folder that does not exist must give a message quoting the full path, and it must
// not create the missing folder.
TEST(ReportFile, ASaveThatCannotBeWrittenSaysSo) {
    const qvtest::TempFolder folder;
    const std::string name = folder / "missing folder/days.qvr";
    try {
        SaveReportToFile(qvtest::SampleReport(), name);
        FAIL() << "no error";
    } catch (const EReportFileError& e) {
        EXPECT_NE(e.Message().find("could not be saved to \"" + name + "\""), std::string::npos)
            << e.Message();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing folder"));
}

// One refused-file case: a label, a function that makes the file's bytes from a good saved report,
// and text that the error message must contain.
struct TBadFile {
    const char* what;
    std::function<std::string(const std::string& good)> make;
    const char* message;  // a part of the message
};

class RefusedFile : public ::testing::TestWithParam<TBadFile> {};

// Each case writes its made bytes to bad.qvr and expects an EReportFileError whose message holds
// both the case's text and the file's path.
TEST_P(RefusedFile, IsRefusedWithAMessage) {
    const qvtest::TempFolder folder;
    const std::string name = folder / "bad.qvr";
    const std::string good = ReportToBytes(qvtest::SampleReport());
    qv::test::writeFile(QString::fromStdString(name), GetParam().make(good));
    try {
        LoadReportFromFile(name);
        FAIL() << "loaded";
    } catch (const EReportFileError& e) {
        EXPECT_NE(e.Message().find(GetParam().message), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(name), std::string::npos) << e.Message();
    }
}

// The parameter is taken by value, so the caller's string is untouched. XOR with 0x10 always
// changes the chosen byte.
std::string Flip(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

// kNotOurs is expected when the magic line is missing; kDamaged is expected when the header is
// right but what follows it does not hold together.
const std::string kNotOurs = "is not a prepared report of this program";
const std::string kDamaged = "is damaged and cannot be loaded";

// Files without the magic line (empty, a PNG signature, plain text) give kNotOurs. A magic line
// with a missing or unknown version names that version in quotes, e.g. format "" for the magic
// line alone. A good header followed by a cut, changed, lengthened or inconsistent body gives
// kDamaged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFile,
    ::testing::Values(
        TBadFile{"empty", [](const std::string&) { return std::string(); }, kNotOurs.c_str()},
        TBadFile{"a picture",
                 [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n", 8); },
                 kNotOurs.c_str()},
        TBadFile{"a text", [](const std::string&) { return std::string("Dear reader,\n"); },
                 kNotOurs.c_str()},
        TBadFile{"magic only", [](const std::string& g) { return g.substr(0, g.find('\n') + 1); },
                 "format \"\""},
        TBadFile{"a newer version",
                 [](const std::string& g) {
                     std::string s = g;
                     // "VERSION 1" is 9 characters long, so the replace swaps exactly that text
                     // and keeps every other byte.
                     s.replace(s.find("VERSION 1"), 9, "VERSION 2");
                     return s;
                 },
                 "format \"VERSION 2\""},
        TBadFile{"header only",
                 [](const std::string& g) { return g.substr(0, g.find("VERSION 1") + 10); },
                 kDamaged.c_str()},
        TBadFile{"cut in the middle",
                 [](const std::string& g) { return g.substr(0, g.size() / 2); }, kDamaged.c_str()},
        TBadFile{"last byte missing",
                 [](const std::string& g) { return g.substr(0, g.size() - 1); }, kDamaged.c_str()},
        TBadFile{"a byte changed", [](const std::string& g) { return Flip(g, g.size() / 2); },
                 kDamaged.c_str()},
        TBadFile{"sound checksum over a page without size",
                 [](const std::string&) {
                     // The bytes come from ReportToBytes itself, so the only fault is the second
                     // page's zero width, and the loader must still call the file damaged.
                     TPreparedReport r = qvtest::SampleReport();
                     r.Pages[1].Width = 0;
                     return ReportToBytes(r);
                 },
                 kDamaged.c_str()},
        TBadFile{"bytes added", [](const std::string& g) { return g + "more"; }, kDamaged.c_str()}),
    [](const auto& paramInfo) {
        // Test names may hold only letters, digits and '_', so "a byte changed" becomes
        // a_byte_changed. The unsigned char cast keeps isalnum defined for bytes above 127.
        std::string name = paramInfo.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// A path with no file behind it must give a message with "cannot be read".
TEST(ReportFile, AFileThatCannotBeOpenedSaysSo) {
    const qvtest::TempFolder folder;
    try {
        LoadReportFromFile(folder / "none.qvr");
        FAIL() << "loaded";
    } catch (const EReportFileError& e) {
        EXPECT_NE(e.Message().find("cannot be read"), std::string::npos) << e.Message();
    }
}

}  // namespace
