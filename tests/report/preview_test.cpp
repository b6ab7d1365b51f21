// The preview window: navigation, zoom, save, load, PDF and print through
// scripted dialogs; failures are told and change nothing.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "report/report_file.h"
#include "report/report_preview.h"
#include "sample_report.h"
#include "tests/support/file_io.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace qv::report;

// File names and print answers from a script; a print goes to a PDF file.
class ScriptedFiles final : public TPreviewDialogs {
  public:
    std::optional<std::string> SaveFileName(QWidget*, const std::string& caption,
                                            const std::string& filter,
                                            const std::string&) override {
        asked.push_back(caption + " | " + filter);
        return Next();
    }
    std::optional<std::string> OpenFileName(QWidget*, const std::string& caption,
                                            const std::string& filter) override {
        asked.push_back(caption + " | " + filter);
        return Next();
    }
    bool SetupPrinter(QWidget*, QPrinter& printer, int pageCount) override {
        asked.push_back("print " + std::to_string(pageCount));
        const auto name = Next();
        if (!name) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(*name));
        printer.setFromTo(fromPage, toPage);
        return true;
    }

    std::deque<std::optional<std::string>> names;
    std::vector<std::string> asked;
    int fromPage = 0, toPage = 0;

  private:
    std::optional<std::string> Next() {
        if (names.empty()) {
            return std::nullopt;
        }
        auto name = names.front();
        names.pop_front();
        return name;
    }
};

class PreviewTest : public ::testing::Test {
  protected:
    template <typename T>
    T* Child(const char* name) {
        T* child = preview_.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Click(const char* name) { Child<QAbstractButton>(name)->click(); }
    std::string PageText() { return Child<QLabel>("lblPage")->text().toStdString(); }
    int PdfPages(const std::string& file) {
        // Each page of a PDF is one "/Type /Page" object.
        const std::string pdf = qv::test::readFile(file);
        int n = 0;
        for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
             at = pdf.find("/Type /Page", at + 1)) {
            n += pdf.compare(at, 12, "/Type /Pages") == 0 ? 0 : 1;
        }
        return n;
    }

    qvtest::TempFolder folder_;
    qv::test::ScriptedDialogs dialogs_;
    ScriptedFiles files_;
    TReportPreview preview_{qvtest::SampleReport(), dialogs_, files_};
};

TEST_F(PreviewTest, NavigatesThePagesAndZooms) {
    preview_.resize(700, 600);
    preview_.show();
    EXPECT_EQ(preview_.windowTitle().toStdString(), "Sample Report");
    EXPECT_EQ(PageText(), "Page 1 of 2");
    EXPECT_FALSE(Child<QToolButton>("btnPrior")->isEnabled());
    Click("btnNext");
    EXPECT_EQ(preview_.PageIndex(), 1);
    EXPECT_EQ(PageText(), "Page 2 of 2");
    EXPECT_FALSE(Child<QToolButton>("btnNext")->isEnabled());
    Click("btnFirst");
    EXPECT_EQ(preview_.PageIndex(), 0);
    Click("btnLast");
    EXPECT_EQ(preview_.PageIndex(), 1);
    Click("btnPrior");
    EXPECT_EQ(preview_.PageIndex(), 0);

    preview_.SetZoom(TReportPreview::z200);
    const double zoomed = preview_.Scale();
    preview_.SetZoom(TReportPreview::z100);
    EXPECT_DOUBLE_EQ(zoomed, 2 * preview_.Scale());
    preview_.SetZoom(TReportPreview::zWholePage);
    EXPECT_LT(preview_.Scale() * 1056, 600);

    // The page fills the viewport's width, gaps included.
    preview_.SetZoom(TReportPreview::zPageWidth);
    EXPECT_NEAR(preview_.Scale() * 816 + 24, Child<QScrollArea>("sbxPage")->viewport()->width(), 1);
    std::filesystem::create_directories(QUORVANE_ARTIFACTS_DIR);
    preview_.grab().save(QUORVANE_ARTIFACTS_DIR "/report_preview.png");
}

TEST_F(PreviewTest, SavesAndLoadsPreparedReports) {
    const std::string name = folder_ / "saved.qvr";
    files_.names = {name, name};
    Click("btnSave");
    EXPECT_EQ(LoadReportFromFile(name), qvtest::SampleReport());

    // Loading replaces the shown report and goes to its first page.
    qv::test::writeFile(QString::fromStdString(name), ReportToBytes([] {
                            TPreparedReport other = qvtest::SampleReport();
                            other.Title = "Other";
                            other.Pages.resize(1);
                            return other;
                        }()));
    Click("btnNext");
    Click("btnLoad");
    EXPECT_EQ(preview_.Report().Title, "Other");
    EXPECT_EQ(PageText(), "Page 1 of 1");
    EXPECT_EQ(preview_.windowTitle().toStdString(), "Other");
    EXPECT_TRUE(dialogs_.shown().empty());
    ASSERT_EQ(files_.asked.size(), 2u);
    EXPECT_EQ(files_.asked[0], "Save Report | Prepared reports (*.qvr);;All files (*)");
}

TEST_F(PreviewTest, AFileThatIsNoReportIsRefusedAndNothingChanges) {
    const std::string name = folder_ / "letter.qvr";
    qv::test::writeFile(QString::fromStdString(name), "Dear reader,\n");
    files_.names = {name};
    Click("btnNext");
    Click("btnLoad");
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, qv::MessageKind::Error);
    EXPECT_EQ(dialogs_.shown()[0].text,
              "\"" + name + "\" is not a prepared report of this program.");
    EXPECT_EQ(preview_.Report(), qvtest::SampleReport());
    EXPECT_EQ(preview_.PageIndex(), 1);
}

TEST_F(PreviewTest, CancelledDialogsDoNothing) {
    Click("btnSave");
    Click("btnLoad");
    Click("btnPdf");
    Click("btnPrint");
    EXPECT_EQ(files_.asked.size(), 4u);
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(PreviewTest, ExportsPdfAndPrintsTheChosenPages) {
    const std::string pdf = folder_ / "days.pdf";
    const std::string printed = folder_ / "printed.pdf";
    files_.names = {pdf, printed};
    Click("btnPdf");
    EXPECT_EQ(qv::test::readFile(pdf).rfind("%PDF", 0), 0u);
    EXPECT_EQ(PdfPages(pdf), 2);
    files_.fromPage = 2;
    files_.toPage = 2;
    Click("btnPrint");
    EXPECT_EQ(files_.asked.back(), "print 2");
    EXPECT_EQ(PdfPages(printed), 1);
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(PreviewTest, AFailedPdfOrSaveSaysSoAndLeavesNoFile) {
    const std::string pdf = folder_ / "missing/days.pdf";
    const std::string saved = folder_ / "missing/days.qvr";
    files_.names = {pdf, saved};
    Click("btnPdf");
    Click("btnSave");
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(
        dialogs_.shown()[0].text.rfind("The PDF file \"" + pdf + "\" could not be written", 0), 0u)
        << dialogs_.shown()[0].text;
    EXPECT_EQ(dialogs_.shown()[1].text.rfind("The report could not be saved to \"" + saved, 0), 0u)
        << dialogs_.shown()[1].text;
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(PreviewTest, AFailedPrintSaysSo) {
    files_.names = {folder_ / "missing/printed.pdf"};
    Click("btnPrint");
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, qv::MessageKind::Error);
    EXPECT_EQ(dialogs_.shown()[0].text, "The printer could not start the report.");
}

}  // namespace
