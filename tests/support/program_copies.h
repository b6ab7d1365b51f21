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

}  // namespace qv::test
