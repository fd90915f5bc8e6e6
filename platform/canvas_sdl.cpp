// SDL_Renderer backend of the canvas (see canvas_sdl.h).
#include "canvas_sdl.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>

#include "engine/cores.h"
#include "engine/log.h"
#include "engine/picture_cache.h"
#include "picture_raster.h"

static_assert(sizeof(GeometryCanvas::Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(GeometryCanvas::Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(GeometryCanvas::Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
// The one opaque upright rect that untextured triangles paint, if that is
// all they paint: two triangles of one colour at full opacity on the rect's
// corners, sharing a diagonal, beside only triangles without area (the
// zero-width fringe of a rect on whole pixels). The software renderer
// blends such a rect pixel by pixel, though filling it is the same.
bool opaque_rect(const GeometryCanvas::Vertex* v, const int* idx, uint32_t n, SDL_FRect& rect,
                 SDL_Color& col) {
    using V = GeometryCanvas::Vertex;
    auto same = [](const V& p, const V& q) { return p.x == q.x && p.y == q.y; };
    const V* tri[2][3];
    int solid = 0;
    for (uint32_t i = 0; i + 2 < n; i += 3) {
        const V &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        const bool flat = same(a, b) || same(b, c) || same(a, c) || (a.x == b.x && b.x == c.x) ||
                          (a.y == b.y && b.y == c.y);
        if (flat) continue;
        if (solid == 2) return false;
        tri[solid][0] = &a, tri[solid][1] = &b, tri[solid][2] = &c;
        ++solid;
    }
    if (solid != 2) return false;
    const V& first = *tri[0][0];
    float x0 = first.x, y0 = first.y, x1 = first.x, y1 = first.y;
    for (auto& t : tri)
        for (const V* p : t) {
            if (p->a != 255 || p->r != first.r || p->g != first.g || p->b != first.b) return false;
            x0 = std::min(x0, p->x), y0 = std::min(y0, p->y);
            x1 = std::max(x1, p->x), y1 = std::max(y1, p->y);
        }
    // Corners only, numbered 0-3; the two triangles share a diagonal.
    int seen[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (const V* p : tri[k]) {
            if ((p->x != x0 && p->x != x1) || (p->y != y0 && p->y != y1)) return false;
            seen[k] |= 1 << ((p->x == x1) + 2 * (p->y == y1));
        }
    const int shared = seen[0] & seen[1];
    if ((seen[0] | seen[1]) != 15 || (shared != (1 | 8) && shared != (2 | 4))) return false;
    rect = {x0, y0, x1 - x0, y1 - y0};
    col = {first.r, first.g, first.b, 255};
    return true;
}

constexpr const char* PICTURE_SOURCE = "shape picture";
// Pictures unused for this many frames go; so do the oldest beyond the budget.
constexpr uint64_t PICTURE_IDLE_FRAMES = 90;
constexpr size_t PICTURE_BUDGET = 48u << 20;

bool has_transparent_pixels(const Image& img) {
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] == 0) return true;
    return false;
}
}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* r, SDL_Surface* target) {
    geom_.set_shape_pictures(this);
    set_renderer(r, target);
}

SdlCanvas::~SdlCanvas() { drop_all(); }

void SdlCanvas::set_renderer(SDL_Renderer* r, SDL_Surface* target) {
    target_ = target;
    if (r == renderer_) return;
    drop_all();
    renderer_ = r;
    own_blend_ = -1;
    SDL_RendererInfo info{};
    const bool software =
        r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    software_ = software;
    geom_.set_untextured_solids(software);
    geom_.set_lean_fill(!software);
    tex_format_ = software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}

void SdlCanvas::drop_all() {
    for (auto& [id, e] : cache_)
        if (e.tex) SDL_DestroyTexture(e.tex);
    cache_.clear();
    for (auto& [key, l] : layers_) retire(std::move(l.job));
    layers_.clear();
    for (auto& [key, p] : prepared_) retire(std::move(p.job));
    prepared_.clear();
    reap_jobs(true);
    pending_.clear();
    pictures_.clear();
    seen_.clear();
    picture_bytes_ = 0;
}

void SdlCanvas::evict_dead() {
    bool freed = false;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            freed = freed || it->second.tex || it->second.own_texels();
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    // The software renderer's copies are heap memory, or the large blocks'.
    if (freed) {
        give_back_freed_memory();
        big_blocks::give_back();
    }
}

GeometryCanvas& SdlCanvas::begin_frame() {
    int w = int(VIEW_W), h = int(VIEW_H);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    geom_.set_frame_clock(clock_ ? clock_() : double(SDL_GetTicks64()) / 1000.0);
    geom_.begin_frame(w, h);
    picture_ms_ = 0;
    return geom_;
}

SDL_Texture* SdlCanvas::texture_for(const Texture* t, bool own) {
    if (!t || !renderer_) return nullptr;
    Entry& e = cache_[t->id()];
    if (e.tex && e.version == t->version()) return e.tex;
    if (!e.tex && e.own_texels() && e.version == t->version())
        return own ? nullptr : texture_of_pixels(e);
    e.argb.reset();
    const PixelPatches* patches = t->patches();
    const Image& img = t->image();
    if (!patches && !img.valid()) return nullptr;
    const int w = t->width(), h = t->height();
    if (w <= 0 || h <= 0) return nullptr;
    if (e.tex && (e.w != w || e.h != h)) {
        SDL_DestroyTexture(e.tex);
        e.tex = nullptr;
    }
    const bool fresh = !e.tex;
    e.w = w;
    e.h = h;
    if (patches) {
        put_patches(e, *t, *patches, fresh);
        if (!e.tex) return nullptr;
    } else if (fresh && own && keep_own(e, *t)) {
        e.rows = h;  // no texture: the canvas draws it from its own pixels
        note_upload(*t, uint64_t(w) * uint64_t(h) * 4);
        ++uploads_;
    } else {
        if (fresh && !(e.tex = create_texture(w, h))) return nullptr;
        e.rows = h;
        // Counted first: the upload may let the CPU pixels go.
        note_upload(*t, uint64_t(img.w) * uint64_t(img.h) * 4);
        e.opaque = upload(e.tex, *t, img);
        ++uploads_;
    }
    e.version = t->version();
    // Remember who owns the pixels, so the renderer's copy goes when they do.
    for (const TexturePtr& p : geom_.textures())
        if (p.get() == t) {
            e.owner = p;
            break;
        }
    return e.tex;
}

SDL_Texture* SdlCanvas::pixel_for_pixel(SDL_Texture* tex) {
    // Drawn only on whole pixels at their own size, every pixel's centre
    // falls on its texel's: the nearest texel is the one linear filtering
    // would give, and a renderer rasterising on the CPU reads one texel
    // instead of four.
#ifndef __EMSCRIPTEN__  // WebGL runs on a GPU, where it makes no odds
    if (tex && !software_) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
#endif
    return tex;
}

SDL_Texture* SdlCanvas::create_texture(int w, int h) {
    // The software renderer's streaming textures are locked in place, so
    // pixels are converted straight into them.
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, tex_format_,
                          software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        log_warning(std::string("could not create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

void SdlCanvas::put_patches(Entry& e, const Texture& t, const PixelPatches& patches, bool fresh) {
    // Only the rectangles that changed since this renderer's copy. On the
    // software renderer a new copy starts transparent black and takes only
    // the part drawn on, in only as many rows as reach it: a power of two,
    // so that the texture coordinates of the taller page scale to it
    // exactly (zeroing and uploading a whole 4 MB page was most of a first
    // frame's submit). The rows past the drawn part stay clear, as the
    // page's do.
    const bool short_rows = software_ && (t.height() & (t.height() - 1)) == 0;
    int min_rows = 64;
    bool overflow = false;
    auto put = [&](int x, int y, int rw, int rh, const uint8_t* rgba, int pitch) {
        if (overflow) return;
        if (!e.tex) {
            int rows = t.height();
            if (short_rows)
                for (rows = min_rows; rows < t.height() && rows <= y + rh;) rows *= 2;
            if (!(e.tex = create_texture(e.w, rows))) return;
            e.rows = rows;
        }
        if (y + rh > e.rows) {
            overflow = true;
            return;
        }
        const SDL_Rect r{x, y, rw, rh};
        put_pixels(e.tex, &r, rw, rh, rgba, pitch);
        note_upload(t, uint64_t(rw) * uint64_t(rh) * 4);
        ++uploads_;
    };
    if (!software_ || !fresh) patches.changes_since(fresh ? 0 : e.version, put);
    if (!software_) return;
    // A copy the changes outgrow is made again from the whole drawn part,
    // at full height if even that outgrows the rows of its first rectangle.
    for (int attempt = 0; attempt < 2 && (fresh || overflow); ++attempt) {
        if (e.tex) SDL_DestroyTexture(e.tex);
        e.tex = nullptr;
        if (attempt == 1) min_rows = t.height();
        fresh = overflow = false;
        patches.drawn_part(put);
    }
}

SDL_Texture* SdlCanvas::texture_of_pixels(Entry& e) {
    if (!(e.tex = create_texture(e.w, e.h))) return nullptr;
    SDL_UpdateTexture(e.tex, nullptr, e.own_texels(), e.w * 4);
    e.pixels.reset();
    e.argb.reset();
    return e.tex;
}

bool SdlCanvas::keep_own(Entry& e, const Texture& t) {
#ifdef __EMSCRIPTEN__  // the browser's canvas never blends pictures itself
    (void)e, (void)t;
    return false;
#else
    // Decoded on a loader thread, its pages are already there: swizzled in
    // place, it costs one pass, where a texture's memory would be had,
    // cleared and written (a page fault every 4 KB). A texture that cannot
    // be decoded again keeps its own copy, as it would beside a texture.
    Image img =
        release_uploaded_ && t.can_reload() ? const_cast<Texture&>(t).take_pixels() : t.image();
    if (!img.valid()) return false;
    bool opaque = true;
    for (size_t i = 3; i < img.rgba.size() && opaque; i += 4) opaque = img.rgba[i] == 255;
    // As upload() bleeds them, for the same stretched texels.
    if (!opaque && !img.edges_bled && has_transparent_pixels(img)) bleed_edges(img);
    rgba_to_argb(img.rgba.data(), img.w * 4, img.rgba.data(), img.w * 4, img.w, img.h);
    e.opaque = opaque;
    e.argb = std::make_shared<const std::vector<uint8_t>>(std::move(img.rgba));
    return true;
#endif
}

bool SdlCanvas::upload(SDL_Texture* tex, const Texture& t, const Image& img) {
    bool opaque = true;
    for (size_t i = 3; i < img.rgba.size() && opaque; i += 4) opaque = img.rgba[i] == 255;
    // Opaque images have nothing to bleed into, and the texture cache's
    // pictures were bled on its loader threads.
    if (opaque || img.edges_bled || !has_transparent_pixels(img)) {
        put_pixels(tex, nullptr, img.w, img.h, img.rgba.data(), img.w * 4);
    } else {
        Image bled = img;
        bleed_edges(bled);
        put_pixels(tex, nullptr, img.w, img.h, bled.rgba.data(), img.w * 4);
    }
    if (release_uploaded_ && t.can_reload()) const_cast<Texture&>(t).release_pixels();
    return opaque;
}

void SdlCanvas::put_pixels(SDL_Texture* tex, const SDL_Rect* r, int w, int h, const uint8_t* rgba,
                           int pitch) {
    if (tex_format_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(tex, r, rgba, pitch);
        return;
    }
    void* dst = nullptr;
    int dst_pitch = 0;
    if (tex_format_ == SDL_PIXELFORMAT_ARGB8888 && SDL_LockTexture(tex, r, &dst, &dst_pitch) == 0) {
        rgba_to_argb(rgba, pitch, static_cast<uint8_t*>(dst), dst_pitch, w, h);
        SDL_UnlockTexture(tex);
        return;
    }
    log_warning(std::string("could not convert a texture: ") + SDL_GetError());
}

TexturePtr SdlCanvas::find(uint64_t key) {
    auto it = pictures_.find(key);
    if (it == pictures_.end()) return nullptr;
    it->second.used = frames_;
    return it->second.tex;
}

bool SdlCanvas::flat_part(uint64_t key, PixelBox& box, std::array<uint8_t, 4>& rgba) {
#ifdef __EMSCRIPTEN__
    // The browser's WebGL on a GPU draws pictures whole (and its wasm is at its size limit).
    (void)key, (void)box, (void)rgba;
    return false;
#else
    auto it = pictures_.find(key);
    if (it == pictures_.end() || it->second.flat.empty()) return false;
    box = it->second.flat;
    rgba = it->second.flat_rgba;
    return true;
#endif
}

bool SdlCanvas::seen_before(uint64_t key) {
    // The first frame has nothing to repeat: a window keeps its pictures at
    // once (rasterised side by side at submit) rather than drawing every
    // shape and making the same pictures again a frame later.
    if ((frames_ == 0 && keep_first_frame_) || frames_ == keep_frame_) return true;
    auto [it, fresh] = seen_.try_emplace(key, frames_);
    const bool recent = !fresh && it->second + 2 >= frames_;
    it->second = frames_;
    return recent;
}

// The triangles of one kept picture, copied out of the scratch canvas that
// drew them, so the picture can be rasterised later and on another thread.
struct SdlCanvas::PendingPicture {
    uint64_t key = 0;
    TexturePtr tex;
    int w = 0, h = 0;
    bool opaque = false;
    // Made: straight-alpha pixels in the renderer's texture layout.
    Uint32 format = SDL_PIXELFORMAT_RGBA32;
    PictureRows pixels;
    std::atomic<bool> all_opaque{true};
    std::atomic<bool> failed{false};
    SDL_Texture* target = nullptr;
    std::vector<GeometryCanvas::Vertex> vtx;
    std::vector<int> idx;
    using Part = ShapePart;
    std::vector<Part> parts;
    bool from_cache = false;
#ifndef __EMSCRIPTEN__
    // Looked for in the picture cache: 0 not yet, 1 being looked for, 2 done.
    std::atomic<int> looked{0};
    std::string cache_key;
#endif
};

namespace {
// Rows y0..y1 of a picture, a large one being made in bands side by side:
// each band draws the whole picture's triangles, where they lie, clipped to
// its rows of the picture's own pixels, so the bands write apart and have
// the pixels the whole would. Touches nothing else (where SDL draws them,
// its pixel formats are shared under its own lock), so several run at once.
void rasterise_picture(SdlCanvas::PendingPicture& p, int y0, int y1) {
    const int w = p.w;
    std::fill(p.pixels.begin() + ptrdiff_t(y0) * w, p.pixels.begin() + ptrdiff_t(y1) * w, 0u);
    if (!draw_shapes(p.pixels.data(), w, p.h, y0, y1, {p.vtx.data(), p.idx.data(), &p.parts})) {
        p.failed = true;
        return;
    }
    // Blending into transparent pixels leaves colours multiplied by their
    // alpha; the texture wants them straight. A shape covering its picture
    // is opaque everywhere, whatever the blenders' rounding left in alpha.
    if (!straighten_rows(p.pixels.data(), w, y0, y1, p.opaque,
                         p.format == SDL_PIXELFORMAT_ARGB8888))
        p.all_opaque = false;
}

#ifndef __EMSCRIPTEN__
// SDL picks its blitters on first use, once a process: the first picture is
// rasterised alone, before any other thread blits.
bool blitters_chosen = false;

template <typename V>
std::string_view bytes_of(const V& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0])};
}

// Whether the picture's pixels came from the cache, looked for once by the
// first thread to ask (the others wait for it). The key is made of all the
// pixels are rasterised from, never the canvas's own key.
bool look_up(PictureCache& cache, SdlCanvas::PendingPicture& p) {
    int idle = 0;
    if (!p.looked.compare_exchange_strong(idle, 1)) {
        while (p.looked.load() != 2) std::this_thread::yield();
        return p.from_cache;
    }
    static_assert(sizeof(SdlCanvas::PendingPicture::Part) == 32);  // no padding in the key
    const uint32_t dims[4] = {uint32_t(p.w), uint32_t(p.h), p.opaque, p.format};
    p.cache_key = cache.key({std::string_view(reinterpret_cast<const char*>(dims), sizeof dims),
                             bytes_of(p.vtx), bytes_of(p.idx), bytes_of(p.parts)});
    const size_t n = p.pixels.size() * 4;
    bool all_opaque = true;
    p.from_cache = cache.load(p.cache_key, uint32_t(p.w), uint32_t(p.h), p.format, p.pixels.data(),
                              n, all_opaque);
    if (p.from_cache) p.all_opaque = all_opaque;
    p.looked = 2;
    return p.from_cache;
}
#endif
}  // namespace

TexturePtr SdlCanvas::make(uint64_t key, int w, int h, const GeometryCanvas& shape, bool opaque) {
    if (!renderer_) return nullptr;
    // Past the frame's budget a shape is drawn as shapes and kept in a later
    // frame. The pictures are rasterised together at submit, so what one
    // costs is foreseen from the time recent pictures took a pixel; the first
    // frame of a window keeps them all, its whole picture being new.
    const bool first = (frames_ == 0 && keep_first_frame_) || frames_ == keep_frame_;
    if (!first && picture_budget_ms_ > 0 && picture_ms_ >= picture_budget_ms_) return nullptr;
    picture_ms_ += double(w) * double(h) * picture_ms_per_px_;
    // The pixels come at submit, with the frame's other new pictures.
    auto p = std::make_unique<PendingPicture>();
    p->key = key;
    p->w = w;
    p->h = h;
    p->opaque = opaque;
    p->format = tex_format_;
    const auto& vtx = shape.vertices();
    const auto& idx = shape.indices();
    p->vtx.assign(vtx.begin(), vtx.end());
    p->idx.assign(idx.begin(), idx.end());
    for (const auto& c : shape.commands()) {
        if (c.idx_count == 0 || c.tex || c.clip.w <= 0 || c.clip.h <= 0) continue;
        p->parts.push_back({SDL_Rect{c.clip.x, c.clip.y, c.clip.w, c.clip.h}, c.vtx_start,
                            c.vtx_count, c.idx_start, c.idx_count});
    }
    auto t = std::make_shared<Texture>(Image{}, PICTURE_SOURCE);
    p->tex = t;
    pending_.push_back(std::move(p));
    const size_t bytes = size_t(w) * size_t(h) * 4;
    Picture& pic = pictures_[key];
    picture_bytes_ += bytes - pic.bytes;
    pic = Picture{t, frames_, bytes, {}, {}};
    return t;
}

void SdlCanvas::rasterise_pending(const std::function<void()>& meanwhile) {
    if (pending_.empty()) {
        meanwhile();
        return;
    }
    // The smallest first, here: SDL picks its blitters on first use, once,
    // before any other thread blits.
    auto smallest =
        std::min_element(pending_.begin(), pending_.end(),
                         [](const auto& a, const auto& b) { return a->w * a->h < b->w * b->h; });
    std::iter_swap(pending_.begin(), smallest);
    const uint64_t t0 = SDL_GetPerformanceCounter();
    double px = 0;
    // A large picture (a screen's backdrop) goes in bands of rows, so no one
    // thread makes it alone; the largest go first.
    struct Band {
        PendingPicture* p;
        int y0, y1;
    };
    std::vector<Band> bands;
    for (const auto& p : pending_) {
        px += double(p->w) * double(p->h);
        p->pixels.resize(size_t(p->w) * size_t(p->h));  // each band clears its rows
        const int rows = std::max(32, (1 << 17) / std::max(1, p->w));
        for (int y = 0; y < p->h; y += rows)
            bands.push_back({p.get(), y, std::min(p->h, y + rows)});
    }
#ifndef __EMSCRIPTEN__  // the browser makes them all on this thread: no order to balance
    std::stable_sort(bands.begin() + 1, bands.end(), [](const Band& a, const Band& b) {
        return a.p->w * a.p->h > b.p->w * b.p->h;
    });
#endif
#ifdef __EMSCRIPTEN__
    auto band = [](const Band& b) { rasterise_picture(*b.p, b.y0, b.y1); };
    rasterise_picture(*bands[0].p, bands[0].y0, bands[0].y1);
    const size_t looks = 0;
    (void)px;  // a thread count's measure
#else
    // Pictures kept from an earlier run are read, not made.
    PictureCache* cache = picture_cache_.get();
    auto band = [cache](const Band& b) {
        if (!cache || !look_up(*cache, *b.p)) rasterise_picture(*b.p, b.y0, b.y1);
    };
    if (cache && look_up(*cache, *bands[0].p) && !blitters_chosen)
        rasterise_picture(*bands[0].p, bands[0].y0, bands[0].y1);  // the same pixels
    else
        band(bands[0]);
    blitters_chosen = true;
    // Every picture is looked for first, then the bands go.
    const size_t looks = cache ? pending_.size() : 0;
#endif
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < looks + bands.size() - 1;) {
#ifndef __EMSCRIPTEN__
            if (i < looks) {
                look_up(*cache, *pending_[i]);
                continue;
            }
#endif
            band(bands[i - looks + 1]);
        }
    };
    std::vector<std::thread> helpers;
#ifndef __EMSCRIPTEN__
    // A thread for every 16K pixels or so: a few small pictures stay on this one.
    const size_t n = std::min<size_t>({usable_cores(), 8, bands.size(), size_t(px / 16384) + 1});
    for (size_t t = 1; t < n; ++t) helpers.emplace_back(work);
#endif
    meanwhile();
    // Their textures too, while the pixels are still being made, unless the
    // canvas blends them itself.
    if (!keep_pixels_)
        for (auto& p : pending_) p->target = pixel_for_pixel(create_texture(p->w, p->h));
    work();
    for (std::thread& t : helpers) t.join();
    // What this frame's pictures took a pixel, side by side, blended into
    // the estimate the budget foresees the next ones by.
    const double ms =
        1e3 * double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
    double made_px = 0;  // read ones cost next to nothing
    for (const auto& p : pending_)
        if (!p->from_cache) made_px += double(p->w) * double(p->h);
    if (made_px > 0) picture_ms_per_px_ = 0.5 * picture_ms_per_px_ + 0.5 * ms / made_px;
#ifndef __EMSCRIPTEN__
    // A new picture goes to the picture cache too, which copies it on its thread.
    auto keep = [&](PendingPicture& p, std::shared_ptr<const PictureRows> px) {
        if (cache && !p.from_cache)
            cache->save(p.cache_key, uint32_t(p.w), uint32_t(p.h), p.format, p.all_opaque, px,
                        px->data(), px->size() * 4);
    };
#endif
    // The pixels go straight to the renderer: a picture keeps no copy.
    for (auto& p : pending_) {
        pictures_from_cache_ += p->from_cache;
#ifndef __EMSCRIPTEN__  // the browser's canvas never blends pictures itself
        if (keep_pixels_ && !p->failed) {
            Entry& e = cache_[p->tex->id()];
            e = Entry{nullptr, p->tex->version(), p->w, p->h, p->all_opaque, p->tex, p->h, {}, {}};
            e.pixels = std::make_shared<const PictureRows>(std::move(p->pixels));
            keep(*p, e.pixels);
            continue;
        }
#endif
        if (!p->target || p->failed) {
            if (p->target) SDL_DestroyTexture(p->target);
            log_warning(std::string("could not make a shape picture: ") + SDL_GetError());
            continue;
        }
#ifndef __EMSCRIPTEN__
        if (!software_)
            if (auto it = pictures_.find(p->key);
                it != pictures_.end() && it->second.tex == p->tex) {
                uint32_t v = 0;
                it->second.flat = flat_middle(p->pixels.data(), p->w, p->h, v);
                std::memcpy(it->second.flat_rgba.data(), &v, 4);  // RGBA32: r, g, b, a in memory
            }
#endif
        SDL_UpdateTexture(p->target, nullptr, p->pixels.data(), p->w * 4);
#ifndef __EMSCRIPTEN__
        keep(*p, std::make_shared<const PictureRows>(std::move(p->pixels)));
#endif
        Entry& e = cache_[p->tex->id()];
        e = Entry{p->target, p->tex->version(), p->w, p->h, p->all_opaque, p->tex, p->h, {}, {}};
        note_upload(*p->tex, uint64_t(p->w) * uint64_t(p->h) * 4);
        ++uploads_;
    }
    pending_.clear();
}

// A layer's next wash, painted on a helper thread over a copy of its ground
// the way the renderer fills a blended rect, so it has the same pixels.
struct SdlCanvas::WashJob {
    std::array<uint8_t, 4> wash{};
    // Had on the window's thread (see prepare_washed), not filled there.
    std::unique_ptr<uint32_t[]> pixels;
    bool made = false;
    std::shared_ptr<const std::vector<uint32_t>> ground;  // of a layer made whole
    std::atomic<bool> done{false};
    std::thread thread;
    ~WashJob() {
        if (thread.joinable()) thread.join();
    }
};

namespace {
// The wash blended over all of what `r` draws on, as washed() lays it.
void paint_wash(SDL_Renderer* r, std::array<uint8_t, 4> wash) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, wash[0], wash[1], wash[2], wash[3]);
    SDL_RenderFillRect(r, nullptr);
}

// What lies under the wash: the picture `src` stretched over all of what
// `r` draws on, multiplied by `tint`, copied rather than blended.
void paint_ground(SDL_Renderer* r, SDL_Texture* src, std::array<uint8_t, 3> tint) {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(src, tint[0], tint[1], tint[2]);
    SDL_RenderCopy(r, src, nullptr, nullptr);
    SDL_SetTextureColorMod(src, 255, 255, 255);
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_BLEND);
}

#ifndef __EMSCRIPTEN__
// A layer made on a helper thread: `lay_ground` puts what lies under the
// wash into `pixels` (w x h, ARGB8888) through a software renderer of its
// own, and the wash goes over it as washed() lays it. False when either
// could not be done.
bool paint_layer(uint32_t* pixels, int w, int h, std::array<uint8_t, 4> wash,
                 const std::function<bool(SDL_Renderer*)>& lay_ground) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    const bool ok = r && lay_ground(r);
    if (ok) {
        paint_wash(r, wash);
        SDL_RenderFlush(r);
    }
    if (r) SDL_DestroyRenderer(r);
    if (s) SDL_FreeSurface(s);
    return ok;
}
#endif
}  // namespace

PictureCache* SdlCanvas::use_picture_cache(const std::string& dir) {
#ifdef __EMSCRIPTEN__
    (void)dir;  // the browser keeps nothing across visits here
    return nullptr;
#else
    picture_cache_.reset();
    if (dir.empty()) return nullptr;
    // The pixels are SDL's software rasteriser's, which picks its code by
    // the CPU's features, as rasterise_picture() finishes them: its number
    // goes up whenever what it makes of the same triangles changes.
    constexpr int RASTERISED_AS = 1;
    SDL_version v;
    SDL_GetVersion(&v);
    std::string salt = "pictures " + std::to_string(RASTERISED_AS) + " SDL " +
                       std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                       std::to_string(v.patch) + " " + SDL_GetRevision() + " cpu";
    for (bool has :
         {bool(SDL_HasMMX()), bool(SDL_HasSSE()), bool(SDL_HasSSE2()), bool(SDL_HasSSE3()),
          bool(SDL_HasSSE41()), bool(SDL_HasSSE42()), bool(SDL_HasAVX()), bool(SDL_HasAVX2()),
          bool(SDL_HasAVX512F()), bool(SDL_HasNEON()), bool(SDL_HasAltiVec())})
        salt += has ? '1' : '0';
    picture_cache_ = std::make_unique<PictureCache>(dir + "pictures/", salt);
    return picture_cache_.get();
#endif
}

void SdlCanvas::set_layers_ahead(bool on) {
#ifdef __EMSCRIPTEN__
    on = false;  // no helper threads
#endif
    layers_ahead_ = on;
}

void SdlCanvas::start_wash(Layer& l, int w, int h, std::array<uint8_t, 4> wash) {
#ifdef __EMSCRIPTEN__
    (void)l, (void)w, (void)h, (void)wash;  // layers are never made ahead there
#else
    if (l.job) retire(std::move(l.job));
    auto job = std::make_shared<WashJob>();
    job->wash = wash;
    WashJob* j = job.get();
    job->pixels.reset(new uint32_t[size_t(w) * size_t(h)]);
    job->thread = std::thread([j, ground = l.ground, w, h] {
        j->made = paint_layer(j->pixels.get(), w, h, j->wash, [&](SDL_Renderer*) {
            std::copy(ground->begin(), ground->end(), j->pixels.get());
            return true;
        });
        j->done = true;
    });
    l.job = std::move(job);
#endif
}

void SdlCanvas::retire(std::shared_ptr<WashJob> job) {
    if (job) retired_.push_back(std::move(job));
}

void SdlCanvas::reap_jobs(bool wait) {
    // A job's destructor joins its thread: only finished ones go unless told to wait.
    std::erase_if(retired_, [wait](const auto& j) { return wait || j->done; });
}

void SdlCanvas::finish_layers() {
    for (auto& [key, l] : layers_)
        if (l.job && l.job->thread.joinable()) l.job->thread.join();
    for (auto& [key, p] : prepared_)
        if (p.job->thread.joinable()) p.job->thread.join();
    reap_jobs(true);
}

namespace {
uint64_t layer_key(const Texture& base, int w, int h, std::array<uint8_t, 3> tint) {
    uint64_t key = 1469598103934665603ull;
    for (uint64_t v : {base.id(), base.version(), uint64_t(w), uint64_t(h),
                       uint64_t(tint[0]) | uint64_t(tint[1]) << 8 | uint64_t(tint[2]) << 16})
        key = (key ^ v) * 1099511628211ull;
    return key;
}
}  // namespace

void SdlCanvas::prepare_washed(const TexturePtr& base, int w, int h, std::array<uint8_t, 4> wash,
                               std::array<uint8_t, 3> tint) {
#ifdef __EMSCRIPTEN__
    (void)base, (void)w, (void)h, (void)wash, (void)tint;  // layers are never made ahead there
#else
    if (!layers_ahead_ || !software_ || !base) return;
    const uint64_t key = layer_key(*base, w, h, tint);
    if (layers_.contains(key)) return;
    if (auto it = prepared_.find(key); it != prepared_.end()) {
        it->second.asked = frames_;
        return;
    }
    // Its pixels as the renderer's copy of it will have them, which goes
    // up (and lets them go) at this frame's end at the latest.
    // (A picture already let go is not decoded again for it.)
    if (base->patches() || base->pixels_released()) return;
    const Image& img = base->image();
    if (!img.valid()) return;
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] != 255) return;  // only opaque pictures are washed
    std::vector<uint32_t> src(size_t(img.w) * size_t(img.h));
    if (SDL_ConvertPixels(img.w, img.h, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.w * 4,
                          SDL_PIXELFORMAT_ARGB8888, src.data(), img.w * 4) != 0)
        return;
    auto job = std::make_shared<WashJob>();
    job->wash = wash;
    WashJob* j = job.get();
    // The steps washed() takes on the window's renderer, on a software
    // renderer of its own: the same pixels.
    // The picture at its own size, untinted, is its ground as it is. The
    // large buffers are had here, on this thread's heap, which gives them
    // back once they go (a helper thread's would keep them).
    const bool as_is = img.w == w && img.h == h && tint == std::array<uint8_t, 3>{255, 255, 255};
    auto ground = as_is ? std::make_shared<std::vector<uint32_t>>(std::move(src))
                        : std::make_shared<std::vector<uint32_t>>(size_t(w) * size_t(h));
    job->pixels.reset(new uint32_t[size_t(w) * size_t(h)]);
    job->thread =
        std::thread([j, src = std::move(src), ground, as_is, bw = img.w, bh = img.h, w, h, tint] {
            j->made = paint_layer(j->pixels.get(), w, h, j->wash, [&](SDL_Renderer* r) {
                if (as_is) {
                    std::copy(ground->begin(), ground->end(), j->pixels.get());
                    return true;
                }
                SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STATIC, bw, bh);
                bool ok = t && SDL_UpdateTexture(t, nullptr, src.data(), bw * 4) == 0;
                if (ok) {
                    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                    paint_ground(r, t, tint);
                    ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, ground->data(),
                                              w * 4) == 0;
                }
                if (t) SDL_DestroyTexture(t);
                return ok;
            });
            if (j->made) j->ground = ground;
            j->done = true;
        });
    prepared_[key] = {std::move(job), frames_};
#endif
}

TexturePtr SdlCanvas::washed(const TexturePtr& base, int w, int h, std::array<uint8_t, 4> wash,
                             std::array<uint8_t, 3> tint) {
    if (!renderer_ || !SDL_RenderTargetSupported(renderer_)) return nullptr;
    SDL_Texture* src = texture_for(base.get());
    if (!src) return nullptr;
    Entry& be = cache_[base->id()];
    be.owner = base;
    if (!be.opaque) return nullptr;
    const uint64_t key = layer_key(*base, w, h, tint);
    auto [it, fresh] = layers_.try_emplace(key);
    Layer& l = it->second;
    l.used = frames_;
    if (!fresh && l.wash == wash) return l.handle;
    // Two steps on, the same way; a turn of the pulse is mispredicted once.
    auto predict = [&] {
        std::array<uint8_t, 4> next;
        for (int i = 0; i < 4; ++i)
            next[i] = uint8_t(std::clamp(2 * int(l.wash[i]) - int(l.before[i]), 0, 255));
        if (next != l.wash) start_wash(l, w, h, next);
    };
    if (!fresh && l.ground) {
        WashJob* job = l.job.get();
        if (job && job->done && job->wash == wash && job->made) {
            SDL_UpdateTexture(l.tex, nullptr, job->pixels.get(), w * 4);
            retire(std::move(l.job));
            l.before = l.wash;
            l.wash = wash;
            predict();
        } else if (!job || job->wash != wash) {
            start_wash(l, w, h, wash);  // one foreseen wrongly finishes apart
        }
        return l.handle;
    }
    std::shared_ptr<WashJob> made;
    if (fresh) {
        l.tex =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!l.tex) {
            layers_.erase(it);
            return nullptr;
        }
        SDL_SetTextureBlendMode(l.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(l.tex, SDL_ScaleModeLinear);
        pixel_for_pixel(l.tex);
        // A texture with no pixels of its own: the renderer holds them.
        l.handle = std::make_shared<Texture>(Image{}, "washed layer");
        cache_[l.handle->id()] = Entry{l.tex, l.handle->version(), w, h, true, l.handle, h, {}, {}};
        if (auto p = prepared_.find(key); p != prepared_.end()) {
            if (p->second.job->done && p->second.job->made) made = p->second.job;
            retire(std::move(p->second.job));
            prepared_.erase(p);
        }
    }
    if (made) {
        // Made ahead: taken in as it is; a wash moved on since comes next.
        SDL_UpdateTexture(l.tex, nullptr, made->pixels.get(), w * 4);
        l.ground = made->ground;
        l.wash = l.before = made->wash;
        if (wash != l.wash) start_wash(l, w, h, wash);
        return l.handle;
    }
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, l.tex) != 0) {
        if (fresh) {
            cache_.erase(l.handle->id());
            SDL_DestroyTexture(l.tex);
            layers_.erase(it);
        }
        return nullptr;
    }
    // As the two would be drawn: the picture stretched over, the wash blended on.
    paint_ground(renderer_, src, tint);
    // Once a wash moves (a second one), its ground is kept for the steps after.
    if (layers_ahead_ && software_ && !fresh) {
        auto ground = std::make_shared<std::vector<uint32_t>>(size_t(w) * size_t(h));
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, ground->data(),
                                 w * 4) == 0)
            l.ground = std::move(ground);
    }
    paint_wash(renderer_, wash);
    SDL_SetRenderTarget(renderer_, before);
    l.before = fresh ? wash : l.wash;
    l.wash = wash;
    if (l.ground) predict();
    return l.handle;
}

void SdlCanvas::evict_pictures() {
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second + 2 < frames_ ? seen_.erase(it) : std::next(it);
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.used + PICTURE_IDLE_FRAMES < frames_) {
            picture_bytes_ -= it->second.bytes;
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
    while (picture_bytes_ > PICTURE_BUDGET && !pictures_.empty()) {
        auto oldest = pictures_.begin();
        for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        if (oldest->second.used == frames_) break;  // all in use this frame
        picture_bytes_ -= oldest->second.bytes;
        pictures_.erase(oldest);
    }
}

void SdlCanvas::note_upload(const Texture& t, uint64_t bytes) {
    if (t.source().rfind("font atlas ", 0) == 0) {
        stats_.atlas_bytes += bytes;
        atlas_uploaded_ = true;
    } else {
        stats_.texture_bytes += bytes;
    }
}

SDL_Surface* SdlCanvas::blend_surface() {
#ifdef __EMSCRIPTEN__
    return nullptr;  // the browser draws with WebGL: nothing to blend here
#else
    if (!software_ || own_blend_ == 0 || SDL_GetRenderTarget(renderer_)) return nullptr;
    SDL_Window* win = SDL_RenderGetWindow(renderer_);
    SDL_Surface* surf = target_ ? target_ : win ? SDL_GetWindowSurface(win) : nullptr;
    if (!surf || SDL_MUSTLOCK(surf)) return nullptr;
    if (own_blend_ < 0) own_blend_ = own_blend_matches(surf);
    return own_blend_ ? surf : nullptr;
#endif
}

bool SdlCanvas::own_blend_matches(SDL_Surface* surf) {
#ifdef __EMSCRIPTEN__
    (void)surf;
    return false;
#else
    // Glyph-like texels (white at every coverage) and coloured ones, drawn
    // by SDL and by the canvas in every tint and fade it is asked for, at
    // their own size and stretched, over a varied background in the
    // surface's top rows (the frame clears them after).
    constexpr int W = 256, H = 2, ROWS = 8;
    if (surf->w < W || surf->h < ROWS) return false;
    SDL_Texture* tex = create_texture(W, H);
    if (!tex) return false;
    std::vector<uint32_t> texels(size_t(W) * H), under(size_t(W) * ROWS), sdl(size_t(W) * ROWS);
    for (uint32_t x = 0; x < W; ++x) {
        texels[x] = x << 24 | 0xFFFFFF;
        texels[W + x] = x << 24 | (x * 7 & 255) << 16 | (x * 13 & 255) << 8 | (x * 29 & 255);
        for (uint32_t y = 0; y < ROWS; ++y)
            under[y * W + x] = 0xFF000000u | (x * 11 & 255) << 16 | ((x * 5 + y) & 255) << 8 | x;
    }
    SDL_UpdateTexture(tex, nullptr, texels.data(), W * 4);
    auto rows = [surf](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) +
                                           size_t(y) * size_t(surf->pitch));
    };
    auto put_under = [&] {
        for (int y = 0; y < ROWS; ++y) std::memcpy(rows(y), &under[size_t(y) * W], W * 4);
    };
    const SDL_Rect clip{0, 0, W, ROWS};
    const int quads[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // At its own size, and stretched to 199.5 x 4.
    const float corner[8][2] = {{0, 0},    {W, 0},   {W, H},   {0, H},
                                {0.5f, 3}, {200, 3}, {200, 7}, {0.5f, 7}};
    const uint32_t rgb = surf->format->Amask ? 0xFFFFFFFFu : 0x00FFFFFFu;
    bool same = true;
    for (SDL_Color col :
         {SDL_Color{255, 255, 255, 255}, SDL_Color{255, 255, 255, 128}, SDL_Color{0, 0, 0, 255},
          SDL_Color{255, 200, 40, 255}, SDL_Color{30, 60, 90, 77}}) {
        SDL_Vertex v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = {{corner[i][0], corner[i][1]},
                    col,
                    {i % 4 == 1 || i % 4 == 2 ? 1.0f : 0.0f, i % 4 >= 2 ? 1.0f : 0.0f}};
        SDL_RenderFlush(renderer_);
        put_under();
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_RenderGeometry(renderer_, tex, v, 8, quads, 12);
        SDL_RenderFlush(renderer_);
        for (int y = 0; y < ROWS; ++y) std::memcpy(&sdl[size_t(y) * W], rows(y), W * 4);
        put_under();
        if (!quad_copies(v, quads, 12, W, H, surf->w, surf->h, clip, quads_) ||
            quads_.size() != 2 ||
            !blend_quad_copies(surf, clip, texels.data(), W * 4, W, H, quads_)) {
            same = false;
            break;
        }
        for (int y = 0; y < ROWS && same; ++y)
            for (int x = 0; x < W && same; ++x)
                same = ((rows(y)[x] ^ sdl[size_t(y) * W + x]) & rgb) == 0;
        if (!same) break;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_DestroyTexture(tex);
    if (!same) log_warning("SDL blends text differently here: the canvas leaves it to SDL");
    return same;
#endif
}

bool SdlCanvas::blend_copies(const GeometryCanvas::Cmd& c, SDL_Texture* tex,
                             const SDL_Vertex* verts, SDL_Surface* surf) {
#ifdef __EMSCRIPTEN__
    (void)c, (void)tex, (void)verts, (void)surf;
    return false;
#else
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (tex && (SDL_GetTextureBlendMode(tex, &mode) != 0 || mode != SDL_BLENDMODE_BLEND))
        return false;
    const Entry& e = cache_[c.tex->id()];
    const SDL_Rect clip{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
    if (!quad_copies(verts, &geom_.indices()[c.idx_start], int(c.idx_count), e.w, e.rows, surf->w,
                     surf->h, clip, quads_))
        return false;
    // A kept picture's own pixels, or the texture's.
    void* texels = const_cast<uint32_t*>(e.own_texels());
    int pitch = e.w * 4;
    // What the renderer has queued lands first.
    SDL_RenderFlush(renderer_);
    if (tex && SDL_LockTexture(tex, nullptr, &texels, &pitch) != 0) return false;
    const bool done = blend_quad_copies(surf, clip, static_cast<const uint32_t*>(texels), pitch,
                                        e.w, e.rows, quads_, e.opaque);
    if (tex) SDL_UnlockTexture(tex);
    return done;
#endif
}

void SdlCanvas::submit() {
    geom_.end_frame();
    draw_calls_ = 0;
    if (!renderer_) return;
    // Before anything goes up: the frame's atlas pages go with its pictures.
    atlas_uploaded_ = false;
    // Where the canvas blends itself, new kept pictures need no texture.
    SDL_Surface* blend_to = blend_surface();
    keep_pixels_ = blend_to != nullptr;
    // The frame's other pictures go up while its new kept ones rasterise.
    rasterise_pending([this] {
        for (const auto& c : geom_.commands())
            if (c.tex && c.tex->width() > 0) texture_for(c.tex, keep_pixels_);
    });
    ++stats_.frames;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Untextured geometry blends by the draw blend mode.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const auto& vtx = geom_.vertices();
    const auto& idx = geom_.indices();
    for (const auto& c : geom_.commands()) {
        if (c.idx_count == 0) continue;
        if (c.clip.w <= 0 || c.clip.h <= 0) continue;
        SDL_Rect clip{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_Texture* tex = texture_for(c.tex, keep_pixels_);
        Entry* kept = nullptr;  // pixels the canvas keeps itself
        if (c.tex && !tex) {
            auto it = cache_.find(c.tex->id());
            if (it == cache_.end() || !it->second.own_texels()) continue;  // could not be made
            kept = &it->second;
        }
        // An opaque picture drawn at full opacity (a background) covers what
        // is beneath: copying is far cheaper than blending, without a GPU.
        bool copy = false;
        const SDL_Vertex* verts = reinterpret_cast<const SDL_Vertex*>(&vtx[c.vtx_start]);
        if (c.tex) {
            const Entry& e = cache_[c.tex->id()];
            copy = e.opaque;
            for (uint32_t k = 0; copy && k < c.vtx_count; ++k) copy = vtx[c.vtx_start + k].a == 255;
            if (e.rows != e.h) {
                // A copy with fewer rows: the same texels, by a power of two.
                const float rows_scale = float(e.h) / float(e.rows);
                scaled_uv_.assign(verts, verts + c.vtx_count);
                for (SDL_Vertex& q : scaled_uv_) q.tex_coord.y *= rows_scale;
                verts = scaled_uv_.data();
            }
        }
        SDL_FRect rect;
        SDL_Color col;
        if (!c.tex && software_ &&
            opaque_rect(&vtx[c.vtx_start], &idx[c.idx_start], c.idx_count, rect, col)) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, 255);
            SDL_RenderFillRectF(renderer_, &rect);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            ++draw_calls_;
            continue;
        }
        // Blended copies: text, kept pictures, sprites. Pixels the canvas
        // keeps are drawn so even where they would be copied: an opaque
        // texel blends to itself.
        if (c.tex && blend_to && (!copy || kept) && blend_copies(c, tex, verts, blend_to)) {
            ++draw_calls_;
            continue;
        }
        // SDL draws a kept picture from a texture that takes its pixels.
        if (kept && !(tex = texture_of_pixels(*kept))) continue;
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, tex, verts, int(c.vtx_count), &idx[c.idx_start],
                           int(c.idx_count));
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        ++draw_calls_;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Pictures a coming frame will show, whole ones until the frame's share
    // is taken; the rest in the frames after.
    size_t preloaded = 0;
    for (const TexturePtr& t : geom_.preloads()) {
        if (preloaded >= Canvas::PRELOAD_BYTES_PER_FRAME) break;
        auto it = cache_.find(t->id());
        if (it != cache_.end() && (it->second.tex || it->second.own_texels()) &&
            it->second.version == t->version())
            continue;
        preloaded += size_t(t->width()) * size_t(t->height()) * 4;
        if (texture_for(t.get(), keep_pixels_) || cache_[t->id()].own_texels())
            cache_[t->id()].owner = t;
    }
    if (atlas_uploaded_) ++stats_.frames_with_atlas_uploads;
    // A washed background not drawn this frame has been replaced.
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (it->second.used != frames_) {
            auto ce = cache_.find(it->second.handle->id());
            if (ce != cache_.end()) {
                if (ce->second.tex) SDL_DestroyTexture(ce->second.tex);
                cache_.erase(ce);
            }
            retire(std::move(it->second.job));
            it = layers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = prepared_.begin(); it != prepared_.end();)
        if (it->second.asked + 1 < frames_) {
            retire(std::move(it->second.job));
            it = prepared_.erase(it);
        } else {
            ++it;
        }
    reap_jobs(false);
    if (geom_.scale_just_settled()) {
        // A resize has ended: the pictures of the scales before it go now,
        // and so do the renderer's copies of them; those of the old font
        // pages, which this frame still drew from, go after the next.
        for (auto it = pictures_.begin(); it != pictures_.end();)
            if (it->second.used != frames_) {
                picture_bytes_ -= it->second.bytes;
                it = pictures_.erase(it);
            } else {
                ++it;
            }
        evict_dead();
        evict_next_ = true;
    } else if (evict_next_) {
        evict_dead();
        evict_next_ = false;
    }
    if (++frames_ % 30 == 0) evict_pictures();
    if (frames_ % 120 == 0) evict_dead();
}

Image SdlCanvas::read_pixels() {
    int w = 0, h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return {};
    Image img(w, h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) !=
        0) {
        log_warning(std::string("could not read the picture back: ") + SDL_GetError());
        return {};
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}
