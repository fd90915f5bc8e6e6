// One game per user folder: two windows on one folder (two locks here; two
// real processes in tests/e2e/two_windows.sh) and the takeover both ways.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/instance_lock.h"
#include "support/scratch_user_dir.h"

namespace {

using S = InstanceLock::State;

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

class InstanceLockTest : public ScratchUserDirTest {};

TEST_F(InstanceLockTest, TheSecondWindowWaitsAndTakesOverOnlyWhenAsked) {
    const std::string d = dir + "/";
    InstanceLock first(d);
    InstanceLock second(d);
    EXPECT_EQ(first.state(), S::HELD);
    EXPECT_EQ(second.state(), S::BUSY);
    for (int i = 0; i < 3; ++i) {  // waiting changes nothing
        EXPECT_EQ(first.poll(), S::HELD);
        EXPECT_EQ(second.poll(), S::BUSY);
    }
    second.take_over();
    EXPECT_EQ(second.poll(), S::PENDING);  // the holder has not answered yet
    EXPECT_EQ(first.poll(), S::LOST);
    EXPECT_EQ(second.poll(), S::HELD);
    EXPECT_FALSE(exists(d + InstanceLock::TAKEOVER_FILE));
    EXPECT_EQ(first.poll(), S::LOST);
    // And back again.
    first.take_over();
    second.poll();
    EXPECT_EQ(first.poll(), S::HELD);
    EXPECT_EQ(second.state(), S::LOST);
}

TEST_F(InstanceLockTest, AClosedWindowFreesTheFolderAndItsOldRequestIsIgnored) {
    const std::string d = dir + "/";
    {
        InstanceLock gone(d);
        EXPECT_EQ(gone.state(), S::HELD);
    }
    std::ofstream(d + InstanceLock::TAKEOVER_FILE) << "";  // left by a window that crashed
    InstanceLock next(d);
    EXPECT_EQ(next.state(), S::HELD);
    EXPECT_EQ(next.poll(), S::HELD);
}

}  // namespace
