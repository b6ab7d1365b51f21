// The results' three outputs on a copy of the delivered database, for a
// fixed pair of places and periods and three sets of choices and options:
// the row pictures (their pixels' digests), the text export (its bytes) and
// the printed report (its primitives). Each is compared with the files kept
// in tests/fixtures/results; QUORVANE_WRITE_FIXTURES=1 writes them anew.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFontInfo>
#include <QListWidget>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/printing/print_report.h"
#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "services/app_info.h"
#include "tests/support/database_fixture.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/fake_page_partners.h"
#include "tests/support/kept_outputs.h"
#include "tests/support/temp_folder.h"
#include "ui_period_dialog.h"
#include "ui_results_page.h"

namespace {

// Each case's name plus ".rows.txt", ".txt" or ".report.txt" names a fixture file in this folder.
const std::filesystem::path kFixtures =
    std::filesystem::path(QUORVANE_FIXTURES_DIR) / "results" / "delivered";

// Returns the SHA-256 digest as lowercase hex, so one image or byte block fits on one fixture
// line.
std::string Hex(const QByteArray& Bytes) {
    return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// Converting to RGB32 first gives images of any format the same layout. Only width × 4 bytes of
// each scan line are hashed, which leaves out any padding at the line's end, so the digest depends
// on the pixels alone.
std::string PixelDigest(const QImage& Image) {
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y) {
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4);
    }
    return Hex(bytes);
}

// Compares Text with the fixture of that name, or writes the fixture.
void ExpectFixture(const std::string& Name, const std::string& Text) {
    qvtest::ExpectKeptOutput(kFixtures / Name, Text, TAppInfo().GetTitle(""));
}

// Six significant digits: 12.3456789 prints as 12.3457, and whole values such as 563 print without
// decimals, so tiny floating-point differences don't change the dump.
std::string Number(double Value) {
    std::ostringstream s;
    s.precision(6);
    s << Value;
    return s.str();
}

// Writes x, y, width and height, separated by commas.
std::string Rect(const QRectF& R) {
    return Number(R.x()) + "," + Number(R.y()) + "," + Number(R.width()) + "," + Number(R.height());
}

// One line per primitive, images by their pixels' digest.
std::string Dump(const qv::report::TPreparedReport& Report) {
    using namespace qv::report;
    // Writes a "title" line first, then for each page a "page WxH" line followed by one line per
    // primitive in page order.
    std::ostringstream out;
    out << "title " << Report.Title << "\n";
    for (const TPreparedPage& page : Report.Pages) {
        out << "page " << page.Width << "x" << page.Height << "\n";
        for (const TPrimitive& p : page.Primitives) {
            // std::get_if tests which alternative the variant holds. A primitive of a kind not
            // listed here writes no line.
            if (const auto* t = std::get_if<TTextPrimitive>(&p)) {
                // Colors are written in hex. std::dec switches the stream back so the numbers that
                // follow stay decimal. The alignment is written as its integer value.
                out << "text " << t->Name << " " << Rect(t->Rect) << " [" << t->Text << "] "
                    << t->Font.Family << " " << t->Font.PointSize << (t->Font.Bold ? " bold" : "")
                    << " " << std::hex << t->Color << std::dec << " " << static_cast<int>(t->Align)
                    << "\n";
            } else if (const auto* l = std::get_if<TLinePrimitive>(&p)) {
                out << "line " << l->Name << " " << Number(l->From.x()) << ","
                    << Number(l->From.y()) << " " << Number(l->To.x()) << "," << Number(l->To.y())
                    << " " << std::hex << l->Color << std::dec << " " << l->Width << "\n";
            } else if (const auto* r = std::get_if<TRectPrimitive>(&p)) {
                // Filled and Framed print as 1 or 0, since the stream has no boolalpha.
                out << "rect " << r->Name << " " << Rect(r->Rect) << " " << r->Filled << " "
                    << std::hex << r->FillColor << " " << r->Framed << " " << r->FrameColor
                    << std::dec << " " << r->FrameWidth << "\n";
            } else if (const auto* i = std::get_if<TImagePrimitive>(&p)) {
                out << "image " << i->Name << " " << Rect(i->Rect) << " " << i->Image.width() << "x"
                    << i->Image.height() << " " << PixelDigest(i->Image) << "\n";
            }
        }
    }
    return out.str();
}

// The choices of the results page and the preferences of one case.
struct Choices {
    const char* name;
    int fishing, hours;
    bool weather;
    int sorting;
    bool reverse;
    std::vector<std::pair<const char*, const char*>> options;
};

// Google Test uses this to show a parameter in failure messages; only the case name is printed.
void PrintTo(const Choices& c, std::ostream* os) {
    *os << c.name;
}

// Each name also becomes a fixture prefix and a test-instance suffix, so names must be unique and
// made of letters, digits and underscores.
const Choices kCases[] = {
    {"fishing_workday_weather", 0, 0, true, 0, false, {}},
    {"biggame_allday_location_order",
     1,
     2,
     false,
     3,
     true,
     {{"MinorPeaks", "1"},
      {"MoonTimes", "1"},
      {"Grid", "1"},
      {"Hr24", "1"},
      {"EUDate", "1"},
      {"Background", "0"}}},
    {"smallgame_holiday_chance_order",
     2,
     1,
     true,
     5,
     false,
     {{"NightPeaks", "1"}, {"MinorPeaks", "0"}, {"MoonTimes", "0"}}},
};

class DeliveredOutputs : public ::testing::TestWithParam<Choices> {
  protected:
    // The order is needed: the database is copied before the data module opens it, and the places
    // are added before RefreshLocations so that Calculate can find them in the location combo box.
    void SetUp() override {
        qvtest::CopyDeliveredDatabase(folder_.Path());
        // The data module and the page both read now_ through lambdas, so every run sees the same
        // fixed clock.
        dm_ = std::make_unique<TdmQuorvane>(folder_.Path().string() + "/", [this] { return now_; });
        dm_->DataModuleCreate();
        host_ = std::make_unique<qvtest::FakeHost>(*dm_);
        page_ = std::make_unique<TResultsPage>(*host_, weather_);
        page_->Now = [this] { return now_; };
        page_->resize(600, 400);

        // A northern lake over the start of daylight saving time and a
        // southern one over its end, with weather on some of the days.
        std::string lake = "Lake Harriet";
        const int harriet =
            dm_->AddLocation(lake, "", dm_->GetStateIDByName("Minnesota"), 44.92, -93.31, 0);
        std::string eildon = "Lake Eildon";
        const int south =
            dm_->AddLocation(eildon, "", dm_->GetStateIDByName("Victoria"), -37.23, 145.91, 0);
        // Nine consecutive days get weather kinds 0 to 8, each kind equal to its day's offset.
        for (int i = 0; i < 9; ++i) {
            AddWeather(harriet, EncodeDate(2025, 3, 3) + i, i);
        }
        AddWeather(south, EncodeDate(2025, 4, 5), 6);
        page_->RefreshLocations();
        // Both spans are inclusive, 16 days and then 8, which gives the 24 rows the test asserts.
        Calculate(harriet, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 16));
        Calculate(south, EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 8));
    }

    void AddWeather(int id, TDateTime date, int kind) {
        qv::Table& w = dm_->tblWeather;
        w.Append();
        w.FieldByName("IDLocation").SetAsInteger(id);
        w.FieldByName("Date").SetAsDateTime(date);
        w.FieldByName("MorningWeather").SetAsInteger(kind);
        w.Post();
    }

    void Calculate(int id, TDateTime from, TDateTime till) {
        QComboBox* combo = page_->ui().cbLocation;
        // findData returns -1 for an unknown id, and setting index -1 clears the selection.
        combo->setCurrentIndex(combo->findData(id));
        // The scripted dialog sets the dates and checks all seven weekdays. It returns Accepted
        // without clicking OK.
        page_->ShowPeriodDialog = [from, till](TfrmPeriod& d) {
            d.SetFromDate(from);
            d.SetTillDate(till);
            for (int i = 0; i < 7; ++i) {
                d.ui().lbInclude->item(i)->setCheckState(Qt::Checked);
            }
            // Left unchecked so that the second Calculate keeps the first place's rows.
            d.ui().chkReplace->setChecked(false);
            return static_cast<int>(QDialog::Accepted);
        };
        page_->btnPeriodClick();
    }

    // Options are set first, then the controls, and then both change handlers are called directly
    // so the page applies the fishing and sorting choices.
    void Choose(const Choices& c) {
        for (const auto& [key, value] : c.options) {
            dm_->SetOpt(key, value);
        }
        page_->ui().cbFishing->setCurrentIndex(c.fishing);
        page_->ui().cbHours->setCurrentIndex(c.hours);
        page_->ui().chkWeather->setChecked(c.weather);
        page_->ui().cbSorting->setCurrentIndex(c.sorting);
        page_->ui().chkReverse->setChecked(c.reverse);
        page_->cbFishingChange();
        page_->cbSortingChange();
    }

    // Uses a temporary folder under /dev/shm, which is memory-backed on Linux.
    qvtest::TempFolder folder_{"/dev/shm"};
    // A fixed "now" with a fractional day part, so results don't depend on when the tests run.
    TDateTime now_ = EncodeDate(2025, 2, 20) + 0.4;
    std::unique_ptr<TdmQuorvane> dm_;
    std::unique_ptr<qvtest::FakeHost> host_;
    qvtest::FakeWeatherCheck weather_;
    std::unique_ptr<TResultsPage> page_;
};

TEST_P(DeliveredOutputs, RowsTextAndReportAreUnchanged) {
    const Choices& c = GetParam();
    Choose(c);
    ASSERT_EQ(dm_->tblResults.RecordCount(), 24);

    // The rows: all 24 results in the current order, at two widths. Pixels
    // depend on the fonts; they are compared where "Arial" is Liberation
    // Sans, as on the machines the fixtures were made on.
    std::ostringstream rows;
    for (const int width : {563, 400}) {
        // This is reset for each width so both widths paint the same rows from the top.
        page_->FTopResultID = -1;  // the first in the current order
        // The height keeps the 520 by 140 proportion: 563 × 140 / 520 = 151.58, which rounds to
        // 152; 400 gives 107.69, which rounds to 108.
        const int height = static_cast<int>(std::nearbyint(width / 520.0 * 140));
        for (int i = 0; i < TResultsPage::kRowCount; ++i) {
            QImage image(width, height, QImage::Format_RGB32);
            // Filling with black first keeps unpainted pixels the same on every run.
            image.fill(Qt::black);
            // Painting stops at the first row index the page reports it cannot paint.
            if (!page_->pbResultPaint(i, image)) {
                break;
            }
            rows << width << " row " << i << " " << PixelDigest(image) << "\n";
            // At the wider width, rows 0, 8 and 16 are also saved as PNG files for viewing. They
            // are not compared.
            if (width == 563 && i % 8 == 0) {
                const std::filesystem::path artifacts(QUORVANE_ARTIFACTS_DIR);
                std::filesystem::create_directories(artifacts);
                image.save(
                    QString::fromStdString((artifacts / ("delivered_" + std::string(c.name) +
                                                         "_row" + std::to_string(i) + ".png"))
                                               .string()));
            }
        }
    }
    if (QFontInfo(QFont(QStringLiteral("Arial"))).family() == QStringLiteral("Liberation Sans")) {
        ExpectFixture(std::string(c.name) + ".rows.txt", rows.str());
    }

    std::string text;
    for (const std::string& line : page_->ReportLines()) {
        // Each line ends with CRLF, the last one included, and the bytes are compared exactly with
        // the fixture.
        text += line + "\r\n";
    }
    ExpectFixture(std::string(c.name) + ".txt", text);

    TfrmPrint print(*dm_, host_->Options(), [this] { return now_; });
    // The report gets the combo boxes' displayed texts along with the indexes. Only the sorting
    // text is passed, not its index or the reverse flag.
    TPrintChoices choices;
    choices.FishingIndex = c.fishing;
    choices.FishingText = page_->ui().cbFishing->currentText().toStdString();
    choices.HoursIndex = c.hours;
    choices.HoursText = page_->ui().cbHours->currentText().toStdString();
    choices.Weather = c.weather;
    choices.SortingText = page_->ui().cbSorting->currentText().toStdString();
    print.SetChoices(choices);
    // Prepare lays out the report, and Dump turns its primitives into text for comparison.
    ExpectFixture(std::string(c.name) + ".report.txt", Dump(print.Prepare()));
}

// The test instances are named after each case's name.
INSTANTIATE_TEST_SUITE_P(Cases, DeliveredOutputs, ::testing::ValuesIn(kCases),
                         [](const auto& Case) { return std::string(Case.param.name); });

}  // namespace
