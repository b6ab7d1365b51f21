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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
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

// Copies the files the setup program carries into Folder; false, with a
// message, when it carries none or they do not hold together (then nothing
// is registered).
bool Install(const QString& folder) {
    QFile self(QCoreApplication::applicationFilePath());
    if (!self.open(QIODevice::ReadOnly)) {
        std::fputs("This setup program cannot read itself.\n", stderr);
        return false;
    }
    const QByteArray all = self.readAll();
    const std::optional<std::vector<TPayloadFile>> files =
        ReadSetupPayload(std::string_view(all.constData(), static_cast<std::size_t>(all.size())));
    const bool hasViewer =
        files && std::any_of(files->begin(), files->end(),
                             [](const TPayloadFile& file) { return file.Name == kViewerFile; });
    if (!hasViewer) {
        std::fputs("This setup program is damaged: it does not carry the earth viewer.\n", stderr);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        return false;
    }
    for (const TPayloadFile& file : *files) {
        QSaveFile out(folder + "/" + QString::fromStdString(file.Name));
        const auto bytes = static_cast<qint64>(file.Size);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(all.constData() + file.Offset, bytes) != bytes || !out.commit()) {
            return false;
        }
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
