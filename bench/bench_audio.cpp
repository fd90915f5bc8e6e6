// The audio costs: mixing a device block with six effects and both music
// streams playing (as a share of one core), and synthesising the ten effects
// at start-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/audio.h"
#include "scripts/music.h"
#include "scripts/sfx.h"

namespace {

AudioSourcePtr track(const char* name) {
    return AudioSource::load_vorbis(std::string(GRABBLETON_SOURCE_DIR) + "/" +
                                    Music::TRACKS().at(name));
}

void BM_Mix10ms(benchmark::State& state) {
    const int rate = int(state.range(0));
    Mixer mixer(rate);
    mixer.set_self_draining(false);
    Sfx sfx(&mixer);
    std::vector<std::unique_ptr<AudioPlayer>> players;
    // Six effects that keep sounding (looped copies of the real ones).
    const char* names[] = {"coin", "drop", "win", "bonus", "goal", "miss"};
    for (const char* n : names) {
        auto looped = AudioSource::pcm16(sfx._streams[n]->samples(), Sfx::RATE);
        looped->loop = true;
        auto p = std::make_unique<AudioPlayer>("Master", &mixer);
        p->set_volume_db(-6);
        p->set_source(looped);
        p->play();
        players.push_back(std::move(p));
    }
    for (const char* t : {"menu", "game"}) {
        AudioSourcePtr s = track(t);
        if (!s) {
            state.SkipWithError("music track missing");
            return;
        }
        s->loop = true;
        auto p = std::make_unique<AudioPlayer>("Music", &mixer);
        p->set_volume_db(-13);
        p->set_source(s);
        p->play();
        players.push_back(std::move(p));
    }
    const int frames = rate / 100;  // 10 ms
    std::vector<float> out(size_t(frames) * 2);
    double spent = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        mixer.render(out.data(), frames);
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_%"] = 100.0 * spent / double(state.iterations()) / 0.010;
}
BENCHMARK(BM_Mix10ms)->Arg(44100)->Arg(48000);

void BM_SynthesiseAllEffects(benchmark::State& state) {
    Mixer mixer(44100);  // no renderer: players are plain records
    for (auto _ : state) {
        Sfx sfx(&mixer);
        benchmark::DoNotOptimize(sfx._streams.size());
    }
}
BENCHMARK(BM_SynthesiseAllEffects)->Unit(benchmark::kMillisecond);

}  // namespace
