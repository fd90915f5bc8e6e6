// Shared between the mixer (audio.cpp) and the Vorbis side (audio_vorbis.cpp):
// the per-play stream decoder and the voice record. Not for use outside
// engine/.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct stb_vorbis;
class AudioSource;

// One playing of a stream: an stb_vorbis decoder over the source's bytes,
// allocating only from its own arena, and a window of decoded stereo
// frames for the resampler. Made on the main thread; render only decodes.
struct VorbisDecoder {
    static constexpr int CHUNK = 1024;  // frames decoded per refill
    stb_vorbis* vorbis = nullptr;
    std::vector<char> arena;
    int rate = 0;
    // buf frame 0 is the last frame of the previous chunk (so interpolation
    // runs across refills); frames 1..n are the newest decoded ones.
    float buf[(CHUNK + 1) * 2] = {};
    int n = 0;
    bool ended = false;
};

// Opens a decoder on a stream source; null (with a warning) on failure.
VorbisDecoder* vorbis_decoder_open(const AudioSource& source);
void vorbis_decoder_free(VorbisDecoder* d);
// Render side: decodes the next chunk into buf[1..], keeping the frame
// before it in buf[0]. When `loop`, the end wraps to the beginning within
// the same chunk, so the seam is sample-exact. Returns frames decoded (0 at
// the end of a stream that does not loop).
int vorbis_decoder_refill(VorbisDecoder* d, bool loop);
// Main thread: the stream's facts, and the arena a decoder needs (its setup
// tables plus its per-frame scratch).
bool vorbis_probe(const std::vector<uint8_t>& bytes, int& rate, int& channels, int64_t& frames,
                  int& arena_bytes);

// The mixer's record of one player. Fields under "render" belong to the
// consumer once the voice is attached; the main thread reads only `ended`.
struct AudioVoice {
    std::atomic<uint32_t> ended{0};  // gen of the last play that ran out
    // render:
    AudioVoice* next = nullptr;
    AudioVoice* prev = nullptr;
    bool attached = false;
    bool active = false;
    const int16_t* pcm = nullptr;
    int64_t length = 0;
    int src_rate = 0;
    VorbisDecoder* decoder = nullptr;
    bool loop = false;
    uint32_t gen = 0;
    uint64_t pos = 0;    // 32.32 fixed point, in source frames
    float gain = 1;      // target gain of the player
    float cur = 0;       // gain applied at the end of the last block
    bool fresh = false;  // just started: no ramp into the first block
    int bus = 0;
    float last[2] = {0, 0};  // last output, to fade out a cut sound
    float tail[2] = {0, 0};  // what is left of a cut sound, decaying
};
