/*
 * Keeps the remote options as "Name=Value" lines, loaded from a file in the program directory,
 * completed with built-in defaults and refreshed from the maker's site. Construction loads the
 * file only when it exists, then runs SetDefaults. SetDefaults drops every entry when the FileID
 * differs and fills in each missing or empty value. DownloadOptions fetches the file over https
 * only and accepts it only when it carries the expected FileID. It then replaces both the lines in
 * memory and the file. Names are matched without regard to case, and a value is everything after
 * the first "=".
 */
#include "web/remote_options.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/textlines.h"
#include "services/log.h"
#include "web/http.h"
#include "web/site_config.h"

namespace {

// The first line whose name is Name.
std::vector<std::string>::const_iterator findEntry(const std::vector<std::string>& Options,
                                                   std::string_view Name) {
    // A line without "=" never matches, and the first match wins, so later duplicates are ignored.
    // For example, "vmr=6.1.0" matches the name "VMR".
    return std::find_if(Options.begin(), Options.end(), [Name](const std::string& line) {
        const auto equals = line.find('=');
        return equals != std::string::npos &&
               qv::EqualsNoCase(std::string_view(line).substr(0, equals), Name);
    });
}

// The address of Path on Site; none (an empty value, which counts as
// missing) when the build was given no such site.
std::string siteAddress(const std::string& Site, const char* Path) {
    // With no site, the entry counts as missing.
    return Site.empty() ? std::string() : Site + Path;
}

// The line must contain "=". Later "=" characters stay in the value, so "...&output=kml" is kept
// whole.
std::string valueOf(const std::string& line) {
    return line.substr(line.find('=') + 1);
}

// The file's lines; nothing when it cannot be read.
std::optional<std::vector<std::string>> loadLines(const std::string& fileName) {
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray contents = file.readAll();
    // An error after opening, such as a partial read, also yields nothing, so truncated contents
    // are never used.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return qv::splitLines(std::string_view(contents.constData(), contents.size()));
}

}  // namespace

std::string RemoteOptionsURL(const TRemoteSites& Sites) {
    return Sites.Maker + "/quorvane.txt";
}

std::vector<std::pair<std::string, std::string>> RemoteOptionDefaults(const TRemoteSites& Sites) {
    // The order here is the order in which missing entries are appended.
    return {
        {"FileID", kRemoteOptionsFileID},
        {"VMR", "6.1.0"},
        {"GEVersion", "4"},
        {"Download", siteAddress(Sites.Maker, "/download/quorvane6setup.exe")},
        {"GEDirKey", "Software\\Google\\Google Earth Plus"},
        {"GEDirName", "InstallDir"},
        {"GEVersionKey", "Software\\Google\\Google Earth Plus"},
        {"GEVersionName", "MajorVersion"},
        {"GEFile", "googleearth.exe"},
        {"GEDownload", siteAddress(Sites.GEDownload, "/earth/GE4/GoogleEarthWin.exe")},
        {"GESearchKey", "\\Software\\Google\\CustomSearch\\GoogleEarth"},
        {"GESearchName", "Url"},
        {"DefaultGESearch", siteAddress(Sites.MapSearch, "/maps?q={query}&output=kml")},
    };
}

std::string RemoteOptionValue(const std::vector<std::string>& Options, const std::string& Name) {
    const auto entry = findEntry(Options, Name);
    return entry == Options.end() ? std::string() : valueOf(*entry);
}

void SetRemoteOptionDefault(std::vector<std::string>& Options, const std::string& Name,
                            const std::string& Value) {
    const auto entry = findEntry(Options, Name);
    // A missing name is appended, an empty value is replaced where it stands, and a non-empty
    // value is kept. The new line uses Name's spelling, so "gefile=" becomes
    // "GEFile=googleearth.exe".
    if (entry == Options.end()) {
        Options.push_back(Name + "=" + Value);
    } else if (valueOf(*entry).empty()) {
        // findEntry returns a const_iterator, so the position is turned into an index before the
        // line is written.
        Options[static_cast<std::size_t>(entry - Options.cbegin())] = Name + "=" + Value;
    }
}

TdmRemoteOpt::TdmRemoteOpt(THTTP& HTTP, const std::string& AppDir, TRemoteSites Sites)
    : OptionsFile(AppDir + kRemoteOptionsFileName), HTTP_(HTTP), Sites_(std::move(Sites)) {
    DataModuleCreate();
}

void TdmRemoteOpt::DataModuleCreate() {
    // Without the file, nothing is loaded and no defaults are added.
    if (!QFileInfo(QString::fromStdString(OptionsFile)).isFile()) {
        return;
    }
    // A file that cannot be read counts as one without entries.
    Options = loadLines(OptionsFile).value_or(std::vector<std::string>{});
    SetDefaults();
}

void TdmRemoteOpt::SetDefaults() {
    // A file with another FileID keeps none of its values, and the defaults below then rebuild
    // every entry, FileID included.
    if (GetRemoteOption("FileID") != kRemoteOptionsFileID) {
        Options.clear();
    }
    for (const auto& [name, value] : RemoteOptionDefaults(Sites_)) {
        SetDefaultValue(name, value);
    }
}

std::string TdmRemoteOpt::GetRemoteOption(const std::string& Name) const {
    return RemoteOptionValue(Options, Name);
}

void TdmRemoteOpt::SetDefaultValue(const std::string& Name, const std::string& Value) {
    SetRemoteOptionDefault(Options, Name, Value);
}

void TdmRemoteOpt::DownloadOptions() {
    if (!SiteConfigured(RemoteOptionsURL(Sites_))) {
        // No maker's site: nothing to ask, and the file stays as it is.
        Log("DownloadOptions: the maker's site is not configured");
        return;
    }
    const std::optional<std::string> fresh = FetchRemoteOptions(HTTP_, Sites_, false);
    if (!fresh) {
        return;
    }
    // These lines take effect for this run whether or not the file write below succeeds.
    Options = qv::splitLines(*fresh);
    ReplaceRemoteOptionsFile(OptionsFile, *fresh);
}

std::optional<std::string> FetchRemoteOptions(THTTP& HTTP, const TRemoteSites& Sites, bool Silent) {
    if (!SiteConfigured(RemoteOptionsURL(Sites))) {
        return std::nullopt;
    }
    std::string body;
    // Silent is false in DownloadOptions, so a failure there shows the network message.
    if (!HTTP.GetToString(RemoteOptionsURL(Sites), body, Silent, TSchemes::HttpsOnly)) {
        return std::nullopt;
    }
    // A proxy's login page, a captive portal's or any other answer that is
    // no options file of ours must not take the place of the good file.
    if (RemoteOptionValue(qv::splitLines(body), "FileID") != kRemoteOptionsFileID) {
        Log("The maker's site answered with no remote-options file");
        return std::nullopt;
    }
    return body;
}

bool ReplaceRemoteOptionsFile(const std::string& FileName, const std::string& Text) {
    // QSaveFile writes to a temporary file and renames it only on commit. When open or write
    // fails, the && skips commit and the old file stays as it was.
    QSaveFile file(QString::fromStdString(FileName));
    return file.open(QIODevice::WriteOnly) &&
           file.write(Text.data(), static_cast<qint64>(Text.size())) ==
               static_cast<qint64>(Text.size()) &&
           file.commit();
}
