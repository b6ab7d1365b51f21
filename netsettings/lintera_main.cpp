// The network-settings utility Lintera: one copy at a time.
//
// Environment, for tests that start the program: QUORVANE_PROGRAM_FOLDER
// names the program folder (default: this program's own folder) and
// QUORVANE_LOCK_FOLDER the folder of the single-instance locks (default: the
// user's runtime folder).
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <string>

#include "datastore/program_database.h"
#include "netsettings/lintera_window.h"
#include "platform/desktop.h"
#include "platform/instance_lock.h"
#include "platform/qtdialogs.h"
#include "services/app_info.h"
#include "services/program_paths.h"

int main(int argc, char** argv) {
    // Without a desktop it says so in plain words rather than ending in
    // Qt's abort, before it takes its lock or opens the database.
    if (qv::ReportNoDesktop("Lintera")) {
        return 1;
    }
    const std::string lockFolder =
        EnvironmentFolder("QUORVANE_LOCK_FOLDER", qv::InstanceLock::DefaultFolder());
    qv::InstanceLock lock(lockFolder, kLinteraLockName);
    if (!lock.Acquire()) {
        return 0;  // another copy runs
    }
    // A display found above that Qt cannot use after all ends it in the
    // same plain words.
    qv::PlatformStartGuard platform("Lintera");
    QApplication app(argc, argv);
    platform.Started();
    QApplication::setApplicationName("Lintera");
    qv::QtDialogService dialogs;
    THTTP http(dialogs, "Lintera");
    TfrmLintera frmLintera(
        {.Dialogs = dialogs,
         .HTTP = http,
         .AppDir =
             AddSlash(EnvironmentFolder("QUORVANE_PROGRAM_FOLDER", TAppInfo().GetAppDir(true))),
         .LockFolder = lockFolder,
         .Sites = {},
         .DeliveredDatabase = TAppInfo().GetAppDir(true) + kDeliveredDatabaseFile});
    frmLintera.FormCreate();
    if (frmLintera.Refused()) {
        return 0;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        frmLintera.adjustSize();
        QRect frame = frmLintera.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        frmLintera.move(frame.topLeft());
    }
    frmLintera.show();
    return QApplication::exec();
}
