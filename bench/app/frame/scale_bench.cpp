// The program at a heavy user's scale: the start, a rating change, deleting a
// place and a country, adding a place, the cuts and Clear, Calculate Peaks
// of a year, and the printed report's preview (its first page, its memory
// over repeated previews, its PDF of every page), over a database of D
// stored days and P places that the benchmark builds itself, the program
// made as its entry makes it.
//
// The database: a year calculated for one place by the program's own
// calculation, copied day after day under every place (D / P days each,
// from 2020-01-01 on); one place ("Lake Harriet") in Minnesota, the other
// P - 1 in a country of their own ("Bench Country"), all of them in the
// stored location tree, the days shown sorted by date, place and rating.
// For BM_Start the other settings are those of a new user (fishing, all day,
// with weather); for the rest the days are rated without weather, which
// costs an operation the same and lets an earlier build start over 100,000
// days in a time that allows its other figures to be taken. Each measured
// operation starts from a fresh copy of that file on the disk (fail-safe
// commits included) in a program that has started; starting and closing it
// are not measured, except by BM_Start.
//
// The figure that shows the growth is the ratio of the 100,000 to the 10,000
// days figure: about 10 for work linear in the rows. BM_UpdateChance is one
// UPDATE of every row's Chance in plain SQL over the same database, what a
// rating change cannot beat. The preview's figures are taken once each
// (a process of its own for the memory, whose figures are its counters).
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
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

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
    Run(db, "CREATE TEMP TABLE \"template\" AS SELECT * FROM \"tblResults\" ORDER BY \"Date\"");
    Run(db, "DELETE FROM \"tblResults\"");
    const int yearDays = 366;
    const auto shifted = [](const char* Field) {
        return std::string("CASE WHEN \"") + Field + "\" = -1 THEN -1 ELSE \"" + Field +
               "\" + ?2 END";
    };
    std::string ratings;
    for (const char* r : {"011", "012", "021", "022", "031", "032", "111", "112", "121", "122",
                          "131", "132", "211", "212", "221", "222", "231", "232"}) {
        ratings += std::string(", \"") + r + "\"";
    }
    const std::string copy =
        "INSERT INTO \"tblResults\" (\"IDLocation\", \"Date\", \"MoonRise\", \"MoonSet\", "
        "\"SunRise\", \"SunSet\", \"SunUp\", \"MoonUp\", \"SunMessage\", \"MoonMessage\", "
        "\"MoonIndex\", \"MoonAge\", \"Major1\", \"Major2\", \"Minor1\", \"Minor2\", \"Peak0\", "
        "\"ReverseMoon\", \"LocationName\", \"Chance\"" +
        ratings + ") SELECT ?1, \"Date\" + ?2, " + shifted("MoonRise") + ", " + shifted("MoonSet") +
        ", " + shifted("SunRise") + ", " + shifted("SunSet") +
        ", \"SunUp\", \"MoonUp\", \"SunMessage\", \"MoonMessage\", \"MoonIndex\", \"MoonAge\", "
        "\"Major1\", \"Major2\", \"Minor1\", \"Minor2\", \"Peak0\", \"ReverseMoon\", ?3, "
        "\"Chance\"" +
        ratings + " FROM temp.\"template\" ORDER BY \"Date\" LIMIT ?4";
    for (int i = 0; i < Places; ++i) {
        const int count = Days / Places + (i < Days % Places ? 1 : 0);
        for (int block = 0; block * yearDays < count; ++block) {
            Run(db, copy,
                {Int(ids[static_cast<std::size_t>(i)]), qv::Value{double(block * yearDays)},
                 qv::Value{PlaceName(i)}, Int(std::min(yearDays, count - block * yearDays))});
        }
    }
    Run(db, "DROP TABLE temp.\"template\"");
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
    TScaleProgram(int Days, int Places, bool Weather = false) {
        Application();
        const fs::path& filled = FilledDatabase(Days, Places, Weather);
        fs::create_directories(folder_.Path() / "Data");
        fs::copy_file(filled, folder_.Path() / "Data" / "Quorvane.db");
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

// From the creation of the modules to the end of the start sequence (the
// window's 200 ms start timer included); the same over an empty table and no
// places is the mark.
void BM_Start(benchmark::State& state) {
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        p.reset();  // the last one closed, unmeasured
        p = std::make_unique<TScaleProgram>(Days(state), Places(state), true);
        state.ResumeTiming();
        p->Start();
    }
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

// "Cut outdated" on the day that halves every place's days.
void BM_CutOutdated(benchmark::State& state) {
    std::unique_ptr<TScaleProgram> p;
    for (auto _ : state) {
        state.PauseTiming();
        FreshStart(p, state, std::max(1, Days(state) / std::max(1, Places(state))) / 2);
        state.ResumeTiming();
        p->W().Results().tbResultsItemClick(TResultsPage::tiCutOutdated);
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

// "Save as Text..." of every stored day, the file chosen at once.
void BM_SaveAsText(benchmark::State& state) {
    TScaleProgram p(Days(state), Places(state));
    p.Start();
    qvtest::TempFolder out;
    for (auto _ : state) {
        p.dialogs_.scriptFile(out / "days.txt");
        p.W().Results().tbResultsItemClick(TResultsPage::tiSaveAsText);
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

BENCHMARK(BM_Start)->Apply(Scales);
BENCHMARK(BM_RatingChange)->Apply(Scales);
BENCHMARK(BM_UpdateChance)->Apply(Scales);
BENCHMARK(BM_DeletePlace)->Apply(Scales);
BENCHMARK(BM_DeleteCountry)->Apply(Scales);
BENCHMARK(BM_AddPlace)->Apply(Scales);
BENCHMARK(BM_CutOutdated)->Apply(Scales);
BENCHMARK(BM_Clear)->Apply(Scales);
BENCHMARK(BM_CalculatePeaks)->Apply(Scales);
BENCHMARK(BM_SaveAsText)->Apply(Scales);
BENCHMARK(BM_PrintReport)->Apply(Scales);
BENCHMARK(BM_PreviewFirstPage)->Apply(PreviewScales);
BENCHMARK(BM_PreviewMemory)->Apply(PreviewScales);
BENCHMARK(BM_PreviewPdf)->Apply(PreviewScales);

}  // namespace
