#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "web/sites.h"

class THTTP;

// The remote-options file: settings that the maker may change after the
// programs were shipped (newest version, installer addresses, where Google
// Earth lives, the map search), one name=value entry per line.
inline constexpr const char* kRemoteOptionsFileName = "quorvane.txt";
// The value of "FileID" that makes a file ours (compared with regard to case).
inline constexpr const char* kRemoteOptionsFileID = "Quorvane upgrade info";

// Where the outside files live: scheme and host (and port), without a final
// "/". The defaults are set when the build is configured (web/sites.h); tests
// pass their own. An empty site is one the build was not given.
struct TRemoteSites {
    // The maker's site: the remote-options file and the program installer.
    std::string Maker = kMakerSite;
    // The download server of the Google Earth installer.
    std::string GEDownload = kGEDownloadSite;
    // The map search that answers a place name with KML.
    std::string MapSearch = kMapSearchSite;
};

// The address of the maker's current remote-options file.
std::string RemoteOptionsURL(const TRemoteSites& Sites);

// The thirteen built-in defaults (name, value), in the order they are filled.
// The address of a site that is empty is empty too, so that it counts as
// missing.
std::vector<std::pair<std::string, std::string>> RemoteOptionDefaults(const TRemoteSites& Sites);

// Rules of a list of name=value lines, shared by every reader of the file.
// The name is the text before the first "=" (compared without regard to
// case), the value everything after it, blanks included; the first line of
// a name counts, lines without "=" never match, and an empty value counts as
// missing.
std::string RemoteOptionValue(const std::vector<std::string>& Options, const std::string& Name);
// Fills Name with Value when its value is missing: an entry with an empty
// value is replaced in place, a missing one is appended. A value that is
// there is never changed.
void SetRemoteOptionDefault(std::vector<std::string>& Options, const std::string& Name,
                            const std::string& Value);

// The maker's current remote-options file, as every refresh of the local
// file takes it: over https (the server's certificate checked), within the
// limits of a text request (THTTPLimits: time and size), and only when the
// answer is one (its "FileID"). Its text, or none: nothing configured, a
// failed request (which shows the network message unless Silent), or an
// answer that is no options file, such as a proxy's or a captive portal's
// page.
std::optional<std::string> FetchRemoteOptions(THTTP& HTTP, const TRemoteSites& Sites, bool Silent);
// Replaces FileName with Text, whole or not at all; false when it could not
// be written (then the file that was there stays).
bool ReplaceRemoteOptionsFile(const std::string& FileName, const std::string& Text);

// The main program's remote options: "quorvane.txt" of the program folder,
// read once at creation. When the file exists, entries it lacks take the
// built-in defaults, and a file that is not ours is replaced by them; without
// the file every option reads empty until the program ends.
class TdmRemoteOpt {
  public:
    // AppDir: the program folder with its trailing separator.
    TdmRemoteOpt(THTTP& HTTP, const std::string& AppDir, TRemoteSites Sites = {});
    TdmRemoteOpt(const TdmRemoteOpt&) = delete;
    TdmRemoteOpt& operator=(const TdmRemoteOpt&) = delete;

    // The value of the entry Name; empty when there is none.
    std::string GetRemoteOption(const std::string& Name) const;
    void SetDefaultValue(const std::string& Name, const std::string& Value);

    // Replaces the local file with the maker's current one (FetchRemoteOptions)
    // and reloads the list, without defaults. A failed request shows the
    // network message; it, or an answer that is no options file, leaves the
    // file that was there, and the list, as they were. Without a configured
    // maker's site nothing is requested and nothing changes.
    void DownloadOptions();

    const TRemoteSites& Sites() const { return Sites_; }

    // The entries of the file, as lines name=value.
    std::vector<std::string> Options;
    // The program folder followed by "quorvane.txt".
    const std::string OptionsFile;

  private:
    void DataModuleCreate();
    void SetDefaults();

    THTTP& HTTP_;
    const TRemoteSites Sites_;
};
