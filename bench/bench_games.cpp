// Whole games played headless: ten turns, each dropped by the turn timer
// running out, at 60 ticks per second, without drawing. One iteration is one
// game; the figure to read is the time per iteration.
#include <benchmark/benchmark.h>

#include "support/game_harness.h"
#include "engine/input.h"
#include "scripts/collection.h"

namespace {

void play_games(benchmark::State& st, bool with_collection) {
    GameHarness rig({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true);
    Game& g = rig.game();
    if (!with_collection) game_of(g).collection().reset();
    int64_t seed = 1, ticks = 0, points = 0;
    for (auto _ : st) {
        g.new_game(seed++);
        while (play_of(g).state != Game::State::GAME_OVER) {
            g.tick(1.0 / 60);
            ++ticks;
        }
        points += play_of(g).score;
    }
    st.counters["ticks_per_game"] = benchmark::Counter(double(ticks) / double(st.iterations()));
    st.counters["points_per_game"] = benchmark::Counter(double(points) / double(st.iterations()));
}

void BM_WholeGame(benchmark::State& st) { play_games(st, true); }
void BM_WholeGame_NoCollection(benchmark::State& st) { play_games(st, false); }

BENCHMARK(BM_WholeGame)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeGame_NoCollection)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
