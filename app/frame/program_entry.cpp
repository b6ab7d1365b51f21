#include "program_entry.h"

#include <QScreen>
#include <QSessionManager>
#include <cstdlib>
#include <memory>

#include "database_start.h"
#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "main_window.h"
#include "page_areas.h"
#include "platform/exception.h"
#include "platform/instance_lock.h"
#include "platform/launcher.h"
#include "platform/qtdialogs.h"
#include "quorvane_application.h"
#include "services/app_info.h"
#include "services/log.h"
#include "services/program_paths.h"
#include "services/registry_store.h"
#include "web/http.h"
#include "web/place_search.h"
#include "web/remote_options.h"
#include "web/weather.h"
#include "web/weather_data.h"
#include "widgets/app_module.h"
#include "widgets/help.h"

namespace {

std::string Environment(const char* Name) {
    const char* value = std::getenv(Name);
    return value != nullptr ? std::string(value) : std::string();
}

// The viewer's three start-up warnings are switched off for both of its
// editions; a value that cannot be written is skipped.
void SilenceViewerWarnings() {
    for (const char* key :
         {"Software\\Google\\Google Earth Plus", "Software\\Google\\Google Earth"}) {
        for (const char* name : {"renderWarning-DXforceOGL", "renderWarning-DXunknownCard",
                                 "renderWarning-OGLsoftwareEmulated"}) {
            WriteCurrentUserInteger(key, name, 0);
        }
    }
}

// Creates one module after its log line. A module that fails to start is
// reported in the error box and the start goes on with the others.
template <typename Make>
void Create(const char* LogLine, qv::DialogService& Dialogs, Make&& MakeIt) {
    Log(LogLine);
    try {
        MakeIt();
    } catch (const std::exception& e) {
        Dialogs.messageDialog(qv::MessageKind::Error, e.what());
    }
}

}  // namespace

TProgramSettings TProgramSettings::FromEnvironment(const std::string& ProgramFileDir) {
    TProgramSettings s;
    const std::string folder = Environment("QUORVANE_PROGRAM_FOLDER");
    s.ProgramDir = AddSlash(folder.empty() ? ProgramFileDir : folder);
    const std::string lock = Environment("QUORVANE_LOCK_FOLDER");
    s.LockFolder = lock.empty() ? qv::InstanceLock::DefaultFolder() : lock;
    s.RegistryFile = Environment("QUORVANE_REGISTRY_FILE");
    return s;
}

int RunMainProgram(int argc, char** argv) {
    const TProgramSettings settings =
        TProgramSettings::FromEnvironment(AppDirOf(RunningProgramPath(), true));
    // Only one copy runs. A second one ends here without a word, before it
    // touches the log that the running copy holds.
    qv::InstanceLock lock(settings.LockFolder, kMainProgramLockName);
    if (!lock.Acquire()) {
        return 0;
    }
    OpenLog(settings.ProgramDir);
    if (!settings.RegistryFile.empty()) {
        SetCurrentUserRegistryFile(settings.RegistryFile);
    }
    SilenceViewerWarnings();

    TQuorvaneApplication app(argc, argv);
    QApplication::setApplicationName("Quorvane 6");
    QApplication::setQuitOnLastWindowClosed(true);

    std::unique_ptr<TfrmQuorvane6> form;
    qv::QtDialogService dialogs([&form]() -> QWidget* { return form.get(); });
    app.SetDialogs(&dialogs);
    qv::ProcessLauncher launcher;
    THelp help;
    THTTP http(dialogs, "Quorvane 6");

    std::unique_ptr<TdmRemoteOpt> remoteOpt;
    std::unique_ptr<TdmApp> appModule;
    std::unique_ptr<TdmQuorvane> dm;
    std::unique_ptr<TdmGESearch> search;
    std::unique_ptr<TQuorvaneWeatherData> weatherData;
    std::unique_ptr<TdmWeather> weather;
    Create("Creating RemoteOpt", dialogs,
           [&] { remoteOpt = std::make_unique<TdmRemoteOpt>(http, settings.ProgramDir); });
    Create("Creating dmApp", dialogs, [&] { appModule = std::make_unique<TdmApp>(); });
    // Without its database the program cannot work: one message, then the
    // program ends before any window exists.
    Log("Creating dm");
    dm = StartDataModule(settings.ProgramDir,
                         AppDirOf(RunningProgramPath(), true) + kDeliveredDatabaseFile, dialogs);
    if (!dm) {
        CloseLog();
        return 1;
    }
    Create("Creating Search", dialogs, [&] {
        if (remoteOpt) {
            search = std::make_unique<TdmGESearch>(*remoteOpt, http);
        }
    });
    Create("Creating Weather", dialogs, [&] {
        if (!dm) {
            return;
        }
        weatherData = std::make_unique<TQuorvaneWeatherData>(*dm);
        weather = std::make_unique<TdmWeather>(*weatherData, http, TWeatherPages{}, nullptr,
                                               PutWeatherPageOnClipboard);
    });
    if (!remoteOpt || !appModule || !dm) {
        // Without these the window has nothing to work with; the error was shown.
        return 1;
    }
    Create("Creating Form", dialogs, [&] {
        form = std::make_unique<TfrmQuorvane6>(TFrameServices{
            *dm, dialogs, http, *remoteOpt, launcher, *appModule, settings.ProgramDir});
    });
    if (!form) {
        return 1;
    }
    // The pages' contents, the period dialog among them, and the earth view.
    Log("Creating Per");
    auto areas = std::make_unique<TPageAreas>(
        *form,
        TPageAreaServices{*dm, dialogs, http, *remoteOpt, launcher, weather.get(), search.get()});
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form.get(),
                     [&form](QSessionManager&) { form->WMQueryEndSession(); });
    Log("Forms created");
    if (const QScreen* screen = form->screen()) {
        // Centred on the screen.
        form->move(screen->availableGeometry().center() - form->rect().center());
    }
    form->show();
    const int code = QApplication::exec();
    areas.reset();
    form.reset();
    CloseLog();
    return code;
}
