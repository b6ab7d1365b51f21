// Whether a program can show its window, asked before Qt's application
// object exists, of each display its platform would try.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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
    bool compositor;       // something listens on the socket "wayland-0"
    const char* problem;   // empty: none
};

void Set(const char* Name, const char* Value) {
    if (Value != nullptr) {
        ::setenv(Name, Value, 1);
    } else {
        ::unsetenv(Name);
    }
}

// The variables as the test found them, put back after it: other tests of
// the program run in the same process. The user's runtime folder, where a
// Wayland display's socket lies, is a folder of the test's own.
class Desktop : public ::testing::TestWithParam<Session> {
  protected:
    void SetUp() override { Set("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData()); }
    void TearDown() override {
        if (listener_ >= 0) {
            ::close(listener_);
        }
        for (const auto& [name, value] : saved_) {
            Set(name, value ? value->c_str() : nullptr);
        }
    }

    // A socket "wayland-0" in the runtime folder that accepts connections.
    void Listen() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = runtime_.filePath("wayland-0").toLocal8Bit();
        ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener_, 0);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
                  0);
        ASSERT_EQ(::listen(listener_, 4), 0);
    }

  private:
    static std::optional<std::string> Get(const char* Name) {
        const char* value = std::getenv(Name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    const std::vector<std::pair<const char*, std::optional<std::string>>> saved_{
        {"QT_QPA_PLATFORM", Get("QT_QPA_PLATFORM")},
        {"WAYLAND_DISPLAY", Get("WAYLAND_DISPLAY")},
        {"DISPLAY", Get("DISPLAY")},
        {"XDG_RUNTIME_DIR", Get("XDG_RUNTIME_DIR")}};
    QTemporaryDir runtime_;
    int listener_ = -1;
};

TEST_P(Desktop, IsAskedOfEachDisplayThePlatformTries) {
    const Session& s = GetParam();
    if (s.compositor) {
        ASSERT_NO_FATAL_FAILURE(Listen());
    }
    Set("QT_QPA_PLATFORM", s.platform);
    Set("WAYLAND_DISPLAY", s.wayland);
    Set("DISPLAY", s.display);
    EXPECT_EQ(qv::DesktopProblem(), s.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Desktop,
    ::testing::Values(
        // A platform that needs no display is Qt's own business.
        Session{"offscreen", "offscreen", nullptr, nullptr, false, ""},
        // Wayland: a display whose socket accepts may well serve.
        Session{"wayland", "wayland", "wayland-0", nullptr, true, ""},
        Session{"wayland_without_compositor", "wayland", nullptr, nullptr, false,
                "the Wayland display \"wayland-0\" cannot be opened"},
        Session{"wayland_session", nullptr, "wayland-0", ":987654", true, ""},
        Session{"wayland_only_without_compositor", nullptr, "wayland-0", nullptr, false,
                "the Wayland display \"wayland-0\" cannot be opened and DISPLAY is not set"},
        Session{"wayland_then_x", "wayland;xcb", nullptr, nullptr, false,
                "the Wayland display \"wayland-0\" cannot be opened and DISPLAY is not set"},
        Session{"neither_display", nullptr, "wayland-0", ":987654", false,
                "neither the Wayland display \"wayland-0\" nor the display \":987654\" can be "
                "opened"},
        // X.
        Session{"nothing", nullptr, nullptr, nullptr, false,
                "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        Session{"empty", "", "", "", false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        Session{"x_asked_for", "xcb", "wayland-0", nullptr, true, "DISPLAY is not set"},
        Session{"unreachable", nullptr, nullptr, ":987654", false,
                "the display \":987654\" cannot be opened"}),
    [](const ::testing::TestParamInfo<Session>& Case) { return std::string(Case.param.name); });

}  // namespace
