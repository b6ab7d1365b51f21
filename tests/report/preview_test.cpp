// The preview window: navigation, zoom, save, load, PDF and print through
// scripted dialogs; failures are told and change nothing.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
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
    // Each file dialog records its caption and filter, then answers with the next scripted name.
    // When the script runs out, the answer is nullopt, which the preview treats as a cancel.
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
    // A nullopt name returns false, so nothing is printed. Otherwise the printer writes a PDF with
    // the scripted range. With the range left at 0 to 0, QPrinter prints the whole document.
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

    // All three dialogs draw from this one queue, so names are listed in the order of the clicks
    // that ask for them.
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

// Each page of a PDF is one "/Type /Page" object.
int PdfPagesOf(const std::string& file) {
    // Searching again from at + 1 finds every occurrence. Those continuing as "/Type /Pages" (12
    // characters) belong to the page tree, not a page, and are not counted.
    const std::string pdf = qv::test::readFile(file);
    int n = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1)) {
        n += pdf.compare(at, 12, "/Type /Pages") == 0 ? 0 : 1;
    }
    return n;
}

class PreviewTest : public ::testing::Test {
  protected:
    // Fails the test, naming the child, when the preview has no child of that name and type.
    template <typename T>
    T* Child(const char* name) {
        T* child = preview_.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Click(const char* name) { Child<QAbstractButton>(name)->click(); }
    std::string PageText() { return Child<QLabel>("lblPage")->text().toStdString(); }
    int PdfPages(const std::string& file) { return PdfPagesOf(file); }

    qvtest::TempFolder folder_;
    qv::test::ScriptedDialogs dialogs_;
    ScriptedFiles files_;
    // Declared last, the preview is built after the dialogs and files it takes by reference, and
    // is destroyed before them.
    TReportPreview preview_{qvtest::SampleReport(), dialogs_, files_};
};

TEST_F(PreviewTest, NavigatesThePagesAndZooms) {
    preview_.resize(700, 600);
    preview_.show();
    EXPECT_EQ(preview_.windowTitle().toStdString(), "Sample Report");
    EXPECT_EQ(PageText(), "Page 1 of 2");
    // On the first page, Prior is disabled; on the last, Next is.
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
    // z200 must be exactly twice z100's scale.
    EXPECT_DOUBLE_EQ(zoomed, 2 * preview_.Scale());
    preview_.SetZoom(TReportPreview::zWholePage);
    // 1056 is the page's height in layout units, so at whole-page zoom the page fits in the
    // 600-pixel window.
    EXPECT_LT(preview_.Scale() * 1056, 600);

    // The page fills the viewport's width, gaps included.
    preview_.SetZoom(TReportPreview::zPageWidth);
    // 816 is the page's width in layout units; 24 is the gaps beside it.
    EXPECT_NEAR(preview_.Scale() * 816 + 24, Child<QScrollArea>("sbxPage")->viewport()->width(), 1);
    std::filesystem::create_directories(QUORVANE_ARTIFACTS_DIR);
    // The screenshot is kept as an artifact for viewing, and nothing checks it.
    preview_.grab().save(QUORVANE_ARTIFACTS_DIR "/report_preview.png");
}

TEST_F(PreviewTest, SavesAndLoadsPreparedReports) {
    const std::string name = folder_ / "saved.qvr";
    // The same name serves the save and then the load.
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
    // Moving to page 2 first shows that loading returns to the first page.
    Click("btnNext");
    Click("btnLoad");
    EXPECT_EQ(preview_.Title(), "Other");
    EXPECT_EQ(PageText(), "Page 1 of 1");
    EXPECT_EQ(preview_.windowTitle().toStdString(), "Other");
    EXPECT_TRUE(dialogs_.shown().empty());
    // Only the save and load asked for names, and the first ask carries the save caption and
    // filter.
    ASSERT_EQ(files_.asked.size(), 2u);
    EXPECT_EQ(files_.asked[0], "Save Report | Prepared reports (*.qvr);;All files (*)");
}

TEST_F(PreviewTest, AFileThatIsNoReportIsRefusedAndNothingChanges) {
    const std::string name = folder_ / "letter.qvr";
    // The file has the report extension but holds plain text.
    qv::test::writeFile(QString::fromStdString(name), "Dear reader,\n");
    files_.names = {name};
    Click("btnNext");
    // The preview is on page 2 before the failed load, so the checks below show the index kept
    // too.
    Click("btnLoad");
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, qv::MessageKind::Error);
    EXPECT_EQ(dialogs_.shown()[0].text,
              "\"" + name + "\" is not a prepared report of this program.");
    EXPECT_EQ(preview_.Title(), "Sample Report");
    EXPECT_EQ(preview_.PageCount(), 2);
    EXPECT_EQ(preview_.PageIndex(), 1);
    EXPECT_EQ(preview_.ShownPage(), qvtest::SampleReport().Pages[1]);
}

TEST_F(PreviewTest, CancelledDialogsDoNothing) {
    // No names are scripted, so each of the four dialogs is cancelled. The folder stays empty and
    // no message appears.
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
    // rfind at position 0 checks only that the file starts with the PDF header.
    EXPECT_EQ(qv::test::readFile(pdf).rfind("%PDF", 0), 0u);
    EXPECT_EQ(PdfPages(pdf), 2);
    // Pages are counted from 1 here: printing page 2 alone must give a one-page PDF. "print 2" is
    // the page count the dialog was given.
    files_.fromPage = 2;
    files_.toPage = 2;
    Click("btnPrint");
    EXPECT_EQ(files_.asked.back(), "print 2");
    EXPECT_EQ(PdfPages(printed), 1);
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(PreviewTest, AFailedPdfOrSaveSaysSoAndLeavesNoFile) {
    // The subfolder does not exist, so both writes fail.
    const std::string pdf = folder_ / "missing/days.pdf";
    const std::string saved = folder_ / "missing/days.qvr";
    files_.names = {pdf, saved};
    Click("btnPdf");
    Click("btnSave");
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    // Only the message's start is compared, so any reason after it may vary.
    EXPECT_EQ(
        dialogs_.shown()[0].text.rfind("The PDF file \"" + pdf + "\" could not be written", 0), 0u)
        << dialogs_.shown()[0].text;
    EXPECT_EQ(dialogs_.shown()[1].text.rfind("The report could not be saved to \"" + saved, 0), 0u)
        << dialogs_.shown()[1].text;
    // A failed write leaves no partial file and no folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(PreviewTest, AFailedPrintSaysSo) {
    files_.names = {folder_ / "missing/printed.pdf"};
    Click("btnPrint");
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, qv::MessageKind::Error);
    EXPECT_EQ(dialogs_.shown()[0].text, "The printer could not start the report.");
}

// Pages of a report as long as years of stored days, each made when asked
// for: a copy of a page of the sample report, numbered.
class CountedPages final : public TReportPages {
  public:
    explicit CountedPages(int count) : count_(count) {}

    std::string Title() const override { return "Many days"; }
    int Count() const override { return count_; }
    // Each call records its index. The sample's second primitive, which ShownTitle below reads as
    // "title", is renumbered so the shown page can be told apart.
    TPreparedPage Page(int index) override {
        made.push_back(index);
        TPreparedPage page = sample_.Pages[0];
        std::get<TTextPrimitive>(page.Primitives[1]).Text = "Page " + std::to_string(index + 1);
        return page;
    }

    std::vector<int> made;

  private:
    int count_;
    TPreparedReport sample_ = qvtest::SampleReport();
};

std::string ShownTitle(const TReportPreview& preview) {
    const auto& page = preview.ShownPage();
    return page ? page->TextsNamed("title").at(0)->Text : "<none>";
}

TEST(PreviewOfManyPages, MakesEachPageWhenItIsShown) {
    qv::test::ScriptedDialogs dialogs;
    ScriptedFiles files;
    auto owned = std::make_unique<CountedPages>(12500);
    CountedPages& pages = *owned;
    // Opening the preview makes only page 0 of 12500. Last and Prior then make one page each:
    // 12499, then 12498.
    TReportPreview preview(std::move(owned), dialogs, files);
    EXPECT_EQ(pages.made, std::vector<int>{0});
    EXPECT_EQ(preview.findChild<QLabel*>("lblPage")->text().toStdString(), "Page 1 of 12500");
    EXPECT_EQ(ShownTitle(preview), "Page 1");
    preview.findChild<QToolButton*>("btnLast")->click();
    preview.findChild<QToolButton*>("btnPrior")->click();
    EXPECT_EQ(pages.made, (std::vector<int>{0, 12499, 12498}));
    EXPECT_EQ(ShownTitle(preview), "Page 12499");
    // The page number shows whole, and the buttons beside it keep their
    // places from page to page.
    preview.show();
    QApplication::processEvents();
    const QLabel* label = preview.findChild<QLabel*>("lblPage");
    EXPECT_EQ(label->text().toStdString(), "Page 12499 of 12500");
    // The label is wide enough for its longest text, "Page 12499 of 12500", without clipping.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    const auto* next = preview.findChild<QToolButton*>("btnNext");
    // Next's position is taken on a long page number and compared after going to page 1. This
    // shows the label's width does not follow its text.
    const int nextAt = next->x();
    preview.findChild<QToolButton*>("btnFirst")->click();
    QApplication::processEvents();
    EXPECT_EQ(next->x(), nextAt);
    const auto* close = preview.findChild<QPushButton*>("btnClose");
    EXPECT_LE(close->geometry().right(), preview.width());
    std::filesystem::create_directories(QUORVANE_ARTIFACTS_DIR);
    preview.grab().save(QUORVANE_ARTIFACTS_DIR "/report_preview_12500_pages.png");
}

// What the window around the preview was told of its work.
class RecordedWork final : public TPreviewWork {
  public:
    // Begin records what the work is, and the returned Steps records "end" when destroyed. So told
    // shows where each piece of work closed.
    std::unique_ptr<TSteps> Begin(const std::string& what) override {
        told.push_back(what);
        return std::make_unique<Steps>(*this);
    }

    std::vector<std::string> told;
    std::function<bool(int done, int total)> onStep;

  private:
    class Steps final : public TSteps {
      public:
        explicit Steps(RecordedWork& work) : work_(work) {}
        ~Steps() override { work_.told.push_back("end"); }
        // Each step records done/total. With no onStep it carries on; otherwise onStep's answer
        // decides, and false asks the work to stop.
        bool Step(int done, int total) override {
            work_.told.push_back(std::to_string(done) + "/" + std::to_string(total));
            return !work_.onStep || work_.onStep(done, total);
        }

      private:
        RecordedWork& work_;
    };
};

// Printing, PDF and saving make every page again as long work of the window,
// the preview taking no input and not closing meanwhile. The program's end
// stops PDF and saving, leaving no file; a printer's job is printed whole.
TEST(PreviewOfManyPages, PrintsAndSavesAsLongWorkThatTheProgramsEndStops) {
    const qvtest::TempFolder folder;
    qv::test::ScriptedDialogs dialogs;
    ScriptedFiles files;
    RecordedWork work;
    // The fourth argument is left null; the fifth receives the reports of long work.
    TReportPreview preview(std::make_unique<CountedPages>(3), dialogs, files, nullptr, &work);
    preview.show();
    bool ending = false;
    const auto* shown = preview.findChild<QWidget*>("wgtWork");
    const auto* said = preview.findChild<QLabel*>("lblWork");
    const auto* bar = preview.findChild<QProgressBar*>("prgWork");
    std::vector<std::string> seen;  // in the preview: what, percent
    // Each step records the label and bar while the work panel shows, runs events as the window
    // would, and checks that every tool is disabled. It then tries to close the preview. ending
    // turns true at done 1, so the step for 1 is the first to answer false.
    work.onStep = [&](int done, int) {
        if (shown->isVisible()) {
            seen.push_back(said->text().toStdString() + " " + std::to_string(bar->value()));
        }
        if (done == 2) {
            std::filesystem::create_directories(QUORVANE_ARTIFACTS_DIR);
            preview.grab().save(QUORVANE_ARTIFACTS_DIR "/report_preview_working.png");
        }
        QApplication::processEvents();  // as the window's long work runs them
        for (const char* tool : {"cbZoom", "btnFirst", "btnPrior", "btnNext", "btnLast", "btnLoad",
                                 "btnSave", "btnPdf", "btnPrint", "btnClose"}) {
            EXPECT_FALSE(preview.findChild<QWidget*>(tool)->isEnabled()) << tool;
        }
        preview.reject();  // as the program's end asks
        EXPECT_TRUE(preview.isVisible()) << "closed under running work";
        ending = ending || done >= 1;
        // For PDF and saving, 0/3 returns true and 1/3 returns false, which stops them. Printing
        // goes on to 3/3 regardless, as the expected told list shows.
        return !ending;
    };
    const std::string pdf = folder / "days.pdf";
    const std::string saved = folder / "days.qvr";
    const std::string printed = folder / "printed.pdf";
    files.names = {pdf, saved, printed};
    preview.findChild<QPushButton*>("btnPdf")->click();
    // Reset so the next work again runs past its first step.
    ending = false;
    preview.findChild<QPushButton*>("btnSave")->click();
    ending = false;
    preview.findChild<QPushButton*>("btnPrint")->click();
    EXPECT_EQ(work.told,
              (std::vector<std::string>{
                  "Saving the report as PDF...", "0/3", "1/3", "end", "Saving the report...", "0/3",
                  "1/3", "end", "Printing the report...", "0/3", "1/3", "2/3", "3/3", "end"}));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_EQ(PdfPagesOf(printed), 3);
    // Only the printed PDF is left; the stopped PDF and save removed theirs.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
    // The bar is done * 100 / total without rounding up: 1 of 3 shows 33 and 2 of 3 shows 66.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Saving the report as PDF... 0", "Saving the report as PDF... 33",
                        "Saving the report... 0", "Saving the report... 33",
                        "Printing the report... 0", "Printing the report... 33",
                        "Printing the report... 66", "Printing the report... 100"}));
    // The work panel hides once the work has ended.
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(dialogs.shown().empty()) << "a stop is no failure";
    EXPECT_TRUE(preview.findChild<QPushButton*>("btnClose")->isEnabled());
    // With no work running, reject now closes the preview.
    preview.reject();
    EXPECT_FALSE(preview.isVisible());
}

}  // namespace
