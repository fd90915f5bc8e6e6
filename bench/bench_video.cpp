// What a cutscene costs per frame: decoding the next Theora frame of the
// intro and turning it into RGBA, as playback does 24 times a second.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/video.h"

namespace {

void BM_IntroFrame(benchmark::State& state) {
    auto video = open_theora(std::string(GRABBLETON_SOURCE_DIR) + "/cutscenes/intro.ogv");
    if (!video) {
        state.SkipWithError("no intro video");
        return;
    }
    double t = 0;
    for (auto _ : state) {
        if (!video->advance_to(t)) {
            state.PauseTiming();
            video->rewind();
            t = 0;
            state.ResumeTiming();
            continue;
        }
        benchmark::DoNotOptimize(video->frame().rgba.data());
        t += 1.0 / 24;
    }
}
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMillisecond);

}  // namespace
