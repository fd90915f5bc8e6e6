// CPU cost of building the geometry of the game's text-heavy frames: the
// menu, the play field's HUD with a message, the pause panel, the results
// panel, and a message that pops in every second (its sizes animate). Glyph
// lookups, text layout and the atlas bookkeeping dominate these, not shapes.
#include <benchmark/benchmark.h>

#include "engine/canvas_geom.h"
#include "support/game_harness.h"

namespace {

enum class Screen { MENU, PLAY_HUD, PAUSE, RESULTS, MESSAGE_POPS };

struct TextFrames : GameHarness {
    explicit TextFrames(Screen s) : GameHarness({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true) {
        Game& g = game();
        if (s == Screen::MENU) {
            g.show_menu();
        } else {
            g.new_game(3);
            g.view().say("TWO IN ONE!", "+5 points!  Teddy & Bunny", Color(1, 0.85f, 0.1f));
        }
        if (s == Screen::PAUSE) g.toggle_pause();
        if (s == Screen::RESULTS) {
            play_of(g).tokens = 1;
            step(1.0 / 60, 10);
            g.start_drop();
            for (int i = 0; i < 60 * 60 && !g.results_visible(); ++i) step(1.0 / 60);
        }
        // Animations at rest, every glyph rasterised.
        step(1.0 / 60, 240);
    }
};

void BM_TextFrame(benchmark::State& st, Screen s) {
    TextFrames rig(s);
    Game& g = rig.game();
    if (s == Screen::RESULTS && !g.results_visible()) {
        st.SkipWithError("no results panel");
        return;
    }
    GeometryCanvas canvas;
    int frame = 0;
    for (auto _ : st) {
        if (s == Screen::MESSAGE_POPS) {
            if (frame++ % 60 == 0) g.view().say("GREAT GRAB!", "Tavvin won a BEAR", Color(1, 0.5f, 0.2f));
            g.view().advance_clocks(1.0 / 60);
        }
        canvas.begin_frame(1280, 720);
        g.draw(canvas);
        canvas.end_frame();
        benchmark::DoNotOptimize(canvas.vertices().data());
    }
    st.counters["vertices"] = double(canvas.vertices().size());
}
BENCHMARK_CAPTURE(BM_TextFrame, menu, Screen::MENU)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextFrame, play_hud, Screen::PLAY_HUD)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextFrame, pause, Screen::PAUSE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextFrame, results, Screen::RESULTS)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextFrame, message_pops, Screen::MESSAGE_POPS)->Unit(benchmark::kMicrosecond);

}  // namespace
