// The PCM ring between a stream's decoder and render, and the feeder that
// keeps the rings of file streams full.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio_impl.h"
#include "log.h"

// ---- ring -------------------------------------------------------------------

static size_t power_of_two_at_least(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

PcmRing::PcmRing(size_t frames)
    : data_(2 * power_of_two_at_least(std::max<size_t>(frames, 2))),
      mask_(data_.size() / 2 - 1) {}

float* PcmRing::write_place(size_t& frames) {
    const uint64_t w = written_.load(std::memory_order_relaxed);
    const uint64_t r = read_.load(std::memory_order_acquire);
    const size_t free = capacity() - size_t(w - r);
    const size_t at = size_t(w) & mask_;
    frames = std::min(free, capacity() - at);  // up to the wrap
    return data_.data() + 2 * at;
}

void PcmRing::commit(size_t frames) {
    written_.store(written_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

size_t PcmRing::available() const {
    return size_t(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
}

size_t PcmRing::pop(float* out, size_t frames) {
    const uint64_t r = read_.load(std::memory_order_relaxed);
    const size_t n = std::min(frames, available());
    const size_t at = size_t(r) & mask_;
    const size_t first = std::min(n, capacity() - at);
    std::memcpy(out, data_.data() + 2 * at, sizeof(float) * 2 * first);
    std::memcpy(out + 2 * first, data_.data(), sizeof(float) * 2 * (n - first));
    read_.store(r + n, std::memory_order_release);
    return n;
}

// ---- feeder -----------------------------------------------------------------

StreamFeeder::~StreamFeeder() { stop_thread(); }

void StreamFeeder::stop_thread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void StreamFeeder::start_thread() {
#ifndef __EMSCRIPTEN__
    if (!thread_.joinable() && !stop_) thread_ = std::thread([this] { run(); });
#endif
}

void StreamFeeder::add(VorbisDecoderPtr d) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        streams_.push_back(std::move(d));
    }
    wake_.notify_one();
}

void StreamFeeder::remove(const VorbisDecoder* d) {
    // A pump under way may still hold the stream; it lets go when it is done.
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                  [d](const VorbisDecoderPtr& s) { return s.get() == d; }),
                   streams_.end());
}

void StreamFeeder::pump() {
    std::lock_guard<std::mutex> pumping(pump_mutex_);
    std::vector<VorbisDecoderPtr> streams;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        streams = streams_;
    }
    // Decoding and reading run without the list's lock, so a slow disk
    // holds up only this thread.
    for (const VorbisDecoderPtr& d : streams) {
        vorbis_decoder_fill(*d);
        vorbis_report_damage(*d);
    }
    const uint64_t dry = underruns_.load(std::memory_order_relaxed);
    if (dry > 0 && underruns_seen_ == 0)
        log_warning("audio: the music could not be read fast enough; a moment of it was silent");
    underruns_seen_ = dry;
}

void StreamFeeder::run() {
    // Wake-ups at a small share of the read-ahead (about 0.7 s) leave a
    // slow disk plenty of time before a ring runs dry.
    constexpr auto period = std::chrono::milliseconds(40);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (streams_.empty())
            wake_.wait(lock);
        else
            wake_.wait_for(lock, period);
        if (stop_) break;
        lock.unlock();
        pump();
        lock.lock();
    }
}
