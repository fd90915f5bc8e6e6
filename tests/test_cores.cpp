// Thread pools size themselves by the processors the process may run on,
// not by those the machine has: a start pinned to a few cores counts those.
#include <gtest/gtest.h>

#include <sched.h>

#include "engine/cores.h"

namespace {

class PinnedCores : public ::testing::TestWithParam<int> {};

TEST_P(PinnedCores, CountsTheAffinityMask) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usable_cores(), unsigned(CPU_COUNT(&all)));
    const int want = GetParam();
    if (CPU_COUNT(&all) < want) GTEST_SKIP() << "fewer processors than " << want;
    // The first `want` processors of the mask this test may use.
    cpu_set_t few;
    CPU_ZERO(&few);
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < want; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &few);
            ++n;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
    const unsigned counted = usable_cores();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(counted, unsigned(want));
}

INSTANTIATE_TEST_SUITE_P(Cores, PinnedCores, ::testing::Values(1, 2));

}  // namespace
