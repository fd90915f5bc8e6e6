// Hands a GeometryCanvas frame to an SDL_Renderer: textures are uploaded on
// first use and again when their version changes, then each command becomes
// one SDL_RenderGeometry call under its clip rect. Internal to platform/.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas_geom.h"
#include "engine/image.h"
#include "memory.h"
#include "software_blend.h"

// A kept picture's pixels (ARGB8888): left unset when sized, so the threads
// that make a picture clear their own rows (and take its page faults). The
// browser's build, with no helper threads, keeps a plain vector.
#ifdef __EMSCRIPTEN__
using PictureRows = std::vector<uint32_t>;
#else
using PictureRows = std::vector<uint32_t, big_blocks::PixelAllocator<uint32_t>>;
#endif

class PictureCache;

class SdlCanvas : private ShapePictures {
public:
    // `target`: the surface a software renderer without a window draws into.
    explicit SdlCanvas(SDL_Renderer* r = nullptr, SDL_Surface* target = nullptr);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;
    void set_renderer(SDL_Renderer* r, SDL_Surface* target = nullptr);
    SDL_Renderer* renderer() const { return renderer_; }

    GeometryCanvas& canvas() { return geom_; }
    // Starts a frame at the renderer's output size.
    GeometryCanvas& begin_frame();
    // Clears to black (the letterbox bars) and draws the frame; no present.
    void submit();
    // Reads back what the renderer holds now (RGBA, opaque).
    Image read_pixels();
    int draw_calls() const { return draw_calls_; }
    // Texture uploads (whole pictures or changed rectangles) since creation;
    // a picture the canvas keeps in the renderer's order counts as one.
    uint64_t uploads() const { return uploads_; }
    // What went to the renderer so far (GRABBLETON_STATS reports it).
    struct UploadStats {
        uint64_t frames = 0, frames_with_atlas_uploads = 0;
        uint64_t atlas_bytes = 0, texture_bytes = 0;
    };
    const UploadStats& upload_stats() const { return stats_; }
    // Drops the CPU pixels of textures once uploaded when they can be
    // decoded again (the window's canvas: one renderer for the whole run).
    void set_release_uploaded_pixels(bool on) { release_uploaded_ = on; }
    // Kept pictures of shapes and washed backgrounds (on by default); off for
    // frames that are built but never drawn.
    void set_pictures_enabled(bool on) { geom_.set_shape_pictures(on ? this : nullptr); }
    // The first frame's shapes are kept as pictures straight away (a window
    // shows many frames; a one-off offscreen drawing keeps them as shapes).
    void set_keep_first_frame(bool on) { keep_first_frame_ = on; }
    struct PendingPicture;
    // The clock (seconds) that tells a window still being resized from one
    // that has settled; SDL's ticks unless set (tests and benchmarks).
    void set_clock(std::function<double()> now) { clock_ = std::move(now); }
    // At most this many milliseconds a frame go to making kept pictures
    // (0: no limit); shapes past it are drawn as shapes this frame and kept
    // in a later one, so a new screen full of panels does not stall a frame.
    void set_picture_budget_ms(double ms) { picture_budget_ms_ = ms; }
    // A washed layer whose wash moves on (a pulse) is remade on a helper
    // thread from a kept copy of its unwashed picture, the step after it
    // made ahead; until a wash asked for is in, the layer before shows (a
    // step of 1/255 a frame or two late). Off (runs that must draw the same
    // pictures however busy the computer is): remade inside the frame.
    // Only on the software renderer, where remaking it costs a frame's share.
    void set_layers_ahead(bool on);
    // Waits for the layers being made on helper threads (tests).
    void finish_layers();
    // Kept pictures' pixels read from, and written to, files in `dir` across
    // runs (desktop only; an empty `dir`: none). Returns the cache.
    PictureCache* use_picture_cache(const std::string& dir);
    // Kept pictures read from it rather than rasterised, since creation.
    uint64_t pictures_from_cache() const { return pictures_from_cache_; }

private:
    struct Entry {
        SDL_Texture* tex = nullptr;
        uint64_t version = 0;
        int w = 0, h = 0;
        bool opaque = false;  // every pixel fully opaque: drawn without blending when it can be
        std::weak_ptr<Texture> owner;
        // Rows the renderer's copy has: fewer than h for a page of patches
        // on the software renderer while only its top is drawn on.
        int rows = 0;
        // A kept picture the canvas blends itself (ARGB8888, straight
        // alpha): no texture until SDL has to draw it. Shared with the
        // picture cache's writer until it has copied them.
        std::shared_ptr<const PictureRows> pixels;
        // A decoded picture's pixels put in the renderer's order (ARGB8888)
        // in the buffer they were decoded into, drawn the same way.
        std::shared_ptr<const std::vector<uint8_t>> argb;
        const uint32_t* own_texels() const {
            return pixels ? pixels->data()
                   : argb ? reinterpret_cast<const uint32_t*>(argb->data())
                          : nullptr;
        }
    };
    std::function<double()> clock_;
    bool evict_next_ = false;
    // The renderer's copy of `t`. With `own` (the canvas blends copies
    // itself), a new decoded picture keeps its pixels with the canvas
    // instead (null returned); without, such pixels become a texture.
    SDL_Texture* texture_for(const Texture* t, bool own = false);
    // Its pixels in the renderer's order, kept by the canvas; false if not.
    bool keep_own(Entry& e, const Texture& t);
    SDL_Texture* create_texture(int w, int h);
    // `tex` sampled by its nearest texel: for kept pictures and washed
    // layers, which are drawn 1:1 on whole pixels. Not on the software renderer.
    SDL_Texture* pixel_for_pixel(SDL_Texture* tex);
    // A texture for a kept picture's own pixels, which it takes.
    SDL_Texture* texture_of_pixels(Entry& e);
    // A page of patches into the software renderer's copy, made (or made
    // again, taller) when it has none or the changes reach past its rows.
    void put_patches(Entry& e, const Texture& t, const PixelPatches& patches, bool fresh);
    void drop_all();
    void evict_dead();
    void note_upload(const Texture& t, uint64_t bytes);
    // Returns whether every pixel is opaque.
    bool upload(SDL_Texture* tex, const Texture& t, const Image& img);
    // RGBA pixels into a rectangle of `tex` (null: all of it), converted to
    // the textures' format (straight into the software renderer's memory).
    void put_pixels(SDL_Texture* tex, const SDL_Rect* r, int w, int h, const uint8_t* rgba,
                    int pitch);
    // ShapePictures: style boxes rasterised on a software renderer of their own.
    TexturePtr find(uint64_t key) override;
    void keep_this_frame() override { keep_frame_ = frames_; }
    bool seen_before(uint64_t key) override;
    TexturePtr make(uint64_t key, int w, int h, const GeometryCanvas& shape, bool opaque) override;
    bool flat_part(uint64_t key, PixelBox& box, std::array<uint8_t, 4>& rgba) override;
    // A render-target texture holding base + wash.
    TexturePtr washed(const TexturePtr& base, int w, int h, std::array<uint8_t, 4> wash,
                      std::array<uint8_t, 3> tint) override;
    // Made whole on a helper thread from the picture's pixels, while they
    // are still on the CPU (before its upload), when layers are made ahead.
    void prepare_washed(const TexturePtr& base, int w, int h, std::array<uint8_t, 4> wash,
                        std::array<uint8_t, 3> tint) override;
    void evict_pictures();
    // Rasterises the pictures made this frame on several threads at once,
    // running `meanwhile` on this one.
    void rasterise_pending(const std::function<void()>& meanwhile);

    SDL_Renderer* renderer_ = nullptr;
    GeometryCanvas geom_;
    std::unordered_map<uint64_t, Entry> cache_;
    std::vector<SDL_Vertex> scaled_uv_;  // vertices of a command on a copy with fewer rows
    // Blended copies (text, pictures) made by the canvas itself on the
    // software renderer (see software_blend.h), once a trial showed it
    // makes SDL's own bytes there.
    SDL_Surface* target_ = nullptr;
    int own_blend_ = -1;  // not tried yet
    std::vector<QuadCopy> quads_;
    SDL_Surface* blend_surface();
    bool own_blend_matches(SDL_Surface* surf);
    bool keep_pixels_ = false;  // this frame's new pictures stay the canvas's
    // A textured command's copies blended by the canvas (false: left to SDL).
    bool blend_copies(const GeometryCanvas::Cmd& c, SDL_Texture* tex, const SDL_Vertex* verts,
                      SDL_Surface* surf);
    // The software renderer blits pictures of its target's layout far
    // faster than it swizzles RGBA ones (a plain copy, SIMD blending).
    Uint32 tex_format_ = SDL_PIXELFORMAT_RGBA32;
    int draw_calls_ = 0;
    uint64_t uploads_ = 0;
    uint64_t frames_ = 0;
    UploadStats stats_;
    bool release_uploaded_ = false;
    // The software renderer's new textures start transparent black.
    bool software_ = false;
    struct Picture {
        TexturePtr tex;
        uint64_t used = 0;  // frame of last use
        size_t bytes = 0;
        PixelBox flat;  // its one-colour middle, found when made (OpenGL)
        std::array<uint8_t, 4> flat_rgba{};
    };
    std::unordered_map<uint64_t, Picture> pictures_;
    std::unordered_map<uint64_t, uint64_t> seen_;  // key -> frame last asked for
    // Washed backgrounds by picture, size and tint; one not drawn in a frame
    // goes after it. A new wash is painted over the same texture.
    struct WashJob;
    struct Layer {
        TexturePtr handle;
        SDL_Texture* tex = nullptr;
        std::array<uint8_t, 4> wash{}, before{};  // shown now; the one before it
        uint64_t used = 0;
        // The picture without its wash (ARGB), when layers are made ahead.
        std::shared_ptr<const std::vector<uint32_t>> ground;
        std::shared_ptr<WashJob> job;
    };
    std::unordered_map<uint64_t, Layer> layers_;
    // Layers being made ahead of the frame that first draws them.
    struct Prepared {
        std::shared_ptr<WashJob> job;
        uint64_t asked = 0;  // frame
    };
    std::unordered_map<uint64_t, Prepared> prepared_;
    // Helper threads of layers gone or passed over, joined once done.
    std::vector<std::shared_ptr<WashJob>> retired_;
    bool layers_ahead_ = false;
    void start_wash(Layer& l, int w, int h, std::array<uint8_t, 4> wash);
    void retire(std::shared_ptr<WashJob> job);
    void reap_jobs(bool wait);
    size_t picture_bytes_ = 0;
    std::vector<std::unique_ptr<PendingPicture>> pending_;
    bool keep_first_frame_ = false;
    uint64_t keep_frame_ = UINT64_MAX;  // a new screen's first, kept whole
    double picture_budget_ms_ = 0;
    double picture_ms_ = 0;  // foreseen for this frame's pictures
    // Milliseconds a picture's pixel takes to rasterise (about 100 million
    // a second to begin with), learnt from the frames that made some.
    double picture_ms_per_px_ = 1e-5;
    bool atlas_uploaded_ = false;  // during this submit
#ifndef __EMSCRIPTEN__
    std::unique_ptr<PictureCache> picture_cache_;
#endif
    uint64_t pictures_from_cache_ = 0;
};
