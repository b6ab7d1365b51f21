#include "platform/desktop.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qv {

namespace {

std::string_view Variable(const char* Name) {
    const char* value = std::getenv(Name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

std::string DesktopProblem() {
    const std::string_view platform = Variable("QT_QPA_PLATFORM");
    const bool x = platform.substr(0, 3) == "xcb";
    if (!platform.empty() && !x) {
        return {};
    }
    if (platform.empty() && !Variable("WAYLAND_DISPLAY").empty()) {
        return {};  // Qt may well choose Wayland
    }
    const std::string_view display = Variable("DISPLAY");
    if (display.empty()) {
        return x ? "DISPLAY is not set" : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed ? "the display \"" + std::string(display) + "\" cannot be opened" : std::string();
}

std::string NoDesktopText(const std::string& Program, const std::string& Problem) {
    return Program + " has no desktop to show its window on in this session (" + Problem +
           "). Start it from a desktop session.";
}

bool ReportNoDesktop(const std::string& Program) {
    const std::string problem = DesktopProblem();
    if (problem.empty()) {
        return false;
    }
    std::fprintf(stderr, "%s\n", NoDesktopText(Program, problem).c_str());
    return true;
}

}  // namespace qv
