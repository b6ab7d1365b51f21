#pragma once

#include <functional>
#include <memory>
#include <string>

#include "earthview/viewer_interface.h"
#include "services/app_info.h"
#include "web/http.h"

class TdmRemoteOpt;
namespace qv {
class DialogService;
class Launcher;
}  // namespace qv

// Whether the earth viewer is installed, fetching and running its setup
// program.

// The question at start-up while the viewer is missing.
inline constexpr const char* kGEInstallQuestion =
    "Google Earth 4+ is not installed on your computer.\r\nWithout it some important functions "
    "of Quorvane are disabled.\r\nInstall Google Earth now?";
// Told when the remote options give no checksum for the viewer's setup.
inline constexpr const char* kGENoChecksumText =
    "The Google Earth installer cannot be checked: the remote options give no checksum for "
    "it.\r\nNothing was started.";
// Told when the setup program does not match its checksum.
inline constexpr const char* kGEChecksumMismatchText =
    "The downloaded Google Earth installer does not match its checksum. It may be damaged or "
    "altered, so it was deleted and not started.\r\nPlease try again later.";

// What installing works with. The folder defaults to the running program's.
struct TGEInstallContext {
    const TdmRemoteOpt& RemoteOpt;
    THTTP& HTTP;
    qv::DialogService& Dialogs;
    qv::Launcher& Launcher;
    // The program folder, with its trailing separator: the setup is stored
    // there.
    std::string AppDir = TAppInfo().GetAppDir(true);
};

// The viewer's file as the registry and the remote options name it
// ("GEDirKey", "GEDirName", "GEFile"); empty when the folder is not set.
std::string GEViewerFile(const TdmRemoteOpt& RemoteOpt);
// Connects to the viewer that the registry names at the moment of
// connecting, so that a viewer installed while the program runs is found.
std::function<std::unique_ptr<IEarthApplication>()> InstalledViewer(const TdmRemoteOpt& RemoteOpt);
// True when the viewer's file exists and its major version is at least the
// remote option "GEVersion" (4 when that is not a number).
bool GEInstalled(const TdmRemoteOpt& RemoteOpt);
// The fixed place of a viewer to start again ("InstallDir" under
// "\Software\Google\Google Earth Plus", file "googleearth.exe"); empty when
// there is no such file.
std::string GoogleEarthExePath();
// The setup program's local path: the program folder and the plain file
// name that ends the "GEDownload" address (empty name: the bare folder).
std::string GEInstallerPath(const TGEInstallContext& Context);
// Whether the "GEDownload" address names a site (web/site_config.h): without
// one the setup is neither offered nor fetched.
bool GEDownloadConfigured(const TdmRemoteOpt& RemoteOpt);
// Fetches the setup program into its local path, not silently; nothing is
// requested when the download is not configured or the remote option
// "GESHA256" gives no checksum to check it against (the user is told). True
// when it arrived and matches "GESHA256"; only then does it take the place
// of a setup program already there (the one delivered with the program).
// A download that does not match is deleted and the user told.
bool DownloadGoogleEarth(const TGEInstallContext& Context, THTTP::TProgressEvent OnProgress);
// Runs the setup program at its local path and waits for it, when it is
// there and matches its checksum; every failure is swallowed.
void InstallGoogleEarth(const TGEInstallContext& Context);
// Starts FileName with Params (none when empty) and waits for it while the
// event loop runs; false at once when it could not be started.
bool RunAndWait(qv::Launcher& Launcher, const std::string& FileName, const std::string& Params);

// The main window's side of the start-up checks.
struct TGEStartHost {
    std::function<void(const std::string&)> SetStatus;
    std::function<void(int)> SetProgress;
    std::function<void(bool)> EnablePages;
    std::function<void(bool)> SetBusyCursor;
    // The size the download's progress is measured against.
    std::function<void(int)> SetExpectedSize;
    THTTP::TProgressEvent DownloadProgress;
};

// "Checking GE": offers the viewer's setup while it is missing; on Yes
// downloads it (with progress, the pages disabled) and runs it. Without a
// configured download there is no offer: the status bar and the log say so.
void CheckGEAtStart(const TGEInstallContext& Context, const TGEStartHost& Host);
