/*
 * Checks that an instance lock with a given name in a folder is held by one process at a time.
 * While a separate holder keeps it, Acquire fails and HeldElsewhere reports it, but a different
 * name is not affected. Once the holder is killed, the lock is free again with no cleanup. A lock
 * name becomes a file name inside the folder, and a missing folder is made for its owner.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/instance_lock.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(InstanceLock, OneProcessAtATimeAndFreedWhenTheHolderDies) {
    qvtest::TempFolder folder;
    const std::string dir = folder.Path().string();
    EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(dir, "Quorvane6"));

    qv::test::LockHolder other(dir, "Quorvane6");
    ASSERT_TRUE(other.Taken());
    EXPECT_TRUE(qv::InstanceLock::HeldElsewhere(dir, "Quorvane6"));
    EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(dir, "Lintera"));
    qv::InstanceLock mine(dir, "Quorvane6");
    // A second lock object in this process cannot acquire the name while the other process holds
    // it, and it stays unheld.
    EXPECT_FALSE(mine.Acquire());
    EXPECT_FALSE(mine.Held());

    other.Kill();
    EXPECT_FALSE(qv::InstanceLock::HeldElsewhere(dir, "Quorvane6"));
    EXPECT_TRUE(mine.Acquire());
    EXPECT_TRUE(mine.Acquire());  // held already
    mine.Release();
    EXPECT_FALSE(mine.Held());
}

TEST(InstanceLock, ANameNeverBecomesAPath) {
    qvtest::TempFolder folder;
    qv::InstanceLock lock(folder.Path().string(), "../../etc/x");
    // Each '.' and '/' becomes '_', so '../../etc/x' gives six underscores, then 'etc', '_', 'x'
    // and '.lock'. The file stays inside the folder.
    EXPECT_EQ(lock.Path(), (folder.Path() / "______etc_x.lock").string());
    EXPECT_TRUE(lock.Acquire());
}

TEST(InstanceLock, MakesAMissingFolderForItsUserOnly) {
    qvtest::TempFolder folder;
    const std::string dir = folder / "run";
    qv::InstanceLock lock(dir, "Orbisk");
    ASSERT_TRUE(lock.Acquire());
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

}  // namespace
