// One-shot timers, value tweens and coroutines that wait on the main loop.
// Everything here runs on the main thread; the platform advances the
// scheduler once per frame with the real elapsed seconds, before the game's
// frame step. Tests advance it by hand.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Scheduler {
public:
    using Id = uint64_t;
    // Calls fn once after `seconds` have passed (0 = next update).
    Id after(double seconds, std::function<void()> fn);
    // Animates from `from` to `to` over `seconds`, calling set(value) every
    // update (and once with `to` at the end), then on_end if given.
    Id tween(double from, double to, double seconds, std::function<void(double)> set,
             std::function<void()> on_end = {});
    // Cancels a timer or tween; its end call does not run. Unknown ids are ignored.
    void cancel(Id id);
    bool active(Id id) const;
    void update(double delta);
    void clear();
    size_t pending() const;
    double now() const { return now_; }

private:
    struct Item {
        Id id;
        double start, end;
        bool is_tween;
        double from, to;
        std::function<void(double)> set;
        std::function<void()> fn;
    };
    std::vector<Item> items_;
    Id next_ = 1;
    double now_ = 0;
};

// The main loop's scheduler.
Scheduler& main_scheduler();

// A fire-and-forget coroutine: starts at once, runs until its first
// co_await, and frees itself when it finishes. Keep the objects it uses
// alive for as long as it can run.
struct Task {
    struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
};

// Holds a suspended coroutine until a timer resumes it. When the timer is
// dropped unrun (Scheduler::clear, at the end of a run or a test), the
// coroutine's frame is freed instead of leaked or resumed into a dead scene.
class PendingResume {
public:
    explicit PendingResume(std::coroutine_handle<> h) : holder_(std::make_shared<Holder>(h)) {}
    void operator()() const {
        if (std::coroutine_handle<> h = std::exchange(holder_->h, {})) h.resume();
    }

private:
    struct Holder {
        std::coroutine_handle<> h;
        explicit Holder(std::coroutine_handle<> c) : h(c) {}
        ~Holder() {
            if (h) h.destroy();
        }
    };
    std::shared_ptr<Holder> holder_;
};

// `co_await wait(0.8)` resumes the coroutine on the main scheduler after 0.8 s.
struct WaitAwaiter {
    double seconds;
    Scheduler* sched;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { sched->after(seconds, PendingResume(h)); }
    void await_resume() const noexcept {}
};
inline WaitAwaiter wait(double seconds) { return {seconds, &main_scheduler()}; }
inline WaitAwaiter wait_on(Scheduler& s, double seconds) { return {seconds, &s}; }
