// Ogg Vorbis streams for the mixer, decoded with stb_vorbis from the bytes
// in memory. Each playing gets its own decoder whose memory is one arena
// allocated up front on the main thread, so decoding in the audio callback
// never allocates, takes no lock and touches no file.
//
// The stb_vorbis implementation is compiled here (the header carries it), so
// the desktop and web builds decode with the same code.
#include <cstring>

#include "audio.h"
#include "audio_impl.h"
#include "log.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool vorbis_probe(const std::vector<uint8_t>& bytes, int& rate, int& channels, int64_t& frames,
                  int& arena_bytes) {
    if (bytes.size() < 4 || bytes.size() > 0x7fffffff || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return false;
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &err, nullptr);
    if (!v) return false;
    stb_vorbis_info info = stb_vorbis_get_info(v);
    rate = int(info.sample_rate);
    channels = info.channels;
    frames = int64_t(stb_vorbis_stream_length_in_samples(v));
    arena_bytes = int(info.setup_memory_required + info.setup_temp_memory_required +
                      info.temp_memory_required) +
                  16384;
    stb_vorbis_close(v);
    return rate > 0 && channels > 0;
}

VorbisDecoder* vorbis_decoder_open(const AudioSource& source) {
    const std::vector<uint8_t>& bytes = source.encoded();
    if (!source.is_stream() || bytes.empty()) return nullptr;
    auto* d = new VorbisDecoder;
    d->rate = source.rate();
    int size = std::max(source.decoder_memory(), 65536);
    for (int attempt = 0; attempt < 4 && !d->vorbis; ++attempt, size *= 2) {
        d->arena.assign(size_t(size), 0);
        stb_vorbis_alloc alloc{d->arena.data(), size};
        int err = 0;
        d->vorbis = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &err, &alloc);
        if (!d->vorbis && err != VORBIS_outofmem) break;
    }
    if (!d->vorbis) {
        log_warning("audio: cannot decode a Vorbis stream");
        delete d;
        return nullptr;
    }
    return d;
}

void vorbis_decoder_free(VorbisDecoder* d) {
    if (!d) return;
    if (d->vorbis) stb_vorbis_close(d->vorbis);  // frees nothing: the arena is ours
    delete d;
}

int vorbis_decoder_refill(VorbisDecoder* d, bool loop) {
    d->buf[0] = d->buf[2 * d->n];
    d->buf[1] = d->buf[2 * d->n + 1];
    int got = 0;
    bool wrapped_empty = false;
    while (got < VorbisDecoder::CHUNK) {
        int k = stb_vorbis_get_samples_float_interleaved(d->vorbis, 2, d->buf + 2 * (1 + got),
                                                         2 * (VorbisDecoder::CHUNK - got));
        if (k > 0) {
            got += k;
            wrapped_empty = false;
            continue;
        }
        // The end: wrap to the first frame in the same chunk, so the loop
        // has no gap. A stream that gives nothing even from the start ends.
        if (!loop || wrapped_empty) break;
        stb_vorbis_seek_start(d->vorbis);
        wrapped_empty = true;
    }
    d->n = got;
    return got;
}
