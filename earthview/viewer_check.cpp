/*
 * Finds the earth viewer's file through the registry and the remote options, then checks that the
 * file exists and reaches the required major version.
 */
#include "earthview/viewer_check.h"

#include <QFileInfo>
#include <QString>

#include "platform/ascii_text.h"
#include "services/program_paths.h"
#include "services/registry_store.h"

std::string EarthViewerFile(const TRemoteOptionReader& Option) {
    const std::string folder = ReadCurrentUserString(Option("GEDirKey"), Option("GEDirName"), "");
    return folder.empty() ? std::string() : AddSlash(folder) + Option("GEFile");
}

bool EarthViewerInstalled(const TRemoteOptionReader& Option,
                          const TMajorVersionReader& MajorVersionOf) {
    const std::string path = EarthViewerFile(Option);
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) {
        return false;
    }
    // For example, with "GEVersion" unset the required version is 4, so a file whose major version
    // reads "3" fails and one reading "5" passes.
    const int required = qv::IntegerOr(Option("GEVersion"), 4);
    return required <= qv::IntegerOr(MajorVersionOf(path), 0);
}
