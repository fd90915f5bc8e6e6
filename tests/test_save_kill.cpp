// A save cut short by a kill leaves the previous progress file or the new
// one, never half of one. A child process saves two different states in a
// loop; the test kills it at random moments and loads what is on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "scripts/collection.h"
#include "scripts/machines.h"
#include "support/scratch_user_dir.h"

namespace {

class SaveKillTest : public ScratchUserDirTest {};

bool same_progress(const Collection& a, const Collection& b) {
    return a.items == b.items && a.wins == b.wins && a.legacy == b.legacy &&
           a.secret_used == b.secret_used;
}

TEST_F(SaveKillTest, EveryLoadAfterAKillGivesTheOldStateOrTheNewOne) {
    // Two full rooms that differ in every item, so that any mix of the two
    // files, or a truncated one, matches neither.
    Collection a(file);
    a.unlock_all(false);
    a.wins = 100;
    a.legacy.set("retro_plush", ConfigValue(ConfigMap{{"count", ConfigValue(5)}}));
    Collection b = a;
    int i = 0;
    for (auto& [id, item] : b.items) {
        item.count += 1 + i;
        item.x = (i % 50) / 50.0 + 0.01;
        item.y = 1.0 - (i % 40) / 40.0;
        i += 1;
    }
    b.wins = b.total() + 200;  // consistent: a load raises wins to the counts
    ASSERT_EQ(a.save_file(), 0);

    // Kill moments spread over a few saves, however fast this disk syncs.
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 5; ++k) ASSERT_EQ(a.save_file(), 0);
    const auto save_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count() /
        5;
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> delay_us(0,
                                                int(std::clamp<int64_t>(save_us * 4, 500, 200000)));
    int seen_a = 0, seen_b = 0, kills = 0;
    while ((kills < 40 || seen_a < 3 || seen_b < 3) && kills < 600) {
        // Alternate which state the child writes first, so that a kill during
        // its first save leaves either state on disk.
        Collection& first = kills % 2 ? a : b;
        Collection& second = kills % 2 ? b : a;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                first.save_file();
                second.save_file();
            }
        }
        usleep(useconds_t(delay_us(gen)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += 1;

        Collection back(file);
        back.load_file();
        const bool is_a = same_progress(back, a), is_b = same_progress(back, b);
        ASSERT_TRUE(is_a || is_b) << "after kill " << kills << " the file holds neither state ("
                                  << back.unique() << " items, wins " << back.wins << ")";
        seen_a += is_a;
        seen_b += is_b;
    }
    // The kills did land between saves of both kinds, so the check above
    // looked at freshly replaced files and not only at the first one.
    EXPECT_GE(seen_a, 3);
    EXPECT_GE(seen_b, 3);
}

}  // namespace
