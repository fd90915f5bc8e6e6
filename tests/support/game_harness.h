// A Game on a HeadlessApp, for tests that drive the game root frame by frame.
//
//   GameHarness h;                  // fresh user dir, resources from the source tree
//   h.new_game(7);                  // play screen, seeded pile
//   h.press(Key::SPACE);            // an event through the platform, as a player would
//   h.step(1.0 / 60, 120);          // 120 whole frames (input, scheduler, frame step)
//   EXPECT_EQ(h.sounds, ...);       // every sound play asked for, in order
//
// Every harness sets GRABBLETON_USER_DIR to a new empty temporary folder
// (removed again by the destructor) and GRABBLETON_ROOT to the source tree, so
// the game reads the real assets and never touches the player's files. The
// shared input map is released first, so no key stays held from an earlier test.
// The benchmarks use it too, with `quiet` set so the log lines are dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/input.h"
#include "support/temp_dir.h"
#include "ui/ui.h"
#include "scripts/collection.h"
#include "scripts/game.h"
#include "scripts/sfx.h"
#include "scripts/round.h"

// The tests' door into a round: its whole state, and the steps that play
// reaches only from inside a turn.
struct RoundTestHook {
    static RoundData& data(Round& r) { return r.d_; }
    static void drop_back(Round& r, RoundData::PileStuffie s) { r.drop_back(s); }
    static void fill_pile(Round& r, int n) { r.fill_pile(n); }
    static void end_game(Round& r) { r.end_game(); }
};

// The tests' door into the play view: its messages, banner and particles.
struct PlayViewTestHook {
    PlayView& v;
    std::string& msg() { return v.msg_; }
    std::string& msg_sub() { return v.msg_sub_; }
    double& msg_t() { return v.msg_t_; }
    std::string& banner_id() { return v.banner_id_; }
    double& banner_t() { return v.banner_t_; }
    std::vector<PlayView::FxParticle>& fx() { return v.fx_; }
    std::vector<PlayView::ConfettiPiece>& confetti() { return v.confetti_; }
    void update_fx(double delta, const Machine& m) { v.update_fx(delta, m); }
    void update_confetti(double delta) { v.update_confetti(delta); }
};
inline PlayViewTestHook view_of(Game& g) { return {g.view()}; }

// The tests' door into the game root's own state.
struct GameTestHook {
    Game& g;
    Game::Screen& screen() { return g.screen_; }
    bool& paused() { return g.paused_; }
    bool& cutscene_active() { return g.cutscene_active_; }
    uint64_t& intro_skip_after_ms() { return g.intro_skip_after_ms_; }
    double intro_fallback_t() const { return g.intro_fallback_t_; }
    std::unique_ptr<Sfx>& sfx() { return g.sfx_; }
    std::unique_ptr<Collection>& collection() { return g.collection_; }
};
inline GameTestHook game_of(Game& g) { return {g}; }

// The round's state of a game, for tests that set up or inspect a moment.
inline RoundData& play_of(Game& g) { return RoundTestHook::data(g.round()); }

#ifdef GRABBLETON_SOURCE_DIR
#define GRABBLETON_HARNESS_ROOT GRABBLETON_SOURCE_DIR
#else
#define GRABBLETON_HARNESS_ROOT ""
#endif

class GameHarness {
public:
    // `args` are the user arguments (by default "--no-intro", which starts on the
    // menu). `root` is the resource root; empty keeps GRABBLETON_ROOT as it is.
    explicit GameHarness(std::vector<std::string> args = {"--no-intro"},
                         std::string root = GRABBLETON_HARNESS_ROOT, bool quiet = false);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    Game& game() { return *game_; }
    Game* operator->() { return game_; }
    // The round's state, to set up or inspect a moment of play.
    RoundData& play() { return play_of(*game_); }
    HeadlessApp& app() { return *app_; }
    // The temporary per-user folder, with a trailing slash.
    const std::string& user_dir() const { return user_dir_; }

    // Starts a new game on the play screen (seed < 0: unseeded).
    void new_game(int64_t seed = -1);

    // Whole frames of `delta` seconds each, as the platform runs them.
    void step(double delta = 1.0 / 60, int frames = 1);
    // Play only: Game::tick, `frames` times.
    void tick(double delta = 1.0 / 60, int frames = 1);
    // Frames of `delta` until `done()` holds; false when `max_frames` ran out.
    bool step_until(const std::function<bool()>& done, double delta = 1.0 / 60,
                    int max_frames = 100000);
    // Ticks of `delta` until `done()` holds; false when `max_ticks` ran out.
    bool tick_until(const std::function<bool()>& done, double delta = 1.0 / 60,
                    int max_ticks = 100000);

    // Sends an event as the platform would (input map first, then the game).
    // Returns whether it ended up handled.
    bool send(const InputEvent& e);
    bool press(Key k) { return send(InputEvent::key_event(k, true)); }
    bool release(Key k) { return send(InputEvent::key_event(k, false)); }
    bool click(Vec2 p, MouseButton b = MouseButton::LEFT);  // down, then up
    bool mouse_down(Vec2 p, MouseButton b = MouseButton::LEFT) {
        return send(InputEvent::mouse_button(b, true, p));
    }
    bool mouse_up(Vec2 p, MouseButton b = MouseButton::LEFT) {
        return send(InputEvent::mouse_button(b, false, p));
    }

    // Every sound the game asked to play, in order; clear it at will.
    std::vector<std::string> sounds;
    // Results of turn_finished and scores of game_over, in order.
    std::vector<Game::TurnResult> turns;
    std::vector<int> game_overs;
    // Every log line (warnings included, prefixed "WARNING: ") since creation.
    std::vector<std::string> log;

private:
    TempDir user_tmp_;
    std::string user_dir_;
    std::unique_ptr<HeadlessApp> app_;
    Game* game_ = nullptr;
};
