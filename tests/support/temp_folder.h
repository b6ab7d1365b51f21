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
    // Under `base` when that is a folder, else under the system's temporary folder.
    explicit TempFolder(const std::string& base = {}) {
        std::error_code ec;
        const std::filesystem::path root = !base.empty() && std::filesystem::is_directory(base, ec)
                                               ? std::filesystem::path(base)
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (root / "quorvane-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = pattern;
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
    std::filesystem::path path_;
};

}  // namespace qvtest
