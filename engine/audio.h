// The mixer: any number of players, each with a volume in dB on a bus
// ("Master", and "Music" routed into it), playing 16-bit PCM sounds built in
// memory or Ogg Vorbis streams decoded bit by bit while they play.
//
// Threads: every call here is for the main thread, except Mixer::render,
// which the audio callback (or a test) calls. Commands cross to render
// through a lock-free single-producer/single-consumer ring; render takes no
// lock, allocates nothing and never reads a file: a music file is decoded
// ahead by the feeder (its own thread on the desktop) into a second such
// ring per playing. What render may still point at (sounds, stream
// decoders, voices) is let go of on the main thread only once render has
// seen the command that let go of it.
//
// Without an audio device (headless runs, tests that do not render, a device
// that failed to open) everything works silently: the mixer applies the
// commands itself and sounds simply never finish.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Mixer;
struct AudioVoice;
struct VorbisDecoder;
class StreamFeeder;

// A sound a player can play. Immutable once made, except `loop`, which a
// player reads when it starts the sound.
// Music files are read only when regular and at most this large.
constexpr size_t MUSIC_MAX_BYTES = size_t(32) << 20;

class AudioSource {
public:
    // Mono 16-bit PCM at `rate` samples per second.
    static std::shared_ptr<AudioSource> pcm16(std::vector<int16_t> samples, int rate);
    // The same from little-endian bytes (two per sample; an odd last byte is dropped).
    static std::shared_ptr<AudioSource> pcm16_bytes(const std::vector<uint8_t>& bytes, int rate);
    // An Ogg Vorbis stream from a file (relative to the resource root unless
    // absolute) or from bytes. A file is measured here and read as it plays
    // (on the web, where the file already sits in memory, its bytes are kept
    // instead); bytes are decoded while they play. None, with a warning,
    // when it is not Vorbis, or the file is not a regular file of at most
    // MUSIC_MAX_BYTES.
    static std::shared_ptr<AudioSource> load_vorbis(const std::string& path);
    static std::shared_ptr<AudioSource> vorbis_from_memory(std::vector<uint8_t> bytes,
                                                           const std::string& label = "memory");

    bool is_stream() const { return stream_; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }  // length in sample frames
    double length() const { return rate_ > 0 ? double(frames_) / rate_ : 0.0; }
    const std::vector<int16_t>& samples() const { return pcm_; }  // PCM only
    const std::vector<uint8_t>& encoded() const { return ogg_; }  // memory streams only
    int decoder_memory() const { return arena_; }                 // memory streams only
    const std::string& file() const { return file_; }             // file streams only
    const std::string& label() const { return label_; }
    // Set by the first warning about this stream, so that it is told once.
    const std::shared_ptr<std::atomic<bool>>& warned() const { return warned_; }

    bool loop = false;

private:
    // A Vorbis stream's source, its format already probed.
    static std::shared_ptr<AudioSource> stream(int rate, int channels, int64_t frames,
                                               const std::string& label);

    bool stream_ = false;
    int rate_ = 0;
    int channels_ = 1;
    int64_t frames_ = 0;
    std::vector<int16_t> pcm_;
    std::vector<uint8_t> ogg_;
    int arena_ = 0;
    std::string file_;
    std::string label_;
    std::shared_ptr<std::atomic<bool>> warned_ = std::make_shared<std::atomic<bool>>(false);
};
using AudioSourcePtr = std::shared_ptr<AudioSource>;

// dB <-> linear gain; -80 dB and below count as silence.
float db_to_gain(double db);

// One voice of the mixer, driven from the main thread.
class AudioPlayer {
public:
    // On the named bus ("Master" when it does not exist) of `mixer`, or of the
    // program's mixer when none is given.
    explicit AudioPlayer(const std::string& bus = "Master", Mixer* mixer = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Sets the sound; whatever played stops.
    void set_source(AudioSourcePtr source);
    const AudioSourcePtr& source() const { return source_; }
    void set_volume_db(double db);
    double volume_db() const { return volume_db_; }
    void set_bus(const std::string& bus);
    const std::string& bus() const { return bus_; }
    // Starts the sound from its beginning, cutting short what played.
    void play();
    void stop();
    // True from play() until stop() or the end of a sound that does not loop.
    bool is_playing() const;
    // How many times play() was called (tests use it to see restarts).
    uint32_t plays() const { return gen_; }

private:
    Mixer* mixer_;
    AudioVoice* voice_;  // owned by the mixer; freed after render lets go
    AudioSourcePtr source_;
    std::shared_ptr<VorbisDecoder> decoder_;  // the stream decoder now handed to render
    std::string bus_;
    double volume_db_ = 0;
    bool playing_ = false;
    uint32_t gen_ = 0;
};

class Mixer {
public:
    static constexpr int MAX_BUSES = 8;

    // A mixer at `rate` frames per second rendering interleaved stereo.
    explicit Mixer(int rate = 48000);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int rate() const { return rate_; }

    bool has_bus(const std::string& name) const { return bus_index(name) >= 0; }
    int bus_index(const std::string& name) const;
    // Adds a bus feeding `send_to`; returns its index, or the existing one.
    int add_bus(const std::string& name, const std::string& send_to = "Master");
    void set_bus_volume_db(const std::string& name, double db);
    double bus_volume_db(const std::string& name) const;

    // Mixes `frames` frames of interleaved stereo into out (overwriting it).
    // The one consumer of the command ring: the audio callback, or a test.
    void render(float* out, int frames);

    // No one renders: apply commands at once on the main thread. The device
    // code switches this off while its callback runs.
    void set_self_draining(bool on);
    bool self_draining() const { return self_draining_; }

    // Frees what render has let go of and retries commands that did not fit
    // in the ring. Every main-thread call does this on the way.
    void collect();

    // Live voices (attached players), for tests and benchmarks.
    int voice_count() const { return voices_alive_; }

    // Music files are decoded ahead of render by a feeder: a thread of its
    // own once started (the program's mixer on the desktop), else whoever
    // calls feed_streams (tests; the thread does the same at each wake-up).
    void start_feeder_thread();
    // Stops the thread for good (the program's exit); feed_streams still works.
    void stop_feeder_thread();
    bool feeder_threaded() const;
    void feed_streams();
    // Blocks in which a file stream had no decoded frames ready, and played
    // silence instead of waiting.
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

private:
    friend class AudioPlayer;
    struct Command {
        enum class Type : uint8_t { ATTACH, DETACH, PLAY, STOP, VOLUME, BUS, BUS_VOLUME };
        Type type = Type::STOP;
        AudioVoice* voice = nullptr;
        const int16_t* pcm = nullptr;
        int64_t length = 0;
        int src_rate = 0;
        VorbisDecoder* decoder = nullptr;
        bool loop = false;
        uint32_t gen = 0;
        float gain = 1;
        int bus = 0;
        int send = -1;
    };
    struct Retired {
        uint64_t seq;
        AudioSourcePtr source;
        std::shared_ptr<VorbisDecoder> decoder;
        AudioVoice* voice = nullptr;
    };
    // Main thread side.
    uint64_t push(const Command& c);
    void retire(uint64_t seq, AudioSourcePtr source, std::shared_ptr<VorbisDecoder> decoder,
                AudioVoice* voice);
    void release(Retired& r);
    void adopt(const std::shared_ptr<VorbisDecoder>& d);  // a decoder handed to render
    void apply(const Command& c);  // consumer side
    void drain_commands();         // consumer side

    int rate_;
    bool self_draining_ = true;
    int voices_alive_ = 0;

    static constexpr size_t RING = 4096;  // power of two
    std::vector<Command> ring_;
    std::atomic<uint64_t> head_{0};  // written by the main thread
    std::atomic<uint64_t> tail_{0};  // written by the consumer: commands applied
    uint64_t pushed_ = 0;            // main thread: sequence of the last command
    std::deque<Command> overflow_;   // main thread: waiting for ring space
    std::vector<Retired> retired_;   // main thread

    std::vector<std::string> bus_names_;  // main thread
    std::vector<double> bus_db_;          // main thread
    std::vector<int> bus_parent_;         // main thread copy
    std::vector<std::shared_ptr<VorbisDecoder>> live_;  // main thread: decoders not yet retired

    std::atomic<uint64_t> underruns_{0};  // counted by render
    std::unique_ptr<StreamFeeder> feeder_;

    // Consumer side only.
    AudioVoice* first_ = nullptr;
    float bus_gain_[MAX_BUSES];
    int bus_send_[MAX_BUSES];
};

// The audio device, as the platform provides it (platform/audio_sdl.cpp);
// installed when its app starts. Without one the program's mixer plays
// silently, as in the tests' headless runs.
struct AudioBackend {
    void (*open)(Mixer& mixer) = nullptr;  // opens the device on the mixer
    bool (*is_open)() = nullptr;
    void (*close)() = nullptr;
    void (*resume_after_gesture)() = nullptr;
};
void set_audio_backend(const AudioBackend& backend);

// The program's mixer. On first use, with a backend installed, it opens the
// audio device (SDL's own converter takes the mixer's 44.1 kHz stereo to
// whatever the hardware wants); otherwise it stays silent.
Mixer& audio_mixer();
// Opens the device on the program's mixer now, for a backend installed
// after the mixer's first use (the platform opens it after the first frame).
void audio_open_device();
// True when a real device renders the mixer.
bool audio_device_open();
// Closes the device (the mixer goes on silently).
void audio_close_device();
// At the program's end, before SDL goes: closes the device and stops the
// mixer's feeder thread, so that nothing runs on the mixer (never destroyed)
// while the program's statics are destroyed. Makes no mixer if none was.
void audio_shutdown();
// Browsers start audio suspended until a user gesture; the first press calls
// this to resume it. A no-op off the web.
void audio_resume_after_gesture();
