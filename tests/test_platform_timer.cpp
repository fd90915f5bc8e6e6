// The main loop's timers, tweens and waiting coroutines, stepped by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/timer.h"

namespace {

// The timers are added latest first, so the order in the log must come from their due times and
// not from the order of the calls.
TEST(Scheduler, TimersFireOnceInOrderOfTheirEnd) {
    Scheduler s;
    std::vector<std::string> log;
    s.after(0.5, [&] { log.push_back("b"); });
    s.after(0.2, [&] { log.push_back("a"); });
    // A zero delay does not run inside after(): three items are still pending on the next line,
    // and this one fires in the first update.
    s.after(0, [&] { log.push_back("now"); });
    EXPECT_EQ(s.pending(), 3u);
    s.update(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"now"}));
    // The clock now reads 0.2, exactly the second timer's due time, so reaching the time is enough
    // to fire.
    s.update(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "a"}));
    s.update(1.0);
    s.update(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "a", "b"}));
    EXPECT_EQ(s.pending(), 0u);
    EXPECT_DOUBLE_EQ(s.now(), 2.2);
}

TEST(Scheduler, CancelledItemsNeverRunAndUnknownIdsAreIgnored) {
    Scheduler s;
    int fired = 0, ended = 0;
    double last = -1;
    auto t = s.after(0.1, [&] { ++fired; });
    auto w = s.tween(
        0, 1, 1.0, [&](double v) { last = v; }, [&] { ++ended; });
    EXPECT_TRUE(s.active(t));
    s.cancel(t);
    s.cancel(12345);
    EXPECT_FALSE(s.active(t));
    s.update(0.5);
    EXPECT_NEAR(last, 0.5, 1e-9);
    // Cancelling a tween halfway leaves the last value at 0.5: it neither jumps to the end value
    // nor calls the end callback.
    s.cancel(w);
    s.update(1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_NEAR(last, 0.5, 1e-9);
}

TEST(Scheduler, TweenReachesItsEndValueThenCallsTheEnd) {
    Scheduler s;
    std::vector<double> values;
    int ended = 0;
    s.tween(
        10, 20, 0.4, [&](double v) { values.push_back(v); },
        [&] {
            ++ended;
            EXPECT_DOUBLE_EQ(values.back(), 20);
        });
    s.update(0.1);
    s.update(0.1);
    s.update(0.5);  // overshoots: clamps to the end
    ASSERT_EQ(values.size(), 3u);
    // A quarter of the 0.4 seconds has passed: 10 + 10 * 0.1 / 0.4 = 12.5.
    EXPECT_NEAR(values[0], 12.5, 1e-9);
    EXPECT_NEAR(values[1], 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(values[2], 20);
    EXPECT_EQ(ended, 1);
    s.update(1);
    EXPECT_EQ(values.size(), 3u);
}

TEST(Scheduler, CallbacksMayScheduleAndCancel) {
    Scheduler s;
    std::vector<int> log;
    // Captured by reference, because the second timer's id exists only after the first callback
    // has been made.
    Scheduler::Id victim = 0;
    s.after(0.1, [&] {
        log.push_back(1);
        s.cancel(victim);                       // an item due in the same update
        s.after(0, [&] { log.push_back(3); });  // waits for the next update
    });
    victim = s.after(0.1, [&] { log.push_back(2); });
    s.update(0.2);
    EXPECT_EQ(log, (std::vector<int>{1}));
    s.update(0.01);
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

// Runs at once up to the first co_await. Both references are used again after each wait, so the
// scheduler and the log must outlive the coroutine.
Task script(Scheduler& s, std::vector<std::string>& log) {
    log.push_back("start");
    co_await wait_on(s, 0.8);
    log.push_back("after 0.8");
    co_await wait_on(s, 0.5);
    log.push_back("done");
}

TEST(Coroutine, WaitResumesOnTheSchedulerAfterItsTime) {
    Scheduler s;
    std::vector<std::string> log;
    script(s, log);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    s.update(0.5);
    EXPECT_EQ(log.size(), 1u);
    s.update(0.31);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "after 0.8"}));
    // The clock stands at 1.30, short of 0.81 + 0.5 = 1.31, so the second wait is still open; the
    // next 0.02 ends it.
    s.update(0.49);
    EXPECT_EQ(log.size(), 2u);
    s.update(0.02);
    EXPECT_EQ(log.back(), "done");
    EXPECT_EQ(s.pending(), 0u);
}

Task on_main(std::vector<int>& log) {
    co_await wait(0.1);
    log.push_back(1);
}

TEST(Coroutine, WaitUsesTheMainScheduler) {
    std::vector<int> log;
    // The main scheduler is shared by the whole process, so items left by other tests are dropped
    // first.
    main_scheduler().clear();
    on_main(log);
    main_scheduler().update(0.2);
    EXPECT_EQ(log, (std::vector<int>{1}));
}

}  // namespace
