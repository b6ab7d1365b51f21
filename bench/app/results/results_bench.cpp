/*
 * Measures the results page inside a GUI process, over a temporary copy of the delivered database
 * with one added place: calculating and storing a year of days, painting each result row into its
 * own image, and the moon's age and lit fraction after Qt string hashing. The fixture builds the
 * data module, a host that answers the page's requests, a weather check that is never configured,
 * and the page, in that order. It also replaces the period dialog so each calculation runs without
 * the user. main starts an offscreen QApplication before the benchmark library reads the
 * arguments.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/page_host.h"
#include "app/page_partners.h"
#include "app/results/results_page.h"
#include "astronomy/sun_moon.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "platform/dialogs.h"
#include "ui_period_dialog.h"
#include "ui_results_page.h"

namespace {

class Host final : public TPageHost {
  public:
    // options_ is built from dm_, which is declared first and so is bound first.
    explicit Host(TdmQuorvane& dm) : dm_(dm), options_(dm) {}
    TdmQuorvane& DataModule() override { return dm_; }
    TOptions& Options() override { return options_; }
    qv::DialogService& Dialogs() override { return dialogs_; }
    // Status, page enabling, progress, result totals and help go nowhere, so the page runs with no
    // window around it.
    void SetStatus(const std::string&) override {}
    void EnablePages(bool) override {}
    void SetProgress(int) override {}
    void SetResultTotal(int) override {}
    void ShowHelp(const std::string&) override {}

  private:
    // Every message is answered Ok and every file request with none, so no dialog waits for the
    // user.
    class Silent final : public qv::DialogService {
        qv::DialogAnswer show(const qv::Message&) override { return qv::DialogAnswer::Ok; }
        std::optional<std::string> chooseFile(const qv::FileRequest&) override {
            return std::nullopt;
        }
    };
    TdmQuorvane& dm_;
    TOptions options_;
    Silent dialogs_;
};

// No weather pages: the days are rated without a forecast.
class NoWeather final : public TWeatherCheck {
  public:
    bool Configured() const override { return false; }
    std::string NotConfiguredNotice() override { return {}; }
    bool CheckLocation(int) override { return false; }
    bool CheckCity(int, const std::string&) override { return false; }
    void UpdateWeather(int) override {}
    TWeatherResult LastResult() const override { return TWeatherResult::NotConfigured; }
    void GoOnWithout() override {}
};

// A copy of the delivered database with one place, and the page over it.
class Fixture {
  public:
    Fixture() {
        // The folder is named after the process id so that concurrent runs keep apart;
        // overwrite_existing replaces a copy left there by an earlier run.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvane-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "Data");
        std::filesystem::copy_file(QUORVANE_DELIVERED_DATABASE, folder_ / "Data" / "Quorvane.db",
                                   std::filesystem::copy_options::overwrite_existing);
        dm = std::make_unique<TdmQuorvane>(folder_.string() + "/");
        dm->DataModuleCreate();
        host = std::make_unique<Host>(*dm);
        // The page takes the host and the weather check; weather is declared before page, so it is
        // destroyed after the page.
        page = std::make_unique<TResultsPage>(*host, weather);
        std::string name = "Lake Harriet";
        const int id =
            dm->AddLocation(name, "", dm->GetStateIDByName("Minnesota"), 44.92, -93.31, 0);
        page->RefreshLocations();
        // The combo box holds each place's id as item data, so this selects the place just added.
        page->ui().cbLocation->setCurrentIndex(page->ui().cbLocation->findData(id));
        // Instead of showing the dialog, the hook fills in all of 2025, checks the first seven
        // entries of lbInclude, ticks chkReplace and reports Accepted. With chkReplace ticked,
        // each calculation rewrites the same year.
        page->ShowPeriodDialog = [](TfrmPeriod& d) {
            d.SetFromDate(EncodeDate(2025, 1, 1));
            d.SetTillDate(EncodeDate(2025, 12, 31));
            for (int i = 0; i < 7; ++i) {
                d.ui().lbInclude->item(i)->setCheckState(Qt::Checked);
            }
            d.ui().chkReplace->setChecked(true);
            return static_cast<int>(QDialog::Accepted);
        };
    }
    // The page goes first, then the host it uses, then the data module under both. Only after that
    // is the folder removed, with errors ignored so the destructor never throws.
    ~Fixture() {
        page.reset();
        host.reset();
        dm.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::unique_ptr<TdmQuorvane> dm;
    std::unique_ptr<Host> host;
    NoWeather weather;
    std::unique_ptr<TResultsPage> page;

  private:
    std::filesystem::path folder_;
};

void BM_CalculatePeaksYear(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.page->btnPeriodClick();
    }
    // 2025 has 365 days; with replacing on, any other count after repeated runs means the results
    // were not stored as one year.
    if (f.dm->tblResults.RecordCount() != 365) {
        state.SkipWithError("the year was not stored");
    }
}
BENCHMARK(BM_CalculatePeaksYear)->Unit(benchmark::kMillisecond);

void BM_PaintThirtyRows563(benchmark::State& state) {
    Fixture f;
    f.page->btnPeriodClick();
    f.page->FTopResultID = 0;
    // One 563 x 152 image per row, allocated once outside the timed loop.
    std::vector<QImage> rows(TResultsPage::kRowCount, QImage(563, 152, QImage::Format_RGB32));
    for (auto _ : state) {
        for (int i = 0; i < TResultsPage::kRowCount; ++i) {
            benchmark::DoNotOptimize(f.page->pbResultPaint(i, rows[static_cast<std::size_t>(i)]));
        }
    }
}
BENCHMARK(BM_PaintThirtyRows563)->Unit(benchmark::kMillisecond);

// The moon's age and lit fraction for each date of a year, inside the GUI
// process, each date after Qt has hashed a string of 40 characters as its
// hash tables do all the time (on CPUs with VAES, Qt 6.4's string hashing
// leaves the upper vector state dirty). To compare with the same benchmark of
// astronomy_bench, which runs without Qt.
void BM_YearOfAgeAndIlluminationAfterStringHashes(benchmark::State& state) {
    const QString key = QString(40, QLatin1Char('k'));
    TDateTime first = EncodeDate(1990, 1, 1);
    for (auto _ : state) {
        for (int day = 0; day < 365; ++day) {
            benchmark::DoNotOptimize(qHash(key, 1));
            benchmark::DoNotOptimize(AgeOfMoon(first + day));
            benchmark::DoNotOptimize(MoonIllumination(first + day));
        }
        // Each iteration moves on a whole year, so no moon position found in an earlier iteration
        // is reused.
        first += 365;
    }
}
BENCHMARK(BM_YearOfAgeAndIlluminationAfterStringHashes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set unconditionally, so this process never opens a window whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
