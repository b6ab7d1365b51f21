// The program at a heavy user's scale: the start, a rating change, deleting a
// place and a country, adding a place, the cuts and Clear, Calculate Peaks
// of a year, Save as Text, the printed report's preview (its first page,
// its memory over repeated previews, its PDF of every page), and the results
// page's rows painted and scrolled, over a database of D stored days and P
// places that the benchmark builds itself, the program made as its entry
// makes it.
//
// The database: a year calculated for one place by the program's own
// calculation, copied under every place: stored day k (0 .. D - 1) belongs
// to place k mod P and lies (k div P) + (k mod P) mod 366 days after
// 2020-01-01, so that the days of every scale spread over the dates (over a
// year at least, also with fewer days than places) and every place has its
// share; its big-game ratings are its fishing ratings plus one (modulo 5),
// so that a change between the two rewrites every day's Chance. One place
// ("Lake Harriet") lies in Minnesota, the other P - 1 in a country of their
// own ("Bench Country"), all of them in the stored location tree, the days
// shown sorted by date, place and rating.
// For BM_Start the other settings are those of a new user (fishing, all day,
// with weather); for the rest the days are rated without weather, which
// costs an operation the same and lets an earlier build start over 100,000
// days in a time that allows its other figures to be taken. Each measured
// operation starts from a fresh copy of that file on the disk (fail-safe
// commits included), as the program closed it, in a program that has
// started; starting and closing it are not measured, except by BM_Start
// (and BM_StartAfterACrash, the start of a file not closed cleanly).
//
// The figure that shows the growth is the ratio of the 100,000 to the 10,000
// days figure: about 10 for work linear in the rows. BM_UpdateChance is one
// UPDATE of every row's Chance in plain SQL over the same database, what a
// rating change cannot beat; BM_OrderedScan reads every column of every day
// in the order shown in plain SQL, what Save as Text cannot beat. The start
// over a table without days (0 days, 100 or 20,000 places) is the mark of
// the start over the days of the same places.
// The preview's figures are taken once each (a process of its own for the
// memory, whose figures are its counters).
//
// Run one benchmark at a time on a quiet core, e.g.
//   taskset -c 7 build/bench/app_scale_bench --benchmark_filter='BM_RatingChange/100000'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "app/frame/main_window.h"
#include "app/frame/quorvane_program.h"
#include "app/locations/location_dialogs.h"
#include "app/locations/location_tree.h"
#include "app/locations/locations_page.h"
#include "app/printing/print_report.h"
#include "app/results/period_dialog.h"
#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "earthview/ge_panel.h"
#include "platform/launcher.h"
#include "platform/sqlite_db.h"
#include "report/report_preview.h"
#include "services/registry_store.h"
#include "storeddays/calculation_data.h"
#include "storeddays/peak_run.h"
#include "storeddays/stored_days.h"
#include "tests/support/database_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "ui_location_dialog.h"
#include "ui_locations_page.h"
#include "ui_period_dialog.h"
#include "ui_results_page.h"
#include "widgets/help.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCountry = "Bench Country";
constexpr const char* kLakeHarriet = "Lake Harriet";
// The days of every place start here; "Cut outdated" is run on the day
// that halves each place's days.
const TDateTime kFirstDay = EncodeDate(2020, 1, 1);

void Run(qv::Database& DB, const std::string& Sql, const std::vector<qv::Value>& Values = {}) {
    qv::Statement& s = DB.Cached(Sql);
    for (std::size_t i = 0; i < Values.size(); ++i) {
        s.Bind(static_cast<int>(i) + 1, Values[i]);
    }
    s.Run();
}

std::int64_t Number(qv::Database& DB, const std::string& Sql,
                    const std::vector<qv::Value>& Values = {}) {
    qv::Statement& s = DB.Cached(Sql);
    for (std::size_t i = 0; i < Values.size(); ++i) {
        s.Bind(static_cast<int>(i) + 1, Values[i]);
    }
    const std::int64_t n = s.Step() ? s.ColumnInt(0) : 0;
    s.Reset();
    return n;
}

qv::Value Int(std::int64_t Value) {
    return qv::Value{Value};
}

std::string PlaceName(int Index) {
    return Index == 0 ? std::string(kLakeHarriet) : "Bench Lake " + std::to_string(Index);
}

// Fills the database of a program folder made from the delivered one with
// Places places and Days stored days, and the options of a user past the
// first start; the days rated with weather or without.
void FillDatabase(const std::string& Dir, int Days, int Places, bool Weather) {
    TdmQuorvane dm(Dir);
    dm.DataModuleCreate();
    qv::Database& db = *dm.Database();
    dm.SetOptBool("HasRun", true);
    dm.SetOptBool("Upgrade", false);
    dm.SetOptBool("ConfirmExit", false);
    dm.SetOptBool("AutoGE", false);
    // The days sorted by date, place and rating.
    dm.SetOptInt("cbSorting", 1);
    dm.SetOptBool("chkWeather", Weather);
    if (Places == 0) {
        return;
    }
    qv::Savepoint all(db);
    const std::int64_t cst = Number(db, "SELECT \"ID\" FROM \"tblTZ\" WHERE \"Name\" = 'CST'");
    const std::int64_t minnesota = dm.GetStateIDByName("Minnesota");
    Run(db,
        "INSERT INTO \"tblStates\" (\"Name\", \"CountryCode\", \"IsEditable\", \"Abbreviation\", "
        "\"Type\") VALUES (?1, 4, 1, '', 'c')",
        {qv::Value{std::string(kCountry)}});
    const std::int64_t country = db.LastInsertRowId();
    Run(db,
        "INSERT INTO \"tblStateTZ\" (\"IDState\", \"IDTZ\", \"StateName\", \"TZName\", "
        "\"CountryCode\") VALUES (?1, ?2, ?3, 'CST', 4)",
        {Int(country), Int(cst), qv::Value{std::string(kCountry)}});
    std::vector<std::int64_t> ids;
    for (int i = 0; i < Places; ++i) {
        Run(db,
            "INSERT INTO \"tblLocations\" (\"Name\", \"City\", \"State\", \"Lat\", \"Lon\", "
            "\"TZ\", \"Offset\", \"WeatherOK\", \"IDState\") VALUES (?1, '', ?2, ?3, ?4, ?5, 0, 0, "
            "?6)",
            {qv::Value{PlaceName(i)}, qv::Value{std::string(i == 0 ? "Minnesota" : kCountry)},
             qv::Value{40.0 + (i % 100) * 0.05}, qv::Value{-95.0 - (i / 100) * 0.01}, Int(cst),
             Int(i == 0 ? minnesota : country)});
        ids.push_back(db.LastInsertRowId());
    }
    db.Touch("tblLocations");

    // A year of Lake Harriet, calculated as Calculate Peaks does, is the
    // template of every place's days; their Chance is that of the rating
    // the settings show (fishing, all day, with weather or without), as the
    // rating last chosen leaves it.
    {
        TStoredDays stored(dm);
        TPeakRun run(dm, stored);
        run.LoadPlace(static_cast<int>(ids[0]));
        TPeriod year;
        year.From = kFirstDay;
        year.Till = kFirstDay + 365;
        run.Run(year, TRatingChoice{0, 3, Weather ? 2 : 1}, ReadRatingOptions(dm));
    }
    Run(db,
        "CREATE TEMP TABLE \"template\" AS SELECT row_number() OVER (ORDER BY \"Date\") - 1 "
        "AS \"Day\", * FROM \"tblResults\"");
    Run(db, "DELETE FROM \"tblResults\"");
    Run(db, "CREATE TEMP TABLE \"places\" (\"Index\" INTEGER PRIMARY KEY, \"ID\", \"Name\")");
    for (int i = 0; i < Places; ++i) {
        Run(db, "INSERT INTO temp.\"places\" VALUES (?1, ?2, ?3)",
            {Int(i), Int(ids[static_cast<std::size_t>(i)]), qv::Value{PlaceName(i)}});
    }
    const int yearDays = 366;
    const auto shifted = [](const char* Field) {
        return std::string("CASE WHEN t.\"") + Field + "\" = -1 THEN -1 ELSE t.\"" + Field +
               "\" + d.\"Shift\" END";
    };
    std::string ratings;
    std::string values;
    for (const char* r : {"011", "012", "021", "022", "031", "032", "111", "112", "121", "122",
                          "131", "132", "211", "212", "221", "222", "231", "232"}) {
        ratings += std::string(", \"") + r + "\"";
        // Big game rated one above fishing: a change between them writes
        // every row.
        values += r[0] == '1' ? std::string(", (t.\"0") + (r + 1) + "\" + 1) % 5"
                              : std::string(", t.\"") + r + "\"";
    }
    const std::string chance = Weather ? "(t.\"032\")" : "(t.\"031\")";
    Run(db,
        "WITH RECURSIVE \"k\"(\"n\") AS (SELECT 0 UNION ALL SELECT \"n\" + 1 FROM \"k\" "
        "WHERE \"n\" + 1 < ?1), \"d\" AS (SELECT \"n\", \"n\" % ?2 AS \"Place\", "
        "(\"n\" / ?2 + (\"n\" % ?2) % ?3) % ?3 AS \"Day\", (\"n\" / ?2 + (\"n\" % ?2) % ?3) / ?3 "
        "* ?3 AS \"Shift\" FROM \"k\") "
        "INSERT INTO \"tblResults\" (\"IDLocation\", \"Date\", \"MoonRise\", \"MoonSet\", "
        "\"SunRise\", \"SunSet\", \"SunUp\", \"MoonUp\", \"SunMessage\", \"MoonMessage\", "
        "\"MoonIndex\", \"MoonAge\", \"Major1\", \"Major2\", \"Minor1\", \"Minor2\", \"Peak0\", "
        "\"ReverseMoon\", \"LocationName\", \"Chance\"" +
            ratings + ") SELECT p.\"ID\", t.\"Date\" + d.\"Shift\", " + shifted("MoonRise") + ", " +
            shifted("MoonSet") + ", " + shifted("SunRise") + ", " + shifted("SunSet") +
            ", t.\"SunUp\", t.\"MoonUp\", t.\"SunMessage\", t.\"MoonMessage\", t.\"MoonIndex\", "
            "t.\"MoonAge\", t.\"Major1\", t.\"Major2\", t.\"Minor1\", t.\"Minor2\", t.\"Peak0\", "
            "t.\"ReverseMoon\", p.\"Name\", " +
            chance + values +
            " FROM \"d\" JOIN temp.\"places\" p ON p.\"Index\" = d.\"Place\" JOIN "
            "temp.\"template\" t ON t.\"Day\" = d.\"Day\" ORDER BY d.\"n\"",
        {Int(Days), Int(Places), Int(yearDays)});
    Run(db, "DROP TABLE temp.\"template\"");
    Run(db, "DROP TABLE temp.\"places\"");
    db.Touch("tblResults");

    // Every place in the stored location tree, under "Unfiled".
    std::string tree = "#quorvane-tree-state 2 utf-8\r\n-2Unfiled\r\n";
    for (int i = 0; i < Places; ++i) {
        tree += "\t+2" + PlaceName(i) + "\r\n";
    }
    dm.SaveBlob("tvLocations", std::vector<std::uint8_t>(tree.begin(), tree.end()));
    all.Release();
}

// The filled database of a scale, made once for the whole run.
const fs::path& FilledDatabase(int Days, int Places, bool Weather) {
    static qvtest::TempFolder cache;
    static std::map<std::tuple<int, int, bool>, fs::path> made;
    const auto key = std::make_tuple(Days, Places, Weather);
    if (const auto it = made.find(key); it != made.end()) {
        return it->second;
    }
    const fs::path dir = cache.Path() / (std::to_string(Days) + "-" + std::to_string(Places) +
                                         (Weather ? "-weather" : ""));
    fs::create_directories(dir);
    qvtest::CopyDeliveredDatabase(dir);
    FillDatabase(dir.string() + "/", Days, Places, Weather);
    // A copy to try the program over, where QUORVANE_SCALE_KEEP names a folder.
    if (const char* keep = std::getenv("QUORVANE_SCALE_KEEP"); keep != nullptr) {
        fs::copy_file(dir / "Data" / "Quorvane.db",
                      fs::path(keep) / (dir.filename().string() + ".db"),
                      fs::copy_options::overwrite_existing);
    }
    return made[key] = dir / "Data" / "Quorvane.db";
}

QApplication& Application() {
    static int argc = 1;
    static char name[] = "app_scale_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QApplication app(argc, argv);
    // The offscreen platform's notes on window hints would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return app;
}

// A program folder with a fresh copy of a scale's database, and the program
// over it once started.
class TScaleProgram {
  public:
    // ClosedCleanly: the copy comes as the program closed it, with the
    // record of that close and the file's time of change, so that the start
    // is an ordinary one; else as after a session that did not end (a
    // crash), whose start checks the whole file.
    TScaleProgram(int Days, int Places, bool Weather = false, bool ClosedCleanly = true) {
        Application();
        const fs::path& filled = FilledDatabase(Days, Places, Weather);
        fs::create_directories(folder_.Path() / "Data");
        const fs::path copy = folder_.Path() / "Data" / "Quorvane.db";
        fs::copy_file(filled, copy);
        const fs::path record = filled.string() + kCleanCloseSuffix;
        if (ClosedCleanly && fs::exists(record)) {
            fs::copy_file(record, copy.string() + kCleanCloseSuffix);
            fs::last_write_time(copy, fs::last_write_time(filled));
        }
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "widgets/help/topics", folder_.Path() / "Help");
        SetCurrentUserRegistryFile(registry_ / "registry.ini");
    }
    ~TScaleProgram() {
        if (program_) {
            W().close();
            program_.reset();
        }
        SetCurrentUserRegistryFile({});
    }

    // Makes the program and runs its start sequence from its own timer.
    void Start() {
        TProgramParts parts(folder_.Path().string() + "/", dialogs_, launcher_);
        // Half of every place's days lie before this day.
        parts.Now = [this] { return Today; };
        parts.Viewer = Viewer;
        program_ = std::make_unique<TQuorvaneProgram>(std::move(parts));
        program_->Show();
        while (!W().Started()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
    }

    TfrmQuorvane6& W() { return program_->Form(); }
    TdmQuorvane& dm() { return program_->dm(); }
    Ui::TResultsPage& R() { return W().Results().ui(); }

    int PlaceID(int Index) { return dm().GetLocationIDByName(PlaceName(Index)); }
    int CountryID() { return dm().GetStateIDByName(kCountry); }

    // Chooses an activity as the user does.
    void PickActivity(int Index) {
        QComboBox* box = R().cbFishing;
        box->setCurrentIndex(Index);
        emit box->activated(Index);
    }

    TDateTime Today = kFirstDay;
    // The earth viewer the panel connects to; empty: the installed one.
    TKHInterface::TConnector Viewer;
    qv::test::ScriptedDialogs dialogs_;

  private:
    qvtest::TempFolder folder_;
    qvtest::TempFolder registry_;
    qv::ProcessLauncher launcher_;
    THelp help_;
    std::unique_ptr<TQuorvaneProgram> program_;
};

int Days(const benchmark::State& State) {
    return static_cast<int>(State.range(0));
}
int Places(const benchmark::State& State) {
    return static_cast<int>(State.range(1));
}

// The day (counted from the first) that halves the stored days of a scale:
// half of them lie before it.
int HalvingDay(const benchmark::State& State) {
    if (Days(State) == 0) {
        return 0;
    }
    const auto db = qv::Database::Open(FilledDatabase(Days(State), Places(State), false).string());
    const std::int64_t day =
        Number(*db, "SELECT \"Date\" FROM \"tblResults\" ORDER BY \"Date\" LIMIT 1 OFFSET ?1",
               {Int(Days(State) / 2)});
    return static_cast<int>(day - static_cast<std::int64_t>(kFirstDay));
}

// From the creation of the modules to the end of the start sequence (the
// window's 200 ms start timer included); the same over an empty table and no
// places is the mark. The start after a clean close, and the start after a
// session that did not end, which checks every page and reference.
void StartOf(benchmark::State& state, bool ClosedCleanly) {
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        p.reset();  // the last one closed, unmeasured
        p = std::make_unique<TScaleProgram>(Days(state), Places(state), true, ClosedCleanly);
        state.ResumeTiming();
        p->Start();
    }
}
void BM_Start(benchmark::State& state) {
    StartOf(state, true);
}
void BM_StartAfterACrash(benchmark::State& state) {
    StartOf(state, false);
}

// A started program over a fresh copy of the scale's database; the one
// before is closed first. Run with the timing paused.
void FreshStart(std::unique_ptr<TScaleProgram>& Program, const benchmark::State& State,
                int CutDay = 0) {
    Program.reset();
    Program = std::make_unique<TScaleProgram>(Days(State), Places(State));
    Program->Today = kFirstDay + CutDay;
    Program->Start();
}

// Fishing to Big Game and back, each one rating change as the user makes it.
void BM_RatingChange(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    int activity = 0;
    for (auto _ : state) {
        activity = activity == 0 ? 1 : 0;
        p.PickActivity(activity);
    }
}

// One UPDATE of every row's Chance from another rating column, in one
// transaction, beside the program: what a rating change costs at least.
void BM_UpdateChance(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    qv::Database& db = *p.dm().Database();
    bool bigGame = false;
    for (auto _ : state) {
        bigGame = !bigGame;
        qv::Savepoint one(db);
        Run(db, bigGame ? "UPDATE \"tblResults\" SET \"Chance\" = \"111\""
                        : "UPDATE \"tblResults\" SET \"Chance\" = \"011\"");
        one.Release();
    }
}

// Delete Item on a place (its days, weather and maps with it), confirmed.
void BM_DeletePlace(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    int next = 1;
    for (auto _ : state) {
        p.W().Locations().Tree().DeleteLocation(p.PlaceID(next++));
    }
}

// The country holding all places but Lake Harriet, deleted with its places
// and their days.
void BM_DeleteCountry(benchmark::State& state) {
    if (Places(state) < 2) {
        state.SkipWithError("no country");
        return;
    }
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        FreshStart(p, state);
        qv::Table& states = p->dm().tblStates;
        states.SetFiltered(false);
        states.Locate("ID", qv::Value{std::int64_t{p->CountryID()}});
        state.ResumeTiming();
        states.Delete();
        QCoreApplication::processEvents();
    }
    if (p->dm().tblResults.RecordCount() >= std::max(1, Days(state) / 2)) {
        state.SkipWithError("the country's days were not deleted");
    }
}

// "Add to Locations" on the Locations page for a typed place in Minnesota,
// its dialog saved as it opens.
void BM_AddPlace(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    p.W().findChild<QTabWidget*>("pgMain")->setCurrentIndex(TfrmQuorvane6::pgLocations);
    Ui::TLocationsPage& l = p.W().Locations().Form();
    l.cbCountry->setCurrentIndex(0);
    emit l.cbCountry->activated(0);
    l.cbStates->setCurrentIndex(l.cbStates->findText("Minnesota"));
    int n = 0;
    for (auto _ : state) {
        l.edCity->setText(QString("Added Lake %1").arg(++n));
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&answer] {
            if (auto* dialog = dynamic_cast<TLocationDialog*>(QApplication::activeModalWidget())) {
                answer.stop();
                dialog->Form().edLat->setText("45");
                dialog->Form().edLon->setText("93");
                dialog->Form().cbLon->setCurrentText("W");
                dialog->btnOKClick();
            }
        });
        answer.start(0);
        l.btnLocationAdd->click();
    }
}

// "Cut outdated" on the day that halves the stored days.
void BM_CutOutdated(benchmark::State& state) {
    const int cutDay = HalvingDay(state);
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        FreshStart(p, state, cutDay);
        state.ResumeTiming();
        p->W().Results().tbResultsItemClick(TResultsPage::tiCutOutdated);
    }
    if (Days(state) > 1 && p->dm().tblResults.RecordCount() > Days(state) / 2 + Places(state)) {
        state.SkipWithError("Cut outdated cut less than half of the days");
    }
}

// "Cut to best" and "Cut worst": the lowest and highest rating of all days,
// then the days below the highest or at the lowest deleted.
void BM_CutToBest(benchmark::State& state) {
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        FreshStart(p, state);
        state.ResumeTiming();
        p->W().Results().tbResultsItemClick(TResultsPage::tiCutToBest);
    }
}

void BM_CutWorst(benchmark::State& state) {
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        FreshStart(p, state);
        state.ResumeTiming();
        p->W().Results().tbResultsItemClick(TResultsPage::tiCutWorst);
    }
}

// "Clear".
void BM_Clear(benchmark::State& state) {
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        FreshStart(p, state);
        state.ResumeTiming();
        p->W().Results().tbResultsItemClick(TResultsPage::tiClear);
    }
}

// Calculate Peaks of a year for Lake Harriet in the results page, its days
// new to the table; over an empty table this is the mark.
void BM_CalculatePeaks(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    if (Places(state) == 0) {
        std::string name = kLakeHarriet;
        p.dm().AddLocation(name, "", p.dm().GetStateIDByName("Minnesota"), 44.92, -93.31, 0);
    }
    p.W().Results().RefreshLocations();
    QComboBox* places = p.R().cbLocation;
    places->setCurrentIndex(places->findText(kLakeHarriet));
    int year = 2030;
    p.W().Results().ShowPeriodDialog = [&year](TfrmPeriod& Dialog) {
        Dialog.SetFromDate(EncodeDate(year, 1, 1));
        Dialog.SetTillDate(EncodeDate(year, 12, 31));
        ++year;
        return static_cast<int>(QDialog::Accepted);
    };
    for (auto _ : state) {
        p.W().Results().btnPeriodClick();
    }
}

// "Save as Text..." of every stored day, the file chosen at once; written
// to memory where the machine allows (/dev/shm), so that the figure is the
// program's work and not the disk's.
void BM_SaveAsText(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    qvtest::TempFolder out("/dev/shm");
    for (auto _ : state) {
        p.dialogs_.scriptFile(out / "days.txt");
        p.W().Results().tbResultsItemClick(TResultsPage::tiSaveAsText);
    }
}

// Every column of every stored day in the order shown (date, place,
// rating), read by one plain statement: what Save as Text cannot beat.
void BM_OrderedScan(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    qv::Database& db = *p.dm().Database();
    for (auto _ : state) {
        qv::Statement rows(db,
                           "SELECT * FROM \"tblResults\" ORDER BY \"Date\", "
                           "\"LocationName\", \"Chance\", rowid");
        std::size_t values = 0;
        while (rows.Step()) {
            for (int c = 0; c < rows.ColumnCount(); ++c) {
                const qv::Value value = rows.Column(c);
                benchmark::DoNotOptimize(value);
                ++values;
            }
        }
        benchmark::DoNotOptimize(values);
    }
}

// The rows the results page shows, painted again as they stand (another
// window uncovered them), at a top row in the middle of the days, after a
// first paint there.
void BM_PaintRows(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    QScrollBar* bar = p.R().scrResult;
    if (!bar->isVisible()) {
        state.SkipWithError("no more days than rows");
        return;
    }
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
    benchmark::DoNotOptimize(p.R().panResultImg->grab());
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.R().panResultImg->grab());
    }
}

// The scroll bar dragged across the days: each step puts another day on top,
// anywhere in the order, and the rows shown are painted; measured from the
// second step on (the first reads what the order's positions need).
void BM_ScrollRows(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    QScrollBar* bar = p.R().scrResult;
    if (!bar->isVisible()) {
        state.SkipWithError("no more days than rows");
        return;
    }
    const long long range = bar->maximum() - bar->minimum() + 1;
    long long step = 0;
    bar->setValue(bar->maximum());
    benchmark::DoNotOptimize(p.R().panResultImg->grab());
    for (auto _ : state) {
        // Positions spread over the whole range, none twice in a row.
        step = (step + range * 7 / 19 + 1) % range;
        bar->setValue(bar->minimum() + static_cast<int>(step));
        benchmark::DoNotOptimize(p.R().panResultImg->grab());
    }
}

// The pages of the printed report of every stored day, made as "Print..."
// makes them before the preview shows.
void BM_PrintReport(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    for (auto _ : state) {
        TfrmPrint form(p.dm(), p.W().Options(), [] { return kFirstDay; });
        form.SetChoices(p.W().Results().PrintChoices());
        benchmark::DoNotOptimize(form.Prepare().Pages.size());
    }
}

// ------------------------------------------------ the earth view at scale

// The program with the earth view shown on the Locations page: the viewer
// built beside the program, connected as the user connects it, its view
// jumped over the places (all of them lie between 40 and 45 N, 95 and 97 W)
// at a range of RangeM metres and drawn once. The render widget's frames
// are counted, so that a figure says how many frames it took.
class TViewProgram {
  public:
    TViewProgram(int Days, int Places, double RangeM) : p_(Days, Places) {
        p_.Viewer = PluginConnector(QUORVANE_EARTH_VIEWER_DIR "/quorvane_earth_viewer.so");
        p_.Start();
        p_.W().findChild<QTabWidget*>("pgMain")->setCurrentIndex(TfrmQuorvane6::pgLocations);
        p_.W().Locations().ConnectEarthView();
        while (!p_.W().Locations().GEActive()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        TGEPanel& panel = p_.W().GE();
        panel.GEServer->App().SetView({42.5, -96.0, RangeM, 0}, 0, 5.0);
        Render().installEventFilter(&frames_);
        Settle();
    }

    TScaleProgram& P() { return p_; }
    QWidget& Render() { return *p_.W().GE().RenderWnd; }
    QTreeWidget& Tree() { return *p_.W().Locations().Form().tvLocations; }
    // Runs the events until the window is drawn: every frame asked for.
    void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    int Frames() const { return frames_.Count; }

  private:
    struct TFrameCount final : QObject {
        bool eventFilter(QObject*, QEvent* Event) override {
            Count += Event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
        int Count = 0;
    };
    TScaleProgram p_;
    TFrameCount frames_;
};

double Range(const benchmark::State& State) {
    return static_cast<double>(State.range(2));
}

void CountFrames(benchmark::State& State, const TViewProgram& View, int Before) {
    State.counters["frames"] =
        benchmark::Counter(View.Frames() - Before, benchmark::Counter::kAvgIterations);
}

// A click on a place in the location tree, as the user clicks from one
// place to the next, with the frame of the view that follows: the selected
// place is named first.
void BM_SelectPlaceInView(benchmark::State& state) {
    TViewProgram v(Days(state), Places(state), Range(state));
    QTreeWidget& tree = v.Tree();
    QTreeWidgetItem* unfiled = tree.topLevelItem(0);
    const auto click = [&tree](QTreeWidgetItem* Node) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(Node).center());
    };
    click(unfiled->child(0));
    v.Settle();
    const int before = v.Frames();
    int next = 1;
    for (auto _ : state) {
        click(unfiled->child(next));
        next = next == 1 ? 2 : 1;
        v.Settle();
    }
    CountFrames(state, v, before);
}

// Each step of a drag across the view (ten to the east, ten back), with
// its frame.
void BM_ViewDrag(benchmark::State& state) {
    TViewProgram v(Days(state), Places(state), Range(state));
    QWidget& render = v.Render();
    QPoint at = render.rect().center();
    QTest::mousePress(&render, Qt::LeftButton, {}, at);
    v.Settle();
    const int before = v.Frames();
    int step = 0;
    for (auto _ : state) {
        at += QPoint((step++ / 10) % 2 == 0 ? 8 : -8, 0);
        QMouseEvent move(QEvent::MouseMove, at, render.mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&render, &move);
        v.Settle();
    }
    CountFrames(state, v, before);
    QTest::mouseRelease(&render, Qt::LeftButton, {}, at);
}

// Each step of the wheel, in and out by turns, with its frame.
void BM_ViewZoom(benchmark::State& state) {
    TViewProgram v(Days(state), Places(state), Range(state));
    QWidget& render = v.Render();
    const QPointF at = render.rect().center();
    const int before = v.Frames();
    int step = 0;
    for (auto _ : state) {
        const int notch = (step++ / 5) % 2 == 0 ? 120 : -120;
        QWheelEvent wheel(at, render.mapToGlobal(at), {}, {0, notch}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&render, &wheel);
        v.Settle();
    }
    CountFrames(state, v, before);
}

// Delete Item on a place while the view shows the places, with the frame
// that follows.
void BM_DeletePlaceInView(benchmark::State& state) {
    TViewProgram v(Days(state), Places(state), Range(state));
    TScaleProgram& p = v.P();
    const int before = v.Frames();
    int next = 1;
    for (auto _ : state) {
        p.W().Locations().Tree().DeleteLocation(p.PlaceID(next++));
        v.Settle();
    }
    CountFrames(state, v, before);
}

// A place given a new name in the tree while the view shows the places,
// with the frame that follows.
void BM_RenamePlaceInView(benchmark::State& state) {
    TViewProgram v(Days(state), Places(state), Range(state));
    QTreeWidgetItem* node = v.Tree().topLevelItem(0)->child(1);
    const int before = v.Frames();
    int n = 0;
    for (auto _ : state) {
        v.P().W().Locations().Tree().tvEdited(v.Tree(), node, QString("Renamed Lake %1").arg(++n));
        v.Settle();
    }
    CountFrames(state, v, before);
}

// "Add to Locations" for a place typed in Minnesota while the view shows
// the places, its dialog saved as it opens (it takes the view's centre),
// with the frame that follows.
void BM_AddPlaceInView(benchmark::State& state) {
    TViewProgram v(Days(state), Places(state), Range(state));
    Ui::TLocationsPage& l = v.P().W().Locations().Form();
    l.cbCountry->setCurrentIndex(0);
    emit l.cbCountry->activated(0);
    l.cbStates->setCurrentIndex(l.cbStates->findText("Minnesota"));
    const int before = v.Frames();
    int n = 0;
    for (auto _ : state) {
        l.edCity->setText(QString("Added Lake %1").arg(++n));
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&answer] {
            if (auto* dialog = dynamic_cast<TLocationDialog*>(QApplication::activeModalWidget())) {
                answer.stop();
                dialog->btnOKClick();
            }
        });
        answer.start(0);
        l.btnLocationAdd->click();
        v.Settle();
    }
    CountFrames(state, v, before);
}

// 100 and 20,000 places, each view from the whole Earth to a lake shore.
void ViewScales(benchmark::internal::Benchmark* B) {
    const char* runs = std::getenv("QUORVANE_SCALE_RUNS");
    B->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(runs != nullptr ? std::atoi(runs) : 20);
    B->ArgNames({"days", "places", "range_m"});
    for (const auto& [days, places] : {std::pair{1000, 100}, {10000, 20000}}) {
        for (const int range : {20000000, 2000000, 200000, 3800}) {
            B->Args({days, places, range});
        }
    }
}

// "Print..." until the preview shows, its first page drawn; then closed. The
// preview as it first shows is drawn by grabbing it.
double OpenPreview(TScaleProgram& Program, const std::function<void(QDialog&)>& Shown = {}) {
    QElapsedTimer clock;
    double seconds = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview =
            dynamic_cast<qv::report::TReportPreview*>(QApplication::activeModalWidget());
        if (preview == nullptr) {
            return;
        }
        poll.stop();
        benchmark::DoNotOptimize(preview->grab());
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (Shown) {
            Shown(*preview);
        }
        preview->reject();
    });
    poll.start(0);
    clock.start();
    Program.W().Results().tbResultsItemClick(TResultsPage::tiPrint);
    return seconds;
}

void BM_PreviewFirstPage(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    for (auto _ : state) {
        const double seconds = OpenPreview(p);
        if (seconds < 0) {
            state.SkipWithError("no preview");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The resident set of the process in MB: now, or its peak since the peak
// was last reset.
double ResidentMB(const char* Field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(Field, 0) == 0) {
            return std::stod(line.substr(std::strlen(Field))) / 1024;  // kB
        }
    }
    return -1;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Memory over three previews of every stored day, one after the other: the
// resident set's peak while each is made and shown, and what stays once it
// has closed (MB). Last, what stays once glibc has handed back the memory it
// keeps freed (malloc_trim): memory that then goes was freed by the program
// and only kept by the allocator, memory that stays is still held.
void BM_PreviewMemory(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    for (auto _ : state) {
        state.counters["started_MB"] = ResidentMB();
        double seconds = 0;
        for (int n = 1; n <= 3; ++n) {
            ResetPeak();
            seconds += OpenPreview(p);
            QCoreApplication::processEvents();
            const std::string run = std::to_string(n);
            state.counters["peak" + run + "_MB"] = ResidentMB("VmHWM:");
            state.counters["closed" + run + "_MB"] = ResidentMB();
        }
        malloc_trim(0);
        state.counters["trimmed_MB"] = ResidentMB();
        state.SetIterationTime(seconds);
    }
}

// "Print..." and the preview's "PDF..." of every page, the file chosen at
// once: the time from "Print..." to the written file and from "PDF..." to
// the written file (s), and the resident set's peak meanwhile (MB).
void BM_PreviewPdf(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    qvtest::TempFolder out;
    const std::string pdf = out / "days.pdf";
    for (auto _ : state) {
        QTimer fileDialog;
        QObject::connect(&fileDialog, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                fileDialog.stop();
                dialog->selectFile(QString::fromStdString(pdf));
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                for (QAbstractButton* button : buttons->buttons()) {
                    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                        button->click();
                    }
                }
            }
        });
        fs::remove(pdf);
        ResetPeak();
        QElapsedTimer all;
        all.start();
        double pdfSeconds = -1;
        OpenPreview(p, [&](QDialog& Preview) {
            fileDialog.start(0);
            QElapsedTimer clock;
            clock.start();
            Preview.findChild<QPushButton*>("btnPdf")->click();
            pdfSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        });
        state.SetIterationTime(static_cast<double>(all.nsecsElapsed()) / 1e9);
        if (!fs::exists(pdf)) {
            state.SkipWithError("no PDF");
            return;
        }
        state.counters["pdf_s"] = pdfSeconds;
        state.counters["peak_MB"] = ResidentMB("VmHWM:");
        state.counters["file_MB"] = static_cast<double>(fs::file_size(pdf)) / (1 << 20);
    }
}

// The preview's scales: a heavy user's days, one run each.
void PreviewScales(benchmark::internal::Benchmark* B) {
    B->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    B->ArgNames({"days", "places"});
    for (const auto& [days, places] : {std::pair{10000, 100}, {100000, 100}, {100000, 20000}}) {
        B->Args({days, places});
    }
}

// Three runs of each, or as many as QUORVANE_SCALE_RUNS says (one, for an
// operation that takes minutes).
void Scales(benchmark::internal::Benchmark* B) {
    const char* runs = std::getenv("QUORVANE_SCALE_RUNS");
    B->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(runs != nullptr ? std::atoi(runs) : 3);
    B->ArgNames({"days", "places"});
    for (const auto& [days, places] : {std::pair{0, 0},
                                       {1000, 100},
                                       {10000, 100},
                                       {100000, 100},
                                       {10000, 1000},
                                       {10000, 20000},
                                       {100000, 20000}}) {
        B->Args({days, places});
    }
}

// Steps that take milliseconds: a hundred runs of each.
void QuickScales(benchmark::internal::Benchmark* B) {
    Scales(B);
    B->Iterations(100);
}

// The start also over the places of the two scales without their days.
void StartScales(benchmark::internal::Benchmark* B) {
    Scales(B);
    B->Args({0, 100});
    B->Args({0, 20000});
}

BENCHMARK(BM_Start)->Apply(StartScales);
BENCHMARK(BM_StartAfterACrash)->Apply(StartScales);
BENCHMARK(BM_RatingChange)->Apply(Scales);
BENCHMARK(BM_UpdateChance)->Apply(Scales);
BENCHMARK(BM_DeletePlace)->Apply(Scales);
BENCHMARK(BM_DeleteCountry)->Apply(Scales);
BENCHMARK(BM_AddPlace)->Apply(Scales);
BENCHMARK(BM_CutOutdated)->Apply(Scales);
BENCHMARK(BM_CutToBest)->Apply(Scales);
BENCHMARK(BM_CutWorst)->Apply(Scales);
BENCHMARK(BM_Clear)->Apply(Scales);
BENCHMARK(BM_CalculatePeaks)->Apply(Scales);
BENCHMARK(BM_SaveAsText)->Apply(Scales);
BENCHMARK(BM_OrderedScan)->Apply(Scales);
BENCHMARK(BM_PaintRows)->Apply(QuickScales);
BENCHMARK(BM_ScrollRows)->Apply(QuickScales);
BENCHMARK(BM_PrintReport)->Apply(Scales);
BENCHMARK(BM_PreviewFirstPage)->Apply(PreviewScales);
BENCHMARK(BM_PreviewMemory)->Apply(PreviewScales);
BENCHMARK(BM_PreviewPdf)->Apply(PreviewScales);

BENCHMARK(BM_SelectPlaceInView)->Apply(ViewScales);
BENCHMARK(BM_ViewDrag)->Apply(ViewScales);
BENCHMARK(BM_ViewZoom)->Apply(ViewScales);
BENCHMARK(BM_DeletePlaceInView)->Apply(ViewScales);
BENCHMARK(BM_RenamePlaceInView)->Apply(ViewScales);
BENCHMARK(BM_AddPlaceInView)->Apply(ViewScales);

}  // namespace
