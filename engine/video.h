// Video playback into a texture. A VideoSource decodes frames in order; a
// VideoPlayback runs one on the frame loop's clock, shows its newest frame
// and says when it has ended. Videos have no sound track.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "image.h"

class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Decodes forward until the frame due at `t` seconds is the current one.
    // Returns false once the stream holds nothing after the current frame.
    virtual bool advance_to(double t) = 0;
    // Presentation time of the current frame; -1 before the first.
    virtual double frame_time() const = 0;
    // The current frame (invalid before the first). `version` grows with
    // every new picture, so a caller uploads only what changed.
    virtual const Image& frame() const = 0;
    virtual uint64_t version() const = 0;
    // Back to the start; false when the stream cannot be read again.
    virtual bool rewind() = 0;
};

// Videos larger than this are refused (they would play slowly), as are files
// that are not regular files of at most VIDEO_MAX_BYTES.
constexpr unsigned VIDEO_MAX_W = 1920, VIDEO_MAX_H = 1080;
constexpr size_t VIDEO_MAX_BYTES = size_t(64) << 20;

// An Ogg Theora file, read as it plays. Null, with one warning naming the
// path, when the file is missing or refused, holds no Theora stream, or this
// build has no Theora decoder or cannot load it.
std::shared_ptr<VideoSource> open_theora(const std::string& path);
// Loads the decoder when it is not yet loaded.
bool have_video_decoder();

// The desktop build loads the decoder from these shared libraries when the
// first video opens (the web build links it in). Another pair, e.g. a
// missing one in a test, is loaded from at the next video opened; sources
// already open keep the decoder they have.
inline constexpr const char* VIDEO_THEORA_LIBRARY = "libtheoradec.so.1";
inline constexpr const char* VIDEO_OGG_LIBRARY = "libogg.so.0";
void set_video_decoder_libraries(const std::string& theora, const std::string& ogg);

class VideoPlayback {
public:
    // Stops whatever played and takes the new source (may be null).
    void set_source(std::shared_ptr<VideoSource> s);
    // Plays from the start.
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    // Seconds into the video: the current frame's time, 0 before the first.
    double position() const;
    // Advances the clock by `delta` (long hitches are capped, so the video
    // slows down instead of skipping) and shows the newest frame. When the
    // stream runs out, playback stops and on_finished fires once.
    void update(double delta);
    // The picture to draw; null until the first frame.
    const TexturePtr& texture() const { return texture_; }
    std::function<void()> on_finished;

private:
    std::shared_ptr<VideoSource> source_;
    TexturePtr texture_;
    uint64_t shown_version_ = 0;
    double clock_ = 0;
    bool playing_ = false;
};
