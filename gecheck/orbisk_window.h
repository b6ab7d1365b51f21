#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "web/http.h"
#include "web/remote_options.h"

namespace Ui {
class TfrmOrbisk;
}
namespace qv {
class DialogService;
class Launcher;
}  // namespace qv

inline constexpr const char* kOrbiskLockName = "Orbisk";

inline constexpr const char* kInstallGEQuestion =
    "Quorvane offers advanced functions if you have the latest version of Google Earth installed "
    "on your computer. It appears that you do not have it. Install Google Earth now?";
// Told when the remote options give no SHA-256 checksum (64 hexadecimal
// digits) for the installer: nothing is downloaded or started.
inline constexpr const char* kGENoChecksumText =
    "The Google Earth installer cannot be checked: the upgrade information gives no checksum "
    "for it.\r\nNothing was installed.";
// Told when the installer could not be fetched because no answer came (nor
// the remote options from the web site, when they were needed for its
// checksum).
inline constexpr const char* kGEConnectionFailedText =
    "The Google Earth installer could not be downloaded: the connection failed.\r\nCheck the "
    "internet connection, then try again. Nothing was installed.";
// Told when the download site answered that it has no such installer (404).
inline constexpr const char* kGENotOnSiteText =
    "The Google Earth installer could not be downloaded: the download site answered that it "
    "has no such file.\r\nInstall Quorvane's program folder again, which brings the installer "
    "with it, then run this check again. Nothing was installed.";
// Told when the maker's site answered that it has no remote options (404)
// and the local ones give no checksum for the installer.
inline constexpr const char* kGEOptionsNotOnSiteText =
    "The Google Earth installer cannot be checked: the maker's site answered that it has no "
    "upgrade information.\r\nInstall Quorvane's program folder again, which brings the "
    "installer with it, then run this check again. Nothing was installed.";
// Told when the installer does not match its checksum: it was deleted, and
// the program folder brings an intact one.
inline constexpr const char* kGEChecksumMismatchText =
    "The Google Earth installer does not match its checksum. It may be damaged or altered, so "
    "it was deleted and not started.\r\nInstall Quorvane's program folder again, which brings "
    "an intact installer, then run this check again.";
// What is told when a request of the installer (Options false) or of the
// remote options that give its checksum (Options true) failed, by the status
// of the site's answer (THTTP::LastStatus, 0 when none came).
std::string GEDownloadFailedText(long Status, bool Options);

// The size the installer is taken to have, for the progress bar.
inline constexpr std::int64_t kGEInstallerBytes = 15000000;

// What the window works with.
struct TOrbiskContext {
    qv::DialogService& Dialogs;
    // Runs the installer and waits for it.
    qv::Launcher& Launcher;
    // Every request goes through it, silently; its connection settings stay
    // the built-in ones.
    THTTP& HTTP;
    // The program folder, with its trailing separator: "quorvane.txt" and
    // the downloaded installer.
    std::string AppDir;
    // The current user's registry file; empty for the user's own.
    std::string RegistryFile;
    TRemoteSites Sites = {};
    // Tells the application to end (after the sequence, or when the window
    // is closed, which also ends a waiting download).
    std::function<void()> Terminate;
};

// The small window that checks 300 ms after it was created whether the
// earth viewer is installed in the version that the remote options ask for
// and, when it is not and the user agrees, runs its installer, downloading
// it first when it is not in the program folder. An installer runs only
// when it matches the SHA-256 checksum of the remote options. With neither an
// installer in the folder nor a configured download site (in the local or
// the maker's current options) it asks or fetches nothing more: the window
// says so and stays open until the user closes it.
class TfrmOrbisk : public QWidget {
  public:
    explicit TfrmOrbisk(TOrbiskContext Context, QWidget* parent = nullptr);
    ~TfrmOrbisk() override;
    TfrmOrbisk(const TfrmOrbisk&) = delete;
    TfrmOrbisk& operator=(const TfrmOrbisk&) = delete;

    // The whole sequence; runs once.
    void tmStartTimer();

    // From "quorvane.txt" of the program folder, or from the maker's site
    // over https (the file is not written; without a configured maker's site
    // nothing is requested and the list stays as it is); then a list that is not ours is
    // cleared and the first ten built-in defaults fill the gaps. True when
    // the file or the answer was read. A web copy that fails (or is not
    // ours) leaves the options read before as they were.
    bool LoadRemoteOptions(bool FromFile);
    // The viewer is installed, in at least the major version "GEVersion".
    bool GEOK();
    // The installer lies in the program folder.
    bool GEExists();
    // Downloads the installer into the program folder; nothing is fetched
    // without a checksum to check it against, nor from an address that names
    // no configured site. A failure is told, unless the window was closed.
    bool DownloadGE();
    void HTTPProgress(THTTP& Sender);
    // Runs the installer and waits for it, when it matches its checksum; an
    // installer that does not match is deleted.
    void InstallGE();
    void SetDefaultValue(std::vector<std::string>& List, const std::string& Name,
                         const std::string& Value);
    // The fourteen version entries of FileName, "?" for each that was not
    // read; an empty FileName has none.
    void ReadVersionInfo(std::vector<std::string>& List, const std::string& FileName);

    const std::vector<std::string>& RemoteOpts() const { return FRemoteOpts; }
    // The installer's place: the program folder and the last part of the
    // "GEDownload" address; empty when that names no plain file.
    std::string InstallerPath() const;

    // Fires the sequence 300 ms after the window was created.
    QTimer tmStart;

  protected:
    // FormCloseQuery: the window closes at once; a download that waits
    // ends unfinished, and nothing is installed afterwards.
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate();
    // The viewer is missing and neither its installer nor a download site
    // is there: the window says so in place of its progress, and stays.
    void ShowNotConfigured();
    std::string RemoteOption(const std::string& Name) const;

    std::unique_ptr<Ui::TfrmOrbisk> ui_;
    TOrbiskContext Context_;
    std::vector<std::string> FRemoteOpts;
    bool Ran_ = false;
    bool Closing_ = false;
    // The last web copy of the remote options failed, and the status of the
    // site's answer to it (0 when none came).
    bool WebOptionsFailed_ = false;
    long WebOptionsStatus_ = 0;
};
