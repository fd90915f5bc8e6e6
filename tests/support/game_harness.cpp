/*
 * Starts a real Game on a HeadlessApp and gathers its log lines, sounds, turn results and final
 * scores into the harness's public vectors through callbacks. The step calls run whole app frames,
 * while the tick calls go straight to the game and bypass the app.
 */
#include "support/game_harness.h"

#include <cstdlib>

#include "engine/log.h"

GameHarness::GameHarness(std::vector<std::string> args, std::string root, bool quiet) {
    user_dir_ = user_tmp_.slashed();
    setenv("GRABBLETON_USER_DIR", user_dir_.c_str(), 1);
    if (!root.empty()) setenv("GRABBLETON_ROOT", root.c_str(), 1);
    // Installed before the app is built, so lines logged during start-up are kept too.
    set_log_sink([this, quiet](bool warning, const std::string& line) {
        if (!quiet) log.push_back(warning ? "WARNING: " + line : line);
    });
    input_map().release_all();

    app_ = std::make_unique<HeadlessApp>(std::move(args));
    Scene& scene = app_->start([](App& a) { return std::make_unique<Game>(a); });
    game_ = static_cast<Game*>(&scene);
    game_->on_sound([this](const std::string& name) { sounds.push_back(name); });
    game_->on_turn_finished([this](const Game::TurnResult& r) { turns.push_back(r); });
    game_->on_game_over([this](int score) { game_overs.push_back(score); });
}

GameHarness::~GameHarness() {
    // The app goes first, while the sink and the vectors its callbacks fill still exist; the sink
    // holds `this`, so it must not outlive the harness.
    app_.reset();
    set_log_sink({});
    input_map().release_all();
}

void GameHarness::new_game(int64_t seed) { game_->new_game(seed); }

void GameHarness::step(double delta, int frames) {
    for (int i = 0; i < frames; ++i) app_->step(delta);
}

void GameHarness::tick(double delta, int frames) {
    for (int i = 0; i < frames; ++i) game_->tick(delta);
}

bool GameHarness::step_until(const std::function<bool()>& done, double delta, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        app_->step(delta);
    }
    // Counts a condition that the very last frame made true.
    return done();
}

bool GameHarness::tick_until(const std::function<bool()>& done, double delta, int max_ticks) {
    for (int i = 0; i < max_ticks; ++i) {
        if (done()) return true;
        game_->tick(delta);
    }
    return done();
}

bool GameHarness::send(const InputEvent& e) {
    app_->send(e);
    return e.handled;
}

bool GameHarness::click(Vec2 p, MouseButton b) {
    // Two separate statements, because `||` on the calls themselves would skip the release once
    // the press was handled.
    bool down = mouse_down(p, b);
    bool up = mouse_up(p, b);
    return down || up;
}
