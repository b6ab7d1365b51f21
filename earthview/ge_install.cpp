#include "earthview/ge_install.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include "earthview/ge_panel.h"
#include "earthview/viewer_check.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "services/log.h"
#include "services/program_paths.h"
#include "services/registry_store.h"
#include "web/remote_options.h"
#include "web/site_config.h"
#include "web/upgrade.h"

namespace {

TRemoteOptionReader OptionsOf(const TdmRemoteOpt& RemoteOpt) {
    return [&RemoteOpt](const std::string& Name) { return RemoteOpt.GetRemoteOption(Name); };
}

bool FileExists(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// Whether the setup program at Path matches "GESHA256"; when it does not,
// or no checksum is given, the user is told, and a mismatching file goes.
bool InstallerChecks(const TGEInstallContext& Context, const std::string& Path) {
    const std::string checksum = SHA256ChecksumOf(Context.RemoteOpt.GetRemoteOption("GESHA256"));
    if (checksum.empty()) {
        Context.Dialogs.messageDialog(qv::MessageKind::Warning, kGENoChecksumText);
        return false;
    }
    if (FileSHA256(Path) != checksum) {
        QFile::remove(QString::fromStdString(Path));
        Context.Dialogs.messageDialog(qv::MessageKind::Error, kGEChecksumMismatchText);
        return false;
    }
    return true;
}

}  // namespace

std::string GEViewerFile(const TdmRemoteOpt& RemoteOpt) {
    return EarthViewerFile(OptionsOf(RemoteOpt));
}

std::function<std::unique_ptr<IEarthApplication>()> InstalledViewer(const TdmRemoteOpt& RemoteOpt) {
    return [&RemoteOpt] { return PluginConnector(GEViewerFile(RemoteOpt))(); };
}

bool GEInstalled(const TdmRemoteOpt& RemoteOpt) {
    return EarthViewerInstalled(OptionsOf(RemoteOpt), [](const std::string& File) {
        return TAppInfo().GetMajorVersion(File);
    });
}

std::string GoogleEarthExePath() {
    const std::string path =
        AddSlash(ReadCurrentUserString("\\Software\\Google\\Google Earth Plus", "InstallDir", "")) +
        "googleearth.exe";
    return FileExists(path) ? path : std::string();
}

std::string GEInstallerPath(const TGEInstallContext& Context) {
    return Context.AppDir + SafeURLFileName(Context.RemoteOpt.GetRemoteOption("GEDownload"));
}

bool GEDownloadConfigured(const TdmRemoteOpt& RemoteOpt) {
    return SiteConfigured(RemoteOpt.GetRemoteOption("GEDownload"));
}

bool DownloadGoogleEarth(const TGEInstallContext& Context, THTTP::TProgressEvent OnProgress) {
    if (!GEDownloadConfigured(Context.RemoteOpt)) {
        Log("DownloadGoogleEarth: the download is not configured");
        return false;
    }
    const std::string address = Context.RemoteOpt.GetRemoteOption("GEDownload");
    // An address that names no plain file gives the bare folder, where
    // nothing can be stored: it fails as any download does.
    if (SafeURLFileName(address).empty()) {
        Log("DownloadGoogleEarth: the address names no plain file");
        Context.HTTP.ShowNetworkMessage();
        return false;
    }
    // Nothing is fetched that could not be checked.
    const std::string checksum = SHA256ChecksumOf(Context.RemoteOpt.GetRemoteOption("GESHA256"));
    if (checksum.empty()) {
        Context.Dialogs.messageDialog(qv::MessageKind::Warning, kGENoChecksumText);
        return false;
    }
    // The setup delivered with the program lies under the same name: it
    // gives way only to a download that arrived whole and matches.
    switch (DownloadChecked(Context.HTTP, address, GEInstallerPath(Context), checksum, false,
                            std::move(OnProgress))) {
        case TCheckedDownload::Stored:
            return true;
        case TCheckedDownload::Mismatch:
            Context.Dialogs.messageDialog(qv::MessageKind::Error, kGEChecksumMismatchText);
            return false;
        case TCheckedDownload::Failed:
            break;
    }
    return false;
}

void InstallGoogleEarth(const TGEInstallContext& Context) {
    try {
        const std::string path = GEInstallerPath(Context);
        if (!FileExists(path) || !InstallerChecks(Context, path)) {
            return;
        }
        const QString file = QString::fromStdString(path);
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner);
        RunAndWait(Context.Launcher, path, "");
    } catch (...) {
        // Installing is an offer: whatever goes wrong, the start goes on.
    }
}

bool RunAndWait(qv::Launcher& Launcher, const std::string& FileName, const std::string& Params) {
    if (!FileExists(FileName)) {
        return false;
    }
    return Launcher.runAndWait(
        FileName, Params.empty() ? std::vector<std::string>{} : std::vector<std::string>{Params});
}

void CheckGEAtStart(const TGEInstallContext& Context, const TGEStartHost& Host) {
    Log("Checking GE");
    if (GEInstalled(Context.RemoteOpt)) {
        return;
    }
    // Without a download site the offer could only fail: it is not made.
    if (!GEDownloadConfigured(Context.RemoteOpt)) {
        Log(kGEDownloadNotConfiguredText);
        Host.SetStatus(kGEDownloadNotConfiguredText);
        return;
    }
    if (Context.Dialogs.messageDialog(qv::MessageKind::Confirmation, kGEInstallQuestion) !=
        qv::DialogAnswer::Yes) {
        return;
    }
    Host.SetProgress(0);
    Host.SetExpectedSize(15000000);
    Host.SetStatus("Downloading Google Earth...");
    Host.SetBusyCursor(true);
    Host.EnablePages(false);
    const bool downloaded = DownloadGoogleEarth(Context, Host.DownloadProgress);
    Host.EnablePages(true);
    Host.SetBusyCursor(false);
    Host.SetProgress(0);
    Host.SetStatus("Idle.");
    if (downloaded) {
        InstallGoogleEarth(Context);
    }
}
