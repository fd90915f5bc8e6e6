// The sound effects: ten short sounds synthesised once at start-up from note
// lists and frequency sweeps, as 16-bit mono PCM, played on six players that
// take turns.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"

class Sfx {
public:
    static constexpr int RATE = 22050;
    static constexpr int PLAYERS = 6;
    static constexpr double PLAYER_DB = -6.0;

    // One row of the sound table: notes (Hz, seconds) played in a row with a
    // waveform, or a sine sweep from f0 to f1 over dur.
    struct Entry {
        std::string name;
        bool sweep = false;
        std::vector<std::pair<double, double>> notes;
        double f0 = 0, f1 = 0, dur = 0;
        std::string wave;
        double vol = 0;
    };
    static const std::vector<Entry>& TABLE();

    // Players on the master bus of `mixer` (the program's mixer when none).
    explicit Sfx(Mixer* mixer = nullptr);

    // Plays the named sound from its start on the next player in turn,
    // cutting short whatever that player still played. Unknown names do nothing.
    void play(const std::string& name);

    static AudioSourcePtr _make(const std::vector<std::pair<double, double>>& notes,
                                const std::string& kind, double vol);
    static AudioSourcePtr _sweep(double f0, double f1, double dur, double vol);
    // One value of the waveform at `phase` (cycles), in -1..1.
    static double _sample(const std::string& kind, double phase);
    // Appends v as one little-endian 16-bit sample (full scale 32000).
    static void _push(std::vector<uint8_t>& data, double v);
    static AudioSourcePtr _wav(const std::vector<uint8_t>& data);

    std::map<std::string, AudioSourcePtr> _streams;
    std::vector<std::unique_ptr<AudioPlayer>> _players;
    int _next = 0;
};
