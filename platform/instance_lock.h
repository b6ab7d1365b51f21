#pragma once

#include <string>

namespace qv {

// A lock that one process at a time can hold under a name, for as long as it
// keeps the object: an flock on a file that stays open (close-on-exec) for
// the process's life. The kernel drops it when the process ends, a crash
// included, so a stale lock file never keeps a program from starting.
//
// The programs use it for "only one copy runs" and for "is the main program
// running"; tests pass a folder of their own.
class InstanceLock {
  public:
    // The folder for the lock files of the current user: $XDG_RUNTIME_DIR,
    // else a folder "quorvane-<uid>" in the system's temporary folder.
    static std::string DefaultFolder();

    // Name: letters, digits, "_" and "-" only (anything else is replaced by
    // "_"), so a name never becomes a path.
    InstanceLock(std::string Folder, const std::string& Name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; true when this object holds it now
    // (also when it held it already). False when another process holds it or
    // the lock file cannot be made.
    bool Acquire();
    void Release();
    bool Held() const { return Fd_ >= 0; }

    // True while another process holds the lock Name in Folder. Takes and
    // drops the lock itself when nobody holds it.
    static bool HeldElsewhere(const std::string& Folder, const std::string& Name);

    const std::string& Path() const { return Path_; }

  private:
    std::string Path_;
    int Fd_ = -1;
};

}  // namespace qv
