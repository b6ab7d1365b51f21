#pragma once

#include <string>

#include "services/app_info.h"
#include "web/http.h"

class TdmRemoteOpt;
namespace qv {
class DialogService;
class Launcher;
}  // namespace qv

// The upgrade check.

// The file name that a download from URL is stored under: the last segment
// of the address's path (query and fragment left out), accepted only as a
// plain file name of letters, digits, ".", "_" and "-" that is neither "."
// nor ".."; empty otherwise.
std::string SafeURLFileName(const std::string& URL);

// A SHA-256 checksum text as 64 lower-case hexadecimal digits (blanks
// around it are no part of it); empty when the text is not one.
std::string SHA256ChecksumOf(const std::string& Text);
// The file's SHA-256 in lower-case hexadecimal; empty when it cannot be read.
std::string FileSHA256(const std::string& FileName);
// How a checked download ended.
enum class TCheckedDownload {
    Stored,    // it arrived whole, matches its checksum and is in its place
    Failed,    // the request failed (the network message unless silent)
    Mismatch,  // it arrived but does not match its checksum: deleted
};
// Downloads URL under a name of its own beside Target ("<Target>.download")
// and puts it in Target's place only once it arrived whole and its SHA-256
// is Checksum (as SHA256ChecksumOf gives it). Whatever fails, Target stays
// as it was (an installer delivered with the program among them), and no
// partial or mismatching download is left.
TCheckedDownload DownloadChecked(THTTP& HTTP, const std::string& URL, const std::string& Target,
                                 const std::string& Checksum, bool Silent,
                                 THTTP::TProgressEvent OnProgress);

// Whether Name (a plain file name) is one of the program's own files in
// AppDir: the programs, the database folder "Data", "quorvane.txt", the log
// files, the help, or any folder there. Compared without regard to case.
bool IsProgramFileName(const std::string& Name, const std::string& AppDir);

// The question before the new installer is started.
inline constexpr const char* kUpgradeQuestion =
    "A new version of Quorvane was found. Upgrading is free of \r\ncharge. Upgrade now?";
// Told when the remote options give no SHA-256 checksum (64 hexadecimal
// digits) for the installer: nothing is downloaded.
inline constexpr const char* kUpgradeNoChecksumText =
    "A new version of Quorvane was found, but its installer cannot be checked: the upgrade "
    "information gives no checksum for it.\r\nNothing was downloaded or started.";
// Told when the downloaded installer does not match its checksum.
inline constexpr const char* kUpgradeChecksumMismatchText =
    "The downloaded installer of the new version of Quorvane does not match its checksum. It "
    "may be damaged or altered, so it was deleted and not started.\r\nPlease try again later.";

// What the upgrade check works with. The folder and the version default to
// the running program's own.
struct TUpgradeContext {
    const TdmRemoteOpt& RemoteOpt;
    THTTP& HTTP;
    qv::DialogService& Dialogs;
    qv::Launcher& Launcher;
    // Where the installer is stored: the program folder, with its trailing
    // separator.
    std::string AppDir = TAppInfo().GetAppDir(true);
    // The program's own version, "major.minor.release".
    std::string VersionText = TAppInfo().GetVersionText("");
};

// Whether the upgrade check has a site: the remote option "Download" (the
// installer's address, by default on the maker's site) names one. Without
// it the check requests nothing and the question whether to check is not
// asked.
bool UpgradeConfigured(const TdmRemoteOpt& RemoteOpt);

// When the remote option "VMR" differs from the program's own version (as
// text: any difference counts) and the upgrade check is configured,
// downloads the installer named by "Download" into the program folder with
// OnProgress (under a name of its own until it is complete and checked; a
// name of the program's own files is refused), checks it against
// "DownloadSHA256", asks whether to upgrade and, on Yes, starts it without
// waiting. True when the user agreed and the installer was handed to the
// launcher; the caller then refreshes the remote options and ends.
bool ExecuteUpgrade(const TUpgradeContext& Context, THTTP::TProgressEvent OnProgress);
