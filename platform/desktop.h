#pragma once

#include <string>
#include <vector>

namespace qv {

// Why a program of this system cannot show a window in this session, asked
// before its Qt application object exists (Qt ends the process with an abort
// when its platform cannot start): "neither DISPLAY nor WAYLAND_DISPLAY is
// set", "the display \":99\" cannot be opened", "the Wayland display
// \"wayland-0\" cannot be opened and DISPLAY is not set". Without
// QT_QPA_PLATFORM, Qt tries Wayland first where WAYLAND_DISPLAY is set, then
// X: empty when the Wayland display's socket accepts a connection or the X
// display can be opened. With QT_QPA_PLATFORM it asks what that platform
// needs (the X display, a Wayland display's socket); empty for one that
// needs no display (offscreen), which Qt itself looks after.
std::string DesktopProblem();

// The plain sentence that a program tells the user when DesktopProblem
// gives Problem.
std::string NoDesktopText(const std::string& Program, const std::string& Problem);

// For a program's first step, before its Qt application object: when it
// cannot show a window in this session, says so in the plain sentence of
// NoDesktopText on the standard error and returns true; the program then
// ends with code 1, having touched nothing.
bool ReportNoDesktop(const std::string& Program);

// Held from just before a program makes its Qt application object until
// the object is made (Started, or the guard's end): when Qt's platform
// cannot start after all (a display that DesktopProblem found but Qt could
// not use), the program says so in the plain sentence of NoDesktopText and
// ends with code 1 instead of Qt's abort. What Qt reports meanwhile is held
// back and written once the platform runs, so that a failed start shows the
// one sentence alone. One guard at a time.
class PlatformStartGuard {
  public:
    explicit PlatformStartGuard(std::string Program);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // The platform runs: Qt's messages go their usual way again, those held
    // first.
    void Started();

  private:
    friend struct PlatformStartMessages;
    std::string Program_;
    std::vector<std::string> Held_;
    bool Active_ = false;
};

}  // namespace qv
