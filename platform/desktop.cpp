#include "platform/desktop.h"

#include <QString>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace qv {

namespace {

std::string_view Variable(const char* Name) {
    const char* value = std::getenv(Name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

bool StartsWith(std::string_view Text, std::string_view Start) {
    return Text.substr(0, Start.size()) == Start;
}

bool XDisplayOpens() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return !failed;
}

// Whether a compositor listens on the socket that a Wayland client of this
// name connects to: the name itself when it is a path, else the name in
// the user's runtime folder.
bool WaylandSocketAccepts(std::string_view Name) {
    std::string path(Name);
    if (!StartsWith(Name, "/")) {
        const std::string_view runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return false;
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool accepted =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return accepted;
}

// The displays that the platform tries named in words, once it is known
// that none of them can be used. Wayland names the Wayland display tried
// first (empty: none); XTried whether X is tried, XOnly whether X alone was
// asked for.
std::string ProblemText(std::string_view Wayland, bool XTried, bool XOnly) {
    const std::string_view display = Variable("DISPLAY");
    const std::string x = "the display \"" + std::string(display) + "\"";
    if (Wayland.empty()) {
        if (display.empty()) {
            return XOnly ? "DISPLAY is not set" : "neither DISPLAY nor WAYLAND_DISPLAY is set";
        }
        return x + " cannot be opened";
    }
    const std::string wayland = "the Wayland display \"" + std::string(Wayland) + "\"";
    if (!XTried) {
        return wayland + " cannot be opened";
    }
    return display.empty() ? wayland + " cannot be opened and DISPLAY is not set"
                           : "neither " + wayland + " nor " + x + " can be opened";
}

// What the platform of QT_QPA_PLATFORM (empty: Qt's own choice) tries, in
// Qt's order: a Wayland display, then X.
struct PlatformTries {
    std::string_view Wayland;
    bool X = false;
    bool XOnly = false;  // the platform was asked for as X
    bool Other = false;  // a platform that needs neither
};

// QT_QPA_PLATFORM may list platforms to try in turn: "wayland;xcb".
PlatformTries TriesOf(std::string_view Platform) {
    PlatformTries tries;
    if (Platform.empty()) {
        tries.Wayland = Variable("WAYLAND_DISPLAY");
        tries.X = true;
        return tries;
    }
    bool wayland = false;
    while (!Platform.empty()) {
        const std::size_t end = std::min(Platform.find(';'), Platform.size());
        const std::string_view name = Platform.substr(0, end);
        Platform.remove_prefix(std::min(end + 1, Platform.size()));
        if (StartsWith(name, "wayland")) {
            wayland = true;
        } else if (StartsWith(name, "xcb")) {
            tries.X = true;
        } else {
            tries.Other = true;
        }
    }
    if (wayland) {
        const std::string_view name = Variable("WAYLAND_DISPLAY");
        tries.Wayland = name.empty() ? std::string_view("wayland-0") : name;
    }
    tries.XOnly = tries.X && !wayland;
    return tries;
}

// The guard of the platform start under way, and the handler it replaced:
// Qt takes a plain function as its message handler.
PlatformStartGuard* Current = nullptr;
QtMessageHandler Previous = nullptr;

}  // namespace

std::string DesktopProblem() {
    const PlatformTries tries = TriesOf(Variable("QT_QPA_PLATFORM"));
    if (tries.Other) {
        return {};
    }
    if (!tries.Wayland.empty() && WaylandSocketAccepts(tries.Wayland)) {
        return {};  // Qt may well run on it
    }
    if (tries.X && !Variable("DISPLAY").empty() && XDisplayOpens()) {
        return {};
    }
    return ProblemText(tries.Wayland, tries.X, tries.XOnly);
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

// Qt's messages while its platform starts: held, and on the fatal one (no
// platform could start) the plain sentence and the end, code 1.
struct PlatformStartMessages {
    static void Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
        if (Current == nullptr) {
            return;
        }
        if (Type != QtFatalMsg) {
            Current->Held_.push_back(qFormatLogMessage(Type, Context, Text).toStdString());
            return;
        }
        const std::string_view platform = Variable("QT_QPA_PLATFORM");
        const PlatformTries tries = TriesOf(platform);
        const std::string problem =
            tries.Other || (tries.X && !Variable("DISPLAY").empty() && XDisplayOpens())
                ? "the platform \"" + std::string(platform.empty() ? "xcb" : platform) +
                      "\" cannot be started"
                : ProblemText(tries.Wayland, tries.X, tries.XOnly);
        std::fprintf(stderr, "%s\n", NoDesktopText(Current->Program_, problem).c_str());
        std::fflush(stderr);
        // Nothing of the program was made yet that must be ended in order.
        std::_Exit(1);
    }
};

PlatformStartGuard::PlatformStartGuard(std::string Program)
    : Program_(std::move(Program)), Active_(true) {
    Current = this;
    Previous = qInstallMessageHandler(&PlatformStartMessages::Handle);
}

PlatformStartGuard::~PlatformStartGuard() {
    Started();
}

void PlatformStartGuard::Started() {
    if (!Active_) {
        return;
    }
    Active_ = false;
    qInstallMessageHandler(Previous);
    Current = nullptr;
    for (const std::string& line : Held_) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    Held_.clear();
}

}  // namespace qv
