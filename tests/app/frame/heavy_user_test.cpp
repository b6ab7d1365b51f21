// The program over a heavy user's data, as its entry composes it: 30,066
// stored days of 100 places, a year calculated by the program for one place
// and 300 days copied under each of the 99 places of a country of the user's.
// Starting, changing the rating and deleting the country each do work that
// grows with the days, not with their square. Each is bounded by the
// statements it runs and the rows it reads into the program, as the
// database counts them; past its bound the database is interrupted, so that
// work of the square fails at once instead of after minutes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "report/report_preview.h"
#include "storeddays/calculation_data.h"
#include "storeddays/peak_run.h"
#include "storeddays/stored_days.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/task_band.h"
#include "widgets/tree_utils.h"

namespace qvtest {
namespace {

constexpr const char* kCountry = "Lake Country";
constexpr int kCountryPlaces = 99;
constexpr int kDaysEach = 300;
constexpr int kYear = 366;  // 2024
constexpr int kDays = kYear + kCountryPlaces * kDaysEach;

// The work of the database's statements while it lives, and its bounds: past
// either the running statement is interrupted (the operation then fails) and
// the test fails, naming the work.
class TWorkBound {
  public:
    TWorkBound(qv::Database& DB, std::string What, std::uint64_t Statements, std::uint64_t Rows)
        : DB_(DB),
          What_(std::move(What)),
          MaxStatements_(Statements),
          MaxRows_(Rows),
          Statements0_(DB.StatementsRun()),
          Rows0_(DB.RowsRead()) {
        sqlite3_progress_handler(DB_.Handle(), 1000, &TWorkBound::Check, this);
    }
    ~TWorkBound() {
        sqlite3_progress_handler(DB_.Handle(), 0, nullptr, nullptr);
        EXPECT_FALSE(Exceeded_) << What_ << " was interrupted past its bound";
        EXPECT_LE(Statements(), MaxStatements_) << What_ << ": statements run";
        EXPECT_LE(Rows(), MaxRows_) << What_ << ": rows read";
        std::printf("%s: %llu statements, %llu rows read\n", What_.c_str(),
                    static_cast<unsigned long long>(Statements()),
                    static_cast<unsigned long long>(Rows()));
    }
    TWorkBound(const TWorkBound&) = delete;
    TWorkBound& operator=(const TWorkBound&) = delete;

    std::uint64_t Statements() const { return DB_.StatementsRun() - Statements0_; }
    std::uint64_t Rows() const { return DB_.RowsRead() - Rows0_; }

  private:
    static int Check(void* Self) {
        auto* bound = static_cast<TWorkBound*>(Self);
        bound->Exceeded_ = bound->Exceeded_ || bound->Statements() > bound->MaxStatements_ ||
                           bound->Rows() > bound->MaxRows_;
        return bound->Exceeded_ ? 1 : 0;
    }

    qv::Database& DB_;
    std::string What_;
    std::uint64_t MaxStatements_;
    std::uint64_t MaxRows_;
    std::uint64_t Statements0_;
    std::uint64_t Rows0_;
    bool Exceeded_ = false;
};

std::int64_t Number(qv::Database& DB, const std::string& Sql) {
    qv::Statement s(DB, Sql);
    return s.Step() ? s.ColumnInt(0) : -1;
}

class HeavyUser : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        std::filesystem::remove(folder_.DatabaseFile());
        CopyDeliveredDatabase(folder_.Path());
        Fill();
    }

    // The user's data, stored before the start, with the settings of a user
    // past the first start who sorts the days by date, place and rating.
    void Fill() {
        TdmQuorvane dm(folder_.Path());
        dm.DataModuleCreate();
        qv::Database& db = *dm.Database();
        dm.SetOptBool("HasRun", true);
        dm.SetOptBool("Upgrade", false);
        dm.SetOptInt("cbSorting", 1);
        qv::Savepoint all(db);
        db.ExecuteScript(std::string("INSERT INTO \"tblStates\" (\"Name\", \"CountryCode\", "
                                     "\"IsEditable\", \"Type\") VALUES ('") +
                         kCountry +
                         "', 4, 1, 'c');"
                         "INSERT INTO \"tblStateTZ\" (\"IDState\", \"IDTZ\", \"StateName\", "
                         "\"TZName\", \"CountryCode\") SELECT s.\"ID\", z.\"ID\", s.\"Name\", "
                         "z.\"Name\", 4 FROM \"tblStates\" s, \"tblTZ\" z WHERE s.\"Name\" = '" +
                         kCountry + "' AND z.\"Name\" = 'CST';");
        std::string harriet = "Lake Harriet";
        const int first = dm.AddLocation(harriet, "Minneapolis", dm.GetStateIDByName("Minnesota"),
                                         44.92, -93.31, 0);
        std::string tree =
            std::string(kTreeStateMarker) + "\r\n-2Unfiled\r\n\t+2" + harriet + "\r\n";
        for (int i = 1; i <= kCountryPlaces; ++i) {
            std::string name = "Lake " + std::to_string(i);
            dm.AddLocation(name, "", dm.GetStateIDByName(kCountry), 40 + i * 0.01, -95, 0);
            tree += "\t+2" + name + "\r\n";
        }
        dm.SaveBlob("tvLocations", std::vector<std::uint8_t>(tree.begin(), tree.end()));
        // The program's own year of Lake Harriet, rated as the settings show
        // it (fishing, all day, with weather).
        TStoredDays stored(dm);
        TPeakRun run(dm, stored);
        ASSERT_TRUE(run.LoadPlace(first));
        run.Run(TPeriod{.From = EncodeDate(2024, 1, 1), .Till = EncodeDate(2024, 12, 31)},
                TRatingChoice{0, 3, 2}, ReadRatingOptions(dm));
        std::string columns;
        for (const qv::FieldDef& f : dm.tblResults.FieldDefs()) {
            if (f.name != "ID" && f.name != "IDLocation" && f.name != "LocationName") {
                columns += ", " + qv::QuoteIdentifier(f.name);
            }
        }
        db.ExecuteScript(
            "INSERT INTO \"tblResults\" (\"IDLocation\", \"LocationName\"" + columns +
            ") SELECT l.\"ID\", l.\"Name\"" + columns +
            " FROM \"tblLocations\" l, (SELECT * FROM \"tblResults\" ORDER BY \"Date\" LIMIT " +
            std::to_string(kDaysEach) + ") WHERE l.\"ID\" <> " + std::to_string(first) + ";");
        all.Release();
        ASSERT_EQ(Number(db, "SELECT count(*) FROM \"tblResults\""), kDays);
    }

    // Rows whose Chance is not their cell of the column.
    std::int64_t ChanceNotOf(const char* Column) {
        return Number(
            *dm().Database(),
            std::string("SELECT count(*) FROM \"tblResults\" WHERE \"Chance\" IS NOT \"") + Column +
                "\"");
    }
};

TEST_F(HeavyUser, StartsRatesAndDeletesACountryInWorkThatGrowsWithTheDays) {
    Program();  // the modules are made; the start runs from the window's timer
    qv::Database& db = *dm().Database();
    {
        const TWorkBound start(db, "the start", 1500, 2 * kDays);
        Program().Show();
        Window().tmStartTimer();
    }
    TfrmQuorvane6& w = Window();
    ASSERT_TRUE(w.Started());
    EXPECT_EQ(w.ui().labResultTotal->text(), QString::number(kDays));
    EXPECT_TRUE(w.Results().ui().chkWeather->isChecked());
    EXPECT_EQ(ChanceNotOf("032"), 0);

    {
        const TWorkBound rating(db, "a rating change", 50, 2 * kDays);
        QComboBox* activity = w.Results().ui().cbFishing;
        activity->setCurrentIndex(activity->findText("Hunting: Big Game"));
        emit activity->activated(activity->currentIndex());
    }
    EXPECT_EQ(ChanceNotOf("132"), 0);
    EXPECT_EQ(w.ui().labResultTotal->text(), QString::number(kDays));

    // The country's row chosen in the countries grid, deleted with its
    // navigator and the question answered.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTabBar* tabs = w.ui().pgMain->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TfrmQuorvane6::pgSystem).center());
    QTest::mouseClick(w.ui().tbSystem->Groups()[0]->Items()[0], Qt::LeftButton);
    qv::DBGrid* countries = w.System().Form().grStates;
    const QModelIndexList found = countries->model()->match(
        countries->model()->index(0, 0), Qt::DisplayRole, kCountry, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    countries->scrollTo(found[0]);
    QTest::mouseClick(countries->viewport(), Qt::LeftButton, {},
                      countries->visualRect(found[0]).center());
    dialogs_.script(qv::DialogAnswer::Yes);
    {
        // The grids of the page read their rows again (states, and links with
        // their lookups): a few hundred statements, whatever the days.
        const TWorkBound country(db, "deleting the country", 600, kCountryPlaces + 2000);
        QTest::mouseClick(w.System().Form().navCountries->Button(qv::NavButton::Delete),
                          Qt::LeftButton);
    }
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_EQ(dialogs_.shown().back().text, std::string("Delete ") + kCountry + " and its " +
                                                std::to_string(kCountryPlaces) +
                                                " locations with their maps and results?");
    EXPECT_EQ(dm().GetStateIDByName(kCountry), -1);
    EXPECT_EQ(Number(db, "SELECT count(*) FROM \"tblResults\""), kYear);
    EXPECT_EQ(Number(db, "SELECT count(*) FROM \"tblLocations\""), 1);
    EXPECT_EQ(w.Locations().Form().tvLocations->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(w.Results().ui().cbLocation->count(), 1);
    EXPECT_EQ(w.ui().labResultTotal->text(), QString::number(kYear))
        << "the count of the days the country's places took along";
}

// "Print..." shows the report's first page, and any page asked for later (the
// last of its 3,759 included), in work that does not grow with the days: a
// page reads its own eight days. Closing the preview leaves the window as it
// was.
TEST_F(HeavyUser, PrintShowsEachPageInWorkThatDoesNotGrowWithTheDays) {
    Program().Show();
    Window().tmStartTimer();
    TfrmQuorvane6& w = Window();
    ASSERT_TRUE(w.Started());
    qv::Database& db = *dm().Database();
    const int pages = (kDays + 7) / 8;
    std::optional<TWorkBound> opening(std::in_place, db, "the preview's first page", 200, 2000);
    std::string shown, last;
    std::vector<std::string> lastDays;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview =
            dynamic_cast<qv::report::TReportPreview*>(QApplication::activeModalWidget());
        if (preview == nullptr) {
            return;
        }
        poll.stop();
        opening.reset();
        shown = preview->findChild<QLabel*>("lblPage")->text().toStdString();
        {
            const TWorkBound lastPage(db, "the last page", 50, 500);
            preview->findChild<QToolButton*>("btnLast")->click();
        }
        last = preview->findChild<QLabel*>("lblPage")->text().toStdString();
        QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
        preview->grab().save(QUORVANE_ARTIFACTS_DIR "/heavy_user_preview_last_page.png");
        for (const auto* t : preview->ShownPage()->TextsNamed("memTotalPages")) {
            lastDays.push_back(t->Text);
        }
        for (const auto* t : preview->ShownPage()->TextsNamed("memLocation")) {
            lastDays.push_back(t->Text);
        }
        preview->findChild<QPushButton*>("btnClose")->click();
    });
    poll.start(5);
    w.Results().tbResultsItemClick(TResultsPage::tiPrint);
    EXPECT_FALSE(poll.isActive()) << "no preview";
    opening.reset();
    EXPECT_EQ(shown, "Page 1 of " + std::to_string(pages));
    EXPECT_EQ(last, "Page " + std::to_string(pages) + " of " + std::to_string(pages));
    // Sorted by date, place and rating: the last two days, Lake Harriet's alone.
    EXPECT_EQ(lastDays,
              (std::vector<std::string>{std::to_string(pages), "Lake Harriet", "Lake Harriet"}));
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_TRUE(w.ui().pgMain->isEnabled());
    EXPECT_EQ(w.ui().labResultTotal->text(), QString::number(kDays));
}

}  // namespace
}  // namespace qvtest
