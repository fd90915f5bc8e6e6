// The play field at its busiest: a themed machine full of particles, fifteen
// stuffies on the pile, two in the claw, 160 confetti pieces, the HUD, a
// message and the unlock banner. One figure is the CPU cost of building the
// frame's geometry on the canvas; the other a full software-rendered frame
// at 1280 x 720.
#include <benchmark/benchmark.h>

#include "busy_game.h"
#include "engine/canvas_geom.h"
#include "platform/offscreen_renderer.h"

namespace {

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
