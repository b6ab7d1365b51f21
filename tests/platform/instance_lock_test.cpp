#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/instance_lock.h"
#include "tests/support/temp_folder.h"

namespace {

// A second process that takes the lock, says so through a pipe and then
// waits to be killed.
class Holder {
  public:
    Holder(const std::string& folder, const std::string& name) {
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
    ~Holder() { Kill(); }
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

TEST(InstanceLock, OneProcessAtATimeAndFreedWhenTheHolderDies) {
    qvtest::TempFolder folder;
    const std::string dir = folder.Path().string();
    EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(dir, "Quorvane6"));

    Holder other(dir, "Quorvane6");
    ASSERT_TRUE(other.Taken());
    EXPECT_TRUE(qv::InstanceLock::HeldElsewhere(dir, "Quorvane6"));
    EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(dir, "Lintera"));
    qv::InstanceLock mine(dir, "Quorvane6");
    EXPECT_FALSE(mine.Acquire());
    EXPECT_FALSE(mine.Held());

    other.Kill();
    EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(dir, "Quorvane6"));
    EXPECT_TRUE(mine.Acquire());
    EXPECT_TRUE(mine.Acquire());  // held already
    mine.Release();
    EXPECT_FALSE(mine.Held());
}

TEST(InstanceLock, ANameNeverBecomesAPath) {
    qvtest::TempFolder folder;
    qv::InstanceLock lock(folder.Path().string(), "../../etc/x");
    EXPECT_EQ(lock.Path(), (folder.Path() / "______etc_x.lock").string());
    EXPECT_TRUE(lock.Acquire());
}

TEST(InstanceLock, MakesAMissingFolderForItsUserOnly) {
    qvtest::TempFolder folder;
    const std::string dir = folder / "run";
    qv::InstanceLock lock(dir, "Orbisk");
    ASSERT_TRUE(lock.Acquire());
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

}  // namespace
