// The audio costs: mixing a device block with six effects and both music
// streams playing (as a share of one core), synthesising the ten effects at
// start-up, the callback's cost per buffer with a track streamed from its
// file against the whole file decoded in the callback, and the peak resident
// memory of playing a 30 MB track either way.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/file_read.h"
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

// ---- streamed against whole ------------------------------------------------

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Ogg's CRC: polynomial 0x04c11db7, not reflected, over the page with its
// CRC field zeroed.
uint32_t ogg_crc(const uint8_t* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t(p[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// A long track made of a real one: its header pages, then its audio pages
// `times` over, renumbered, with granule positions running on and one end
// of stream, so that it is one valid stream `times` as long.
std::vector<uint8_t> repeated_track(const std::vector<uint8_t>& in, int times) {
    struct Page {
        size_t at, size;
        int64_t granule;
    };
    std::vector<Page> pages;
    for (size_t at = 0; at + 27 <= in.size() && std::equal(in.begin() + long(at), in.begin() + long(at) + 4, "OggS");) {
        size_t segs = in[at + 26], body = 0;
        for (size_t i = 0; i < segs; ++i) body += in[at + 27 + i];
        int64_t g = 0;
        for (int i = 7; i >= 0; --i) g = g << 8 | in[at + 6 + size_t(i)];
        pages.push_back({at, 27 + segs + body, g});
        at += 27 + segs + body;
    }
    size_t headers = 0;
    while (headers < pages.size() && pages[headers].granule == 0) ++headers;
    const int64_t length = pages.empty() ? 0 : pages.back().granule;
    std::vector<uint8_t> out;
    uint32_t seq = 0;
    for (int k = 0; k < times; ++k)
        for (size_t i = k == 0 ? 0 : headers; i < pages.size(); ++i) {
            const size_t start = out.size();
            out.insert(out.end(), in.begin() + long(pages[i].at),
                       in.begin() + long(pages[i].at + pages[i].size));
            uint8_t* p = out.data() + start;
            const bool last = k == times - 1 && i + 1 == pages.size();
            p[5] = uint8_t(last ? p[5] | 4 : p[5] & ~4);
            if (i >= headers && pages[i].granule >= 0) {
                int64_t g = pages[i].granule + int64_t(k) * length;
                for (int b = 0; b < 8; ++b) p[6 + b] = uint8_t(g >> (8 * b));
            }
            for (int b = 0; b < 4; ++b) p[18 + b] = uint8_t(seq >> (8 * b));
            ++seq;
            for (int b = 0; b < 4; ++b) p[22 + b] = 0;
            uint32_t crc = ogg_crc(p, pages[i].size);
            for (int b = 0; b < 4; ++b) p[22 + b] = uint8_t(crc >> (8 * b));
        }
    return out;
}

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The way a track is loaded: none (the floor: a mixer, no music), from
// its file, or whole into memory as the game did before it streamed (read
// into a string, copied into the source's bytes).
enum class Load { NONE, STREAMED, WHOLE };

AudioSourcePtr load(Load how, const std::string& path) {
    if (how == Load::STREAMED) return AudioSource::load_vorbis(path);
    if (how == Load::NONE) return nullptr;
    std::string text;
    if (read_file_bounded(path, text, MUSIC_MAX_BYTES) != FileRead::OK) return nullptr;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    text = std::string();
    return AudioSource::vorbis_from_memory(std::move(bytes), path);
}

// Plays `path` for 20 s of audio in a child process, as fast as it renders;
// the child's peak resident set in MB (the kernel's), or -1.
double peak_mb_playing(Load how, const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        Mixer mixer(44100);
        mixer.set_self_draining(false);
        AudioPlayer player("Music", &mixer);
        AudioSourcePtr s = load(how, path);
        if (how != Load::NONE && !s) _exit(1);
        if (s) {
            s->loop = true;
            player.set_source(s);
            player.play();
        }
        std::vector<float> out(2 * 1024);
        for (int i = 0; i < 20 * 44100 / 1024; ++i) {
            mixer.render(out.data(), 1024);
            mixer.feed_streams();
        }
        _exit(s || how == Load::NONE ? 0 : 1);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return double(ru.ru_maxrss) / 1024.0;
}

// The menu track repeated to just under 30 MB, written to a scratch file;
// its size in MB in `mb`.
std::string write_long_track(double& mb) {
    std::vector<uint8_t> one =
        bytes_of(std::string(GRABBLETON_SOURCE_DIR) + "/" + Music::TRACKS().at("menu"));
    const int times = one.empty() ? 0 : int((size_t(30) << 20) / one.size());
    std::string path = "/tmp/grabbleton_bench_long_track_" + std::to_string(getpid()) + ".ogg";
    std::vector<uint8_t> track = repeated_track(one, times);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(track.data()), std::streamsize(track.size()));
    mb = double(track.size()) / double(1 << 20);
    return path;
}

// Peak resident memory while a 30 MB track plays, each way, against the
// same child playing nothing; rounds interleaved, medians reported.
void BM_PeakMemoryPlaying30MBTrack(benchmark::State& state) {
    double track_mb = 0;
    const std::string path = write_long_track(track_mb);
    std::vector<double> floor, streamed, whole;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            floor.push_back(peak_mb_playing(Load::NONE, path));
            streamed.push_back(peak_mb_playing(Load::STREAMED, path));
            whole.push_back(peak_mb_playing(Load::WHOLE, path));
        }
    }
    std::remove(path.c_str());
    if (median(streamed) < 0 || median(whole) < 0) {
        state.SkipWithError("the long track does not play");
        return;
    }
    state.counters["track_MB"] = track_mb;
    state.counters["floor_MB"] = median(floor);
    state.counters["streamed_MB"] = median(streamed);
    state.counters["whole_MB"] = median(whole);
    state.counters["streamed_over_floor_MB"] = median(streamed) - median(floor);
    state.counters["whole_over_floor_MB"] = median(whole) - median(floor);
}
BENCHMARK(BM_PeakMemoryPlaying30MBTrack)->Iterations(1)->Unit(benchmark::kMillisecond);

// The audio callback's cost for one 1024-frame buffer with the menu track
// playing: streamed (render copies from the ring; the feeder decodes on the
// side, untimed) against whole (render decodes from memory), and against
// an empty mixer (the floor). Rounds of 64 buffers each way, interleaved;
// medians of the per-round means.
void BM_CallbackPerBuffer(benchmark::State& state) {
    const std::string path = std::string(GRABBLETON_SOURCE_DIR) + "/" + Music::TRACKS().at("menu");
    struct Way {
        Mixer mixer{44100};
        AudioPlayer player{"Music", &mixer};
        std::vector<double> us;
    };
    Way ways[3];
    const Load loads[3] = {Load::NONE, Load::STREAMED, Load::WHOLE};
    for (int w = 0; w < 3; ++w) {
        ways[w].mixer.set_self_draining(false);
        if (AudioSourcePtr s = load(loads[w], path)) {
            s->loop = true;
            ways[w].player.set_source(s);
            ways[w].player.play();
        }
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        for (int w = 0; w < 3; ++w) {
            double spent = 0;
            for (int i = 0; i < 64; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                ways[w].mixer.render(out.data(), 1024);
                spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                benchmark::DoNotOptimize(out.data());
                ways[w].mixer.feed_streams();
            }
            ways[w].us.push_back(spent / 64 * 1e6);
        }
    }
    state.counters["floor_us"] = median(ways[0].us);
    state.counters["streamed_us"] = median(ways[1].us);
    state.counters["whole_us"] = median(ways[2].us);
    state.counters["streamed_per_floor"] = median(ways[1].us) / median(ways[0].us);
    state.counters["whole_per_floor"] = median(ways[2].us) / median(ways[0].us);
    state.counters["underruns"] = double(ways[1].mixer.underruns());
}
BENCHMARK(BM_CallbackPerBuffer)->Iterations(200)->Unit(benchmark::kMillisecond);

// What a track change costs the main thread: play() opening the file and
// decoding its first frames (streamed) against setting up a decoder over the
// bytes in memory (whole). Interleaved rounds of 20 starts; medians.
void BM_StartTrack(benchmark::State& state) {
    const std::string path = std::string(GRABBLETON_SOURCE_DIR) + "/" + Music::TRACKS().at("menu");
    Mixer mixer(44100);
    mixer.set_self_draining(false);
    AudioSourcePtr sources[2] = {load(Load::STREAMED, path), load(Load::WHOLE, path)};
    std::vector<double> us[2];
    for (auto _ : state) {
        for (int w = 0; w < 2; ++w) {
            AudioPlayer player("Music", &mixer);
            player.set_source(sources[w]);
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < 20; ++i) player.play();
            us[w].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 20 * 1e6);
            std::vector<float> out(2 * 64);
            mixer.render(out.data(), 64);  // lets the retired decoders go
        }
    }
    state.counters["streamed_us"] = median(us[0]);
    state.counters["whole_us"] = median(us[1]);
}
BENCHMARK(BM_StartTrack)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
