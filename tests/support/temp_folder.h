#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qvtest {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
  public:
    // Under `base` when a folder can be made there (a container may have a
    // read-only /dev/shm), else under the system's temporary folder.
    explicit TempFolder(const std::string& base = {}) {
        if (!base.empty() && Make(base)) {
            return;
        }
        if (!Make(std::filesystem::temp_directory_path())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    bool Make(const std::filesystem::path& root) {
        std::string pattern = (root / "quorvane-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        path_ = pattern;
        return true;
    }

    std::filesystem::path path_;
};

}  // namespace qvtest
