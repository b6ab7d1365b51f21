#pragma once

#include <functional>
#include <string>

// Whether the earth viewer is installed in the version the remote options
// ask for: the one rule the main program and Orbisk share, each over its own
// remote options and with its own reader of a file's version information.

// A remote option's value by its name ("GEDirKey", ...); empty when unset.
using TRemoteOptionReader = std::function<std::string(const std::string& Name)>;
// The "MajorVersion" entry of a file's version information, as text.
using TMajorVersionReader = std::function<std::string(const std::string& FileName)>;

// The viewer's file: the folder that the current user's registry holds under
// "GEDirKey" and "GEDirName", a separator and "GEFile"; empty when the
// folder is not set.
std::string EarthViewerFile(const TRemoteOptionReader& Option);
// True when the viewer's file exists and its major version (0 when not a
// number) is at least "GEVersion" (4 when not a number).
bool EarthViewerInstalled(const TRemoteOptionReader& Option,
                          const TMajorVersionReader& MajorVersionOf);
