// The earth-view check utility Orbisk: one copy at a time.
//
// Environment, for tests that start the program: QUORVANE_PROGRAM_FOLDER
// names the program folder (default: this program's own folder),
// QUORVANE_LOCK_FOLDER the folder of the single-instance locks (default: the
// user's runtime folder) and QUORVANE_REGISTRY_FILE the per-user key/value
// store (default: the user's own), as for the main program.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <string>

#include "gecheck/orbisk_window.h"
#include "platform/desktop.h"
#include "platform/instance_lock.h"
#include "platform/launcher.h"
#include "platform/qtdialogs.h"
#include "services/app_info.h"
#include "services/log.h"
#include "services/program_paths.h"

int main(int argc, char** argv) {
    // Without a desktop it says so in plain words rather than ending in
    // Qt's abort, before it takes its lock or opens the log.
    if (qv::ReportNoDesktop("Orbisk")) {
        return 1;
    }
    // Two copies would download and run the same installer at once.
    qv::InstanceLock lock(
        EnvironmentFolder("QUORVANE_LOCK_FOLDER", qv::InstanceLock::DefaultFolder()),
        kOrbiskLockName);
    if (!lock.Acquire()) {
        return 0;
    }
    // A display found above that Qt cannot use after all ends it in the
    // same plain words.
    qv::PlatformStartGuard platform("Orbisk");
    QApplication app(argc, argv);
    platform.Started();
    QApplication::setApplicationName("Orbisk");
    const std::string appDir =
        AddSlash(EnvironmentFolder("QUORVANE_PROGRAM_FOLDER", TAppInfo().GetAppDir(true)));
    OpenLog(appDir);
    int result = 0;
    {
        qv::QtDialogService dialogs;
        qv::ProcessLauncher launcher;
        THTTP http(dialogs, "Check Google Earth");
        TfrmOrbisk frmOrbisk({.Dialogs = dialogs,
                              .Launcher = launcher,
                              .HTTP = http,
                              .AppDir = appDir,
                              .RegistryFile = EnvironmentFolder("QUORVANE_REGISTRY_FILE", ""),
                              .Terminate = [] { QCoreApplication::quit(); }});
        if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
            QRect frame = frmOrbisk.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            frmOrbisk.move(frame.topLeft());
        }
        frmOrbisk.show();
        result = QApplication::exec();
    }
    CloseLog();
    return result;
}
