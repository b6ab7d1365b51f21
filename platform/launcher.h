#pragma once

#include <string>
#include <vector>

namespace qv {

// Starts other programs: always a program file and a list of arguments that
// reach it as they are, never a command line read by a shell. The programs
// hold one; tests put a fake in its place and see what would have started.
class Launcher {
  public:
    virtual ~Launcher() = default;

    // Starts `program` with `arguments` and does not wait for it; false when
    // it could not be started.
    virtual bool startDetached(const std::string& program,
                               const std::vector<std::string>& arguments) = 0;

    // Starts `program` with `arguments` and waits until it ends, letting the
    // event loop run every 50 ms so that windows repaint and timers fire;
    // false at once when it could not be started.
    virtual bool runAndWait(const std::string& program, const std::vector<std::string>& arguments);
};

// The real launcher, over QProcess.
class ProcessLauncher final : public Launcher {
  public:
    bool startDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override;
};

}  // namespace qv
