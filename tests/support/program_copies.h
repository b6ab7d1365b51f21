#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/instance_lock.h"

namespace qv::test {

// Starts a real program that keeps one copy at a time under the lock
// `lockName` in `lockFolder` (both programs read their folders from the
// environment), waits until it holds the lock, then starts a second copy,
// which must end at once without a word while the first runs on.
inline void ExpectASecondCopyEndsAtOnce(const QString& program, const QProcessEnvironment& env,
                                        const std::string& lockFolder, const char* lockName) {
    using namespace std::chrono_literals;
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!InstanceLock::HeldElsewhere(lockFolder, lockName) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(InstanceLock::HeldElsewhere(lockFolder, lockName));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    EXPECT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// Starts a real program of this system in sessions without a desktop: a
// display that cannot be opened, none at all, a Wayland display without a
// compositor and no X display, and a platform that Qt cannot start. Each
// time it must say so in one plain sentence and end with code 1, not in
// Qt's abort.
inline void ExpectWithoutADesktopItSaysSo(const QString& program, QProcessEnvironment env,
                                          const std::string& name) {
    const QTemporaryDir runtime;  // the user's runtime folder: no compositor listens there
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    const struct {
        const char* platform;  // QT_QPA_PLATFORM; empty: unset
        const char* wayland;   // WAYLAND_DISPLAY; empty: unset
        const char* display;   // DISPLAY
        std::string problem;
    } sessions[] = {
        {"", "", ":987654", "the display \":987654\" cannot be opened"},
        {"", "", "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"", "wayland-0", "",
         "the Wayland display \"wayland-0\" cannot be opened and DISPLAY is not set"},
        {"nosuchplatform", "", "", "the platform \"nosuchplatform\" cannot be started"},
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.problem);
        for (const auto& [variable, value] : {std::pair{"QT_QPA_PLATFORM", session.platform},
                                              std::pair{"WAYLAND_DISPLAY", session.wayland}}) {
            if (*value != '\0') {
                env.insert(variable, value);
            } else {
                env.remove(variable);
            }
        }
        env.insert("DISPLAY", session.display);
        QProcess started;
        started.setProcessEnvironment(env);
        started.start(program, {});
        ASSERT_TRUE(started.waitForFinished(20000));
        EXPECT_EQ(started.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(started.exitCode(), 1);
        EXPECT_EQ(started.readAllStandardError().toStdString(),
                  name + " has no desktop to show its window on in this session (" +
                      session.problem + "). Start it from a desktop session.\n");
    }
}

}  // namespace qv::test
