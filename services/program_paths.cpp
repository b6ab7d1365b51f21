/*
 * Small helpers for '/'-separated paths, plus the running program's own path and folders taken
 * from the environment.
 */
#include "services/program_paths.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr char kPathDelim = '/';

}  // namespace

std::string RunningProgramPath() {
    std::error_code ec;
    // Reads the Linux /proc/self/exe link; any error gives an empty string, never an exception.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string AddSlash(const std::string& Path) {
    if (!Path.empty() && Path.back() == kPathDelim) {
        return Path;
    }
    return Path + kPathDelim;
}

// Removes one separator only: "a//" becomes "a/".
std::string RemoveSlash(const std::string& Path) {
    if (!Path.empty() && Path.back() == kPathDelim) {
        return Path.substr(0, Path.size() - 1);
    }
    return Path;
}

std::string EnvironmentFolder(const char* Name, const std::string& Fallback) {
    const char* const value = std::getenv(Name);
    return value != nullptr && *value != '\0' ? std::string(value) : Fallback;
}
