// The sound effects, built once at start-up. Every note starts at phase 0
// and under an envelope that starts at 0, so no sound begins with a click.
#include "scripts/sfx.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;
}

const std::vector<Sfx::Entry>& Sfx::TABLE() {
    // Each row follows Entry's field order: note rows leave f0, f1 and dur at 0, sweep rows leave
    // the notes empty. Names must be unique, as they become the keys of _streams.
    static const std::vector<Entry> table = {
        {"coin", false, {{988.0, 0.06}, {1319.0, 0.12}}, 0, 0, 0, "square", 0.25},
        {"drop", true, {}, 700.0, 220.0, 0.45, "sine", 0.3},
        {"grab", false, {{180.0, 0.05}, {140.0, 0.07}}, 0, 0, 0, "square", 0.35},
        {"lift", true, {}, 220.0, 520.0, 0.5, "sine", 0.18},
        {"slip", true, {}, 600.0, 150.0, 0.35, "sine", 0.3},
        {"win",
         false,
         {{523.3, 0.1}, {659.3, 0.1}, {784.0, 0.1}, {1046.5, 0.3}},
         0,
         0,
         0,
         "triangle",
         0.45},
        {"bonus",
         false,
         {{523.3, 0.08},
          {659.3, 0.08},
          {784.0, 0.08},
          {1046.5, 0.08},
          {1318.5, 0.08},
          {1568.0, 0.35}},
         0,
         0,
         0,
         "triangle",
         0.45},
        {"miss", false, {{440.0, 0.16}, {349.2, 0.28}}, 0, 0, 0, "triangle", 0.35},
        {"tick", false, {{1500.0, 0.03}}, 0, 0, 0, "square", 0.15},
        {"goal",
         false,
         {{784.0, 0.12}, {784.0, 0.06}, {1046.5, 0.12}, {1318.5, 0.12}, {1568.0, 0.45}},
         0,
         0,
         0,
         "square",
         0.25},
    };
    return table;
}

Sfx::Sfx(Mixer* mixer) {
    for (int i = 0; i < PLAYERS; ++i) {
        auto p = std::make_unique<AudioPlayer>("Master", mixer);
        p->set_volume_db(PLAYER_DB);
        _players.push_back(std::move(p));
    }
    // A sweep row's wave is not consulted; _sweep produces a sine whatever it says.
    for (const Entry& e : TABLE())
        _streams[e.name] =
            e.sweep ? _sweep(e.f0, e.f1, e.dur, e.vol) : _make(e.notes, e.wave, e.vol);
}

void Sfx::play(const std::string& name) {
    auto it = _streams.find(name);
    if (it == _streams.end() || _players.empty()) return;
    // The players are used in rotation, so a sound still running is cut off by the sixth play
    // after it.
    AudioPlayer& p = *_players[size_t(_next)];
    _next = (_next + 1) % int(_players.size());
    p.set_source(it->second);
    p.play();
}

// Square and triangle both begin at 1, not 0, so callers rely on their envelope for a silent
// start. A kind that is neither gives a sine.
double Sfx::_sample(const std::string& kind, double phase) {
    double f = phase - std::floor(phase);
    if (f >= 1.0) f = 0.0;  // a tiny negative phase can round up to 1
    if (kind == "square") return f < 0.5 ? 1.0 : -1.0;
    if (kind == "triangle") return 4.0 * std::fabs(f - 0.5) - 1.0;
    return std::sin(2.0 * PI * phase);
}

void Sfx::_push(std::vector<uint8_t>& data, double v) {
    int s = int(std::clamp(v, -1.0, 1.0) * 32000.0);  // toward zero
    // Two's complement by hand: -0.25 scales to -8000, becomes 57536 and is stored as the bytes
    // 192, 224.
    if (s < 0) s += 65536;
    data.push_back(uint8_t(s & 255));
    data.push_back(uint8_t((s >> 8) & 255));
}

AudioSourcePtr Sfx::_wav(const std::vector<uint8_t>& data) {
    auto s = AudioSource::pcm16_bytes(data, RATE);
    s->loop = false;
    return s;
}

AudioSourcePtr Sfx::_make(const std::vector<std::pair<double, double>>& notes,
                          const std::string& kind, double vol) {
    std::vector<uint8_t> data;
    for (const auto& [freq, dur] : notes) {
        const int count = int(dur * RATE);
        data.reserve(data.size() + 2 * size_t(std::max(count, 0)));
        // Time restarts at 0 for each note, and so do phase and envelope. A note of 0.05 s has
        // int(1102.5) = 1102 samples.
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / RATE;
            // Rises over the first 5 ms and fades over the last 40 ms, so neighbouring notes join
            // near silence. A note under 45 ms, such as the 30 ms "tick", never reaches its full
            // volume.
            const double e = std::min(1.0, 200.0 * t) * std::clamp(25.0 * (dur - t), 0.0, 1.0);
            _push(data, _sample(kind, freq * t) * e * vol);
        }
    }
    return _wav(data);
}

AudioSourcePtr Sfx::_sweep(double f0, double f1, double dur, double vol) {
    std::vector<uint8_t> data;
    const int count = int(dur * RATE);
    data.reserve(2 * size_t(std::max(count, 0)));
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / RATE;
        const double f = f0 + (f1 - f0) * t / dur;
        // Phase is summed sample by sample because the frequency changes. Taking f * t instead
        // would bend the pitch twice as fast: a sweep from 700 to 220 Hz would pass through 0 and
        // end at -260.
        phase += f / RATE;
        // Slower than the envelope for notes: 10 ms in, 100 ms out.
        const double e = std::min(1.0, 100.0 * t) * std::clamp(10.0 * (dur - t), 0.0, 1.0);
        _push(data, std::sin(2.0 * PI * phase) * e * vol);
    }
    return _wav(data);
}
