#include "web/upgrade.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/ascii_text.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "services/log.h"
#include "services/program_paths.h"
#include "web/remote_options.h"
#include "web/site_config.h"

namespace {

bool IsPlainFileNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// A SHA-256 checksum as 64 lower-case hexadecimal digits; blanks around it
// are no part of it. Nothing when the text is not one.
std::optional<std::string> ChecksumOf(std::string_view text) {
    text = qv::TrimmedView(text);
    if (text.size() != 64 || !std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        })) {
        return std::nullopt;
    }
    return qv::AsciiLower(std::string(text));
}

}  // namespace

std::string SHA256ChecksumOf(const std::string& Text) {
    return ChecksumOf(Text).value_or(std::string());
}

std::string FileSHA256(const std::string& FileName) {
    QFile file(QString::fromStdString(FileName));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    return hash.result().toHex().toStdString();
}

TCheckedDownload DownloadChecked(THTTP& HTTP, const std::string& URL, const std::string& Target,
                                 const std::string& Checksum, bool Silent,
                                 THTTP::TProgressEvent OnProgress) {
    const std::string partial = Target + ".download";
    if (!HTTP.DownloadToFile(URL, partial, Silent, std::move(OnProgress)) ||
        !QFileInfo(QString::fromStdString(partial)).isFile()) {
        return TCheckedDownload::Failed;
    }
    if (Checksum.empty() || FileSHA256(partial) != Checksum) {
        QFile::remove(QString::fromStdString(partial));
        return TCheckedDownload::Mismatch;
    }
    // rename() puts it in place at once: there is no moment without Target.
    std::error_code error;
    std::filesystem::rename(partial, Target, error);
    if (error) {
        QFile::remove(QString::fromStdString(partial));
        Log("The download could not be put in place of " + Target + ": " + error.message());
        return TCheckedDownload::Failed;
    }
    return TCheckedDownload::Stored;
}

bool IsProgramFileName(const std::string& Name, const std::string& AppDir) {
    static constexpr std::string_view kOwnFiles[] = {
        "Quorvane6", "Lintera",     "Orbisk",        "Data", kRemoteOptionsFileName,
        "VX.log",    "Logging.txt", "Quorvane6.chm", "Help"};
    // Compared without regard to case: a folder copied to a file system that
    // ignores case must not lose a file either.
    const auto same = [&Name](std::string_view own) { return qv::EqualsNoCase(Name, own); };
    if (std::any_of(std::begin(kOwnFiles), std::end(kOwnFiles), same) ||
        same(QFileInfo(QString::fromStdString(RunningProgramPath())).fileName().toStdString())) {
        return true;
    }
    // Any folder beside the programs (the help topics among them) is theirs.
    return QFileInfo(QString::fromStdString(AppDir + Name)).isDir();
}

std::string SafeURLFileName(const std::string& URL) {
    std::string_view rest(URL);
    rest = rest.substr(0, rest.find_first_of("?#"));
    // The path begins after the scheme and the authority.
    const auto scheme = rest.find("://");
    if (scheme != std::string_view::npos) {
        const auto path = rest.find('/', scheme + 3);
        rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
    }
    const auto slash = rest.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." ||
        !std::all_of(name.begin(), name.end(), IsPlainFileNameChar)) {
        return {};
    }
    return std::string(name);
}

bool UpgradeConfigured(const TdmRemoteOpt& RemoteOpt) {
    return SiteConfigured(RemoteOpt.GetRemoteOption("Download"));
}

bool ExecuteUpgrade(const TUpgradeContext& Context, THTTP::TProgressEvent OnProgress) {
    Log("ExecuteUpgrade start");
    const std::string download = Context.RemoteOpt.GetRemoteOption("Download");
    // An installer address that names no site is never asked.
    if (Context.RemoteOpt.GetRemoteOption("VMR") == Context.VersionText ||
        !UpgradeConfigured(Context.RemoteOpt)) {
        return false;
    }
    bool result = false;
    const std::string fileName = SafeURLFileName(download);
    const std::optional<std::string> checksum =
        ChecksumOf(Context.RemoteOpt.GetRemoteOption("DownloadSHA256"));
    if (fileName.empty()) {
        Log("ExecuteUpgrade: the installer address names no plain file");
    } else if (IsProgramFileName(fileName, Context.AppDir)) {
        // Never a file of the program: the download would replace it.
        Log("ExecuteUpgrade: the installer address names a file of the program");
    } else if (!checksum) {
        // Nothing is fetched that could not be checked.
        Context.Dialogs.messageDialog(qv::MessageKind::Warning, kUpgradeNoChecksumText);
    } else {
        const QString target = QString::fromStdString(Context.AppDir + fileName);
        // An older installer is replaced only by one that arrived whole and
        // matches its checksum.
        const TCheckedDownload got = DownloadChecked(Context.HTTP, download, target.toStdString(),
                                                     *checksum, false, std::move(OnProgress));
        if (got == TCheckedDownload::Mismatch) {
            Context.Dialogs.messageDialog(qv::MessageKind::Error, kUpgradeChecksumMismatchText);
        }
        result = got == TCheckedDownload::Stored;
        if (result) {
            result = Context.Dialogs.messageDialog(qv::MessageKind::Confirmation,
                                                   kUpgradeQuestion) == qv::DialogAnswer::Yes;
        }
        if (result) {
            // Started like any program: it needs to be executable. Whether it
            // starts is not reported; the user agreed to the upgrade.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
            Context.Launcher.startDetached(target.toStdString(), {});
        }
    }
    Log("ExecuteUpgrade end");
    return result;
}
