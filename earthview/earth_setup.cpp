// The earth viewer's setup program: copies the viewer and its pictures,
// which it carries after its own code, into the user's data folder and
// registers them for the current user, once it has checked them against the
// digest made when it was built. With "--if-needed" it does nothing when the
// viewer it carries is already there, file for file (a viewer that is
// missing or of another build is installed); "--help" shows its usage. The
// user's key/value store is the file that QUORVANE_REGISTRY_FILE names when
// it is set, as for the programs.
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

// What the setup program carries after its own code.
struct TCarried {
    QByteArray All;  // the whole setup program
    std::vector<TPayloadFile> Files;
};

// Said when what the setup program carries is not what it was built with.
constexpr const char* kDamaged =
    "This setup program is damaged: the files it carries are not the ones it was built "
    "with, so nothing was installed. Get it again (download it again, or build it again "
    "with scripts/build) and run the new copy.\n";

// The files the setup program carries; nothing, with a message, when it
// carries none, they do not hold together or they are not those it was
// built with.
std::optional<TCarried> ReadCarried() {
    QFile self(QCoreApplication::applicationFilePath());
    if (!self.open(QIODevice::ReadOnly)) {
        std::fputs("This setup program cannot read itself, so nothing was installed.\n", stderr);
        return std::nullopt;
    }
    TCarried carried{self.readAll(), {}};
    const std::string_view all(carried.All.constData(),
                               static_cast<std::size_t>(carried.All.size()));
    std::optional<std::vector<TPayloadFile>> files = ReadSetupPayload(all);
    const bool hasViewer =
        files && std::any_of(files->begin(), files->end(),
                             [](const TPayloadFile& file) { return file.Name == kViewerFile; });
    if (!hasViewer || !SetupPayloadIntact(all)) {
        std::fputs(kDamaged, stderr);
        return std::nullopt;
    }
    carried.Files = std::move(*files);
    return carried;
}

QByteArray Bytes(const TCarried& Carried, const TPayloadFile& File) {
    return QByteArray::fromRawData(Carried.All.constData() + File.Offset,
                                   static_cast<qsizetype>(File.Size));
}

// Whether the registered viewer folder holds every carried file as carried.
bool InstalledAsCarried(const TCarried& Carried) {
    const std::string installed = ReadCurrentUserString(kDirKey, kDirName, "");
    if (installed.empty()) {
        return false;
    }
    for (const TPayloadFile& file : Carried.Files) {
        QFile there(QString::fromStdString(installed) + "/" + QString::fromStdString(file.Name));
        if (!there.open(QIODevice::ReadOnly) || there.size() != static_cast<qint64>(file.Size) ||
            there.readAll() != Bytes(Carried, file)) {
            return false;
        }
    }
    return true;
}

// Copies the carried files into Folder, replacing those there, and
// registers the viewer; false when a file cannot be written (then nothing
// is registered).
bool Install(const TCarried& Carried, const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return false;
    }
    for (const TPayloadFile& file : Carried.Files) {
        QSaveFile out(folder + "/" + QString::fromStdString(file.Name));
        const QByteArray bytes = Bytes(Carried, file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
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

namespace {

void PrintUsage(std::FILE* To, const QString& Folder) {
    std::fprintf(To,
                 "Usage: QuorvaneEarthSetup [--if-needed]\n"
                 "Installs the earth viewer that Quorvane 6 shows on its Locations page, for the\n"
                 "current user, into\n"
                 "  %s\n"
                 "and registers it in the user's settings.\n"
                 "  --if-needed  do nothing when the viewer installed there is the one this\n"
                 "               program carries, file for file\n"
                 "  --help       show this text and install nothing\n",
                 Folder.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/Velmora/Earth Viewer";
    // Arguments first: asking for help, or mistyping one, installs nothing.
    bool ifNeeded = false;
    const QStringList arguments = app.arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            PrintUsage(stdout, folder);
            return 0;
        }
    }
    for (const QString& argument : arguments) {
        if (argument != "--if-needed") {
            std::fprintf(stderr,
                         "QuorvaneEarthSetup: unknown argument \"%s\"; nothing was installed.\n",
                         argument.toLocal8Bit().constData());
            PrintUsage(stderr, folder);
            return 2;
        }
        ifNeeded = true;
    }
    if (const std::string store = EnvironmentFolder("QUORVANE_REGISTRY_FILE", ""); !store.empty()) {
        SetCurrentUserRegistryFile(store);
    }
    const std::optional<TCarried> carried = ReadCarried();
    if (!carried) {
        return 1;
    }
    if (ifNeeded && InstalledAsCarried(*carried)) {
        return 0;
    }
    try {
        if (!Install(*carried, folder)) {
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
