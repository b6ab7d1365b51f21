#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/launcher.h"

namespace qv::test {

// A launcher that starts nothing and records each start (program and
// arguments); opening with the desktop arrives as a start of "xdg-open".
// Tests that use it link quorvane_launcher.
struct RecordingLauncher final : Launcher {
    bool startDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override {
        started.emplace_back(program, arguments);
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
};

}  // namespace qv::test
