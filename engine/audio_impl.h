// Shared between the mixer (audio.cpp), the Vorbis side (audio_vorbis.cpp)
// and the feeder (audio_feed.cpp): the per-play stream decoder, its PCM ring
// and the voice record. Not for use outside engine/.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct stb_vorbis;
class AudioSource;

// Interleaved stereo float frames from one producer to one consumer, with no
// lock: each side owns one counter and reads the other's.
class PcmRing {
public:
    explicit PcmRing(size_t frames);  // rounded up to a power of two
    size_t capacity() const { return mask_ + 1; }
    // Producer: room for `frames` contiguous frames at the returned place.
    float* write_place(size_t& frames);
    void commit(size_t frames);
    // Consumer: frames ready, and taking up to `frames` of them into `out`.
    size_t available() const;
    size_t pop(float* out, size_t frames);

private:
    std::vector<float> data_;
    size_t mask_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
};

// One playing of a stream. Its decoder fills the ring: for a file, the
// feeder (a thread of its own on the desktop) reads and decodes ahead; for
// bytes in memory, render decodes inline, allocating only from the arena.
// Render only ever takes frames from the ring into its window.
struct VorbisDecoder {
    static constexpr int CHUNK = 1024;             // frames per window refill
    static constexpr size_t FILE_AHEAD = 32768;    // about 0.7 s read ahead from a file
    static constexpr size_t MEMORY_AHEAD = 2 * CHUNK;
    static constexpr size_t PRIME = 8 * CHUNK;     // decoded on the main thread at the start

    explicit VorbisDecoder(size_t ahead) : ring(ahead) {}
    ~VorbisDecoder();  // closes the stream (and a file stream's file)
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    stb_vorbis* vorbis = nullptr;
    std::vector<char> arena;  // memory streams: all the decoder's memory
    bool from_file = false;
    bool loop = false;
    int64_t expected = 0;  // frames of one pass as the source measured them; 0: unknown
    std::string label;
    std::shared_ptr<std::atomic<bool>> warned;  // the source's: one warning per track

    // Producer side.
    int64_t pass = 0;  // frames decoded since the start of this pass
    PcmRing ring;
    std::atomic<bool> finished{false};  // nothing more will come (the end, or damage)
    std::atomic<int> damaged{0};        // 1: broke off, warning due; 2: warned

    // Consumer side: window frame 0 is the last frame of the previous refill
    // (so interpolation runs across refills); frames 1..n are the newest.
    float buf[(CHUNK + 1) * 2] = {};
    int n = 0;
};
using VorbisDecoderPtr = std::shared_ptr<VorbisDecoder>;

// Main thread: a decoder for one playing of a stream source, primed with its
// first frames; null (with one warning per source) when the stream cannot
// be opened any more.
VorbisDecoderPtr vorbis_decoder_open(const AudioSource& source, bool loop);
// Producer: decodes into the ring until it is full or the stream finished,
// or `most` frames are in. A stream that ends short of its measured length
// (damaged, truncated under us) finishes there, silent, marked damaged. When
// `loop`, the end wraps to the start within the ring, so the seam is
// sample-exact.
void vorbis_decoder_fill(VorbisDecoder& d, size_t most = SIZE_MAX);
// Consumer: refills the window from the ring (a memory stream decodes here
// first). Frames taken; 0 at the end; -1 when the ring ran dry before the end.
int vorbis_decoder_take(VorbisDecoder& d);
// Any thread but render: the warning for a stream that broke off, once.
void vorbis_report_damage(VorbisDecoder& d);
// Main thread: the facts of a stream in memory, and the arena a decoder
// needs (its setup tables plus its per-frame scratch).
bool vorbis_probe(const std::vector<uint8_t>& bytes, int& rate, int& channels, int64_t& frames,
                  int& arena_bytes);
// The same for a file, already opened under the music rule (takes the fd).
bool vorbis_probe_file(int fd, size_t size, int& rate, int& channels, int64_t& frames);

// Why a music file was refused, for its warning.
enum class FileRead;
std::string music_refusal(FileRead why);

// Keeps the rings of file streams full: a thread that wakes every few
// milliseconds, or whoever calls pump (tests, a build without threads).
class StreamFeeder {
public:
    explicit StreamFeeder(std::atomic<uint64_t>& underruns) : underruns_(underruns) {}
    ~StreamFeeder();
    void start_thread();
    // Stops the thread for good and waits for it; pump still works.
    void stop_thread();
    bool threaded() const { return thread_.joinable(); }
    void add(VorbisDecoderPtr d);
    void remove(const VorbisDecoder* d);
    // Fills every stream's ring on the calling thread; one pump at a time.
    void pump();

private:
    void run();
    std::atomic<uint64_t>& underruns_;
    uint64_t underruns_seen_ = 0;  // under pump_mutex_
    std::mutex mutex_;             // the list and the thread's wake-ups
    std::mutex pump_mutex_;        // one producer at a time
    std::condition_variable wake_;
    std::vector<VorbisDecoderPtr> streams_;
    std::thread thread_;
    bool stop_ = false;
};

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
