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

    // Opens a file or an address with the desktop's handler for it (the
    // browser for "https://...", the viewer of a file's type), without
    // waiting: "xdg-open" with the target as its one argument, so the target
    // never reaches a shell.
    virtual bool openWithDesktop(const std::string& target) {
        return startDetached("xdg-open", {target});
    }

    // Starts `program` with `arguments` and waits until it has ended, while
    // the event loop keeps running (windows repaint, timers fire); false when
    // it could not be started. How it ended is not examined.
    virtual bool runAndWait(const std::string& program, const std::vector<std::string>& arguments);
};

// The real launcher, over QProcess.
class ProcessLauncher final : public Launcher {
  public:
    bool startDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override;
};

}  // namespace qv
