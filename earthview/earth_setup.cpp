// The earth viewer's setup program: copies the viewer and its pictures,
// which it carries after its own code, into the user's data folder and
// registers them for the current user. With "--if-missing" it does nothing
// when the viewer is already there. The user's key/value store is the file
// that QUORVANE_REGISTRY_FILE names when it is set, as for the programs.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "services/program_paths.h"
#include "services/registry_store.h"
#include "setup_payload.h"
#include "viewer_interface.h"

namespace {

// Where the registry names the viewer's folder, and the viewer's file; the
// remote options name the same.
constexpr const char* kDirKey = "Software\\Velmora\\Earth Viewer";
constexpr const char* kDirName = "InstallDir";
constexpr const char* kViewerFile = "quorvane_earth_viewer.so";
constexpr const char* kLayersKey = "\\Software\\Google\\CommonSettings\\Layers\\";

std::uint64_t NumberAt(const QByteArray& bytes, qint64 at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

bool Install(const QString& folder) {
    QFile self(QCoreApplication::applicationFilePath());
    if (!self.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray all = self.readAll();
    const qint64 size = all.size();
    if (size < static_cast<qint64>(kSetupTrailerBytes) ||
        std::memcmp(all.constData() + size - 8, kSetupPayloadMarker, 8) != 0) {
        std::fputs("This setup program carries no files.\n", stderr);
        return false;
    }
    qint64 at = static_cast<qint64>(NumberAt(all, size - 16, 8));
    const qint64 end = size - static_cast<qint64>(kSetupTrailerBytes);
    if (!QDir().mkpath(folder)) {
        return false;
    }
    while (at + 4 <= end) {
        const auto nameLength = static_cast<qint64>(NumberAt(all, at, 4));
        if (nameLength <= 0 || at + 4 + nameLength + 8 > end) {
            return false;
        }
        const QString name = QString::fromUtf8(all.mid(at + 4, nameLength));
        const auto fileSize = static_cast<qint64>(NumberAt(all, at + 4 + nameLength, 8));
        const qint64 data = at + 4 + nameLength + 8;
        if (name.contains('/') || name.startsWith('.') || fileSize < 0 || data + fileSize > end) {
            return false;
        }
        QSaveFile out(folder + "/" + name);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(all.constData() + data, fileSize) != fileSize || !out.commit()) {
            return false;
        }
        at = data + fileSize;
    }
    TRegistry& registry = CurrentUserRegistry();
    registry.OpenKey(kDirKey, true);
    registry.WriteString(kDirName, QDir::toNativeSeparators(folder).toStdString());
    registry.CloseKey();
    registry.OpenKey(kLayersKey, true);
    for (const QString& layer : ViewerLayerNames()) {
        registry.WriteString(layer.toStdString(), layer.toStdString());
    }
    registry.CloseKey();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const std::string store = EnvironmentFolder("QUORVANE_REGISTRY_FILE", ""); !store.empty()) {
        SetCurrentUserRegistryFile(store);
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/Velmora/Earth Viewer";
    if (app.arguments().contains("--if-missing")) {
        const std::string installed = ReadCurrentUserString(kDirKey, kDirName, "");
        if (!installed.empty() &&
            QFileInfo(QString::fromStdString(installed) + "/" + kViewerFile).isFile()) {
            return 0;
        }
    }
    try {
        if (!Install(folder)) {
            std::fputs("The earth viewer could not be installed.\n", stderr);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The earth viewer could not be installed: %s\n", e.what());
        return 1;
    }
    std::printf("The earth viewer was installed in %s\n", folder.toLocal8Bit().constData());
    return 0;
}
