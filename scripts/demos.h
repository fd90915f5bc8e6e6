// The screenshot runs: scripted games that play by themselves, save PNGs of
// chosen moments and quit. Each is a coroutine on the main loop over the
// game root, driving it only through its ordinary operations, so the round
// animates between shots exactly as in play.
#pragma once

#include <coroutine>
#include <string>

#include "engine/timer.h"
#include "scripts/round.h"

class Game;

namespace demos {

// The runs, one per command-line option.
Task play_shots(Game& g, std::string dir);         // --shots=
Task pause_shot(Game& g, std::string path);        // --pause-shot=
Task cutscene_test(Game& g, std::string dir);      // --cutscene-test=
Task tour_shots(Game& g, std::string dir);         // --v3-shots=: intro, menu, a win, the room
Task unlock_shots(Game& g, std::string dir);       // --v37-shots=: the advanced machines open
Task super_shots(Game& g, std::string dir);        // --v38-shots=: the super machines
Task locked_shots(Game& g, std::string dir);       // --v32-shots=: locked machines and opening
Task secret_code_shots(Game& g, std::string dir);  // --v33-shots=: the grown-up's code

// The pile stuffie worth the most points, the front one among equals, the
// earlier one on a full tie; -1 for an empty pile.
int best_target(const Round& round);
// target_idx clamped to the pile's first and last index; -1 when empty.
int clamp_target(const Round& round, int target_idx);

// Resumes once the round's state is `want`, polling every 0.05 s, or after
// max_sec with a warning.
struct StateAwaiter {
    Game* game;
    Round::State want;
    double max_sec;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
StateAwaiter wait_state(Game& g, Round::State s, double max_sec = 15.0);

// Aims the claw at pile stuffie target_idx (clamped to the pile) with
// mouse-drag aiming for sec seconds, then lets go; with drop it then forces
// the grab to hold and drops. Does nothing until awaited.
struct [[nodiscard]] AimAwaiter {
    Game* game;
    int target_idx;
    double sec;
    bool drop;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
AimAwaiter aim_at(Game& g, int target_idx, double sec);
// Aims at target_idx for 1.6 s, forces the grab to hold and drops.
AimAwaiter force_win_on(Game& g, int target_idx);

}  // namespace demos
