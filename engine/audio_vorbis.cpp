// Ogg Vorbis streams for the mixer, decoded with stb_vorbis. A track file
// is decoded from a FILE* by the feeder, ahead of render: stb_vorbis's
// pull API reads as it needs, seeks back to the start for a loop and measures
// the length, which its push API can do none of, and the feeder may wait on
// the disk. Bytes in memory (the web build's packaged files) are decoded in
// render itself, from an arena allocated up front on the main thread, so that
// decoding never allocates, takes no lock and touches no file.
//
// The stb_vorbis implementation is compiled here (the header carries it), so
// the desktop and web builds decode with the same code.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio.h"
#include "audio_impl.h"
#include "file_read.h"
#include "log.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif


namespace {

constexpr unsigned UNKNOWN_LENGTH = 0xffffffffu;

bool usable_length(int64_t frames) { return frames > 0 && frames < int64_t(UNKNOWN_LENGTH); }

void read_facts(stb_vorbis* v, int& rate, int& channels, int64_t& frames) {
    stb_vorbis_info info = stb_vorbis_get_info(v);
    rate = int(info.sample_rate);
    channels = info.channels;
    unsigned length = stb_vorbis_stream_length_in_samples(v);
    frames = length == UNKNOWN_LENGTH ? 0 : int64_t(length);
    stb_vorbis_seek_start(v);
}

// The source's one warning, whoever gives it first.
void warn_once(const std::shared_ptr<std::atomic<bool>>& warned, const std::string& text) {
    if (warned && warned->exchange(true)) return;
    log_warning(text);
}

// stb_vorbis over a descriptor, reading no further than the size checked
// when it was opened. Closes fd when it cannot.
stb_vorbis* open_fd(int fd, size_t size) {
    FILE* f = size <= 0x7fffffff ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_file_section(f, 1, &err, nullptr, unsigned(size));
    if (!v) std::fclose(f);
    return v;
}

}  // namespace

bool vorbis_probe(const std::vector<uint8_t>& bytes, int& rate, int& channels, int64_t& frames,
                  int& arena_bytes) {
    if (bytes.size() < 4 || bytes.size() > 0x7fffffff || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return false;
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &err, nullptr);
    if (!v) return false;
    stb_vorbis_info info = stb_vorbis_get_info(v);
    read_facts(v, rate, channels, frames);
    arena_bytes = int(info.setup_memory_required + info.setup_temp_memory_required +
                      info.temp_memory_required) +
                  16384;
    stb_vorbis_close(v);
    return rate > 0 && channels > 0;
}

bool vorbis_probe_file(int fd, size_t size, int& rate, int& channels, int64_t& frames) {
    char magic[4] = {};
    if (size < 4 || ::pread(fd, magic, 4, 0) != 4 || std::memcmp(magic, "OggS", 4) != 0) {
        ::close(fd);
        return false;
    }
    stb_vorbis* v = open_fd(fd, size);
    if (!v) return false;
    read_facts(v, rate, channels, frames);
    stb_vorbis_close(v);
    return rate > 0 && channels > 0;
}

static stb_vorbis* open_in_arena(const std::vector<uint8_t>& bytes, int size_hint,
                                 std::vector<char>& arena) {
    stb_vorbis* v = nullptr;
    int size = std::max(size_hint, 65536);
    for (int attempt = 0; attempt < 4 && !v; ++attempt, size *= 2) {
        arena.assign(size_t(size), 0);
        stb_vorbis_alloc alloc{arena.data(), size};
        int err = 0;
        v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &err, &alloc);
        if (!v && err != VORBIS_outofmem) break;
    }
    return v;
}

VorbisDecoderPtr vorbis_decoder_open(const AudioSource& source, bool loop) {
    if (!source.is_stream()) return nullptr;
    const bool from_file = !source.file().empty();
    auto d = std::make_shared<VorbisDecoder>(from_file ? VorbisDecoder::FILE_AHEAD
                                                       : VorbisDecoder::MEMORY_AHEAD);
    d->from_file = from_file;
    d->loop = loop;
    d->expected = usable_length(source.frames()) ? source.frames() : 0;
    d->label = source.label();
    d->warned = source.warned();
    if (from_file) {
        // Opened again for each playing: a file changed or removed since it
        // was measured is told once, and plays as silence.
        FileRead why = FileRead::OK;
        size_t size = 0;
        int fd = open_file_bounded(source.file(), MUSIC_MAX_BYTES, why, size);
        if (fd < 0) {
            warn_once(d->warned, "audio: cannot open " + d->label + ": " + music_refusal(why));
            return nullptr;
        }
        d->vorbis = open_fd(fd, size);
        if (d->vorbis) {
            stb_vorbis_info info = stb_vorbis_get_info(d->vorbis);
            if (int(info.sample_rate) != source.rate() || info.channels != source.channels()) {
                stb_vorbis_close(d->vorbis);
                d->vorbis = nullptr;
            }
        }
    } else if (!source.encoded().empty()) {
        d->vorbis = open_in_arena(source.encoded(), source.decoder_memory(), d->arena);
    }
    if (!d->vorbis) {
        warn_once(d->warned, "audio: cannot decode the Vorbis stream " + d->label);
        return nullptr;
    }
    vorbis_decoder_fill(*d, VorbisDecoder::PRIME);
    vorbis_report_damage(*d);
    return d;
}

VorbisDecoder::~VorbisDecoder() {
    // A memory stream's decoder frees nothing: the arena is ours. A file
    // stream's closes its file.
    if (vorbis) stb_vorbis_close(vorbis);
}

void vorbis_decoder_fill(VorbisDecoder& d, size_t most) {
    size_t done = 0;
    while (!d.finished.load(std::memory_order_relaxed) && done < most) {
        size_t room = 0;
        float* at = d.ring.write_place(room);
        room = std::min(room, most - done);
        if (room == 0) return;
        int k = stb_vorbis_get_samples_float_interleaved(d.vorbis, 2, at, int(2 * room));
        if (k > 0) {
            d.ring.commit(size_t(k));
            d.pass += k;
            done += size_t(k);
            continue;
        }
        // The end of a pass. Short of the measured length, the stream broke
        // off (damaged, or the file shrank under us): silence from here.
        const bool broke = d.expected > 0 && d.pass < d.expected;
        if (broke) d.damaged.store(1, std::memory_order_release);
        // A pass that gave nothing would wrap for ever.
        if (broke || !d.loop || d.pass == 0) {
            d.finished.store(true, std::memory_order_release);
            return;
        }
        stb_vorbis_seek_start(d.vorbis);
        d.pass = 0;
    }
}

void vorbis_report_damage(VorbisDecoder& d) {
    int due = 1;
    if (!d.damaged.compare_exchange_strong(due, 2, std::memory_order_acq_rel)) return;
    warn_once(d.warned, "audio: the Vorbis stream " + d.label +
                            " breaks off before its end (damaged or cut short); it goes silent");
}

int vorbis_decoder_take(VorbisDecoder& d) {
    if (!d.from_file && d.ring.available() < size_t(VorbisDecoder::CHUNK))
        vorbis_decoder_fill(d);
    // Asked before looking at the ring: frames pushed before `finished` are
    // then all visible, so an empty ring after it is really the end.
    const bool finished = d.finished.load(std::memory_order_acquire);
    const float last[2] = {d.buf[2 * d.n], d.buf[2 * d.n + 1]};
    size_t got = d.ring.pop(d.buf + 2, VorbisDecoder::CHUNK);
    if (got == 0) return finished ? 0 : -1;
    d.buf[0] = last[0];
    d.buf[1] = last[1];
    d.n = int(got);
    return int(got);
}
