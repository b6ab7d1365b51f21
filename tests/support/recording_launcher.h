#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/launcher.h"

namespace qv::test {

// A launcher that starts nothing and records each start (program and
// arguments); opening with the desktop arrives as a start of "xdg-open",
// a program waited for is recorded apart.
// Tests that use it link quorvane_launcher.
struct RecordingLauncher final : Launcher {
    bool startDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override {
        started.emplace_back(program, arguments);
        return true;
    }
    // Records the program as waited for; it "ends" at once.
    bool runAndWait(const std::string& program,
                    const std::vector<std::string>& arguments) override {
        waited.emplace_back(program, arguments);
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    std::vector<std::pair<std::string, std::vector<std::string>>> waited;
};

}  // namespace qv::test
