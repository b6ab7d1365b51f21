#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <string>
#include <thread>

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

// Starts a real program of this system in a session without a desktop, once
// with a display that cannot be opened and once with none: each time it
// must say so in one plain sentence and end with code 1, not in Qt's abort.
inline void ExpectWithoutADesktopItSaysSo(const QString& program, QProcessEnvironment env,
                                          const std::string& name) {
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    for (const char* display : {":987654", ""}) {
        env.insert("DISPLAY", display);
        QProcess started;
        started.setProcessEnvironment(env);
        started.start(program, {});
        ASSERT_TRUE(started.waitForFinished(20000)) << display;
        EXPECT_EQ(started.exitStatus(), QProcess::NormalExit) << display;
        EXPECT_EQ(started.exitCode(), 1) << display;
        EXPECT_EQ(started.readAllStandardError().toStdString(),
                  name + " has no desktop to show its window on in this session (" +
                      std::string(*display != '\0' ? "the display \":987654\" cannot be opened"
                                                   : "neither DISPLAY nor WAYLAND_DISPLAY is set") +
                      "). Start it from a desktop session.\n");
    }
}

}  // namespace qv::test
