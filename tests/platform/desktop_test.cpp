// Whether a program can show its window, asked before Qt's application
// object exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

class Desktop : public ::testing::TestWithParam<Session> {};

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
