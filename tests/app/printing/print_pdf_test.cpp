// The results report of nine computed days as a PDF, turned into pictures by
// pdftoppm: two Letter pages carrying the moon pictures. The PDF, the page
// pictures and a picture of the preview stay in build/artifacts for a
// reviewer.
#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QProcess>

#include "print_fixture.h"
#include "report/report_preview.h"
#include "report/report_renderer.h"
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

}  // namespace
