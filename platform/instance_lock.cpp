/*
 * Gives one process at a time a named lock, held as a non-blocking flock on an open file whose
 * name is cleaned by SafeName. Acquire opens and locks the file and keeps the descriptor in Fd_;
 * Release or the destructor unlocks and closes it. HeldElsewhere probes with a throwaway object
 * whose destructor drops any lock it took.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace qv {

namespace {

// Every character outside letters, digits, "_" and "-" becomes "_": "my app.v2" gives "my_app_v2",
// and an empty name gives "_".
std::string SafeName(const std::string& name) {
    std::string safe = name.empty() ? std::string("_") : name;
    for (char& c : safe) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) {
            c = '_';
        }
    }
    return safe;
}

}  // namespace

std::string InstanceLock::DefaultFolder() {
    // An unset or empty XDG_RUNTIME_DIR both fall through to the temporary folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return runtime;
    }
    return (std::filesystem::temp_directory_path() / ("quorvane-" + std::to_string(::getuid())))
        .string();
}

InstanceLock::InstanceLock(std::string Folder, const std::string& Name)
    : Path_((std::filesystem::path(std::move(Folder)) / (SafeName(Name) + ".lock")).string()) {}

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::Acquire() {
    if (Fd_ >= 0) {
        return true;
    }
    std::error_code ec;
    const auto folder = std::filesystem::path(Path_).parent_path();
    // The mode 0700 is set only on a folder made here; an existing folder keeps its mode.
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return false;
        }
        ::chmod(folder.c_str(), 0700);
    }
    // O_NOFOLLOW makes the open fail when the lock path is a symbolic link.
    const int fd = ::open(Path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    // A failed lock closes the descriptor, so Fd_ stays -1 and Held() stays false.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    Fd_ = fd;
    return true;
}

void InstanceLock::Release() {
    if (Fd_ >= 0) {
        ::flock(Fd_, LOCK_UN);
        ::close(Fd_);
        Fd_ = -1;
    }
}

bool InstanceLock::HeldElsewhere(const std::string& Folder, const std::string& Name) {
    InstanceLock probe(Folder, Name);
    const std::string path = probe.Path();
    // Nobody can hold a lock whose file does not exist; do not create one.
    std::error_code ec;
    // Acquire would create the file, so a missing file is answered without it. Because flock
    // conflicts between separate opens, a lock held by another object in this same process also
    // counts as held.
    if (!std::filesystem::exists(path, ec)) {
        return false;
    }
    return !probe.Acquire();
}

}  // namespace qv
