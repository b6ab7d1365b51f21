// The results report of nine computed days as a PDF, turned into pictures by
// pdftoppm: two Letter pages carrying the moon pictures. The PDF, the page
// pictures and a picture of the preview stay in build/artifacts for a
// reviewer.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>

#include "print_fixture.h"
#include "report/report_preview.h"
#include "report/report_renderer.h"
#include "tests/support/file_io.h"
#include "tests/support/scripted_dialogs.h"

namespace {

using qvtest::Text;

class ResultsReportPdf : public qvtest::PrintFixture {
  protected:
    static std::string Artifact(const std::string& name) {
        std::filesystem::create_directories(QUORVANE_ARTIFACTS_DIR);
        return std::string(QUORVANE_ARTIFACTS_DIR) + "/" + name;
    }
};

// A word as pdftotext places it on a page, in points from the top left.
struct TPdfWord {
    QString Text;
    QRectF Box;
};

// The words of the first page of a PDF; none when pdftotext fails.
std::vector<TPdfWord> FirstPageWords(const std::string& Pdf) {
    QProcess pdftotext;
    pdftotext.start(QUORVANE_PDFTOTEXT,
                    {"-bbox", "-f", "1", "-l", "1", QString::fromStdString(Pdf), "-"});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        return {};
    }
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<TPdfWord> words;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        words.push_back(
            {w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                   QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
    return words;
}

// Pixels of the picture inside a box of layout units (at Dpi) that are not
// white: the moon's face.
int Inked(const QImage& image, const QRectF& units, double dpi) {
    const double s = dpi / qv::report::kUnitsPerInch;
    const QRect box =
        QRectF(units.x() * s, units.y() * s, units.width() * s, units.height() * s).toAlignedRect();
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            n += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        }
    }
    return n;
}

TEST_F(ResultsReportPdf, NineDaysMakeTwoPagesWithTheirMoons) {
    AddCalculatedDays(EncodeDate(2024, 3, 20), 9);
    TPrintChoices choices = Fishing();
    choices.Weather = true;
    const auto report = Prepare(choices);
    ASSERT_EQ(report.Pages.size(), 2u);
    EXPECT_EQ(Text(report.Pages[1], "memTotalPages"), "2");

    const std::string pdf = Artifact("results_report_9_days.pdf");
    qv::report::WriteReportPdf(report, pdf);

    // The preview as the user first sees it.
    qv::test::ScriptedDialogs dialogs;
    qv::report::TQtPreviewDialogs files;
    qv::report::TReportPreview preview(report, dialogs, files);
    preview.resize(900, 1000);
    preview.show();
    preview.grab().save(QString::fromStdString(Artifact("results_report_preview.png")));

    if (std::string(QUORVANE_PDFTOPPM).empty() || !std::filesystem::exists(QUORVANE_PDFTOPPM)) {
        GTEST_SKIP() << "pdftoppm (Debian package poppler-utils) is not installed: the PDF was "
                        "written but not turned into pictures";
    }
    const std::string prefix = Artifact("results_report_9_days");
    for (const char* suffix : {"-1.png", "-2.png", "-3.png"}) {
        std::filesystem::remove(prefix + suffix);
    }
    const int dpi = 96;
    QProcess pdftoppm;
    pdftoppm.start(QUORVANE_PDFTOPPM,
                   {"-png", "-r", QString::number(dpi), QString::fromStdString(pdf),
                    QString::fromStdString(prefix)});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    ASSERT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();

    EXPECT_FALSE(std::filesystem::exists(prefix + "-3.png"));
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const QImage page(QString::fromStdString(prefix + "-" + std::to_string(n) + ".png"));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), QSize(816, 1056));  // US Letter at 96 dpi
        const auto moons = report.Pages[static_cast<std::size_t>(n - 1)].ImagesNamed("picMoon");
        ASSERT_EQ(moons.size(), n == 1 ? 8u : 1u);
        for (const auto* moon : moons) {
            // The lit face covers a good part of its box; the moon a few
            // days from full is lit nearly whole.
            EXPECT_GT(Inked(page, moon->Rect, dpi), 100) << moon->Rect.y();
        }
        // Beside the moon the band is white.
        EXPECT_EQ(Inked(page, moons[0]->Rect.translated(40, 0), dpi), 0);
    }
}

// A PDF without the moment it was written.
std::string Timeless(std::string pdf) {
    static const std::regex date(R"(/CreationDate \(D:[^)]*\))");
    return std::regex_replace(pdf, date, "/CreationDate ()");
}

// The PDF of the pages made one at a time, after the first was shown, as the
// preview writes it, is the PDF of the whole report made at once, byte for
// byte but for its date: the days of one date share one moon picture across
// pages too, which the PDF holds once.
TEST_F(ResultsReportPdf, PagesMadeOneByOneMakeThePdfOfTheWholeReport) {
    for (const auto& [id, place] : {std::pair{1, "Lake Minnetonka"}, {2, "Lake Harriet"}}) {
        for (int i = 0; i < 12; ++i) {
            AddDay({.Date = EncodeDate(2024, 3, 20) + i,
                    .Location = place,
                    .Chance = i % 5,
                    .IDLocation = id});
        }
    }
    dm_->tblResults.SetIndexName("IdxLDC");  // each place's days on pages of their own
    const TOptions options(*dm_);
    const auto clock = [this] { return now_; };
    TfrmPrint whole(*dm_, options, clock);
    whole.SetChoices(Fishing());
    const std::string wholePdf = Artifact("results_report_whole.pdf");
    qv::report::WriteReportPdf(whole.Prepare(), wholePdf);

    TfrmPrint shown(*dm_, options, clock);
    shown.SetChoices(Fishing());
    const auto pages = shown.BeginDoc();
    ASSERT_EQ(pages->Count(), 3);
    pages->Page(0);
    const std::string pagesPdf = Artifact("results_report_pages.pdf");
    qv::report::WriteReportPdf(*pages, pagesPdf);
    const std::string pdf = qv::test::readFile(pagesPdf);
    EXPECT_EQ(Timeless(pdf), Timeless(qv::test::readFile(wholePdf)));
    // Twelve dates of 24 days: twelve pictures, each with its mask.
    int images = 0;
    for (std::size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
         at = pdf.find("/Subtype /Image", at + 1)) {
        ++images;
    }
    EXPECT_EQ(images, 24);
}

// Every heading shows whole inside its frame, and the texts of the page
// header's row (date, days, "Page 1 of 2") stand on one baseline, although
// "of" and the page count have lower rectangles.
TEST_F(ResultsReportPdf, HeadingsAreWholeAndTheHeaderRowSharesOneBaseline) {
    if (std::string(QUORVANE_PDFTOTEXT).empty() || !std::filesystem::exists(QUORVANE_PDFTOTEXT)) {
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is not installed";
    }
    AddCalculatedDays(EncodeDate(2024, 3, 20), 9);
    const auto report = Prepare(Fishing());
    const std::string pdf = Artifact("results_report_header.pdf");
    qv::report::WriteReportPdf(report, pdf);
    const std::vector<TPdfWord> words = FirstPageWords(pdf);
    ASSERT_FALSE(words.empty());
    const auto find = [&words](const QString& text) {
        const auto at = std::find_if(words.begin(), words.end(),
                                     [&text](const TPdfWord& w) { return w.Text == text; });
        return at != words.end() ? at->Box : QRectF();
    };
    constexpr double kPointsPerUnit = 72.0 / qv::report::kUnitsPerInch;
    const qv::report::TPreparedPage& page = report.Pages[0];
    for (const auto& [name, text] : {std::pair{"memDateHead", "Date"},
                                     {"memLocationHead", "Location"},
                                     {"memSunMoonHead", "Sun/Moon"},
                                     {"memPeakHead", "Peak"},
                                     {"memHeightHead", "Height"}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(page.TextsNamed(name).size(), 1u);
        const QRectF units = page.TextsNamed(name)[0]->Rect;
        // Inside the frame, whose line is one unit wide on the rectangle's edge.
        const QRectF frame(units.x() * kPointsPerUnit, units.y() * kPointsPerUnit,
                           units.width() * kPointsPerUnit, units.height() * kPointsPerUnit);
        const double line = 0.5 * kPointsPerUnit;
        const QRectF word = find(text);
        ASSERT_FALSE(word.isNull()) << text;
        EXPECT_GE(word.left(), frame.left() + line) << text;
        EXPECT_LE(word.right(), frame.right() - line) << text;
        EXPECT_GE(word.top(), frame.top() + line) << text;
        EXPECT_LE(word.bottom(), frame.bottom() - line) << text;
    }
    const double baseline = find("Page").bottom();
    for (const char* text : {"Sun,", "9", "Days", "1", "of", "2"}) {
        EXPECT_NEAR(find(text).bottom(), baseline, 0.01) << text;
    }
}

// The marks a text object of the page shows: runs of columns holding a
// pixel of the mark's colour, from the object's left edge to the page's
// right edge (a mark past its column counts too). Scale: pixels a unit.
struct TMarksSeen {
    int Count = 0;
    double RightUnits = 0;  // where the ink of the last mark ends
};
TMarksSeen MarksIn(const QImage& image, const QRectF& units, double scale, QRgb colour) {
    const auto isMark = [colour](QRgb p) {
        return std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
               std::abs(qBlue(p) - qBlue(colour)) < 60;
    };
    TMarksSeen seen;
    bool inMark = false;
    const int top = qRound(units.top() * scale);
    const int bottom = qRound(units.bottom() * scale);
    for (int x = qRound(units.left() * scale); x < image.width(); ++x) {
        bool inked = false;
        for (int y = top; y < bottom && !inked; ++y) {
            inked = isMark(image.pixel(x, y));
        }
        if (inked && !inMark) {
            ++seen.Count;
        }
        if (inked) {
            seen.RightUnits = (x + 1) / scale;
        }
        inMark = inked;
    }
    return seen;
}

// A day rated 4 carries five marks for each major and four for each minor:
// each drawn whole, inside the column between the lines at 564 and 728, in
// the PDF and in the preview.
TEST_F(ResultsReportPdf, EveryMarkOfTheBestDayIsDrawnInsideItsColumn) {
    AddDay({.Chance = 4});
    const auto report = Prepare(Fishing());
    ASSERT_EQ(report.Pages.size(), 1u);
    const qv::report::TPreparedPage& page = report.Pages[0];
    double columnEnd = 0;
    for (const auto& primitive : page.Primitives) {
        if (const auto* line = std::get_if<qv::report::TLinePrimitive>(&primitive);
            line != nullptr && line->Name == "Line6") {
            columnEnd = line->From.x();
        }
    }
    ASSERT_GT(columnEnd, 0);
    const std::pair<const char*, int> expected[] = {
        {"memPk1", 5}, {"memPk2", 5}, {"memPk3", 4}, {"memPk4", 4}};
    const auto check = [&](const QImage& image, double scale, const char* where) {
        for (const auto& [name, count] : expected) {
            SCOPED_TRACE(std::string(where) + " " + name);
            ASSERT_EQ(page.TextsNamed(name).size(), 1u);
            const qv::report::TTextPrimitive& marks = *page.TextsNamed(name)[0];
            const TMarksSeen seen = MarksIn(image, marks.Rect, scale, marks.Color);
            EXPECT_EQ(seen.Count, count);
            // Half a unit is the column line's own width.
            EXPECT_LT(seen.RightUnits, columnEnd - 0.5);
        }
    };

    // The preview at 100 % and at 200 %.
    qv::test::ScriptedDialogs dialogs;
    qv::report::TQtPreviewDialogs files;
    qv::report::TReportPreview preview(report, dialogs, files);
    preview.resize(900, 1000);
    for (const auto zoom : {qv::report::TReportPreview::z100, qv::report::TReportPreview::z200}) {
        preview.SetZoom(zoom);
        const QImage shown = preview.findChild<QScrollArea*>("sbxPage")->widget()->grab().toImage();
        // The page lies 12 pixels into the shown widget, on the grey desk.
        const QImage sheet = shown.copy(12, 12, shown.width() - 24, shown.height() - 24);
        const double scale = sheet.width() / page.Width;
        sheet.save(QString::fromStdString(Artifact("results_report_marks_preview_" +
                                                   std::to_string(qRound(scale * 100)) + ".png")));
        check(sheet, scale, "preview");
    }

    if (std::string(QUORVANE_PDFTOPPM).empty() || !std::filesystem::exists(QUORVANE_PDFTOPPM)) {
        GTEST_SKIP() << "pdftoppm (Debian package poppler-utils) is not installed";
    }
    const std::string pdf = Artifact("results_report_marks.pdf");
    qv::report::WriteReportPdf(report, pdf);
    const std::string prefix = Artifact("results_report_marks");
    std::filesystem::remove(prefix + "-1.png");
    for (const int dpi : {96, 300}) {
        SCOPED_TRACE(dpi);
        QProcess pdftoppm;
        pdftoppm.start(
            QUORVANE_PDFTOPPM,
            {"-png", "-r", QString::number(dpi), "-singlefile", QString::fromStdString(pdf),
             QString::fromStdString(prefix + "_" + std::to_string(dpi))});
        ASSERT_TRUE(pdftoppm.waitForFinished(60000));
        ASSERT_EQ(pdftoppm.exitCode(), 0);
        const QImage picture(QString::fromStdString(prefix + "_" + std::to_string(dpi) + ".png"));
        ASSERT_FALSE(picture.isNull());
        check(picture, dpi / qv::report::kUnitsPerInch, "PDF");
    }
}

}  // namespace
