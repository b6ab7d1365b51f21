#pragma once

#include <string>

namespace qv {

// Why a program of this system cannot show a window in this session, asked
// before its Qt application object exists (Qt ends the process with an abort
// when its platform cannot start): "neither DISPLAY nor WAYLAND_DISPLAY is
// set", "the display \":99\" cannot be opened". Empty when the X display can
// be opened, and when the session uses a platform other than X (offscreen,
// Wayland), which Qt itself looks after.
std::string DesktopProblem();

// The plain sentence that a program tells the user when DesktopProblem
// gives Problem.
std::string NoDesktopText(const std::string& Program, const std::string& Problem);

// For a program's first step, before its Qt application object: when it
// cannot show a window in this session, says so in the plain sentence of
// NoDesktopText on the standard error and returns true; the program then
// ends with code 1, having touched nothing.
bool ReportNoDesktop(const std::string& Program);

}  // namespace qv
