#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/instance_lock.h"

namespace qv::test {

// A second process that takes the lock, says so through a pipe and then
// waits to be killed.
class LockHolder {
  public:
    LockHolder(const std::string& folder, const std::string& name) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            qv::InstanceLock lock(folder, name);
            const char held = lock.Acquire() ? '1' : '0';
            [[maybe_unused]] const auto written = ::write(fds[1], &held, 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(fds[1]);
        char held = '0';
        taken_ = ::read(fds[0], &held, 1) == 1 && held == '1';
        ::close(fds[0]);
    }
    ~LockHolder() { Kill(); }
    bool Taken() const { return taken_; }
    // SIGKILL: the lock must go with the process, as after a crash.
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    bool taken_ = false;
};

}  // namespace qv::test
