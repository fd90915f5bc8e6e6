// The play field at its busiest, on a headless game: a themed machine full
// of particles, fifteen stuffies on the pile, two in the claw, 160 confetti
// pieces, the HUD and the unlock banner. Shared by the frame benchmarks.
#pragma once

#include "scripts/machines.h"
#include "support/game_harness.h"

struct Busy : GameHarness {
    Busy() : GameHarness({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true) {
        Game& g = game();
        g.round().set_machine(machines::get_machine("holiday"));  // 70 snowflakes and the rail lights
        g.new_game(5);
        g.tick(1.0 / 60);
        // Two stuffies in the claw on its way to the chute.
        for (int i = 0; i < 2 && !play_of(g).stuffies.empty(); ++i) {
            play_of(g).carried.push_back(play_of(g).stuffies.back());
            play_of(g).stuffies.pop_back();
        }
        RoundTestHook::fill_pile(g.round(), Round::PILE_SIZE - int(play_of(g).stuffies.size()));
        play_of(g).state = Game::State::RETURNING;
        play_of(g).claw_h = 0.3;
        play_of(g).claw_open = 0;
        g.view().burst({290, 584}, 160);
        // The banner a second in, so it shows; the message draws once it is gone.
        g.view().show_banner("heroes_super");
        g.view().advance_clocks(0.9);
        g.view().say("TWO IN ONE!", "+5 points!  Teddy & Bunny", Color(1, 0.85f, 0.1f));
        g.view().advance_clocks(0.1);
    }
};

