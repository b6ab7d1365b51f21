// Whether a program can show its window, asked before Qt's application
// object exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"

namespace {

struct Session {
    const char* name;
    const char* platform;  // QT_QPA_PLATFORM; null: unset
    const char* wayland;   // WAYLAND_DISPLAY
    const char* display;   // DISPLAY
    const char* problem;   // empty: none
};

void Set(const char* Name, const char* Value) {
    if (Value != nullptr) {
        ::setenv(Name, Value, 1);
    } else {
        ::unsetenv(Name);
    }
}

// The three variables as the test found them, put back after it: other
// tests of the program run in the same process.
class Desktop : public ::testing::TestWithParam<Session> {
  protected:
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            Set(name, value ? value->c_str() : nullptr);
        }
    }

  private:
    static std::optional<std::string> Get(const char* Name) {
        const char* value = std::getenv(Name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    const std::vector<std::pair<const char*, std::optional<std::string>>> saved_{
        {"QT_QPA_PLATFORM", Get("QT_QPA_PLATFORM")},
        {"WAYLAND_DISPLAY", Get("WAYLAND_DISPLAY")},
        {"DISPLAY", Get("DISPLAY")}};
};

TEST_P(Desktop, IsAskedOnlyOfTheXDisplay) {
    const Session& s = GetParam();
    Set("QT_QPA_PLATFORM", s.platform);
    Set("WAYLAND_DISPLAY", s.wayland);
    Set("DISPLAY", s.display);
    EXPECT_EQ(qv::DesktopProblem(), s.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Desktop,
    ::testing::Values(
        // Platforms that are not X are Qt's own business.
        Session{"offscreen", "offscreen", nullptr, nullptr, ""},
        Session{"wayland", "wayland", "wayland-0", nullptr, ""},
        Session{"wayland_session", nullptr, "wayland-0", ":987654", ""},
        Session{"nothing", nullptr, nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        Session{"empty", "", "", "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        Session{"x_asked_for", "xcb", "wayland-0", nullptr, "DISPLAY is not set"},
        Session{"unreachable", nullptr, nullptr, ":987654",
                "the display \":987654\" cannot be opened"}),
    [](const ::testing::TestParamInfo<Session>& Case) { return std::string(Case.param.name); });

}  // namespace
