// Images: decoded from PNG/JPEG files or built in memory, and textures that
// the canvas uploads to the renderer on first use. Loading never fails hard:
// a missing or undecodable file logs one warning naming the path and yields a
// neutral placeholder texture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "types.h"

// A box of whole pixels.
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelBox&) const = default;
};

// Straight (not premultiplied) RGBA8, row-major, top row first.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Its fully transparent pixels already carry their neighbours' colours
    // (bleed_edges), so an upload need not do it again.
    bool edges_bled = false;
    // Where its pixels with any opacity lie (visible_box), once looked for.
    std::optional<PixelBox> visible;

    Image() = default;
    Image(int width, int height);  // fully transparent
    bool valid() const { return w > 0 && h > 0 && rgba.size() == size_t(w) * size_t(h) * 4; }
    void fill_rect(int x, int y, int rw, int rh, Color c);  // clipped to the image
    void set_pixel(int x, int y, Color c);                  // ignored outside
    Color get_pixel(int x, int y) const;                    // transparent outside
};

// The largest picture decoded: a small file may claim 16000 x 16000 (a
// gigabyte of pixels). Pictures that fill the view need no more than twice
// its size, a 1440p window's.
struct ImageLimit {
    int w = 4096, h = 4096;
};
constexpr ImageLimit FULL_VIEW_IMAGE{2560, 1440};
// Image files are read only when regular and at most this large.
constexpr size_t IMAGE_MAX_BYTES = size_t(64) << 20;

// Decodes a PNG or JPEG. Returns an invalid Image (and logs one warning) on
// failure, and for a picture larger than `limit` without decoding it.
Image load_image(const std::string& path, ImageLimit limit = {});
// The same without the warning, for loader threads (the log is the main thread's).
Image decode_image(const std::string& path, ImageLimit limit = {});
// A copy scaled down (averaging the pixels each new one covers, weighted by
// their opacity) to the smallest size that still covers w x h with the
// same shape; the image itself when it is no larger.
Image scaled_to_cover(const Image& img, int w, int h);
// Fully transparent pixels take the colour of their opaque neighbours, so
// linear filtering does not pull dark fringes into sprite edges. `px` is
// w x h RGBA.
void bleed_edges(uint8_t* px, int w, int h);
// The same over an image that has fully transparent pixels; marks it.
void bleed_edges(Image& img);
// The smallest box holding every pixel of the image that is not fully
// transparent; an empty box for a wholly transparent (or invalid) one.
PixelBox visible_box(const Image& img);
// The size scaled_to_cover gives a w0 x h0 picture for w x h.
void cover_size(int w0, int h0, int w, int h, int& out_w, int& out_h);
// Pixel size without decoding the whole file; false when unreadable.
bool image_size(const std::string& path, int& w, int& h);
bool write_png(const std::string& path, const Image& img);
#ifndef __EMSCRIPTEN__
// A PNG that reads back as a copy: every row unfiltered, the pixels in
// stored (uncompressed) deflate blocks. Larger on disk; decode_image reads it
// without inflating, for small pictures a first screen waits for.
bool write_plain_png(const std::string& path, const Image& img);
#endif

// Pixels kept by their maker and changed a rectangle at a time (the font's
// atlas pages). A renderer holding an older version asks for what changed
// since, and uploads only that; nobody keeps a whole RGBA copy on the CPU.
class PixelPatches {
public:
    virtual ~PixelPatches() = default;
    // RGBA rows of one rectangle; valid only during the call.
    using Put = std::function<void(int x, int y, int w, int h, const uint8_t* rgba, int pitch)>;
    // Every rectangle changed after version `since`; all of the picture
    // when `since` is 0 or too old to be told apart.
    virtual void changes_since(uint64_t since, const Put& put) const = 0;
    // For a copy that starts transparent black: only the part ever drawn
    // on (outside it only the colour under zero alpha would differ).
    virtual void drawn_part(const Put& put) const { changes_since(0, put); }
};

// A picture the canvas can draw. The pixels stay on the CPU side until a
// canvas first draws it; the renderer keeps its own copy keyed by `id`. A
// renderer that holds its copy may drop the CPU pixels (release_pixels);
// a texture that knows how to make them again (set_reload: decode the file
// again) brings them back when asked for its image.
class Texture {
public:
    explicit Texture(Image img, std::string source = {});
    // A picture of w x h whose pixels `patches` hands out piecewise.
    Texture(int w, int h, std::shared_ptr<const PixelPatches> patches, std::string source = {});
    int width() const { return w_; }
    int height() const { return h_; }
    // Where its pixels with any opacity lie: the whole picture unless its
    // image was looked through (a picture decoded by the texture cache).
    PixelBox visible() const { return visible_.value_or(PixelBox{0, 0, w_, h_}); }
    Vec2 size() const { return {float(w_), float(h_)}; }
    // Empty for a texture made of patches.
    const Image& image() const;
    const PixelPatches* patches() const { return patches_.get(); }
    // Replaces the pixels (same or new size); the renderer re-uploads.
    void update(Image img);
    // The patches changed: renderers ask them again.
    void patched() { ++version_; }
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    // False for the placeholder that stands in for a file that failed to load.
    bool loaded() const { return loaded_; }
    const std::string& source() const { return source_; }
    // Frees the CPU pixels; width and height stay.
    void release_pixels();
#ifndef __EMSCRIPTEN__
    // Hands the CPU pixels over (a renderer that keeps them in its own
    // layout, in place) and lets them go as release_pixels does.
    Image take_pixels();
#endif
    bool pixels_released() const { return released_; }
    void set_reload(std::function<Image()> fn) { reload_ = std::move(fn); }
    bool can_reload() const { return bool(reload_); }

private:
    friend std::shared_ptr<Texture> load_texture(const std::string& path, ImageLimit limit);
    friend bool load_pending_textures(double budget_ms);
    friend class TextureCache;
    mutable Image img_;
    std::shared_ptr<const PixelPatches> patches_;
    std::optional<PixelBox> visible_;
    int w_ = 0, h_ = 0;
    std::function<Image()> reload_;
    std::string source_;
    uint64_t id_;
    uint64_t version_ = 1;
    mutable bool released_ = false;
    bool loaded_ = true;
};
using TexturePtr = std::shared_ptr<Texture>;

// Never returns null: on failure, a small neutral grey-checker placeholder.
// Paths are relative to the resource root (see resource_path) unless absolute.
TexturePtr load_texture(const std::string& path, ImageLimit limit = {});
TexturePtr texture_from_image(Image img);
// The web build downloads most pictures after its first frame: a texture
// asked for before they are in is a placeholder that waits, without a
// warning. This loads the waiting ones in place (same Texture, new pixels)
// for about `budget_ms` of decoding, and says whether none are left.
// Elsewhere nothing ever waits.
bool load_pending_textures(double budget_ms);

// The folder the game's assets/ and cutscenes/ are read from: the env var
// GRABBLETON_ROOT when set, else ../share/grabbleton beside an installed
// executable's bin/, else the nearest folder above the executable holding
// assets/ (a source checkout), else the current directory.
std::string resource_path(const std::string& rel);
bool path_exists(const std::string& path);  // relative paths resolve as resource paths
// Hands memory freed in bulk (textures, atlas pages) back to the system:
// the C library keeps freed heap pages otherwise.
void give_back_freed_memory();
