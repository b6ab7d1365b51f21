// The results page over a schema-only database: its rows, scroll bar, task
// items and pop-up menu, and the wiring of its controls to the stored days
// (whose own tests are in tests/storeddays).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "datastore/result_rows.h"
#include "services/app_info.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/fake_page_partners.h"
#include "tests/support/temp_folder.h"
#include "ui_results_page.h"
#include "widgets/task_band.h"

namespace {

// Checks the results page against a schema-only data module through a fake host, which records
// refreshes, progress, statuses, dialogs and whether pages are enabled. SetUp builds the host over
// the module, then the page with a fake weather check, then pins the page's clock to now_ and
// sizes the picture panel so that each row is 152 pixels high and two rows fit whole. Tests add
// stored days, call UpdateResults or a control handler, and then read the outcome back. The
// outcome comes from host_->resultTotal, the table's order, the scroll bar or an offscreen paint.
// A resultTotal that keeps -1 shows that no refresh happened.
class ResultsPageTest : public qvtest::DataModuleTest {
  protected:
    // The order is required: the host needs dm_ from the base SetUp, the page needs the host, and
    // Now is replaced before SetPanel shows the page, so anything run by the events it processes
    // reads now_ rather than the real clock.
    void SetUp() override {
        DataModuleTest::SetUp();
        host_ = std::make_unique<qvtest::FakeHost>(*dm_);
        page_ = std::make_unique<TResultsPage>(*host_, weather_);
        page_->Now = [this] { return now_; };
        SetPanel(563, 380);
    }

    // The row height follows the panel's width and the count of whole rows its height. With 563 x
    // 380, rows are 152 high, and 380 holds two of them (304) but not three (456). Showing the
    // page and processing events lets the resize handling run before a test asserts.
    void SetPanel(int width, int height) {
        page_->ui().panResultImg->setFixedSize(width, height);
        page_->show();
        QApplication::processEvents();
    }

    // Adds n days on consecutive dates from 10 March 2024, all rated 1, and returns their IDs in
    // the order added. Setting the top before the refresh makes row 0 show the first of them.
    std::vector<int> AddRows(int n) {
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(AddStoredDay(EncodeDate(2024, 3, 10 + i), 1));
        }
        page_->FTopResultID = ids.front();  // as the start-up sets it
        page_->UpdateResults();
        return ids;
    }

    // IDs in the table's current order.
    std::vector<int> Ids() {
        std::vector<int> ids;
        qv::Table& t = dm_->tblResults;
        // Walking the table moves its shared cursor to the end, so a test that then edits a record
        // must Locate it again.
        t.First();
        while (!t.Eof()) {
            ids.push_back(t.FieldByName("ID").AsInteger());
            t.Next();
        }
        return ids;
    }

    // The image has the size of one row at the fixture's panel width. The result is false when the
    // row has no result to draw, which is the case below the last result or on an empty table.
    bool Paints(int row) {
        QImage img(563, 152, QImage::Format_RGB32);
        return page_->pbResultPaint(row, img);
    }

    qvtest::FakeWeatherCheck weather_;
    std::unique_ptr<qvtest::FakeHost> host_;
    std::unique_ptr<TResultsPage> page_;
};

TEST_F(ResultsPageTest, RowsTakeTheirHeightFromTheWidth) {
    // Only the two rows of 304 pixels fit in 380, so a third would be partly hidden.
    EXPECT_EQ(page_->RowHeight(), 152);
    EXPECT_EQ(page_->WholeRows(), 2);
    // Names run from pbResult00 to pbResult29, each row sits at its index times the row height,
    // and RowIndex gives -1 for a widget that is not a row.
    EXPECT_EQ(page_->Row(0)->objectName(), "pbResult00");
    EXPECT_EQ(page_->Row(29)->objectName(), "pbResult29");
    EXPECT_EQ(page_->Row(3)->y(), 3 * 152);
    EXPECT_EQ(page_->RowIndex(page_->Row(17)), 17);
    EXPECT_EQ(page_->RowIndex(page_.get()), -1);
    // Rows and the count of whole rows never drop to 0.
    SetPanel(1, 100);
    EXPECT_EQ(page_->RowHeight(), 1);
    // A panel only 100 high still holds one whole row, not 0.
    SetPanel(563, 100);
    EXPECT_EQ(page_->WholeRows(), 1);
}

TEST_F(ResultsPageTest, ScrollBarShowsOnlyWhenResultsExceedTheWholeRows) {
    QScrollBar* bar = page_->ui().scrResult;
    // Two results on two whole rows fit, so the bar stays hidden.
    AddRows(2);
    EXPECT_FALSE(bar->isVisible());
    // Adding directly and refreshing leaves FTopResultID where AddRows set it.
    AddStoredDay(EncodeDate(2024, 4, 1), 1);
    page_->UpdateResults();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(ResultsPageTest, FiveResultsOnTwoRowsScrollToTheLastPage) {
    const std::vector<int> ids = AddRows(5);
    QScrollBar* bar = page_->ui().scrResult;
    // Positions are 1-based. The last top position is 5 - 2 + 1 = 4, so that rows 0 and 1 show
    // results 4 and 5, and the page step is the count of whole rows.
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 4);  // positions 1..4 are reachable
    EXPECT_EQ(bar->pageStep(), 2);
    EXPECT_EQ(host_->resultTotal, 5);

    bar->setValue(bar->maximum());  // as a drag to the end does
    // Setting the value runs the bar's change handler, which moves the top to the fourth result.
    EXPECT_EQ(page_->FTopResultID, ids[3]);
    EXPECT_TRUE(Paints(0));
    EXPECT_TRUE(Paints(1));
    // Painting a row reads from the top and never moves it.
    EXPECT_EQ(page_->FTopResultID, ids[3]);
    EXPECT_FALSE(Paints(2)) << "below the last result";
}

TEST_F(ResultsPageTest, EmptyTableDisablesEverything) {
    page_->UpdateResults();
    EXPECT_EQ(host_->resultTotal, 0);
    // The loop covers the six task values 0 to 5, each cast to TResultTask.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(page_->TaskItemEnabled(static_cast<TResultsPage::TResultTask>(i)));
    }
    EXPECT_FALSE(Paints(0));
    // Preparing the popup sets each item's enabled state from the current table, so it must run
    // before the items are read.
    page_->ppmImgPopup();
    EXPECT_FALSE(page_->miDelImg().isEnabled());
    EXPECT_FALSE(page_->miGE().isEnabled());

    // The band's item, pressed as a user does (Space on the item): a
    // disabled one does nothing.
    int printed = 0;
    QObject::connect(page_.get(), &TResultsPage::PrintRequested, [&] { ++printed; });
    const auto press = [&](TResultsPage::TResultTask task) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(page_->TaskItem(task), &key);
    };
    press(TResultsPage::tiPrint);
    // Calling the click handler directly on an empty table also emits nothing, so the handler
    // keeps its own check and does not rely on the item's state alone.
    page_->tbResultsItemClick(TResultsPage::tiPrint);
    EXPECT_EQ(printed, 0);
    // The refresh run by AddRows enables the items again.
    AddRows(1);
    EXPECT_TRUE(page_->TaskItemEnabled(TResultsPage::tiPrint));
    press(TResultsPage::tiPrint);
    EXPECT_EQ(printed, 1);
    press(TResultsPage::tiClear);
    EXPECT_TRUE(dm_->tblResults.IsEmpty()) << "Clear dispatched by the item itself";
}

TEST_F(ResultsPageTest, PopupOffersGoogleEarthOnlyWhenItCanConnect) {
    AddRows(1);
    // The Google Earth item follows the host's googleEarthConnectable each time the popup is
    // prepared, not only when the page is built.
    host_->googleEarthConnectable = true;
    page_->ppmImgPopup();
    EXPECT_TRUE(page_->miGE().isEnabled());
    EXPECT_TRUE(page_->miDelImg().isEnabled());
    int asked = 0;
    QObject::connect(page_.get(), &TResultsPage::ConnectGoogleEarth, [&] { ++asked; });
    // Triggering the item only emits ConnectGoogleEarth, and the test counts that signal.
    page_->miGE().trigger();
    EXPECT_EQ(asked, 1);
    host_->googleEarthConnectable = false;
    page_->ppmImgPopup();
    EXPECT_FALSE(page_->miGE().isEnabled());
}

TEST_F(ResultsPageTest, DeleteOnARowDeletesThatRowsResultAndRefreshes) {
    const std::vector<int> ids = AddRows(5);
    // The row index counts from the top result: with the top at ids[0], row 2 is ids[2], the third
    // result.
    page_->miDelImgClick(2);
    EXPECT_EQ(Ids(), (std::vector<int>{ids[0], ids[1], ids[3], ids[4]}));
    EXPECT_EQ(host_->resultTotal, 4);
    // Row 7 lies past the four remaining results, so nothing is deleted, but the count is
    // refreshed.
    page_->miDelImgClick(7);  // below the last result: nothing, but refreshed
    EXPECT_EQ(Ids().size(), 4u);
}

TEST_F(ResultsPageTest, APreferenceChangeShowsInTheRowsAtOnce) {
    AddRows(1);
    QImage row(563, 152, QImage::Format_RGB32);
    ASSERT_TRUE(page_->pbResultPaint(0, row));
    // The pixel at (1, 1) lies in the background area of the row.
    EXPECT_NE(row.pixel(1, 1), rowcolors::SkyBlue) << "the background picture";
    // The option is read each time a row is painted, so no refresh call is needed before painting
    // again.
    host_->Options().Set(TBoolOption::Background, false);
    ASSERT_TRUE(page_->pbResultPaint(0, row));
    EXPECT_EQ(row.pixel(1, 1), rowcolors::SkyBlue) << "the plain sky";
}

// ------------------------------------------------------------ maintenance

TEST_F(ResultsPageTest, CutsRefreshOnlyWhenTheyChangeSomething) {
    AddStoredDay(EncodeDate(2024, 3, 10), 2);
    AddStoredDay(EncodeDate(2024, 3, 11), 2);
    // The sentinels show whether a cut refreshed: 4242 is an ID no row has, and -1 is no count the
    // host would report.
    page_->FTopResultID = 4242;
    host_->resultTotal = -1;
    page_->CutToBest();
    page_->CutWorst();
    EXPECT_EQ(host_->resultTotal, -1) << "all rated alike: no refresh";
    EXPECT_EQ(page_->FTopResultID, 4242);
    // A single day rated 3 is now the best. Cutting to it leaves one row, and the top moves to
    // that row because the old top, 4242, no longer exists.
    const int best = AddStoredDay(EncodeDate(2024, 3, 12), 3);
    page_->CutToBest();
    EXPECT_EQ(Ids(), std::vector<int>{best});
    EXPECT_EQ(host_->resultTotal, 1);
    EXPECT_EQ(page_->FTopResultID, best);
    // Emptying the table behind the page's back checks that CutWorst on an empty table still
    // refreshes and resets the top to -1.
    dm_->tblResults.EmptyTable();
    page_->CutWorst();
    EXPECT_EQ(host_->resultTotal, 0) << "an empty table is refreshed";
    EXPECT_EQ(page_->FTopResultID, -1);
}

TEST_F(ResultsPageTest, CutOutdatedCutsBeforeTheClocksDayAndClearKeepsTheTop) {
    // Today comes from the fixture's clock, so the day before is cut and today is kept: the cut is
    // strictly before today.
    const TDateTime today = DateOf(now_);
    AddStoredDay(today - 1, 1);
    const int kept = AddStoredDay(today, 1);
    page_->CutOutdated();
    EXPECT_EQ(Ids(), std::vector<int>{kept});
    EXPECT_EQ(host_->resultTotal, 1);
    // ClearResults empties the table but leaves FTopResultID as set, here 2.
    page_->FTopResultID = 2;
    page_->ClearResults();
    EXPECT_TRUE(dm_->tblResults.IsEmpty());
    EXPECT_EQ(page_->FTopResultID, 2);
    EXPECT_EQ(host_->resultTotal, 0);
}

TEST_F(ResultsPageTest, SortControlsChooseTheOrder) {
    const auto sort = [&](int item, bool reverse) {
        page_->ui().cbSorting->setCurrentIndex(item);
        page_->ui().chkReverse->setChecked(reverse);
        page_->cbSortingChange();
        return dm_->Results().Order();
    };
    // Item 0 gives the sequential access index whether or not reverse is checked. The other items
    // map to index names, and no selection (-1) gives an empty order.
    EXPECT_EQ(sort(0, true), qv::kSequentialAccessIndex);
    EXPECT_EQ(sort(1, true), "RDLC");
    EXPECT_EQ(sort(6, false), "IdxCLD");
    EXPECT_EQ(sort(-1, false), "");
    EXPECT_EQ(host_->resultTotal, 0) << "each change refreshes";
}

TEST_F(ResultsPageTest, RatingControlsChooseTheColumnAndRewriteChance) {
    // No refresh on an empty table means the host's count keeps its start value, -1.
    page_->cbFishingChange();  // empty: nothing, no refresh
    EXPECT_EQ(host_->resultTotal, -1);
    const int id = AddStoredDay(EncodeDate(2024, 3, 10), 0);
    qv::Table& t = dm_->tblResults;
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
    t.Edit();
    // Column "132" is the rating column that the control state below selects. Writing 3 into it
    // while Chance is 0 shows that the change copies that column into Chance.
    t.FieldByName("132").SetAsInteger(3);
    t.Post();
    page_->ui().cbFishing->setCurrentIndex(1);
    page_->ui().cbHours->setCurrentIndex(2);
    page_->ui().chkWeather->setChecked(true);
    EXPECT_EQ(page_->ChanceFieldName(), "132");
    page_->cbFishingChange();
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
    EXPECT_EQ(t.FieldByName("Chance").AsInteger(), 3);
    EXPECT_EQ(host_->resultTotal, 1);
    // When no item is selected in either combo box, the field name is built as if each first item
    // were chosen.
    page_->ui().cbFishing->setCurrentIndex(-1);
    page_->ui().cbHours->setCurrentIndex(-1);
    EXPECT_EQ(page_->ChanceFieldName(), "012") << "no selection counts as the first item";
}

// ------------------------------------------------------------ long work

// While days are cut, rated or cleared the cursor is busy and the pages take
// no input; a program that is ending does none of it.
TEST_F(ResultsPageTest, CutsRatingsAndClearRunBusyAndNotWhileTheProgramEnds) {
    const std::vector<int> ids = AddRows(3);
    bool busyMeanwhile = false;
    // The check runs at each progress report, so it holds only if the pages were disabled and a
    // wait cursor was set while the work ran.
    host_->OnProgress = [&](int) {
        busyMeanwhile =
            busyMeanwhile || (!host_->pagesEnabled && QApplication::overrideCursor() != nullptr &&
                              QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    page_->tbResultsItemClick(TResultsPage::tiCutOutdated);
    EXPECT_TRUE(busyMeanwhile);
    // After the work, the pages are enabled again and the override cursor is removed.
    EXPECT_TRUE(host_->pagesEnabled);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    host_->ending = true;
    // With ending set, neither Clear nor the rating change alters the rows, and the pages stay
    // enabled.
    page_->tbResultsItemClick(TResultsPage::tiClear);
    page_->ui().cbFishing->setCurrentIndex(2);
    page_->cbFishingChange();
    EXPECT_EQ(Ids(), ids) << "nothing is done while the program ends";
    EXPECT_TRUE(host_->pagesEnabled);
}

// The text export of many days shows its progress, and a program that ends
// meanwhile leaves no file (nor changes one that was there).
TEST_F(ResultsPageTest, TheTextExportShowsProgressAndTheProgramsEndStopsIt) {
    {
        // The savepoint groups the 400 inserts, which are days from 1 January 2024 rated 0 to 4 in
        // turn, and Release ends it with the rows kept.
        qv::Savepoint quick(*dm_->Database());
        for (int i = 0; i < 400; ++i) {
            AddStoredDay(EncodeDate(2024, 1, 1) + i, i % 5);
        }
        quick.Release();
    }
    page_->UpdateResults();
    qvtest::TempFolder folder;
    const std::string file = folder / "report.txt";
    // The next save dialog returns this path.
    host_->dialogs.scriptFile(file);
    page_->tbResultsItemClick(TResultsPage::tiSaveAsText);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GE(host_->progress.size(), 50u) << "the bar follows the days read";
    // The first and last reports are left out. Between them the percentages never decrease, and
    // the final report of 0 resets the bar.
    EXPECT_TRUE(std::is_sorted(host_->progress.begin() + 1, host_->progress.end() - 1));
    EXPECT_EQ(host_->progress.back(), 0);
    EXPECT_TRUE(host_->pagesEnabled);
    EXPECT_EQ(host_->statuses, (std::vector<std::string>{"Saving as Text...", "Idle."}))
        << "the status bar says what the bar's progress is of";

    {
        // The file now holds "old". The second export sets ending once progress reaches 40
        // percent, so the stopped export must leave "old" in place and tell of no failure.
        std::ofstream old(file, std::ios::trunc);
        old << "old";
    }
    host_->OnProgress = [this](int Percent) { host_->ending = host_->ending || Percent >= 40; };
    host_->dialogs.scriptFile(file);
    page_->tbResultsItemClick(TResultsPage::tiSaveAsText);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "old");
    EXPECT_TRUE(host_->dialogs.shown().empty()) << "no failure told";
    EXPECT_TRUE(host_->pagesEnabled);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ------------------------------------------------------------ text export

TEST_F(ResultsPageTest, TextExportTakesItsChoicesFromTheControlsAndTheOptions) {
    page_->ui().cbFishing->setCurrentIndex(1);
    page_->ui().chkWeather->setChecked(true);
    page_->ui().cbSorting->setCurrentIndex(1);
    page_->ui().chkReverse->setChecked(true);
    // These data module options feed the export: EUDate makes dates day-first, and MinorPeaks
    // turns on the minor peaks.
    dm_->SetOptBool("EUDate", true);
    dm_->SetOptBool("MinorPeaks", true);
    const TTextReportChoices c = page_->TextReportChoices();
    // Fishing item 1 with weather checked and the hours at their first item give the rating {1, 1,
    // 2}.
    EXPECT_EQ(c.Rating, (TRatingChoice{1, 1, 2}));
    EXPECT_EQ(c.FishingText, "Hunting: Big Game");
    EXPECT_EQ(c.HoursText, "Workday Hours");
    EXPECT_EQ(c.SortingText, "Order: Date, Location, Chances");
    EXPECT_TRUE(c.Reverse);
    EXPECT_TRUE(c.MoonTimes) << "on in the export while never stored";
    EXPECT_TRUE(c.MinorPeaks);
    EXPECT_TRUE(c.Format.DayFirst);
    EXPECT_FALSE(c.Format.Hour24);
    EXPECT_EQ(c.Title, TAppInfo().GetTitle(""));
    EXPECT_EQ(c.Today, DateOf(now_));
    AddRows(3);
    // The last report line gives the count of days in the table.
    EXPECT_EQ(page_->ReportLines().back(), "3 entries.");
}

TEST_F(ResultsPageTest, SavesUtf8WithCrLfAndReportsAFailedSave) {
    AddStoredDay(EncodeDate(2024, 3, 12), 2);
    page_->UpdateResults();
    qvtest::TempFolder folder;
    const std::string file = folder / "report.txt";
    {
        std::ofstream old(file);
        old << "old";
    }
    // A cancelled dialog writes nothing, but the request is still recorded, so two requests are
    // expected below.
    host_->dialogs.scriptFile(std::nullopt);  // cancelled
    page_->tbResultsItemClick(TResultsPage::tiSaveAsText);
    host_->dialogs.scriptFile(file);
    page_->tbResultsItemClick(TResultsPage::tiSaveAsText);
    ASSERT_EQ(host_->dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(host_->dialogs.fileRequests()[0].title, "Quorvane 6 Report");
    EXPECT_EQ(host_->dialogs.fileRequests()[0].filter, "Text Files (*.txt);;All Files (*)");
    // Reading in binary keeps the CR LF pairs, so the file must match the report lines joined by
    // "\r\n", UTF-8 as written.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected;
    for (const std::string& line : page_->ReportLines()) {
        expected += line + "\r\n";
    }
    EXPECT_EQ(text.str(), expected);
    EXPECT_TRUE(host_->dialogs.shown().empty());

    // The folder "missing" does not exist, so the save fails with a warning, and the earlier file
    // keeps its size.
    host_->dialogs.scriptFile(folder / "missing/report.txt");
    page_->SaveAsText();
    ASSERT_EQ(host_->dialogs.shown().size(), 1u);
    EXPECT_EQ(host_->dialogs.shown()[0].text, "Saving this report failed.");
    EXPECT_EQ(host_->dialogs.shown()[0].caption, "Warning");
    EXPECT_EQ(std::filesystem::file_size(file), expected.size());
}

}  // namespace
