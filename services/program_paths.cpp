#include "services/program_paths.h"

#include <filesystem>

namespace {

constexpr char kPathDelim = '/';

}  // namespace

std::string RunningProgramPath() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string AddSlash(const std::string& Path) {
    if (!Path.empty() && Path.back() == kPathDelim) {
        return Path;
    }
    return Path + kPathDelim;
}

std::string RemoveSlash(const std::string& Path) {
    if (!Path.empty() && Path.back() == kPathDelim) {
        return Path.substr(0, Path.size() - 1);
    }
    return Path;
}
