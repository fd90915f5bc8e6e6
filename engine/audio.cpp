// The mixer core, with no device: sources, players, the command ring and
// render(). The SDL device (audio_sdl.cpp) only calls render from its
// callback; tests call it directly.
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio_impl.h"
#include "file_read.h"
#include "image.h"
#include "log.h"

// ---- sources ----------------------------------------------------------------

std::shared_ptr<AudioSource> AudioSource::pcm16(std::vector<int16_t> samples, int rate) {
    // A rate of zero or below becomes 22050, so mix_pcm gets a positive step. The frame count is
    // read before the move, which leaves samples unspecified.
    auto s = std::make_shared<AudioSource>();
    s->rate_ = rate > 0 ? rate : 22050;
    s->channels_ = 1;
    s->frames_ = int64_t(samples.size());
    s->pcm_ = std::move(samples);
    return s;
}

std::shared_ptr<AudioSource> AudioSource::pcm16_bytes(const std::vector<uint8_t>& bytes, int rate) {
    std::vector<int16_t> samples(bytes.size() / 2);
    // Joins each pair low byte first: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give -1. Halving
    // the size keeps 2 * i + 1 in range even for an odd byte count.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
    return pcm16(std::move(samples), rate);
}

std::shared_ptr<AudioSource> AudioSource::stream(int rate, int channels, int64_t frames,
                                                 const std::string& label) {
    auto s = std::make_shared<AudioSource>();
    s->stream_ = true;
    s->rate_ = rate;
    s->channels_ = channels;
    s->frames_ = frames;
    s->label_ = label;
    return s;
}

std::shared_ptr<AudioSource> AudioSource::vorbis_from_memory(std::vector<uint8_t> bytes,
                                                             const std::string& label) {
    int rate = 0, channels = 0;
    int64_t frames = 0;
    int arena = 0;
    if (!vorbis_probe(bytes, rate, channels, frames, arena)) {
        log_warning("audio: not an Ogg Vorbis stream: " + label);
        return nullptr;
    }
    auto s = stream(rate, channels, frames, label);
    // The encoded bytes stay with the source, so each play() can open a fresh decoder over them
    // from the start.
    s->ogg_ = std::move(bytes);
    s->arena_ = arena;
    return s;
}

std::string music_refusal(FileRead why) {
    // Any reason but MISSING gets the second text; the shift turns the byte limit into megabytes,
    // here 32.
    return why == FileRead::MISSING ? std::string("file missing")
                                    : "not a regular file of at most " +
                                          std::to_string(MUSIC_MAX_BYTES >> 20) + " MB";
}

std::shared_ptr<AudioSource> AudioSource::load_vorbis(const std::string& path) {
    // Log lines and the source's label use the path as given, while the resolved one goes into
    // file_ for reading the music later.
    const std::string full = resource_path(path);
    auto refuse = [&path](FileRead why) {
        log_warning("audio: cannot open " + path + ": " + music_refusal(why));
        return nullptr;
    };
#ifdef __EMSCRIPTEN__
    // The packaged file already sits in memory, and render runs on the main
    // thread between frames: decoding from a copy of the bytes never waits,
    // where a ring fed by the main loop would run dry at every long frame.
    std::string text;
    const FileRead r = read_file_bounded(full, text, MUSIC_MAX_BYTES);
    if (r != FileRead::OK) return refuse(r);
    return vorbis_from_memory(std::vector<uint8_t>(text.begin(), text.end()), path);
#else
    // Only measured here; the feeder reads it as it plays.
    FileRead why = FileRead::OK;
    size_t size = 0;
    int fd = open_file_bounded(full, MUSIC_MAX_BYTES, why, size);
    if (fd < 0) return refuse(why);
    int rate = 0, channels = 0;
    int64_t frames = 0;
    if (!vorbis_probe_file(fd, size, rate, channels, frames)) {
        log_warning("audio: not an Ogg Vorbis stream: " + path);
        return nullptr;
    }
    auto s = stream(rate, channels, frames, path);
    s->file_ = full;
    return s;
#endif
}

float db_to_gain(double db) {
    // The negated test sends NaN to silence too, since every comparison with NaN is false.
    // Otherwise 20 dB is a factor of ten: 0 gives 1.0, -6 about 0.5, and +20 gives 10.
    if (!(db > -80.0)) return 0.0f;  // also NaN
    return float(std::pow(10.0, db / 20.0));
}

// ---- players ----------------------------------------------------------------

AudioPlayer::AudioPlayer(const std::string& bus, Mixer* mixer)
    : mixer_(mixer ? mixer : &audio_mixer()), voice_(new AudioVoice) {
    // The name is resolved once, here. A player that fell back to Master stays there even if a bus
    // of that name is added later.
    bus_ = mixer_->has_bus(bus) ? bus : "Master";
    Mixer::Command c;
    c.type = Mixer::Command::Type::ATTACH;
    c.voice = voice_;
    c.gain = db_to_gain(volume_db_);
    c.bus = mixer_->bus_index(bus_);
    mixer_->push(c);
    mixer_->voices_alive_ += 1;
}

AudioPlayer::~AudioPlayer() {
    // DETACH goes first, and everything render may still reach is retired under its sequence
    // number. The voice, sound and decoder are thus freed once the consumer has unlinked the
    // voice, which without a device is at once.
    Mixer::Command c;
    c.type = Mixer::Command::Type::DETACH;
    c.voice = voice_;
    uint64_t seq = mixer_->push(c);
    mixer_->retire(seq, std::move(source_), std::move(decoder_), voice_);
    mixer_->voices_alive_ -= 1;
}

void AudioPlayer::set_source(AudioSourcePtr source) {
    // Setting the same source again leaves it playing. For a new one the STOP is pushed before the
    // old source is retired, because the voice holds a bare pointer into that source's samples.
    if (source == source_) return;
    Mixer::Command c;
    c.type = Mixer::Command::Type::STOP;
    c.voice = voice_;
    uint64_t seq = mixer_->push(c);
    mixer_->retire(seq, std::move(source_), std::move(decoder_), nullptr);
    decoder_ = nullptr;
    source_ = std::move(source);
    playing_ = false;
}

void AudioPlayer::set_volume_db(double db) {
    if (db == volume_db_) return;
    volume_db_ = db;
    Mixer::Command c;
    c.type = Mixer::Command::Type::VOLUME;
    c.voice = voice_;
    c.gain = db_to_gain(db);
    mixer_->push(c);
}

void AudioPlayer::set_bus(const std::string& bus) {
    // Compared after the fallback, so an unknown name on a player already on Master sends nothing.
    std::string b = mixer_->has_bus(bus) ? bus : "Master";
    if (b == bus_) return;
    bus_ = b;
    Mixer::Command c;
    c.type = Mixer::Command::Type::BUS;
    c.voice = voice_;
    c.bus = mixer_->bus_index(bus_);
    mixer_->push(c);
}

void AudioPlayer::play() {
    if (!source_) {
        stop();
        return;
    }
    Mixer::Command c;
    c.type = Mixer::Command::Type::PLAY;
    c.voice = voice_;
    // Each start has its own number, which the consumer copies into `ended` when that start runs
    // out. A late end of start 3 therefore cannot be taken for the end of start 4.
    c.gen = ++gen_;
    // The loop flag travels with the command; changing it on the source later takes effect at the
    // next play().
    c.loop = source_->loop;
    c.src_rate = source_->rate();
    // The old decoder is held here until a command that replaces it has been pushed, as render may
    // be taking frames from it right now.
    std::shared_ptr<VorbisDecoder> old = std::move(decoder_);
    decoder_ = nullptr;
    if (source_->is_stream()) {
        // Each start gets a fresh decoder, set up and primed here on the
        // main thread; render only takes its frames.
        decoder_ = vorbis_decoder_open(*source_, source_->loop);
        // With no decoder the command turns into a STOP, so what played before is still cut and
        // its decoder can be retired under that number.
        if (!decoder_) {
            c.type = Mixer::Command::Type::STOP;
            uint64_t seq = mixer_->push(c);
            mixer_->retire(seq, nullptr, std::move(old), nullptr);
            playing_ = false;
            return;
        }
        // The command carries a bare pointer; decoder_ and the mixer's live_ list hold the
        // ownership that keeps it valid.
        mixer_->adopt(decoder_);
        c.decoder = decoder_.get();
    } else {
        // Points straight into the source's vector. source_ keeps it alive, and it is let go of
        // only through retire(), behind a later STOP or DETACH.
        c.pcm = source_->samples().data();
        c.length = source_->frames();
    }
    // Once PLAY is applied the voice points at the new sound, so this same number is the one after
    // which the old decoder may go.
    uint64_t seq = mixer_->push(c);
    if (old) mixer_->retire(seq, nullptr, std::move(old), nullptr);
    playing_ = true;
}

void AudioPlayer::stop() {
    // The source stays set, so play() can start it again. The consumer does not store `ended` for
    // a STOP; clearing playing_ is what makes is_playing() false.
    Mixer::Command c;
    c.type = Mixer::Command::Type::STOP;
    c.voice = voice_;
    uint64_t seq = mixer_->push(c);
    if (decoder_) mixer_->retire(seq, nullptr, std::move(decoder_), nullptr);
    decoder_ = nullptr;
    playing_ = false;
}

bool AudioPlayer::is_playing() const {
    // Polling also moves waiting commands on and frees retired objects, so a program that merely
    // waits for a sound still makes progress.
    mixer_->collect();
    // play() raises gen_ before the consumer has seen the command, so this is true straight after
    // play(): `ended` still holds an older number.
    return playing_ && voice_->ended.load(std::memory_order_acquire) != gen_;
}

// ---- mixer: main-thread side ------------------------------------------------

Mixer::Mixer(int rate)
    : rate_(rate > 0 ? rate : 48000), ring_(RING), feeder_(std::make_unique<StreamFeeder>(underruns_)) {
    // These three lists run in parallel, indexed by bus. Master is 0 and has no parent (-1); Music
    // is 1 and feeds 0.
    bus_names_ = {"Master", "Music"};
    bus_db_ = {0.0, 0.0};
    bus_parent_ = {-1, 0};
    // Slots of buses not yet added also get unit gain and a send to Master, so render can walk all
    // MAX_BUSES entries without knowing how many exist.
    for (int i = 0; i < MAX_BUSES; ++i) {
        bus_gain_[i] = 1.0f;
        bus_send_[i] = i == 0 ? -1 : 0;
    }
}

// Players keep a plain pointer to their mixer and push to it from their destructor, so they must
// be destroyed before it.
Mixer::~Mixer() {
    // Whoever rendered has stopped by now; nothing points into us any more.
    for (Retired& r : retired_) release(r);
    retired_.clear();
    feeder_.reset();  // stops its thread before the decoders go
}

void Mixer::start_feeder_thread() { feeder_->start_thread(); }
void Mixer::stop_feeder_thread() { feeder_->stop_thread(); }
bool Mixer::feeder_threaded() const { return feeder_->threaded(); }

void Mixer::feed_streams() {
    feeder_->pump();
    collect();
}

void Mixer::adopt(const std::shared_ptr<VorbisDecoder>& d) {
    // This share keeps the decoder reachable for collect() until release() removes it. Streams
    // from memory skip the feeder; render decodes those itself.
    live_.push_back(d);
    if (d->from_file) feeder_->add(d);
}

void Mixer::release(Retired& r) {
    // The decoder leaves the feeder and gives its last damage report before this side drops its
    // shares. The retired source is not touched here; it goes when the entry itself is erased.
    if (r.decoder) {
        feeder_->remove(r.decoder.get());
        vorbis_report_damage(*r.decoder);
        live_.erase(std::remove(live_.begin(), live_.end(), r.decoder), live_.end());
        // The feeder may hold it a moment longer; the last holder closes it.
        r.decoder.reset();
    }
    delete r.voice;
    r.voice = nullptr;
}

int Mixer::bus_index(const std::string& name) const {
    for (size_t i = 0; i < bus_names_.size(); ++i)
        if (bus_names_[i] == name) return int(i);
    return -1;
}

int Mixer::add_bus(const std::string& name, const std::string& send_to) {
    // For a bus that already exists send_to is ignored, and its routing and volume stay as they
    // were.
    if (int i = bus_index(name); i >= 0) return i;
    if (int(bus_names_.size()) >= MAX_BUSES) {
        log_warning("audio: too many buses; " + name + " plays on Master");
        // Index 0 is Master, so a caller that uses the result still gets a working bus.
        return 0;
    }
    // An unknown send_to gives -1 and so becomes Master. The parent is looked up before the new
    // name is added, so a parent's index is lower than its child's and the routing cannot form a
    // loop.
    int parent = std::max(0, bus_index(send_to));
    bus_names_.push_back(name);
    bus_db_.push_back(0.0);
    bus_parent_.push_back(parent);
    int idx = int(bus_names_.size()) - 1;
    Command c;
    c.type = Command::Type::BUS_VOLUME;
    c.bus = idx;
    c.gain = 1.0f;
    c.send = parent;
    push(c);
    return idx;
}

void Mixer::set_bus_volume_db(const std::string& name, double db) {
    int i = bus_index(name);
    if (i < 0) return;
    bus_db_[i] = db;
    Command c;
    c.type = Command::Type::BUS_VOLUME;
    c.bus = i;
    c.gain = db_to_gain(db);
    // BUS_VOLUME sets gain and routing together, so the parent has to be sent again; the default
    // of -1 would be clamped to 0 and move the bus onto Master.
    c.send = bus_parent_[i];
    push(c);
}

double Mixer::bus_volume_db(const std::string& name) const {
    int i = bus_index(name);
    return i < 0 ? 0.0 : bus_db_[i];
}

uint64_t Mixer::push(const Command& c) {
    // Numbers start at 1 and match the consumer's count: tail_ equal to 7 means command 7 has been
    // applied. While the ring is in use, pushed_ equals head_ plus the commands waiting in
    // overflow_.
    uint64_t seq = ++pushed_;
    if (self_draining_) {
        // With no renderer the main thread is producer and consumer at once. Both counters move to
        // seq, so the ring stays empty and whatever is retired under seq can be freed immediately.
        apply(c);
        head_.store(seq, std::memory_order_relaxed);
        tail_.store(seq, std::memory_order_release);
        collect();
        return seq;
    }
    collect();  // flushes the overflow first, keeping the order
    uint64_t h = head_.load(std::memory_order_relaxed);
    // Anything still in overflow_ is older than this command, so the command must queue behind it
    // even if a slot has just come free.
    if (overflow_.empty() && h - tail_.load(std::memory_order_acquire) < RING) {
        // The counters run on without wrapping to the ring's size; the mask picks the slot, so
        // 4097 lands in slot 1. The slot is written before the release store that lets the
        // consumer see it.
        ring_[h & (RING - 1)] = c;
        head_.store(h + 1, std::memory_order_release);
    } else {
        overflow_.push_back(c);
    }
    return seq;
}

void Mixer::retire(uint64_t seq, AudioSourcePtr source, std::shared_ptr<VorbisDecoder> decoder,
                   AudioVoice* voice) {
    // Callers may pass nothing at all, as play() does when there was no earlier decoder. The
    // command that lets go of the objects must already be pushed, since seq is its number.
    if (!source && !decoder && !voice) return;
    retired_.push_back({seq, std::move(source), std::move(decoder), voice});
    collect();
}

void Mixer::collect() {
    if (!overflow_.empty()) {
        uint64_t h = head_.load(std::memory_order_relaxed);
        while (!overflow_.empty() && h - tail_.load(std::memory_order_acquire) < RING) {
            ring_[h & (RING - 1)] = overflow_.front();
            overflow_.pop_front();
            ++h;
        }
        // Published once, after all the moved slots are written.
        head_.store(h, std::memory_order_release);
    }
    // A stream that render decodes cannot warn from there.
    for (auto& d : live_) vorbis_report_damage(*d);
    if (retired_.empty()) return;
    // The acquire pairs with the consumer's release store, so its last use of an object comes
    // before the delete here.
    uint64_t done = tail_.load(std::memory_order_acquire);
    // Entries still waiting go to the front and the rest are released: with done at 7, number 7
    // goes and 8 stays. Partition may reorder entries, which does no harm as each carries its own
    // number.
    auto keep = std::partition(retired_.begin(), retired_.end(),
                               [done](const Retired& r) { return r.seq > done; });
    for (auto it = keep; it != retired_.end(); ++it) release(*it);
    retired_.erase(keep, retired_.end());
}

void Mixer::set_self_draining(bool on) {
    if (on == self_draining_) return;
    if (on) {
        // The renderer has stopped: take over as the consumer.
        drain_commands();
        while (!overflow_.empty()) {
            apply(overflow_.front());
            overflow_.pop_front();
        }
        // Commands applied from the overflow never passed through the ring, so the counters must
        // jump to pushed_. Otherwise objects retired under those numbers would keep waiting.
        head_.store(pushed_, std::memory_order_relaxed);
        tail_.store(pushed_, std::memory_order_release);
    }
    self_draining_ = on;
    collect();
}

// ---- mixer: consumer side ---------------------------------------------------

static void prime_stream(AudioVoice* v) {
    VorbisDecoder* d = v->decoder;
    // With n at 0 and the position at 1, the first frame mixed makes mix_stream take a block at
    // once. Nothing is subtracted for the empty buffer, so reading starts at frame 1, past the
    // zeroed frame 0.
    d->n = 0;
    d->buf[0] = d->buf[1] = 0;
    // A stream with nothing to play is marked ended here, so is_playing() turns false even if
    // render is never called.
    if (d->ring.available() == 0 && d->finished.load(std::memory_order_acquire)) {
        v->active = false;
        v->ended.store(v->gen, std::memory_order_release);
        return;
    }
    v->pos = uint64_t(1) << 32;  // frame 1 is the stream's first frame
}

void Mixer::apply(const Command& c) {
    // Runs in render's thread while a device plays, so it neither locks nor allocates. It is null
    // for BUS_VOLUME, which belongs to no voice.
    AudioVoice* v = c.voice;
    switch (c.type) {
        case Command::Type::ATTACH:
            // The voice goes to the front of a doubly linked list threaded through the voices
            // themselves, so attaching needs no memory and detaching no search.
            v->next = first_;
            v->prev = nullptr;
            if (first_) first_->prev = v;
            first_ = v;
            v->attached = true;
            v->gain = v->cur = c.gain;
            v->bus = std::clamp(c.bus, 0, MAX_BUSES - 1);
            break;
        case Command::Type::DETACH:
            if (!v->attached) break;
            if (v->prev)
                v->prev->next = v->next;
            else
                first_ = v->next;
            if (v->next) v->next->prev = v->prev;
            v->next = v->prev = nullptr;
            v->attached = false;
            v->active = false;
            break;
        case Command::Type::PLAY:
            // A restart hands the last output level to the tail, which render fades out under the
            // new sound; a jump from, say, 0.3 to 0 would click. It is added because an earlier
            // tail may still be fading.
            if (v->active) {
                v->tail[0] += v->last[0];
                v->tail[1] += v->last[1];
            }
            v->last[0] = v->last[1] = 0;
            v->pcm = c.pcm;
            v->length = c.length;
            v->src_rate = c.src_rate;
            v->decoder = c.decoder;
            v->loop = c.loop;
            v->gen = c.gen;
            v->pos = 0;
            v->active = true;
            v->fresh = true;  // a sound starts at its level; its own attack shapes it
            if (v->decoder)
                prime_stream(v);
            else if (v->length <= 0) {
                // An empty sound ends at once. If it looped, mix_pcm would wrap by zero and then
                // read pcm[0], which does not exist.
                v->active = false;
                v->ended.store(v->gen, std::memory_order_release);
            }
            break;
        case Command::Type::STOP:
            if (v->active) {
                v->tail[0] += v->last[0];
                v->tail[1] += v->last[1];
            }
            v->last[0] = v->last[1] = 0;
            v->active = false;
            // The decoder may be freed as soon as this command counts as applied, so the pointer
            // must not outlive it.
            v->decoder = nullptr;
            break;
        case Command::Type::VOLUME:
            // Just the goal is set; render ramps to it over the next block it mixes.
            v->gain = c.gain;
            break;
        case Command::Type::BUS:
            v->bus = std::clamp(c.bus, 0, MAX_BUSES - 1);
            break;
        case Command::Type::BUS_VOLUME:
            if (c.bus >= 0 && c.bus < MAX_BUSES) {
                bus_gain_[c.bus] = c.gain;
                // Master is forced to -1, as it ends every chain of sends.
                bus_send_[c.bus] = c.bus == 0 ? -1 : std::clamp(c.send, 0, MAX_BUSES - 1);
            }
            break;
    }
}

void Mixer::drain_commands() {
    // Relaxed is enough, since the consumer is the one that writes tail_. The acquire on head_
    // makes the slots written before it visible.
    uint64_t t = tail_.load(std::memory_order_relaxed);
    uint64_t h = head_.load(std::memory_order_acquire);
    for (; t < h; ++t) apply(ring_[t & (RING - 1)]);
    // Stored after the whole batch: it frees the ring slots and tells collect() that what these
    // commands let go of is no longer in use.
    tail_.store(t, std::memory_order_release);
}

namespace {

constexpr float PCM_SCALE = 1.0f / 32768.0f;
constexpr double FIX_ONE = 4294967296.0;  // 1 << 32

// A cut sound fades out over about 2 ms instead of stopping dead.
void mix_tail(AudioVoice* v, float* out, int frames, float decay) {
    // The level carries over from block to block. Once it is too small to hear it is set to
    // exactly zero, which lets render skip the voice's tail.
    for (int i = 0; i < frames; ++i) {
        out[2 * i] += v->tail[0];
        out[2 * i + 1] += v->tail[1];
        v->tail[0] *= decay;
        v->tail[1] *= decay;
        if (std::fabs(v->tail[0]) + std::fabs(v->tail[1]) < 1e-6f) {
            v->tail[0] = v->tail[1] = 0;
            break;
        }
    }
}

void mix_pcm(AudioVoice* v, float* out, int frames, int rate, float g0, float g1) {
    // Positions are 32.32 fixed point, source frame above and fraction below. A 22050 Hz sound on
    // a 44100 Hz mixer advances by half a frame, 2147483648, per output frame.
    const uint64_t step = uint64_t(double(v->src_rate) / rate * FIX_ONE);
    const uint64_t end = uint64_t(v->length) << 32;
    const float dg = (g1 - g0) / float(frames);
    const int16_t* pcm = v->pcm;
    const int64_t len = v->length;
    uint64_t pos = v->pos;
    float s = 0;
    int i = 0;
    for (; i < frames; ++i) {
        if (pos >= end) {
            if (!v->loop) break;
            // Subtracting the length, not resetting to 0, keeps the fraction, so a loop stays in
            // step.
            pos -= end;
        }
        int64_t idx = int64_t(pos >> 32);
        float frac = float(pos & 0xffffffffu) * (1.0f / 4294967296.0f);
        float a = pcm[idx];
        // Past the last sample a loop blends towards its first one, and other sounds towards zero.
        // At position 1.5 the result lies halfway between samples 1 and 2.
        float b = idx + 1 < len ? pcm[idx + 1] : (v->loop ? pcm[0] : 0.0f);
        // Using i + 1 makes the last frame land on g1, where the next block starts: from 0 to 1
        // over four frames gives 0.25, 0.5, 0.75, 1.
        float g = g0 + dg * float(i + 1);
        s = (a + (b - a) * frac) * PCM_SCALE * g;
        out[2 * i] += s;
        out[2 * i + 1] += s;
        pos += step;
    }
    v->pos = pos;
    // Kept with the gain applied, because a later cut fades from what was actually heard.
    v->last[0] = v->last[1] = s;
    // Stopping short of the block means the sound ran out. One that ends exactly on the block's
    // edge is reported in the next block.
    if (i < frames) {
        v->active = false;
        v->last[0] = v->last[1] = 0;
        v->ended.store(v->gen, std::memory_order_release);
    }
}

// Frames come from the decoder's ring. A ring that ran dry before the end
// (a file feeder held up) leaves the rest of the block silent and the
// position where it was: the music resumes where it stopped, never jumps.
void mix_stream(AudioVoice* v, float* out, int frames, int rate, float g0, float g1,
                std::atomic<uint64_t>& underruns) {
    VorbisDecoder* d = v->decoder;
    const uint64_t step = uint64_t(double(v->src_rate) / rate * FIX_ONE);
    const float dg = (g1 - g0) / float(frames);
    uint64_t pos = v->pos;
    float l = 0, r = 0;
    for (int i = 0; i < frames; ++i) {
        int64_t idx = int64_t(pos >> 32);
        // The position counts within the decoder's current buffer, so running past its n frames
        // asks for the next one. It is a loop because a high step can skip more than one short
        // block.
        while (idx >= d->n) {
            int was = d->n;
            int got = vorbis_decoder_take(*d);
            // The voice stays active and the position is saved unchanged, so the next block asks
            // for the same frames again.
            if (got < 0) {
                underruns.fetch_add(1, std::memory_order_relaxed);
                v->pos = pos;
                v->last[0] = v->last[1] = 0;
                return;
            }
            if (got == 0) {
                v->active = false;
                v->last[0] = v->last[1] = 0;
                v->ended.store(v->gen, std::memory_order_release);
                return;
            }
            // Rebases the position on the new buffer: after 512 used frames, 512.25 becomes 0.25.
            pos -= uint64_t(was) << 32;
            idx -= was;
        }
        float frac = float(pos & 0xffffffffu) * (1.0f / 4294967296.0f);
        // Frames are interleaved stereo, so a[2] and a[3] are the next frame. The buffer must
        // therefore hold one frame beyond the last index mixed.
        const float* a = d->buf + 2 * idx;
        float g = g0 + dg * float(i + 1);
        l = (a[0] + (a[2] - a[0]) * frac) * g;
        r = (a[1] + (a[3] - a[1]) * frac) * g;
        out[2 * i] += l;
        out[2 * i + 1] += r;
        pos += step;
    }
    v->pos = pos;
    v->last[0] = l;
    v->last[1] = r;
}

}  // namespace

void Mixer::render(float* out, int frames) {
    // Comes before the size check, so a call with zero frames still applies waiting commands.
    drain_commands();
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * 2 * size_t(frames));

    float eff[MAX_BUSES];
    // Each bus's gain is multiplied along its sends up to Master: Music at 0.5 into Master at 0.5
    // gives 0.25. The hop limit keeps the walk finite whatever the routing holds.
    for (int b = 0; b < MAX_BUSES; ++b) {
        float g = bus_gain_[b];
        int p = bus_send_[b];
        for (int hop = 0; p >= 0 && hop < MAX_BUSES; ++hop) {
            g *= bus_gain_[p];
            p = bus_send_[p];
        }
        eff[b] = g;
    }
    // The factor per frame for a 2 ms time constant: at 44100 Hz it is exp(-1/88.2), about 0.989,
    // so the level falls to some 37% after 88 frames.
    const float decay = std::exp(-1.0f / (0.002f * float(rate_)));

    for (AudioVoice* v = first_; v; v = v->next) {
        // Done before the active check, because a stopped voice still has its fade to play.
        if (v->tail[0] != 0 || v->tail[1] != 0) mix_tail(v, out, frames, decay);
        if (!v->active) continue;
        float target = v->gain * eff[v->bus];
        // Ramps from the gain the last block ended on, bus volumes included, so any volume change
        // is smoothed. A fresh sound skips the ramp and keeps its attack.
        float g0 = v->fresh ? target : v->cur;
        v->fresh = false;
        v->cur = target;
        if (v->decoder)
            mix_stream(v, out, frames, rate_, g0, target, underruns_);
        else
            mix_pcm(v, out, frames, rate_, g0, target);
    }

    // The sum of several voices can pass full scale, so it is limited once, after all are mixed.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// ---- the program's mixer and its device ----------------------------------

namespace {
AudioBackend g_backend;
std::atomic<Mixer*> g_mixer{nullptr};  // the program's, once made
}

void set_audio_backend(const AudioBackend& backend) { g_backend = backend; }

Mixer& audio_mixer() {
    // Never destroyed: the device's callback may still run while the program exits.
    static Mixer* mixer = [] {
        auto* m = new Mixer(44100);
        m->start_feeder_thread();
        // Stored before the device opens, so audio_shutdown can find the mixer without calling
        // audio_mixer() and creating one.
        g_mixer.store(m);
        if (g_backend.open) g_backend.open(*m);
        return m;
    }();
    return *mixer;
}

void audio_open_device() {
    if (g_backend.open && !audio_device_open()) g_backend.open(audio_mixer());
}

// With no backend installed the pointers are null and the answer is false.
bool audio_device_open() { return g_backend.is_open && g_backend.is_open(); }

void audio_close_device() {
    // Without an open device there is no callback to wait for, and no mixer is created just to be
    // closed.
    if (!audio_device_open()) return;
    g_backend.close();  // waits for a running callback
    // Must follow the close: this makes the main thread the ring's consumer, and the ring allows
    // just one. Commands still waiting are applied here, so retired sounds are freed.
    audio_mixer().set_self_draining(true);
}

void audio_shutdown() {
    audio_close_device();
    // The device's callback has stopped; now the feeder, whose thread would
    // otherwise read the music file and log while exit tears down stdio and
    // the log's statics.
    if (Mixer* m = g_mixer.load()) m->stop_feeder_thread();
}

void audio_resume_after_gesture() {
    if (g_backend.resume_after_gesture) g_backend.resume_after_gesture();
}
