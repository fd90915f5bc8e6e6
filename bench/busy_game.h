// The play field at its busiest, on a headless game: a themed machine full
// of particles, fifteen stuffies on the pile, two in the claw, 160 confetti
// pieces, the HUD and the unlock banner. Shared by the frame benchmarks.
#pragma once

#include "engine/texture_cache.h"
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

// The collection room at its fullest: every kind of stuffie owned, tidied
// onto the floor, one selected (its highlight and label) on the shelf of
// its machine.
struct BusyRoom : GameHarness {
    BusyRoom() : GameHarness({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true) {
        Game& g = game();
        Collection& c = *g.collection();
        for (const StuffieType& t : machines::all_types()) c.add(t.id, false);
        c.unlock_all(false);
        c.tidy(false);
        g.show_collection();
        step(1.0 / 60, 30);
    }
};

// The machine menu with every machine open, its cards' pictures loaded.
struct BusyMenu : GameHarness {
    BusyMenu() : GameHarness({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true) {
        game().collection()->unlock_all(false);
        game().show_menu();
        TextureCache::shared().pump(true);
        step(1.0 / 60, 30);
    }
};
