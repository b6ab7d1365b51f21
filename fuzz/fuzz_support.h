#pragma once

// Small pieces shared by the fuzz targets.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace qvfuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its NUL bytes into at most `count` parts (the last part
// keeps any further NULs); missing parts are empty.
inline std::vector<std::string_view> Parts(std::string_view text, std::size_t count) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const std::size_t nul = text.find('\0');
        if (nul == std::string_view::npos) {
            break;
        }
        parts.push_back(text.substr(0, nul));
        text.remove_prefix(nul + 1);
    }
    parts.push_back(text);
    parts.resize(count);
    return parts;
}

// The input read as doubles, 8 bytes each (a shorter rest is left out).
inline std::vector<double> Doubles(const std::uint8_t* data, std::size_t size) {
    std::vector<double> values(size / sizeof(double));
    if (!values.empty()) {
        std::memcpy(values.data(), data, values.size() * sizeof(double));
    }
    return values;
}

// A property that every input must keep; a violation ends the run so that
// the fuzzer keeps the input.
inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// One private folder for the whole run, for targets that read files, removed
// when the run ends; in memory where the machine has such a folder, as files
// are written and synced for every input.
class Folder {
  public:
    Folder() {
        // A container may have a /dev/shm that cannot be written.
        for (const std::filesystem::path& base :
             {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path()}) {
            std::string name = (base / "qvfuzzXXXXXX").string();
            if (::mkdtemp(name.data()) != nullptr) {
                path_ = name;
                return;
            }
        }
        std::abort();
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& WorkFolder() {
    static const Folder folder;
    return folder.Path();
}

inline void WriteFile(const std::filesystem::path& file, std::string_view contents) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// The input as a file that a reader opens by name: one file in memory for
// the whole run, rewritten for every input. Its name is returned.
inline std::string InputAsFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("qv-fuzz-input", MFD_CLOEXEC);
    Require(fd >= 0 && ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace qvfuzz
