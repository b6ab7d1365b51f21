/*
 * Checks that ProcessLauncher starts a program detached and passes each argument to it unchanged
 * and separately, with no shell in between. A program that does not exist makes startDetached
 * return false. Launcher::openWithDesktop must hand its target to startDetached as the single
 * argument of xdg-open.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <string>
#include <thread>

#include "platform/launcher.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::test::readFile;

// Waits (bounded) for the started program to finish writing its file.
std::string waitForFile(const std::string& path) {
    using namespace std::chrono_literals;
    // Polls every 10 ms for at most 10 seconds. The script writes '.' after all its arguments, so
    // a text ending in '.' is complete. On timeout a fixed marker is returned, which fails the
    // comparison and shows the reason.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = readFile(path);
        if (!text.empty() && text.back() == '.') {
            return text;
        }
        std::this_thread::sleep_for(10ms);
    }
    return "<nothing written>";
}

TEST(ProcessLauncher, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    qvtest::TempFolder dir;
    // A program that writes each of its arguments on a line of its own.
    const std::string program = dir / "install me";
    {
        QFile f(QString::fromStdString(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes args.txt beside the script, found from dirname of $0, with each argument in
        // brackets. An empty argument then shows as [] and any spaces stay visible.
        f.write(
            "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
            "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\n"
            "printf '.' >> \"$out\"\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qv::ProcessLauncher launcher;
    // A shell would split 'a b', run $(touch x), end a command at ';', drop the empty argument and
    // expand '*'. Each must arrive exactly as written.
    ASSERT_TRUE(launcher.startDetached(program, {"a b", "$(touch x);y", "", "*"}));
    EXPECT_EQ(waitForFile(dir / "args.txt"), "[a b]\n[$(touch x);y]\n[]\n[*]\n.");
}

TEST(ProcessLauncher, AMissingProgramIsReported) {
    qvtest::TempFolder dir;
    qv::ProcessLauncher launcher;
    EXPECT_FALSE(launcher.startDetached(dir / "no such installer", {}));
}

TEST(Launcher, OpensWithTheDesktopByArgumentList) {
    // A launcher that records what it was asked to start.
    struct Recorder final : qv::Launcher {
        // Overriding startDetached records the call, so openWithDesktop's request is captured and
        // no process is started.
        bool startDetached(const std::string& program,
                           const std::vector<std::string>& arguments) override {
            started.emplace_back(program, arguments);
            return true;
        }
        std::vector<std::pair<std::string, std::vector<std::string>>> started;
    } launcher;
    // The address with a space and $(y) must reach the program unchanged, as one argument.
    ASSERT_TRUE(launcher.openWithDesktop("https://www.example.org/a b?x=$(y)"));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].first, "xdg-open");
    EXPECT_EQ(launcher.started[0].second,
              std::vector<std::string>{"https://www.example.org/a b?x=$(y)"});
}

}  // namespace
