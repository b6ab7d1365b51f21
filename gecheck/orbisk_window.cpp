/*
 * The window of the Orbisk check utility. Shortly after it is built, a single-shot timer loads the
 * remote options, first from the program folder's file and later from the web. It then checks
 * whether the earth viewer is installed. If not, it asks the user, downloads the installer checked
 * against a SHA-256 checksum, verifies the file again and runs it. FRemoteOpts feeds RemoteOption,
 * InstallerPath, DownloadGE and InstallGE alike. WebOptionsFailed_ and WebOptionsStatus_ carry the
 * web fetch's outcome into the download's warning, and Closing_ from closeEvent stops a pending
 * install.
 */
#include "orbisk_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>

#include "earthview/viewer_check.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/textlines.h"
#include "services/log.h"
#include "services/name_value_list.h"
#include "services/registry_store.h"
#include "ui_orbisk_window.h"
#include "web/site_config.h"
#include "web/upgrade.h"

namespace {

// The remote options that this program fills with defaults: the first ten.
constexpr std::size_t kOwnDefaults = 10;

// An empty path is no file, and the file system is not asked.
bool IsFile(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

}  // namespace

// Any status below 400 reads as a failed connection. A status of 503 with Options false gives
// "…could not be downloaded: the download site answered with error 503." with the retry line.
// Options picks the wording for checking the options instead of downloading.
std::string GEDownloadFailedText(long Status, bool Options) {
    if (Status < 400) {
        return kGEConnectionFailedText;
    }
    // The site answered: the file is not there (gone for good, too), or
    // the site failed in another way.
    if (Status == 404 || Status == 410) {
        return Options ? kGEOptionsNotOnSiteText : kGENotOnSiteText;
    }
    return std::string(Options ? "The Google Earth installer cannot be checked: the maker's"
                               : "The Google Earth installer could not be downloaded: the "
                                 "download") +
           " site answered with error " + std::to_string(Status) +
           ".\r\nPlease try again later. Nothing was installed.";
}

// The registry file is switched before anything reads settings. The work waits for the 300 ms
// single-shot timer, so it starts from the event loop that main enters with exec.
TfrmOrbisk::TfrmOrbisk(TOrbiskContext Context, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmOrbisk>()), Context_(std::move(Context)) {
    ui_->setupUi(this);
    // A system menu and a minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // An opacity of 200 out of 255, about 0.78.
    setWindowOpacity(200.0 / 255.0);
    if (!Context_.RegistryFile.empty()) {
        SetCurrentUserRegistryFile(Context_.RegistryFile);
    }
    tmStart.setInterval(300);
    tmStart.setSingleShot(true);
    connect(&tmStart, &QTimer::timeout, this, [this] { tmStartTimer(); });
    FormCreate();
    tmStart.start();
}

TfrmOrbisk::~TfrmOrbisk() = default;

void TfrmOrbisk::FormCreate() {
    Log("Orbisk: Form is created.");
}

std::string TfrmOrbisk::RemoteOption(const std::string& Name) const {
    return RemoteOptionValue(FRemoteOpts, Name);
}

// Ran_ keeps the sequence to one pass, should the timer fire again. Every path ends in Terminate,
// except ShowNotConfigured, which leaves the window open.
void TfrmOrbisk::tmStartTimer() {
    tmStart.stop();
    if (Ran_) {
        return;
    }
    Ran_ = true;
    FRemoteOpts.clear();
    LoadRemoteOptions(true);
    Log("Orbisk: Quorvane.txt loaded");
    // An installed viewer skips everything below and goes straight to Terminate.
    if (!GEOK()) {
        // No installer here and no site to fetch one from, nor a maker's
        // site whose current options might name one: nothing to offer.
        if (!IsFile(InstallerPath()) && !SiteConfigured(RemoteOption("GEDownload")) &&
            !SiteConfigured(RemoteOptionsURL(Context_.Sites))) {
            ShowNotConfigured();
            return;
        }
        const qv::Message question{.text = kInstallGEQuestion,
                                   .caption = "Quorvane Setup",
                                   .icon = qv::MessageIcon::Question,
                                   .buttons = qv::MessageButtons::YesNo,
                                   .topmost = true,
                                   .kind = std::nullopt};
        // Any answer other than Yes ends the program without downloading.
        if (Context_.Dialogs.show(question) != qv::DialogAnswer::Yes) {
            Context_.Terminate();
            return;
        }
        // An installer already in the program folder is not downloaded again. It still goes
        // through InstallGE's checksum check.
        if (!GEExists()) {
            show();
            QCoreApplication::processEvents();
            Log("Loading QuorvaneText from web site");
            // After the web fetch, GEDownload may have changed, so it is checked again below.
            LoadRemoteOptions(false);
            Log("Downloading GE");
            if (!SiteConfigured(RemoteOption("GEDownload"))) {
                ShowNotConfigured();
                return;
            }
            DownloadGE();
        }
        // A window closed during the download installs nothing.
        if (!Closing_ && GEExists()) {
            InstallGE();
        }
    }
    Context_.Terminate();
}

// Returns whether the read itself succeeded. For the local file this is true even when the FileID
// then fails to match and the options are cleared.
bool TfrmOrbisk::LoadRemoteOptions(bool FromFile) {
    bool result = false;
    if (FromFile) {
        QFile file(QString::fromStdString(Context_.AppDir + kRemoteOptionsFileName));
        if (file.exists() && file.open(QIODevice::ReadOnly)) {
            const QByteArray contents = file.readAll();
            if (file.error() == QFileDevice::NoError) {
                FRemoteOpts = qv::splitLines(std::string_view(
                    contents.constData(), static_cast<std::size_t>(contents.size())));
                result = true;
            }
        }
    } else if (SiteConfigured(RemoteOptionsURL(Context_.Sites))) {
        // Over https only: the file names the installer's checksum. What
        // was read before (the local file's values) serves when no copy of
        // ours arrives.
        std::vector<std::string> web;
        result = Context_.HTTP.GetToStrings(RemoteOptionsURL(Context_.Sites), web, true,
                                            TSchemes::HttpsOnly) &&
                 RemoteOptionValue(web, "FileID") == kRemoteOptionsFileID;
        WebOptionsFailed_ = !result;
        WebOptionsStatus_ = Context_.HTTP.LastStatus();
        if (result) {
            FRemoteOpts = std::move(web);
        }
    }
    // This applies to the local file and the web copy alike. Without the expected FileID, only the
    // defaults below remain.
    if (RemoteOption("FileID") != kRemoteOptionsFileID) {
        FRemoteOpts.clear();
    }
    const auto defaults = RemoteOptionDefaults(Context_.Sites);
    // Only the first kOwnDefaults defaults are filled, fewer if the list is shorter.
    // SetDefaultValue leaves entries that are already present alone.
    for (std::size_t i = 0; i < kOwnDefaults && i < defaults.size(); ++i) {
        SetDefaultValue(FRemoteOpts, defaults[i].first, defaults[i].second);
    }
    return result;
}

void TfrmOrbisk::SetDefaultValue(std::vector<std::string>& List, const std::string& Name,
                                 const std::string& Value) {
    SetRemoteOptionDefault(List, Name, Value);
}

// The rule for "installed" lives in EarthViewerInstalled. This window supplies it with option
// lookups and with a reader that returns a file's MajorVersion through this class's own
// ReadVersionInfo.
bool TfrmOrbisk::GEOK() {
    Log("GEOK Entered");
    return EarthViewerInstalled([this](const std::string& Name) { return RemoteOption(Name); },
                                [this](const std::string& File) {
                                    std::vector<std::string> info;
                                    ReadVersionInfo(info, File);
                                    return GetListValue(info, "MajorVersion");
                                });
}

// An empty result means no usable file name came from GEDownload. IsFile then reports no
// installer.
std::string TfrmOrbisk::InstallerPath() const {
    const std::string name = SafeURLFileName(RemoteOption("GEDownload"));
    return name.empty() ? std::string() : Context_.AppDir + name;
}

bool TfrmOrbisk::GEExists() {
    Log("GEExists entered");
    return IsFile(InstallerPath());
}

bool TfrmOrbisk::DownloadGE() {
    Log("Downloading GE");
    const std::string path = InstallerPath();
    if (path.empty() || !SiteConfigured(RemoteOption("GEDownload"))) {
        return false;
    }
    // When the web options failed, the warning names that failure and its HTTP status rather than
    // the missing checksum.
    const std::string checksum = SHA256ChecksumOf(RemoteOption("GESHA256"));
    if (checksum.empty()) {
        // What could not be checked is not fetched.
        Context_.Dialogs.messageDialog(qv::MessageKind::Warning,
                                       WebOptionsFailed_
                                           ? GEDownloadFailedText(WebOptionsStatus_, true)
                                           : std::string(kGENoChecksumText));
        return false;
    }
    // It lands in the program folder only once it arrived whole and matches.
    const TCheckedDownload got =
        DownloadChecked(Context_.HTTP, RemoteOption("GEDownload"), path, checksum, true,
                        [this](THTTP& Sender) { HTTPProgress(Sender); });
    // A mismatch is always reported. A failed download is not reported once the window is closing.
    if (got == TCheckedDownload::Mismatch) {
        Context_.Dialogs.messageDialog(qv::MessageKind::Error, kGEChecksumMismatchText);
    } else if (got == TCheckedDownload::Failed && !Closing_) {
        Context_.Dialogs.messageDialog(qv::MessageKind::Warning,
                                       GEDownloadFailedText(Context_.HTTP.LastStatus(), false));
    }
    return got == TCheckedDownload::Stored;
}

// Example: a total of one eighth of kGEInstallerBytes gives 12.5, which rounds to 12.
void TfrmOrbisk::HTTPProgress(THTTP& Sender) {
    // Rounded half to even; more than the expected size keeps the bar full.
    const double percent =
        std::nearbyint(static_cast<double>(Sender.Total()) * 100.0 / kGEInstallerBytes);
    ui_->prg->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

// The checksum is checked again here because an installer found already in the folder never went
// through DownloadChecked.
void TfrmOrbisk::InstallGE() {
    Log("Installing GE");
    const std::string path = InstallerPath();
    if (!IsFile(path)) {
        return;
    }
    const std::string checksum = SHA256ChecksumOf(RemoteOption("GESHA256"));
    if (checksum.empty()) {
        Context_.Dialogs.messageDialog(qv::MessageKind::Warning, kGENoChecksumText);
        return;
    }
    const QString file = QString::fromStdString(path);
    if (FileSHA256(path) != checksum) {
        // A file that fails the check is removed. GEExists is then false, so a later start
        // downloads the installer afresh.
        QFile::remove(file);
        Context_.Dialogs.messageDialog(qv::MessageKind::Error, kGEChecksumMismatchText);
        return;
    }
    // Started like any program: it needs to be executable.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner);
    // This blocks until the installer ends; tmStartTimer then terminates the program.
    Context_.Launcher.runAndWait(path, {});
}

void TfrmOrbisk::ShowNotConfigured() {
    // It stays open until the user closes it, so that the words are read.
    Log(kGEDownloadNotConfiguredText);
    ui_->labStatus->setWordWrap(true);
    ui_->labStatus->setText(kGEDownloadNotConfiguredText);
    ui_->prg->hide();
    show();
}

// Closing_ is read by tmStartTimer after the download, and by DownloadGE to hold back its failure
// warning.
void TfrmOrbisk::closeEvent(QCloseEvent* event) {
    Closing_ = true;
    event->accept();
    Context_.Terminate();
}
