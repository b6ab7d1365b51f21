#include "program_entry.h"

#include <QDialog>
#include <QSessionManager>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "main_window.h"
#include "platform/desktop.h"
#include "platform/instance_lock.h"
#include "platform/launcher.h"
#include "platform/qtdialogs.h"
#include "platform/termination_signals.h"
#include "quorvane_application.h"
#include "quorvane_program.h"
#include "services/app_info.h"
#include "services/log.h"
#include "services/program_paths.h"
#include "services/registry_store.h"
#include "widgets/help.h"

namespace {

std::string Environment(const char* Name) {
    const char* value = std::getenv(Name);
    return value != nullptr ? std::string(value) : std::string();
}

// The lines of a text, without empty ones.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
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

}  // namespace

TProgramSettings TProgramSettings::FromEnvironment(const std::string& ProgramFileDir) {
    TProgramSettings s;
    const std::string folder = Environment("QUORVANE_PROGRAM_FOLDER");
    s.ProgramDir = AddSlash(folder.empty() ? ProgramFileDir : folder);
    const std::string lock = Environment("QUORVANE_LOCK_FOLDER");
    s.LockFolder = lock.empty() ? qv::InstanceLock::DefaultFolder() : lock;
    s.RegistryFile = Environment("QUORVANE_REGISTRY_FILE");
    s.EarlierProgramDir = Environment("QUORVANE_EARLIER_PROGRAM_FOLDER");
    return s;
}

int RunMainProgram(int argc, char** argv) {
    // Without a desktop the program says so in plain words, before it
    // touches anything, rather than ending in Qt's abort.
    if (qv::ReportNoDesktop("Quorvane6")) {
        return 1;
    }
    const TProgramSettings settings =
        TProgramSettings::FromEnvironment(AppDirOf(RunningProgramPath(), true));
    // Only one copy runs. A second one ends here without a word, before it
    // touches the log that the running copy holds.
    qv::InstanceLock lock(settings.LockFolder, kMainProgramLockName);
    if (!lock.Acquire()) {
        return 0;
    }
    int code = 0;
    {
        // A display found above that Qt cannot use after all ends the
        // program in the same plain words, before the log or the registry is
        // touched.
        qv::PlatformStartGuard platform("Quorvane6");
        TQuorvaneApplication app(argc, argv);
        platform.Started();
        OpenLog(settings.ProgramDir);
        if (const std::string stops = Environment("QUORVANE_STOP_AT_LOG_LINES"); !stops.empty()) {
            StopAtLogLines(Lines(stops));
        }
        if (!settings.RegistryFile.empty()) {
            SetCurrentUserRegistryFile(settings.RegistryFile);
        }
        SilenceViewerWarnings();

        QApplication::setApplicationName("Quorvane 6");
        QApplication::setQuitOnLastWindowClosed(true);

        std::unique_ptr<TQuorvaneProgram> program;
        qv::QtDialogService dialogs([&program]() -> QWidget* {
            return program && program->Created() ? &program->Form() : nullptr;
        });
        app.SetDialogs(&dialogs);
        qv::ProcessLauncher launcher;
        THelp help;
        // `kill` and Ctrl+C end the program as the session's end does, from
        // before the database is opened until the program has let go of it
        // (a second request meanwhile changes nothing). While the program is
        // being made, a request closes a box it shows (answered with no
        // button), and the program ends once it is made; with the window,
        // the window ends the session.
        qv::TerminationSignals ending([&program](int) {
            if (program && program->Created()) {
                program->Form().EndSession();
            } else if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                box->reject();
            }
        });
        TProgramParts parts(settings.ProgramDir, dialogs, launcher);
        parts.EarlierProgramDir = settings.EarlierProgramDir;
        program = std::make_unique<TQuorvaneProgram>(std::move(parts));
        if (!program->Created()) {
            code = 1;  // the error was shown
        } else {
            TfrmQuorvane6& form = program->Form();
            QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                             [&form](QSessionManager&) { form.WMQueryEndSession(); });
            Log("Forms created");
            // Asked to end while it was made: nothing was shown or changed.
            if (!ending.Requested()) {
                program->Show();
                code = QApplication::exec();
            }
        }
        Log("Closing down");
        program.reset();
        CloseLog();
        // Nothing of the program's is open any more.
        ending.ExitOnFurtherSignals(code);
    }
    return code;
}
