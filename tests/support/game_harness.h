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
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/input.h"
#include "scripts/game.h"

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
                         std::string root = GRABBLETON_HARNESS_ROOT);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    Game& game() { return *game_; }
    Game* operator->() { return game_; }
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
    std::string user_dir_;
    std::unique_ptr<HeadlessApp> app_;
    Game* game_ = nullptr;
};
