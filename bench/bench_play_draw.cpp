// The play field at its busiest: a themed machine full of particles, fifteen
// stuffies on the pile, two in the claw, 160 confetti pieces, the HUD, a
// message and the unlock banner. One figure is the CPU cost of building the
// frame's geometry on the canvas; the other a full software-rendered frame
// at 1280 x 720.
#include <benchmark/benchmark.h>

#include "support/game_harness.h"
#include "engine/canvas_geom.h"
#include "platform/offscreen_renderer.h"

namespace {

// The busiest moment of play, set up on a headless game.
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

// Builds the frame's geometry once per iteration.
void build_frames(benchmark::State& st, Game& g, GeometryCanvas& canvas) {
    for (auto _ : st) {
        canvas.begin_frame(1280, 720);
        g.draw(canvas);
        canvas.end_frame();
        benchmark::DoNotOptimize(canvas.vertices().data());
    }
}

void BM_BuildBusiestFrame(benchmark::State& st) {
    Busy b;
    GeometryCanvas canvas;
    build_frames(st, b.game(), canvas);
    st.counters["vertices"] = double(canvas.vertices().size());
    st.counters["draw_cmds"] = double(canvas.commands().size());
}
BENCHMARK(BM_BuildBusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildBusiestFrameWithMessage(benchmark::State& st) {
    Busy b;
    b.game().view().hide_banner();  // no banner: the message and the win card draw instead
    b.play().state = Game::State::RESULT;
    b.play().last_won = {"bear", "bunny"};
    GeometryCanvas canvas;
    build_frames(st, b.game(), canvas);
}
BENCHMARK(BM_BuildBusiestFrameWithMessage)->Unit(benchmark::kMicrosecond);

void BM_SoftwareRenderedFrame(benchmark::State& st) {
    Busy b;
    OffscreenRenderer r(1280, 720);
    if (!r.valid()) {
        st.SkipWithError("no software renderer");
        return;
    }
    auto draw = [&](Canvas& c) { b.game().draw(c); };
    r.render(draw);  // uploads the textures once, as the first frame of a game would
    for (auto _ : st) r.render(draw);
}
BENCHMARK(BM_SoftwareRenderedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
