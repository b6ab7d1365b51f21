// The results report on its prepared primitives: pages and counts, the
// texts of each band, the marks of the periods by activity, the weather line
// and the title; and PrintReport around the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datastore/result_rows.h"
#include "print_fixture.h"
#include "report/report_preview.h"
#include "services/app_info.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/polar_places.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace {

using qvtest::Text;
using qvtest::Texts;
using qvtest::TStoredDay;

// U+2666 is the black diamond suit, and the string holds its UTF-8 bytes. Each period mark is one
// diamond.
const std::string kDiamond = "\u2666";

// Marks(0) is the empty string, which is what a period without marks prints.
std::string Marks(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += kDiamond;
    }
    return s;
}

// This holds one paging case: the number of days stored, the expected page count, the "of" total
// and the days-shown text, and the rows on the last page.
struct TPaging {
    int days;
    std::size_t pages;
    const char* totalPages;
    const char* totalDays;
    std::size_t daysOnLastPage;
};

class Paging : public qvtest::PrintFixture, public ::testing::WithParamInterface<TPaging> {};

TEST_P(Paging, EightDaysAPageAndThePageCountIsTrue) {
    const TPaging& p = GetParam();
    for (int i = 0; i < p.days; ++i) {
        AddDay({.Date = EncodeDate(2024, 3, 1) + i});
    }
    const auto report = Prepare();
    ASSERT_EQ(report.Pages.size(), p.pages);
    for (std::size_t n = 0; n < report.Pages.size(); ++n) {
        const auto& page = report.Pages[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(page, "memPage") + " " + Text(page, "memPageNum") + " " +
                      Text(page, "memOf") + " " + Text(page, "memTotalPages"),
                  "Page " + std::to_string(n + 1) + " of " + p.totalPages);
        EXPECT_EQ(Text(page, "memTotalDays"), p.totalDays);
        // Full pages carry 8 rows. For 17 days that is 8, 8 and then 1 on the third page. With 0
        // days a single page carries no rows.
        EXPECT_EQ(Texts(page, "memDate").size(), n + 1 < p.pages ? 8 : p.daysOnLastPage);
        EXPECT_EQ(page.ImagesNamed("picMoon").size(), n + 1 < p.pages ? 8 : p.daysOnLastPage);
        // The report title appears only on the first page, while the options line appears on every
        // page.
        EXPECT_EQ(Texts(page, "memRepTitle").size(), n == 0 ? 1u : 0u);
        EXPECT_EQ(Text(page, "Memo2"), "Options: Holiday; Date;");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Paging,
                         ::testing::Values(TPaging{0, 1, "1", "0 Days Shown", 0},
                                           TPaging{1, 1, "1", "1 Day Shown", 1},
                                           TPaging{8, 1, "1", "8 Days Shown", 8},
                                           TPaging{9, 2, "2", "9 Days Shown", 1},
                                           TPaging{17, 3, "3", "17 Days Shown", 1}));

// One case gives its print choices, the minor-peaks option and a stored day. It then expects the
// times of the second major and both minors, and the mark counts of the four peaks.
struct TMarksCase {
    const char* what;
    TPrintChoices choices;
    bool minorPeaks;
    TStoredDay day;
    const char* mj2;
    const char* mn1;
    const char* mn2;
    int pk1, pk2, pk3, pk4;
};

class PeriodMarks : public qvtest::PrintFixture,
                    public ::testing::WithParamInterface<TMarksCase> {};

TEST_P(PeriodMarks, ShowTheStrengthOfEachPeriod) {
    const TMarksCase& c = GetParam();
    dm_->SetOptBool("MinorPeaks", c.minorPeaks);
    AddDay(c.day);
    const auto page = Prepare(c.choices).Pages.at(0);
    // Major1 defaults to 0.25 of a day in every case, so it always reads 06:00 am.
    EXPECT_EQ(Text(page, "memMJ1"), "06:00 am");
    EXPECT_EQ(Text(page, "memMj2"), c.mj2);
    EXPECT_EQ(Text(page, "memMn1"), c.mn1);
    EXPECT_EQ(Text(page, "memMn2"), c.mn2);
    EXPECT_EQ(Text(page, "memPk1"), Marks(c.pk1));
    EXPECT_EQ(Text(page, "memPk2"), Marks(c.pk2));
    EXPECT_EQ(Text(page, "memPk3"), Marks(c.pk3));
    EXPECT_EQ(Text(page, "memPk4"), Marks(c.pk4));
    // The marks are red for the majors, green for the minors, in a font
    // that has the diamond.
    EXPECT_EQ(page.TextsNamed("memPk1")[0]->Color, qRgb(255, 0, 0));
    EXPECT_EQ(page.TextsNamed("memPk4")[0]->Color, qRgb(0, 128, 0));
    EXPECT_EQ(page.TextsNamed("memPk2")[0]->Font.Family, "DejaVu Sans Condensed");
}

const TPrintChoices kFishing = qvtest::PrintFixture::Fishing();
const TPrintChoices kBigGame = qvtest::PrintFixture::BigGame();
const TPrintChoices kSmallGame = {2, "Small Game", 2, "All Day", false, "Chance"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodMarks,
    ::testing::Values(TMarksCase{"fishing chance 2 without a second minor", kFishing, false,
                                 TStoredDay{.Chance = 2, .Minor2 = -1}, "06:00 pm", "12:00 pm",
                                 "--:--", 3, 3, 2, 0},
                      TMarksCase{"fishing chance 0", kFishing, true, TStoredDay{.Chance = 0},
                                 "06:00 pm", "12:00 pm", "09:00 pm", 1, 1, 0, 0},
                      TMarksCase{"fishing without a second major", kFishing, false,
                                 TStoredDay{.Chance = 4, .Major2 = -1}, "--:--", "12:00 pm",
                                 "09:00 pm", 5, 0, 4, 4},
                      TMarksCase{"big game chance 2, minor peaks off", kBigGame, false,
                                 TStoredDay{.Chance = 2}, "--:--", "--:--", "--:--", 3, 0, 0, 0},
                      TMarksCase{"big game chance 2, minor peaks on", kBigGame, true,
                                 TStoredDay{.Chance = 2}, "06:00 pm", "--:--", "--:--", 3, 2, 0, 0},
                      TMarksCase{"small game chance 0, minor peaks on", kSmallGame, true,
                                 TStoredDay{.Chance = 0}, "06:00 pm", "--:--", "--:--", 0, 1, 0, 0},
                      TMarksCase{"small game chance 1, minor peaks on", kSmallGame, true,
                                 TStoredDay{.Chance = 1}, "06:00 pm", "--:--", "--:--", 2, 1, 0,
                                 0}),
    [](const auto& paramInfo) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. "fishing chance 0" becomes "fishing_chance_0".
        std::string name = paramInfo.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

class ResultsReport : public qvtest::PrintFixture {
  protected:
    // The 32-pixel colour moon of a date, transparent, not turned.
    static QImage ColourMoon(TDateTime date) {
        // The moon settings are set before the date, and the picture is normalised the same way
        // the report does it, so the images can be compared pixel for pixel.
        TMoon moon;
        moon.SetShowApollo11(true);
        moon.SetMoonStyle(TMoonStyle::msColor);
        moon.SetTransparent(true);
        moon.SetMoonSize(TMoonSize::ms32);
        moon.SetDate(date);
        return qv::report::NormalizedImage(moon.Picture());
    }
};

TEST_F(ResultsReport, PrintsEachDayOfTheRowInItsBand) {
    AddDay({.Date = EncodeDate(2024, 3, 11),
            .Location = "Lake Minnetonka",
            .Chance = 2,
            .MoonIndex = 5});
    const auto report = Prepare();
    const auto& page = report.Pages.at(0);
    // The header date comes from the fixture's clock, not from the day row, which is why it
    // differs from memDate.
    EXPECT_EQ(Text(page, "memDateTime"), "Sun, 03/10/2024");
    EXPECT_EQ(Text(page, "memDate"), "Mon, 03/11/2024");
    EXPECT_EQ(Text(page, "memLocation"), "Lake Minnetonka");
    // MoonIndex 5 prints as "Full moon,", and chance 2 prints as "Good day".
    EXPECT_EQ(Text(page, "memMoonPhase"), "Full moon,");
    EXPECT_EQ(Text(page, "memEval"), "Good day");
    EXPECT_EQ(Text(page, "memSR"), "07:00 am");
    EXPECT_EQ(Text(page, "memSS"), "07:00 pm");
    EXPECT_EQ(Text(page, "memMR"), "--:--");
    EXPECT_EQ(Text(page, "memMS"), "09:30 am");
    // Each heading is searched among all the page's texts, because the test checks the 12-point
    // font and not the object names.
    for (const char* heading : {"Date", "Location", "Sun/Moon", "Peak", "Height"}) {
        bool found = false;
        for (const auto& p : page.Primitives) {
            const auto* t = std::get_if<qv::report::TTextPrimitive>(&p);
            found = found || (t != nullptr && t->Text == heading && t->Font.PointSize == 12);
        }
        EXPECT_TRUE(found) << heading;
    }
    // The day's moon: the 32-pixel colour picture, drawn in its 26-unit box.
    const auto moons = page.ImagesNamed("picMoon");
    ASSERT_EQ(moons.size(), 1u);
    EXPECT_EQ(moons[0]->Image.size(), QSize(32, 32));
    // A 32-pixel picture is scaled into a 26 × 26 unit box.
    EXPECT_EQ(moons[0]->Rect.size(), QSizeF(26, 26));
    EXPECT_EQ(moons[0]->Image, ColourMoon(EncodeDate(2024, 3, 11)));
}

// Days calculated at Utqiagvik: a day with only a sunrise keeps its times;
// beside both "Sunrise" and "Sunset" the midnight sun reads "up all day" and
// the polar night "down all day".
TEST_F(ResultsReport, TheMidnightSunAndThePolarNightSayWhereTheSunStays) {
    // The three dates give a day with a sunrise only, a day with the midnight sun and a day of
    // polar night at the same place.
    qvtest::StoreDaysAt(
        *dm_, qvtest::Utqiagvik(),
        {EncodeDate(2026, 4, 28), EncodeDate(2026, 6, 21), EncodeDate(2026, 12, 21)});
    const auto report = Prepare();
    const auto& page = report.Pages.at(0);
    EXPECT_EQ(Texts(page, "memSR"),
              (std::vector<std::string>{"04:53 am", "up all day", "down all day"}));
    EXPECT_EQ(Texts(page, "memSS"),
              (std::vector<std::string>{"--:--", "up all day", "down all day"}));
}

TEST_F(ResultsReport, AStoredDateThatIsNoDateIsPrintedAsAnInvalidRow) {
    // A crafted database: a date and times far beyond year 9999.
    AddDay({.Date = 1e15, .Location = "Crafted"});
    AddDay({.Date = EncodeDate(2024, 3, 11)});
    qv::report::TPreparedReport report;
    // Preparing must not throw on the out-of-range date. That row prints "Invalid date" with empty
    // times and gets no moon picture.
    ASSERT_NO_THROW(report = Prepare());
    const auto& page = report.Pages.at(0);
    EXPECT_EQ(Texts(page, "memDate"),
              (std::vector<std::string>{"Mon, 03/11/2024", "Invalid date"}));
    EXPECT_EQ(Texts(page, "memSR"), (std::vector<std::string>{"07:00 am", "--:--"}));
    EXPECT_EQ(page.ImagesNamed("picMoon").size(), 1u) << "no moon for no date";
}

TEST_F(ResultsReport, ASouthernDaysMoonIsNotTurned) {
    AddDay({.Date = EncodeDate(2024, 3, 11)});
    dm_->tblResults.Edit();
    dm_->tblResults.FieldByName("ReverseMoon").SetAsBoolean(true);
    dm_->tblResults.Post();
    // Even with ReverseMoon set, the picture equals the moon that was not turned.
    EXPECT_EQ(Prepare().Pages.at(0).ImagesNamed("picMoon").at(0)->Image,
              ColourMoon(EncodeDate(2024, 3, 11)));
}

TEST_F(ResultsReport, TheWeatherLineOnlyWithWeather) {
    AddDay({.Date = EncodeDate(2024, 3, 11)});
    AddWeather(1, EncodeDate(2024, 3, 11), 5);
    TPrintChoices choices = Fishing();
    // Weather is stored for the day, but the line stays empty unless the choices ask for weather.
    EXPECT_EQ(Text(Prepare(choices).Pages[0], "memWeather"), "");
    choices.Weather = true;
    EXPECT_EQ(Text(Prepare(choices).Pages[0], "memWeather"), "Weather: Rainy");
}

TEST_F(ResultsReport, TheChanceComesFromTheColumnOfThePrintedChoice) {
    AddDay({.Chance = 1});
    dm_->tblResults.Edit();
    // Only this column carries 3, while every other rating column keeps 1, so the printed result
    // shows which column was read.
    dm_->tblResults.FieldByName("132").SetAsInteger(3);  // big game, all day, with weather
    dm_->tblResults.Post();
    const TPrintChoices choices = {1, "Big Game", 2, "All Day", true, "Date"};
    const auto page = Prepare(choices).Pages.at(0);
    // Chance 3 prints as "Excellent day" with 3 + 1 = 4 marks on the first major. The default
    // fishing choice reads a column holding 1 and prints "Average day".
    EXPECT_EQ(Text(page, "memEval"), "Excellent day");
    EXPECT_EQ(Text(page, "memPk1"), Marks(4));
    EXPECT_EQ(Text(Prepare().Pages.at(0), "memEval"), "Average day");
}

TEST_F(ResultsReport, TheTitleLineNamesProgramVersionAndActivity) {
    const std::string title = TAppInfo().GetTitle("");
    ASSERT_EQ(title, "Quorvane 6.1.0.0");
    const auto report = Prepare(BigGame());
    EXPECT_EQ(Text(report.Pages[0], "memRepTitle"), "Velmora Quorvane 6.1.0.0 Big Game Report");
    EXPECT_EQ(report.Title, "Quorvane 6.1.0.0 Report");
    const auto& t = *report.Pages[0].TextsNamed("memRepTitle")[0];
    EXPECT_EQ(t.Font, (qv::report::TFontSpec{"Arial", 16, true}));
    EXPECT_EQ(t.Color, qRgb(0, 128, 0));
    EXPECT_EQ(t.Align, qv::report::THorzAlign::Center);
}

TEST_F(ResultsReport, DaysFollowTheTablesCurrentOrder) {
    AddDay({.Date = EncodeDate(2024, 3, 2), .Location = "B", .Chance = 1});
    AddDay({.Date = EncodeDate(2024, 3, 1), .Location = "C", .Chance = 3});
    AddDay({.Date = EncodeDate(2024, 3, 3), .Location = "A", .Chance = 2});
    for (const auto& [index, order] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"IdxDLC", {"C", "B", "A"}},
             {"IdxLDC", {"A", "B", "C"}},
             {"IdxCDL", {"B", "A", "C"}}}) {
        // The order is set on the results table before each preparation, and the rows follow it.
        // By date it is C, B, A.
        dm_->Results().SetOrder(index);
        EXPECT_EQ(Texts(Prepare().Pages[0], "memLocation"), order) << index;
    }
}

// Works the preview once it shows: the report is begun as long work, which
// runs the events before.
class WhenPreview {
  public:
    // A 5 ms timer polls for an active modal preview, so it fires inside the preview's own event
    // loop. The timer stops before Do runs, so Do runs at most once. The lambda captures this, so
    // the object must stay in place while the timer runs.
    explicit WhenPreview(std::function<void(qv::report::TReportPreview&)> Do) {
        QObject::connect(&poll_, &QTimer::timeout, [this, Do] {
            if (auto* preview =
                    dynamic_cast<qv::report::TReportPreview*>(QApplication::activeModalWidget())) {
                poll_.stop();
                shown = true;
                Do(*preview);
            }
        });
        poll_.start(5);
    }

    bool shown = false;

  private:
    QTimer poll_;
};

TEST_F(ResultsReport, PrintReportShowsTheReportInTheModalPreview) {
    for (int i = 0; i < 9; ++i) {
        AddDay({.Date = EncodeDate(2024, 3, 1) + i});
    }
    qvtest::FakeHost host(*dm_);
    int pages = 0;
    std::string title;
    // The callback reads the page count and title, then accepts the preview so that PrintReport
    // can return.
    const WhenPreview preview([&](qv::report::TReportPreview& Preview) {
        pages = Preview.PageCount();
        title = Preview.windowTitle().toStdString();
        Preview.accept();
    });
    PrintReport(host, Fishing(), nullptr);
    // Nine days at 8 a page give 2 pages.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(title, "Quorvane 6.1.0.0 Report");
    EXPECT_TRUE(host.dialogs.shown().empty());
}

// A PDF file as the preview's "PDF..." asks for it.
class PdfFile final : public qv::report::TPreviewDialogs {
  public:
    // The save dialog always answers with this name, and opening or printer setup is always
    // declined.
    explicit PdfFile(std::string name) : name_(std::move(name)) {}
    std::optional<std::string> SaveFileName(QWidget*, const std::string&, const std::string&,
                                            const std::string&) override {
        return name_;
    }
    std::optional<std::string> OpenFileName(QWidget*, const std::string&,
                                            const std::string&) override {
        return std::nullopt;
    }
    bool SetupPrinter(QWidget*, QPrinter&, int) override { return false; }

  private:
    std::string name_;
};

// The report is begun as long work of the window, which shows it in the
// status bar and is idle again while the preview shows; the preview's PDF
// of every page is long work too, its progress followed page by page. The
// program's end stops it, leaving no file, and closes the preview; it ends
// the report before the preview when it comes first.
TEST_F(ResultsReport, ItsWorkShowsInTheWindowAndTheProgramsEndStopsIt) {
    // 80 days at 8 a page give 10 pages, so the PDF progress rises 10 per page.
    for (int i = 0; i < 80; ++i) {
        AddDay({.Date = EncodeDate(2024, 3, 1) + i});
    }
    const qvtest::TempFolder folder;
    const std::string pdf = folder / "days.pdf";
    PdfFile files(pdf);
    qvtest::FakeHost host(*dm_);
    // The program's end is signalled once progress reaches 40, that is after four pages. The flag
    // is never reset.
    host.OnProgress = [&host](int percent) { host.ending = host.ending || percent >= 40; };
    bool pagesEnabled = false;
    bool stopped = false;
    const WhenPreview preview([&](qv::report::TReportPreview& Preview) {
        pagesEnabled = host.pagesEnabled;
        Preview.findChild<QPushButton*>("btnPdf")->click();
        stopped = host.ending;
        // When the end has come, it closes the preview itself. Rejecting here would then be a
        // second close.
        if (!stopped) {
            Preview.reject();  // the program's end has not come to close it
        }
    });
    PrintReport(host, Fishing(), nullptr, &files);
    EXPECT_TRUE(preview.shown);
    EXPECT_TRUE(stopped) << "the PDF was not stopped by the program's end";
    EXPECT_TRUE(pagesEnabled) << "the window takes input while the preview shows";
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"Preparing the report...", "Idle.",
                                                       "Saving the report as PDF...", "Idle."}));
    // The progress values run 0 for preparing, 0 for idle, 0 at the start of the PDF, then 10 to
    // 40 page by page, and 0 when the work is stopped.
    EXPECT_EQ(host.progress, (std::vector<int>{0, 0, 0, 10, 20, 30, 40, 0}));
    EXPECT_TRUE(host.pagesEnabled);
    // The stopped PDF leaves no partial file behind in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_TRUE(host.dialogs.shown().empty()) << "a stopped report is no failure";

    // Ending before the preview: none shows.
    host.statuses.clear();
    const WhenPreview none([](qv::report::TReportPreview& Preview) { Preview.reject(); });
    // host.ending is still true from the first run, so the report ends while it is being prepared
    // and no preview opens.
    PrintReport(host, Fishing(), nullptr, &files);
    EXPECT_FALSE(none.shown);
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"Preparing the report...", "Idle."}));
    EXPECT_TRUE(host.pagesEnabled);
}

TEST_F(ResultsReport, AReportThatCannotBeBuiltIsToldAndNotShown) {
    // A day whose stored sun flag is no Boolean: reading it fails.
    AddDay({.Date = EncodeDate(2024, 3, 1)});
    // A string in the Boolean column makes reading the row fail while the report is being built.
    dm_->Database()->ExecuteScript("UPDATE \"tblResults\" SET \"SunUp\" = 'damaged'");
    qvtest::FakeHost host(*dm_);
    const WhenPreview preview([](qv::report::TReportPreview& Preview) { Preview.reject(); });
    PrintReport(host, Fishing(), nullptr);
    EXPECT_FALSE(preview.shown);
    ASSERT_EQ(host.dialogs.shown().size(), 1u);
    // The failure is reported as a single error dialog, and no preview is shown.
    EXPECT_EQ(host.dialogs.shown()[0].kind, qv::MessageKind::Error);
}

}  // namespace
