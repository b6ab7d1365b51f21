// The results report of a year: 365 computed days prepared into pages and
// written as a PDF file, as the preview's PDF export does.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>

#include "app/printing/print_report.h"
#include "datastore/options.h"
#include "report/report_renderer.h"
#include "stored_days.h"
#include "tests/support/database_fixture.h"

namespace {

// The report's texts and pictures need an application object.
void EnsureApplication() {
    // The count and names are static because QApplication keeps references to argc and argv, so
    // they must live as long as the application object does.
    static int argc = 1;
    static char name[] = "app_printing_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        // The offscreen platform is set only when the environment names none, so a run without a
        // display still starts while a platform chosen by the caller is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // Made once and kept until the program ends; later calls find the instance and skip this
        // block.
        static QApplication app(argc, argv);
    }
}

struct TYear {
    qvtest::ProgramFolder program;
    std::unique_ptr<TdmQuorvane> dm;
    std::unique_ptr<TOptions> options;

    // The data module is made with 1 January 2024 as its today and created before the options that
    // read it, then the year's 365 days are calculated and stored from that date.
    TYear() {
        dm = std::make_unique<TdmQuorvane>(program.Path(), [] { return EncodeDate(2024, 1, 1); });
        dm->DataModuleCreate();
        options = std::make_unique<TOptions>(*dm);
        qvtest::StoreCalculatedDays(*dm, EncodeDate(2024, 1, 1), 365);
    }
};

const TPrintChoices kChoices = {0, "Fishing", 1, "Holiday", true, "Date"};

void BM_PrepareYear(benchmark::State& state) {
    EnsureApplication();
    // The stored year is built once, outside the timed loop; each iteration prepares a new form
    // over it.
    TYear year;
    for (auto _ : state) {
        TfrmPrint form(*year.dm, *year.options);
        form.SetChoices(kChoices);
        benchmark::DoNotOptimize(form.Prepare());
    }
}
BENCHMARK(BM_PrepareYear)->Unit(benchmark::kMillisecond);

void BM_PrepareYearToPdf(benchmark::State& state) {
    EnsureApplication();
    TYear year;
    // Every iteration writes over the same file, so the folder holds one PDF however many
    // iterations run.
    const std::string pdf = year.program.Path() + "year.pdf";
    for (auto _ : state) {
        TfrmPrint form(*year.dm, *year.options);
        form.SetChoices(kChoices);
        qv::report::WriteReportPdf(form.Prepare(), pdf);
    }
}
BENCHMARK(BM_PrepareYearToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
