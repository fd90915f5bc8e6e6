// Ogg Theora decoding with libtheora and libogg, one frame at a time as
// playback reaches it, and the playback clock that drives it. The file is
// read in chunks as the decoder needs them (never whole); pictures are
// decoded only when due, converted from Y'CbCr to RGBA into one reused image.
// The desktop build loads the two libraries when the first video opens:
// Debian's libtheoradec links cairo, and with it a dozen more libraries that
// every start would otherwise map and relocate before main() for a video
// most starts never play.
#include "video.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "log.h"

#ifdef GRABBLETON_HAVE_THEORA
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#endif
#ifdef GRABBLETON_THEORA_DLOPEN
#include <dlfcn.h>

#include <mutex>
#endif

// ---- playback ---------------------------------------------------------------

void VideoPlayback::set_source(std::shared_ptr<VideoSource> s) {
    stop();
    source_ = std::move(s);
    texture_.reset();
    shown_version_ = 0;
}

void VideoPlayback::play() {
    if (!source_) return;
    if (source_->frame_time() > 0 && !source_->rewind()) return;
    clock_ = 0;
    playing_ = true;
    // The first picture shows at once rather than a frame later.
    update(0);
}

void VideoPlayback::stop() {
    playing_ = false;
    clock_ = 0;
}

double VideoPlayback::position() const {
    return source_ ? std::max(0.0, source_->frame_time()) : 0.0;
}

void VideoPlayback::update(double delta) {
    if (!playing_ || !source_) return;
    // After a hitch (a slow first frame, a dragged window) the video picks up
    // where it was instead of racing through the frames it missed.
    clock_ += std::clamp(delta, 0.0, 0.1);
    const bool more = source_->advance_to(clock_);
    if (source_->version() != shown_version_ && source_->frame().valid()) {
        if (texture_)
            texture_->update(source_->frame());
        else
            texture_ = texture_from_image(source_->frame());
        shown_version_ = source_->version();
    }
    if (!more) {
        playing_ = false;
        if (on_finished) on_finished();
    }
}

// ---- Theora -----------------------------------------------------------------

#ifdef GRABBLETON_HAVE_THEORA

namespace {

// Every entry point the decoder calls, with the library it comes from.
#define GRABBLETON_VIDEO_CODEC(X)                                                          \
    X(ogg, ogg_sync_init) X(ogg, ogg_sync_clear) X(ogg, ogg_sync_buffer)                  \
    X(ogg, ogg_sync_wrote) X(ogg, ogg_sync_pageout) X(ogg, ogg_page_bos)                  \
    X(ogg, ogg_page_serialno) X(ogg, ogg_stream_init) X(ogg, ogg_stream_clear)            \
    X(ogg, ogg_stream_pagein) X(ogg, ogg_stream_packetpeek) X(ogg, ogg_stream_packetout)  \
    X(theora, th_info_init) X(theora, th_info_clear) X(theora, th_comment_init)           \
    X(theora, th_comment_clear) X(theora, th_decode_headerin) X(theora, th_setup_free)    \
    X(theora, th_decode_alloc) X(theora, th_decode_free) X(theora, th_decode_packetin)    \
    X(theora, th_decode_ycbcr_out) X(theora, th_granule_frame)

struct Codec {
#define GRABBLETON_CODEC_MEMBER(lib, name) decltype(&::name) name = nullptr;
    GRABBLETON_VIDEO_CODEC(GRABBLETON_CODEC_MEMBER)
#undef GRABBLETON_CODEC_MEMBER
};

#ifdef GRABBLETON_THEORA_DLOPEN

struct CodecLoader {
    std::mutex mutex;
    std::string theora = VIDEO_THEORA_LIBRARY, ogg = VIDEO_OGG_LIBRARY;
    bool tried = false;
    const Codec* codec = nullptr;
    std::string why;  // why there is none
    // Every codec made, kept as its libraries are: sources may outlive a
    // change of libraries, and the game's own sources are let go only after
    // statics are destroyed at exit.
    std::vector<std::unique_ptr<Codec>> made;
};

CodecLoader& codec_loader() {
    static CodecLoader* loader = new CodecLoader;  // never destroyed, see above
    return *loader;
}

std::string dl_failure(const std::string& lib) {
    const char* e = dlerror();
    return "the video decoder library " + lib + " could not be loaded (" +
           (e ? e : "no reason given") + ")";
}

// Both libraries with every entry point, or null with the reason; their
// handles are never closed.
std::unique_ptr<Codec> load_codec(const std::string& theora_lib, const std::string& ogg_lib,
                        std::string& why) {
    void* ogg = dlopen(ogg_lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!ogg) {
        why = dl_failure(ogg_lib);
        return nullptr;
    }
    void* theora = dlopen(theora_lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!theora) {
        why = dl_failure(theora_lib);
        dlclose(ogg);
        return nullptr;
    }
    auto c = std::make_unique<Codec>();
    const std::string* lacking = nullptr;
    const char* missing = nullptr;
#define GRABBLETON_CODEC_LOAD(lib, name)                                        \
    c->name = reinterpret_cast<decltype(c->name)>(dlsym(lib, #name));          \
    if (!c->name && !missing) {                                                 \
        missing = #name;                                                        \
        lacking = &lib##_lib;                                                   \
    }
    GRABBLETON_VIDEO_CODEC(GRABBLETON_CODEC_LOAD)
#undef GRABBLETON_CODEC_LOAD
    if (missing) {
        why = "the video decoder library " + *lacking + " has no " + missing;
        dlclose(theora);
        dlclose(ogg);
        return nullptr;
    }
    return c;
}

// The loaded codec, loading it on the first call; null (with the reason)
// when it cannot be, and then not tried again.
const Codec* codec(std::string& why) {
    CodecLoader& l = codec_loader();
    std::lock_guard lock(l.mutex);
    if (!l.tried) {
        l.tried = true;
        if (std::unique_ptr<Codec> c = load_codec(l.theora, l.ogg, l.why)) {
            l.codec = c.get();
            l.made.push_back(std::move(c));
        }
    }
    why = l.why;
    return l.codec;
}

#else

// Linked in (the web build): nothing to load.
const Codec* codec(std::string&) {
    static const Codec linked{
#define GRABBLETON_CODEC_LINKED(lib, name) &::name,
        GRABBLETON_VIDEO_CODEC(GRABBLETON_CODEC_LINKED)
#undef GRABBLETON_CODEC_LINKED
    };
    return &linked;
}

#endif

inline uint8_t clamp_u8(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

class TheoraSource : public VideoSource {
public:
    explicit TheoraSource(const Codec& c) : c_(c) {}
    ~TheoraSource() override {
        close();
        if (file_) std::fclose(file_);
    }

    // Takes the file over.
    bool open(FILE* file, std::string& why) {
        file_ = file;
        return start(why);
    }

    int width() const override { return int(info_.pic_width); }
    int height() const override { return int(info_.pic_height); }
    double frame_time() const override { return frame_time_; }
    const Image& frame() const override { return image_; }
    uint64_t version() const override { return version_; }

    bool rewind() override {
        std::string why;
        close();
        return start(why);
    }

    bool advance_to(double t) override {
        if (!dec_) return false;
        // Decode every packet that is due, but convert only the last picture:
        // the colour conversion costs more than the decoding.
        bool fresh = false;
        for (;;) {
            if (!have_next_ && !read_packet()) {
                if (fresh) output_picture();
                return false;
            }
            have_next_ = true;
            const double next_time = time_of(next_frame_);
            if (frame_time_ >= 0 && next_time > t + 1e-9) break;
            ogg_int64_t gp = -1;
            const int r = c_.th_decode_packetin(dec_, &packet_, &gp);
            have_next_ = false;
            if (r != 0 && r != TH_DUPFRAME) continue;  // a damaged packet: skip it
            frame_time_ = next_time;
            if (r == 0) fresh = true;
        }
        if (fresh) output_picture();
        return true;
    }

private:
    bool start(std::string& why) {
        if (std::fseek(file_, 0, SEEK_SET) != 0) {
            why = "it cannot be read from the start";
            return false;
        }
        c_.ogg_sync_init(&sync_);
        sync_ready_ = true;
        c_.th_info_init(&info_);
        c_.th_comment_init(&comment_);
        th_setup_info* setup = nullptr;
        int headers = 0;
        bool ok = false;
        // Headers come first: find the Theora stream among the first pages
        // and feed it packets until the decoder is set up.
        while (!ok) {
            ogg_page page;
            if (!next_page(page)) break;
            if (c_.ogg_page_bos(&page) && !stream_ready_) {
                ogg_stream_state probe;
                c_.ogg_stream_init(&probe, c_.ogg_page_serialno(&page));
                c_.ogg_stream_pagein(&probe, &page);
                ogg_packet p;
                if (c_.ogg_stream_packetpeek(&probe, &p) == 1 &&
                    c_.th_decode_headerin(&info_, &comment_, &setup, &p) > 0) {
                    c_.ogg_stream_packetout(&probe, &p);
                    stream_ = probe;
                    stream_ready_ = true;
                    headers = 1;
                    // The picture size is known now, before any buffer is
                    // made for it: a larger video would play slowly.
                    if (info_.pic_width > VIDEO_MAX_W || info_.pic_height > VIDEO_MAX_H ||
                        info_.frame_width > VIDEO_MAX_W + 16 ||
                        info_.frame_height > VIDEO_MAX_H + 16) {
                        why = std::to_string(info_.pic_width) + " x " +
                              std::to_string(info_.pic_height) + " is larger than " +
                              std::to_string(VIDEO_MAX_W) + " x " + std::to_string(VIDEO_MAX_H);
                        c_.th_setup_free(setup);
                        close();
                        return false;
                    }
                } else {
                    c_.ogg_stream_clear(&probe);
                }
                continue;
            }
            if (!stream_ready_) continue;
            if (c_.ogg_stream_pagein(&stream_, &page) != 0) continue;
            ogg_packet p;
            while (c_.ogg_stream_packetpeek(&stream_, &p) == 1) {
                const int r = c_.th_decode_headerin(&info_, &comment_, &setup, &p);
                if (r > 0) {
                    c_.ogg_stream_packetout(&stream_, &p);
                    ++headers;
                } else if (r == 0) {
                    ok = headers >= 3;  // the first frame packet stays queued
                    break;
                } else {
                    break;
                }
            }
            if (!ok && c_.ogg_stream_packetpeek(&stream_, &p) == 1) break;  // bad header
        }
        if (ok) dec_ = c_.th_decode_alloc(&info_, setup);
        c_.th_setup_free(setup);
        if (!dec_) {
            if (why.empty())
                why = stream_ready_ ? "its Theora headers are damaged" : "no Theora stream in it";
            close();
            return false;
        }
        if (info_.pic_width == 0 || info_.pic_height == 0 || info_.fps_numerator == 0 ||
            info_.fps_denominator == 0) {
            why = "unusable picture size or frame rate";
            close();
            return false;
        }
        image_ = Image(int(info_.pic_width), int(info_.pic_height));
        frame_time_ = -1;
        next_frame_ = 0;
        packets_seen_ = 0;
        have_next_ = false;
        return true;
    }

    void close() {
        if (dec_) c_.th_decode_free(dec_);
        dec_ = nullptr;
        if (stream_ready_) c_.ogg_stream_clear(&stream_);
        stream_ready_ = false;
        if (sync_ready_) c_.ogg_sync_clear(&sync_);
        sync_ready_ = false;
        c_.th_info_clear(&info_);
        c_.th_comment_clear(&comment_);
    }

    bool next_page(ogg_page& page) {
        for (;;) {
            const int r = c_.ogg_sync_pageout(&sync_, &page);
            if (r == 1) return true;
            if (r < 0) continue;  // lost sync: skip to the next page
            constexpr size_t CHUNK = 64 * 1024;
            char* buf = c_.ogg_sync_buffer(&sync_, long(CHUNK));
            if (!buf) return false;
            const size_t n = std::fread(buf, 1, CHUNK, file_);
            if (n == 0) return false;
            c_.ogg_sync_wrote(&sync_, long(n));
        }
    }

    // The next packet of the Theora stream into packet_, with the number of
    // the frame it holds in next_frame_.
    bool read_packet() {
        for (;;) {
            const int r = c_.ogg_stream_packetout(&stream_, &packet_);
            if (r == 1) {
                // Every data packet is one frame; pages stamp their last one,
                // which keeps the count right across a dropped page.
                next_frame_ = packet_.granulepos >= 0 ? c_.th_granule_frame(dec_, packet_.granulepos)
                                                      : packets_seen_;
                packets_seen_ = next_frame_ + 1;
                return true;
            }
            if (r < 0) continue;  // a hole in the data
            ogg_page page;
            if (!next_page(page)) return false;
            if (c_.ogg_page_serialno(&page) == stream_.serialno) c_.ogg_stream_pagein(&stream_, &page);
        }
    }

    double time_of(ogg_int64_t frame) const {
        return double(frame) * info_.fps_denominator / info_.fps_numerator;
    }

    // Y'CbCr (BT.601, video range) of the picture region into image_.
    void output_picture() {
        th_ycbcr_buffer buf;
        if (c_.th_decode_ycbcr_out(dec_, buf) != 0) return;
        const int xdec = (info_.pixel_fmt == TH_PF_444) ? 0 : 1;
        const int ydec = (info_.pixel_fmt == TH_PF_420) ? 1 : 0;
        const int w = image_.w, h = image_.h;
        const int px = int(info_.pic_x), py = int(info_.pic_y);
        for (int y = 0; y < h; ++y) {
            const unsigned char* yrow = buf[0].data + (py + y) * buf[0].stride + px;
            const unsigned char* urow = buf[1].data + ((py + y) >> ydec) * buf[1].stride;
            const unsigned char* vrow = buf[2].data + ((py + y) >> ydec) * buf[2].stride;
            uint8_t* out = image_.rgba.data() + size_t(y) * size_t(w) * 4;
            for (int x = 0; x < w; ++x) {
                const int cx = (px + x) >> xdec;
                const int c = (int(yrow[x]) - 16) * 298;
                const int d = int(urow[cx]) - 128;
                const int e = int(vrow[cx]) - 128;
                out[0] = clamp_u8((c + 409 * e + 128) >> 8);
                out[1] = clamp_u8((c - 100 * d - 208 * e + 128) >> 8);
                out[2] = clamp_u8((c + 516 * d + 128) >> 8);
                out[3] = 255;
                out += 4;
            }
        }
        ++version_;
    }

    const Codec& c_;
    FILE* file_ = nullptr;
    ogg_sync_state sync_{};
    ogg_stream_state stream_{};
    bool sync_ready_ = false;
    bool stream_ready_ = false;
    th_info info_{};
    th_comment comment_{};
    th_dec_ctx* dec_ = nullptr;
    ogg_packet packet_{};
    bool have_next_ = false;
    ogg_int64_t packets_seen_ = 0;
    ogg_int64_t next_frame_ = 0;
    double frame_time_ = -1;
    Image image_;
    uint64_t version_ = 0;
};

}  // namespace

bool have_video_decoder() {
    std::string why;
    return codec(why) != nullptr;
}

void set_video_decoder_libraries(const std::string& theora, const std::string& ogg) {
#ifdef GRABBLETON_THEORA_DLOPEN
    CodecLoader& l = codec_loader();
    std::lock_guard lock(l.mutex);
    l.theora = theora;
    l.ogg = ogg;
    l.tried = false;
    l.codec = nullptr;
    l.why.clear();
#else
    (void)theora;
    (void)ogg;
#endif
}

std::shared_ptr<VideoSource> open_theora(const std::string& path) {
    const std::string full = resource_path(path);
    // Only a regular file of at most VIDEO_MAX_BYTES, opened without waiting
    // (a FIFO would block forever).
    const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    FILE* f = nullptr;
    if (fd >= 0) {
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            uint64_t(st.st_size) <= VIDEO_MAX_BYTES)
            f = ::fdopen(fd, "rb");
        if (!f) ::close(fd);
    }
    if (!f) {
        log_warning("could not load video " + path + ": " +
                    (fd < 0 && errno == ENOENT ? std::string("file missing")
                                               : "not a regular file of at most " +
                                                     std::to_string(VIDEO_MAX_BYTES >> 20) +
                                                     " MB"));
        return nullptr;
    }
    std::string why;
    const Codec* c = codec(why);
    if (!c) {
        std::fclose(f);
        log_warning("could not load video " + path + ": " + why);
        return nullptr;
    }
    auto src = std::make_shared<TheoraSource>(*c);
    if (!src->open(f, why)) {
        log_warning("could not load video " + path + ": " + why);
        return nullptr;
    }
    return src;
}

#else

bool have_video_decoder() { return false; }

void set_video_decoder_libraries(const std::string&, const std::string&) {}

std::shared_ptr<VideoSource> open_theora(const std::string& path) {
    log_warning("could not load video " + path + ": this build has no Theora decoder");
    return nullptr;
}

#endif
