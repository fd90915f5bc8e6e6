// Scripted screenshot runs: they drive the game through its ordinary
// operations, save PNGs of chosen moments and quit. Each step resumes on the
// main loop, so the round animates between shots exactly as in play.
#include <filesystem>

#include "platform/capture.h"
#include "platform/log.h"
#include "platform/user_dir.h"
#include "scripts/game.h"

bool Game::_shot(const std::string& dir, const std::string& name) {
    std::string path = (std::filesystem::path(dir) / name).string();
    bool ok = app.save_screenshot(path);
    log_line("SCREENSHOT " + path);
    return ok;
}

WaitAwaiter Game::_wait(double sec) { return wait(sec); }

namespace {

// Re-schedules itself every 0.05 s until the state comes or time runs out.
// The waited time is counted in whole steps so that 15 s means 300 waits,
// not one more or less from rounding.
struct StatePoll {
    Game* g;
    Game::State want;
    double max_sec;
    int steps;
    PendingResume resume;
    void operator()() {
        if (g->state != want && double(steps) * 0.05 < max_sec - 1e-9) {
            StatePoll next = *this;
            next.steps += 1;
            main_scheduler().after(0.05, next);
            return;
        }
        if (g->state != want)
            log_warning("screenshot demo: gave up waiting for state " + std::to_string(int(want)));
        resume();
    }
};

}  // namespace

void Game::StateAwaiter::await_suspend(std::coroutine_handle<> h) const {
    main_scheduler().after(0.05, StatePoll{game, want, max_sec, 1, PendingResume(h)});
}

Game::StateAwaiter Game::_wait_state(State s, double max_sec) { return {this, s, max_sec}; }

int Game::_best_target() const {
    int best = -1;
    for (int i = 0; i < int(stuffies.size()); ++i) {
        const PileStuffie& s = stuffies[size_t(i)];
        if (best < 0) {
            best = i;
            continue;
        }
        const PileStuffie& b = stuffies[size_t(best)];
        if (s.type->points > b.type->points || (s.type->points == b.type->points && s.z < b.z))
            best = i;
    }
    return best;
}

Task Game::_run_pause_shot(std::string path) {
    std::filesystem::path p(path);
    make_dirs(p.parent_path().empty() ? std::string(".") : p.parent_path().string());
    new_game(7);
    co_await _wait(0.6);
    tick(4.3);
    pause_game();
    co_await _wait(0.4);
    _shot(p.parent_path().string(), p.filename().string());
    app.quit();
}

Task Game::_run_screenshot_demo(std::string dir) {
    make_dirs(dir);
    new_game(7);
    co_await _wait(0.8);
    _shot(dir, "01_ready.png");

    // Aim at the most valuable stuffie and make sure the grab holds.
    if (int t = _best_target(); t >= 0) {
        drag_active = true;
        drag_target = {stuffies[size_t(t)].x, stuffies[size_t(t)].z};
    }
    co_await _wait(2.5);
    drag_active = false;
    force_win = true;
    start_drop();

    co_await _wait(0.85);
    _shot(dir, "02_claw_down.png");
    co_await _wait(1.3);
    _shot(dir, "03_lifting.png");

    co_await _wait_state(State::RESULT);
    co_await _wait(0.25);
    _shot(dir, "04_win_confetti.png");

    force_win = false;
    force_lose = true;
    co_await _wait_state(State::READY);
    start_drop();
    co_await _wait_state(State::RESULT);
    co_await _wait(0.1);
    _shot(dir, "05_miss_encouragement.png");

    force_lose = false;
    tokens = 0;
    score = std::max(score, 3);
    co_await _wait_state(State::GAME_OVER);
    co_await _wait(0.5);
    _shot(dir, "06_results.png");
    app.quit();
}
