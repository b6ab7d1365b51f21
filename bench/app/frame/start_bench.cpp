// From the creation of the modules to the end of the start sequence, the
// window's own 200 ms start timer included, on a copy of the delivered
// database after a first start (no upgrade check), the program made as its
// entry makes it, for a user without the earth viewer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>

#include "app/frame/main_window.h"
#include "app/frame/quorvane_program.h"
#include "datastore/data_module.h"
#include "platform/launcher.h"
#include "services/registry_store.h"
#include "tests/support/database_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "widgets/help.h"

namespace {

void BM_ProgramStart(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "app_start_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QApplication app(argc, argv);

    qvtest::TempFolder folder("/dev/shm");
    const std::string dir = folder.Path().string() + "/";
    qvtest::CopyDeliveredDatabase(folder.Path());
    std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/widgets/help/topics", dir + "Help");
    {
        TdmQuorvane dm(dir);
        dm.DataModuleCreate();
        dm.SetOptBool("HasRun", true);
        dm.SetOptBool("Upgrade", false);
        dm.SetOptBool("ConfirmExit", false);
    }
    qvtest::TempFolder registry;
    SetCurrentUserRegistryFile(registry / "registry.ini");
    qv::test::ScriptedDialogs dialogs;
    qv::ProcessLauncher launcher;
    THelp help;
    for (auto _ : state) {
        TQuorvaneProgram program(TProgramParts(dir, dialogs, launcher));
        TfrmQuorvane6& window = program.Form();
        program.Show();
        while (!window.Started()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
    SetCurrentUserRegistryFile({});
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
