#pragma once

#include <string>
#include <string_view>

#include "datastore/AppInfo.h"
#include "web/uHTTP.h"

class TdmRemoteOpt;
namespace qv {
class DialogService;
class Launcher;
}  // namespace qv

// Coordinate texts: latitudes and longitudes as people read and type them.
//
// Accepted input, blanks anywhere and letters in any case: decimal degrees
// ("45.5"), degrees and minutes ("45:30", "45:30:"), or degrees, minutes and
// seconds ("45:30:36.5"), each with at most one hemisphere letter anywhere
// ("n", "s" for latitudes; "e", "w" for longitudes). Only the letter "s" or
// "w" makes a value negative: a minus sign is dropped. The decimal separator
// is always "." whatever the machine's locale.

// A latitude or longitude that is not set or not valid.
inline constexpr double kNoCoordinate = 1000.0;

// Degrees, positive north, within -90..90; kNoCoordinate for any other text.
double StrToLatitude(std::string_view Text);
// Degrees, positive east, within -180..180; kNoCoordinate for any other text.
double StrToLongitude(std::string_view Text);

bool ValidLatitude(std::string_view Text);
bool ValidLongitude(std::string_view Text);

// "DD:MM:S.SS" and "DDD:MM:S.SS", rounded to hundredths of a second, with a
// leading "N"/"S" or "E"/"W" when WithLetter is set (45.5 gives "N45:30:0.00",
// 5.25 gives "005:15:0.00"). Empty for kNoCoordinate and for any value that
// is no coordinate (not finite or beyond the pole or the date line).
std::string LatitudeToStr(double Value, bool WithLetter);
std::string LongitudeToStr(double Value, bool WithLetter);

// The upgrade check.

// The file name that a download from URL is stored under: the last segment
// of the address's path (query and fragment left out), accepted only as a
// plain file name of letters, digits, ".", "_" and "-" that is neither "."
// nor ".."; empty otherwise.
std::string SafeURLFileName(const std::string& URL);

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

// When the remote option "VMR" differs from the program's own version (as
// text: any difference counts), downloads the installer named by "Download"
// into the program folder with OnProgress, checks it against
// "DownloadSHA256", asks whether to upgrade and, on Yes, starts it without
// waiting. True when the user agreed and the installer was handed to the
// launcher; the caller then refreshes the remote options and ends.
bool ExecuteUpgrade(const TUpgradeContext& Context, THTTP::TProgressEvent OnProgress);
