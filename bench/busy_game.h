// The play field at its busiest, on a headless game: a themed machine full
// of particles, fifteen stuffies on the pile, two in the claw, 160 confetti
// pieces, the HUD and the unlock banner. Shared by the frame benchmarks.
#pragma once

#include "headless_game.h"
#include "scripts/machines.h"

struct Busy : HeadlessGame {
    Busy() {
        Game& g = *game;
        g.machine = &machines::get_machine("holiday");  // 70 snowflakes and the rail lights
        g.new_game(5);
        g.tick(1.0 / 60);
        // Two stuffies in the claw on its way to the chute.
        for (int i = 0; i < 2 && !g.stuffies.empty(); ++i) {
            g.carried.push_back(g.stuffies.back());
            g.stuffies.pop_back();
        }
        g._fill_pile(Game::PILE_SIZE - int(g.stuffies.size()));
        g.state = Game::State::RETURNING;
        g.claw_h = 0.3;
        g.claw_open = 0;
        g._burst({290, 584}, 160);
        g._say("TWO IN ONE!", "+5 points!  Teddy & Bunny", Color(1, 0.85f, 0.1f));
        g.adv_banner_id = "heroes_super";
        g.adv_banner_t = 1.0;  // banner showing; the message draws once it is gone
        g.msg_t = 0.1;
    }
};
