// The main loop's timers and tweens. Callbacks may schedule or cancel other
// items while the scheduler updates: an item made during an update waits for
// the next one, and a cancelled item never runs again.
#include "timer.h"

#include <algorithm>

namespace {
// Frame times add up with rounding: fifteen frames of 1/60 s can come to a
// hair under 0.25 s. A timer that is due within this much fires now rather
// than a whole frame late.
constexpr double DUE_SLACK = 1e-9;
}  // namespace

Scheduler::Id Scheduler::after(double seconds, std::function<void()> fn) {
    Item it{next_++, now_, now_ + std::max(seconds, 0.0), false, 0, 0, {}, std::move(fn)};
    items_.push_back(std::move(it));
    return items_.back().id;
}

Scheduler::Id Scheduler::tween(double from, double to, double seconds,
                               std::function<void(double)> set, std::function<void()> on_end) {
    Item it{next_++,          now_, now_ + std::max(seconds, 0.0), true, from, to, std::move(set),
            std::move(on_end)};
    items_.push_back(std::move(it));
    return items_.back().id;
}

void Scheduler::cancel(Id id) {
    auto it =
        std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
    if (it != items_.end()) items_.erase(it);
}

bool Scheduler::active(Id id) const {
    return std::any_of(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
}

void Scheduler::update(double delta) {
    now_ += std::max(delta, 0.0);
    // Work on a snapshot of the ids, earliest end first, so that callbacks
    // are free to change items_.
    std::vector<std::pair<double, Id>> due;
    due.reserve(items_.size());
    for (const Item& i : items_) due.push_back({i.end, i.id});
    std::sort(due.begin(), due.end());
    for (const auto& [end, id] : due) {
        auto it = std::find_if(items_.begin(), items_.end(),
                               [id = id](const Item& i) { return i.id == id; });
        if (it == items_.end()) continue;  // cancelled by an earlier callback
        if (it->is_tween) {
            if (it->end <= now_ + DUE_SLACK) {
                Item done = std::move(*it);
                items_.erase(it);
                if (done.set) done.set(done.to);
                if (done.fn) done.fn();
            } else {
                double span = it->end - it->start;
                double t = span > 0 ? (now_ - it->start) / span : 1.0;
                double v = it->from + (it->to - it->from) * std::clamp(t, 0.0, 1.0);
                auto set = it->set;  // the call may erase the item
                if (set) set(v);
            }
        } else if (it->end <= now_ + DUE_SLACK) {
            Item done = std::move(*it);
            items_.erase(it);
            if (done.fn) done.fn();
        }
    }
}

void Scheduler::clear() { items_.clear(); }

size_t Scheduler::pending() const { return items_.size(); }

Scheduler& main_scheduler() {
    static Scheduler s;
    return s;
}
