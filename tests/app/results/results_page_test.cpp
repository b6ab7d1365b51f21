// The results page over a schema-only database: rows, scroll bar, task
// items, the pop-up menu, the maintenance operations and the text export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "services/app_info.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/temp_folder.h"
#include "ui_results_page.h"
#include "widgets/task_band.h"

namespace {

class ResultsPageTest : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        host_ = std::make_unique<qvtest::FakeHost>(*dm_);
        page_ = std::make_unique<TResultsPage>(*host_);
        page_->Now = [this] { return now_; };
        SetPanel(563, 380);
    }

    void SetPanel(int width, int height) {
        page_->ui().panResultImg->setFixedSize(width, height);
        page_->show();
        QApplication::processEvents();
    }

    // A result row; returns its ID.
    int AddRow(TDateTime date, int chance, const std::string& name = "Lake") {
        qv::Table& t = dm_->tblResults;
        t.Append();
        t.FieldByName("IDLocation").SetAsInteger(1);
        t.FieldByName("Date").SetAsDateTime(date);
        t.FieldByName("LocationName").SetAsString(name);
        t.FieldByName("Chance").SetAsInteger(chance);
        t.FieldByName("MoonIndex").SetAsInteger(5);
        for (const char* f : {"MoonRise", "MoonSet", "Major1", "Major2", "Minor1", "Minor2"}) {
            t.FieldByName(f).SetAsDateTime(-1);
        }
        t.FieldByName("SunRise").SetAsDateTime(date + 0.25);
        t.FieldByName("SunSet").SetAsDateTime(date + 0.75);
        t.Post();
        return static_cast<int>(t.LastInsertRowId());
    }

    std::vector<int> AddRows(int n) {
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(AddRow(EncodeDate(2024, 3, 10 + i), 1));
        }
        page_->FTopResultID = ids.front();  // as the start-up sets it
        page_->UpdateResults();
        return ids;
    }

    // IDs in the table's current order.
    std::vector<int> Ids() {
        std::vector<int> ids;
        qv::Table& t = dm_->tblResults;
        t.First();
        while (!t.Eof()) {
            ids.push_back(t.FieldByName("ID").AsInteger());
            t.Next();
        }
        return ids;
    }

    bool Paints(int row) {
        QImage img(563, 152, QImage::Format_RGB32);
        return page_->pbResultPaint(row, img);
    }

    std::unique_ptr<qvtest::FakeHost> host_;
    std::unique_ptr<TResultsPage> page_;
};

TEST_F(ResultsPageTest, RowsTakeTheirHeightFromTheWidth) {
    EXPECT_EQ(page_->RowHeight(), 152);
    EXPECT_EQ(page_->WholeRows(), 2);
    EXPECT_EQ(page_->Row(0)->objectName(), "pbResult00");
    EXPECT_EQ(page_->Row(29)->objectName(), "pbResult29");
    EXPECT_EQ(page_->Row(3)->y(), 3 * 152);
    EXPECT_EQ(page_->RowIndex(page_->Row(17)), 17);
    EXPECT_EQ(page_->RowIndex(page_.get()), -1);
    // Rows and the count of whole rows never drop to 0.
    SetPanel(1, 100);
    EXPECT_EQ(page_->RowHeight(), 1);
    SetPanel(563, 100);
    EXPECT_EQ(page_->WholeRows(), 1);
}

TEST_F(ResultsPageTest, ScrollBarShowsOnlyWhenResultsExceedTheWholeRows) {
    QScrollBar* bar = page_->ui().scrResult;
    AddRows(2);
    EXPECT_FALSE(bar->isVisible());
    AddRow(EncodeDate(2024, 4, 1), 1);
    page_->UpdateResults();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(ResultsPageTest, FiveResultsOnTwoRowsScrollToTheLastPage) {
    const std::vector<int> ids = AddRows(5);
    QScrollBar* bar = page_->ui().scrResult;
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 4);  // positions 1..4 are reachable
    EXPECT_EQ(bar->pageStep(), 2);
    EXPECT_EQ(host_->resultTotal, 5);

    bar->setValue(bar->maximum());  // as a drag to the end does
    EXPECT_EQ(page_->FTopResultID, ids[3]);
    EXPECT_TRUE(Paints(0));
    EXPECT_TRUE(Paints(1));
    // Painting leaves the cursor on the top row's result.
    EXPECT_EQ(dm_->tblResults.FieldByName("ID").AsInteger(), ids[3]);
    EXPECT_FALSE(Paints(2)) << "below the last result";
}

TEST_F(ResultsPageTest, ScrollingToThreeMakesTheThirdResultTheTopRow) {
    const std::vector<int> ids = AddRows(5);
    dm_->tblResults.Last();  // wherever the cursor was before
    page_->scrResultScroll(3);
    EXPECT_EQ(page_->FTopResultID, ids[2]);
}

TEST_F(ResultsPageTest, AMissingTopResultFallsBackToTheFirst) {
    const std::vector<int> ids = AddRows(3);
    page_->FTopResultID = 9999;
    EXPECT_TRUE(Paints(0));
    EXPECT_EQ(page_->FTopResultID, ids[0]);
}

TEST_F(ResultsPageTest, EmptyTableDisablesEverything) {
    page_->UpdateResults();
    EXPECT_EQ(host_->resultTotal, 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(page_->TaskItemEnabled(static_cast<TResultsPage::TResultTask>(i)));
    }
    EXPECT_FALSE(Paints(0));
    page_->ppmImgPopup();
    EXPECT_FALSE(page_->miDelImg().isEnabled());
    EXPECT_FALSE(page_->miGE().isEnabled());

    // The band's item, pressed as a user does (Space on the item): a
    // disabled one does nothing.
    int printed = 0;
    page_->PrintReport = [&] { ++printed; };
    const auto press = [&](TResultsPage::TResultTask task) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(page_->TaskItem(task), &key);
    };
    press(TResultsPage::tiPrint);
    page_->tbResultsItemClick(TResultsPage::tiPrint);
    EXPECT_EQ(printed, 0);
    AddRows(1);
    EXPECT_TRUE(page_->TaskItemEnabled(TResultsPage::tiPrint));
    press(TResultsPage::tiPrint);
    EXPECT_EQ(printed, 1);
    press(TResultsPage::tiClear);
    EXPECT_TRUE(dm_->tblResults.IsEmpty()) << "Clear dispatched by the item itself";
}

TEST_F(ResultsPageTest, PopupOffersGoogleEarthOnlyWhenItCanConnect) {
    AddRows(1);
    host_->googleEarthConnectable = true;
    page_->ppmImgPopup();
    EXPECT_TRUE(page_->miGE().isEnabled());
    EXPECT_TRUE(page_->miDelImg().isEnabled());
    int asked = 0;
    QObject::connect(page_.get(), &TResultsPage::ConnectGoogleEarth, [&] { ++asked; });
    page_->miGE().trigger();
    EXPECT_EQ(asked, 1);
    host_->googleEarthConnectable = false;
    page_->ppmImgPopup();
    EXPECT_FALSE(page_->miGE().isEnabled());
}

TEST_F(ResultsPageTest, DeleteOnARowDeletesThatRowsResult) {
    const std::vector<int> ids = AddRows(5);
    page_->miDelImgClick(7);  // below the last result: nothing
    EXPECT_EQ(Ids(), ids);
    page_->miDelImgClick(2);
    EXPECT_EQ(Ids(), (std::vector<int>{ids[0], ids[1], ids[3], ids[4]}));
    EXPECT_EQ(host_->resultTotal, 4);
    // The third row now shows the next result.
    ASSERT_TRUE(page_->GotoRow(2));
    EXPECT_EQ(dm_->tblResults.FieldByName("ID").AsInteger(), ids[3]);
}

// ------------------------------------------------------------ maintenance

struct CutCase {
    std::vector<int> ratings;
    std::vector<int> afterBest;
    std::vector<int> afterWorst;
};

class CutTest : public ResultsPageTest, public ::testing::WithParamInterface<CutCase> {
  protected:
    std::vector<int> Ratings() {
        std::vector<int> r;
        qv::Table& t = dm_->tblResults;
        t.First();
        while (!t.Eof()) {
            r.push_back(t.FieldByName("Chance").AsInteger());
            t.Next();
        }
        return r;
    }
    void Fill() {
        int day = 0;
        for (const int rating : GetParam().ratings) {
            AddRow(EncodeDate(2024, 3, 10 + day++), rating);
        }
        page_->UpdateResults();
        page_->FTopResultID = 4242;
        host_->resultTotal = -1;
    }
};

TEST_P(CutTest, CutToBestAndCutWorst) {
    const CutCase& c = GetParam();
    const bool alike = c.afterBest == c.ratings;
    Fill();
    page_->CutToBest();
    EXPECT_EQ(Ratings(), c.afterBest);
    if (alike) {
        EXPECT_EQ(host_->resultTotal, -1) << "no refresh";
        EXPECT_EQ(page_->FTopResultID, 4242);
    } else {
        EXPECT_EQ(page_->FTopResultID, Ids().front());
    }
    dm_->tblResults.EmptyTable();
    Fill();
    page_->CutWorst();
    EXPECT_EQ(Ratings(), c.afterWorst);
}

INSTANTIATE_TEST_SUITE_P(Ratings, CutTest,
                         ::testing::Values(CutCase{{1, 3, 3}, {3, 3}, {3, 3}},
                                           CutCase{{1, 1, 3}, {3}, {3}},
                                           CutCase{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
                                           CutCase{{0, 4, 2, 4, 0}, {4, 4}, {4, 2, 4}}));

TEST_F(ResultsPageTest, CutOnAnEmptyTableRefreshesAndResetsTheTop) {
    page_->FTopResultID = 12;
    page_->CutToBest();
    EXPECT_EQ(page_->FTopResultID, -1);
    EXPECT_EQ(host_->resultTotal, 0);
}

TEST_F(ResultsPageTest, CutOutdatedKeepsTodayAndLater) {
    const TDateTime today = DateOf(now_);
    AddRow(today - 2, 1);
    AddRow(today - 1, 1);
    const int keptToday = AddRow(today, 1);
    const int keptLater = AddRow(today + 3, 1);
    page_->CutOutdated();
    EXPECT_EQ(Ids(), (std::vector<int>{keptToday, keptLater}));
    EXPECT_EQ(page_->FTopResultID, keptToday);
}

TEST_F(ResultsPageTest, ClearKeepsTheTopResultID) {
    AddRows(3);
    page_->FTopResultID = 2;
    page_->ClearResults();
    EXPECT_TRUE(dm_->tblResults.IsEmpty());
    EXPECT_EQ(page_->FTopResultID, 2);
    EXPECT_EQ(host_->resultTotal, 0);
}

TEST_F(ResultsPageTest, SortChoicesSelectTheirIndexes) {
    const int a = AddRow(EncodeDate(2024, 3, 12), 1, "Alpha");
    const int b = AddRow(EncodeDate(2024, 3, 10), 3, "Beta");
    const int c = AddRow(EncodeDate(2024, 3, 11), 2, "Gamma");
    const auto sort = [&](int item, bool reverse) {
        page_->ui().cbSorting->setCurrentIndex(item);
        page_->ui().chkReverse->setChecked(reverse);
        page_->cbSortingChange();
        return dm_->tblResults.IndexName();
    };
    EXPECT_EQ(sort(0, true), qv::kSequentialAccessIndex);
    EXPECT_EQ(Ids(), (std::vector<int>{a, b, c}));
    EXPECT_EQ(sort(1, false), "IdxDLC");
    EXPECT_EQ(Ids(), (std::vector<int>{b, c, a}));
    EXPECT_EQ(sort(1, true), "RDLC");
    EXPECT_EQ(Ids(), (std::vector<int>{a, c, b}));
    EXPECT_EQ(sort(6, true), "RCLD");
    EXPECT_EQ(Ids(), (std::vector<int>{b, c, a}));
    EXPECT_EQ(sort(3, false), "IdxLDC");
    EXPECT_EQ(sort(-1, false), "");
}

TEST_F(ResultsPageTest, RatingChoiceRewritesChanceOfEveryRow) {
    page_->cbFishingChange();  // empty: nothing, no refresh
    EXPECT_EQ(host_->resultTotal, -1);

    // Under an index holding Chance, rewriting moves rows under a cursor.
    for (int i = 0; i < 6; ++i) {
        AddRow(EncodeDate(2024, 3, 10 + i), i % 3);
        qv::Table& t = dm_->tblResults;
        t.Edit();
        t.FieldByName("132").SetAsInteger(4 - i % 5);
        t.Post();
    }
    page_->ui().cbSorting->setCurrentIndex(5);
    page_->cbSortingChange();
    page_->ui().cbFishing->setCurrentIndex(1);
    page_->ui().cbHours->setCurrentIndex(2);
    page_->ui().chkWeather->setChecked(true);
    EXPECT_EQ(page_->ChanceFieldName(), "132");
    page_->cbFishingChange();
    qv::Table& t = dm_->tblResults;
    int rows = 0;
    for (t.First(); !t.Eof(); t.Next(), ++rows) {
        EXPECT_EQ(t.FieldByName("Chance").AsInteger(), t.FieldByName("132").AsInteger());
    }
    EXPECT_EQ(rows, 6);
}

TEST_F(ResultsPageTest, ChanceFieldNameNeverLeavesTheEighteenColumns) {
    page_->ui().cbFishing->setCurrentIndex(-1);
    page_->ui().cbHours->setCurrentIndex(-1);
    EXPECT_EQ(page_->ChanceFieldName(), "011");
}

// ------------------------------------------------------------ text export

class TextExportTest : public ResultsPageTest {
  protected:
    void AddFishingDay(TDateTime date, int rating011) {
        AddRow(date, rating011);
        qv::Table& t = dm_->tblResults;
        t.Edit();
        t.FieldByName("011").SetAsInteger(rating011);
        t.FieldByName("Major1").SetAsDateTime(date + 0.5);
        t.FieldByName("Major2").SetAsDateTime(date + 0.0);
        t.FieldByName("Minor2").SetAsDateTime(date + 0.25);
        t.FieldByName("MoonRise").SetAsDateTime(date + 0.75);
        t.Post();
    }
    std::string Head() { return TAppInfo().GetTitle("") + " Fishing report, Sun, 03/10/2024"; }
};

TEST_F(TextExportTest, OneFishingDayWithChanceZero) {
    AddFishingDay(EncodeDate(2024, 3, 12), 0);
    const std::vector<std::string> expected = {Head(),
                                               " ",
                                               "Workday Hours",
                                               "Unsorted",
                                               " ",
                                               "Lake Tue, 03/12/2024",
                                               "    Sunrise: 06:00 am Sunset: 06:00 pm",
                                               "    Moonrise: 06:00 pm Moonset: --:--",
                                               "    Full moon, Bad day",
                                               "    Moon Overhead:  12:00 pm *",
                                               "    Moon Underfoot: 12:00 am *",
                                               "    Minor Peak 1: --:-- ",
                                               "    Minor Peak 2: 06:00 am ",
                                               " ",
                                               "1 entry."};
    EXPECT_EQ(page_->ReportLines(), expected);
}

TEST_F(TextExportTest, ThreeHuntingDaysWithWeatherAndZeroDays) {
    EXPECT_EQ(page_->ReportLines().back(), "0 entries.");
    for (int i = 0; i < 3; ++i) {
        AddFishingDay(EncodeDate(2024, 3, 12 + i), 4);
        qv::Table& t = dm_->tblResults;
        t.Edit();
        t.FieldByName("112").SetAsInteger(4);
        t.Post();
    }
    page_->ui().cbFishing->setCurrentIndex(1);
    page_->ui().chkWeather->setChecked(true);
    page_->ui().cbSorting->setCurrentIndex(1);
    page_->ui().chkReverse->setChecked(true);
    const std::vector<std::string> lines = page_->ReportLines();
    EXPECT_EQ(lines[2], "Workday Hours with weather");
    EXPECT_EQ(lines[3], "Order: Date, Location, Chances descending");
    EXPECT_EQ(lines.back(), "3 entries.");
    // Big game without "MinorPeaks": no second-major line.
    const std::vector<std::string> block(lines.begin() + 5, lines.begin() + 12);
    EXPECT_EQ(block, (std::vector<std::string>{
                         "Lake Tue, 03/12/2024", "    Sunrise: 06:00 am Sunset: 06:00 pm",
                         "    Moonrise: 06:00 pm Moonset: --:--", "    Full moon, Excellent day",
                         "    Weather: ?", "    Moon Overhead:  12:00 pm *****", " "}));
}

TEST_F(TextExportTest, SavesUtf8WithCrLfAndReportsAFailedSave) {
    AddFishingDay(EncodeDate(2024, 3, 12), 2);
    page_->UpdateResults();
    qvtest::TempFolder folder;
    const std::string file = folder / "report.txt";
    {
        std::ofstream old(file);
        old << "old";
    }
    host_->dialogs.scriptFile(std::nullopt);  // cancelled
    page_->tbResultsItemClick(TResultsPage::tiSaveAsText);
    host_->dialogs.scriptFile(file);
    page_->tbResultsItemClick(TResultsPage::tiSaveAsText);
    ASSERT_EQ(host_->dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(host_->dialogs.fileRequests()[0].title, "Quorvane 6 Report");
    EXPECT_EQ(host_->dialogs.fileRequests()[0].filter, "Text Files (*.txt);;All Files (*)");
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected;
    for (const std::string& line : page_->ReportLines()) {
        expected += line + "\r\n";
    }
    EXPECT_EQ(text.str(), expected);
    EXPECT_TRUE(host_->dialogs.shown().empty());

    host_->dialogs.scriptFile(folder / "missing/report.txt");
    page_->SaveAsText();
    ASSERT_EQ(host_->dialogs.shown().size(), 1u);
    EXPECT_EQ(host_->dialogs.shown()[0].text, "Saving this report failed.");
    EXPECT_EQ(host_->dialogs.shown()[0].caption, "Warning");
    EXPECT_EQ(std::filesystem::file_size(file), expected.size());
}

}  // namespace
