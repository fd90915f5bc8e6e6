// SDL_Renderer backend of the canvas (see canvas_sdl.h).
#include "canvas_sdl.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/log.h"

static_assert(sizeof(GeometryCanvas::Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(GeometryCanvas::Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(GeometryCanvas::Vertex, u) == offsetof(SDL_Vertex, tex_coord));


namespace {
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

SdlCanvas::SdlCanvas(SDL_Renderer* r) {
    geom_.set_shape_pictures(this);
    set_renderer(r);
}

SdlCanvas::~SdlCanvas() { drop_all(); }

void SdlCanvas::set_renderer(SDL_Renderer* r) {
    if (r == renderer_) return;
    drop_all();
    renderer_ = r;
    SDL_RendererInfo info{};
    const bool software =
        r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    software_ = software;
    geom_.set_untextured_solids(software);
    tex_format_ = software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}

void SdlCanvas::drop_all() {
    for (auto& [id, e] : cache_)
        if (e.tex) SDL_DestroyTexture(e.tex);
    cache_.clear();
    pictures_.clear();
    seen_.clear();
    picture_bytes_ = 0;
}

void SdlCanvas::evict_dead() {
    bool freed = false;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.tex) {
                SDL_DestroyTexture(it->second.tex);
                freed = true;
            }
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    // The software renderer's copies are heap memory.
    if (freed) give_back_freed_memory();
}

GeometryCanvas& SdlCanvas::begin_frame() {
    int w = int(VIEW_W), h = int(VIEW_H);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    geom_.begin_frame(w, h);
    picture_ms_ = 0;
    return geom_;
}

SDL_Texture* SdlCanvas::texture_for(const Texture* t) {
    if (!t || !renderer_) return nullptr;
    Entry& e = cache_[t->id()];
    if (e.tex && e.version == t->version()) return e.tex;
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
    if (fresh) {
        e.tex = SDL_CreateTexture(renderer_, tex_format_, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!e.tex) {
            log_warning(std::string("could not create a texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
        e.w = w;
        e.h = h;
    }
    if (patches) {
        // Only the rectangles that changed since this renderer's copy; a
        // new copy that starts cleared takes only the part drawn on.
        auto put = [&](int x, int y, int rw, int rh, const uint8_t* rgba, int pitch) {
            const SDL_Rect r{x, y, rw, rh};
            put_pixels(e.tex, &r, rw, rh, rgba, pitch);
            note_upload(*t, uint64_t(rw) * uint64_t(rh) * 4);
            ++uploads_;
        };
        if (fresh && software_)
            patches->drawn_part(put);
        else
            patches->changes_since(fresh ? 0 : e.version, put);
    } else {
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

bool SdlCanvas::upload(SDL_Texture* tex, const Texture& t, const Image& img) {
    bool opaque = true;
    for (size_t i = 3; i < img.rgba.size() && opaque; i += 4) opaque = img.rgba[i] == 255;
    // Shape pictures have their true colours under zero alpha already, and
    // opaque images have nothing to bleed into.
    if (t.source() == PICTURE_SOURCE || opaque || img.edges_bled || !has_transparent_pixels(img)) {
        put_pixels(tex, nullptr, img.w, img.h, img.rgba.data(), img.w * 4);
    } else {
        upload_.assign(img.rgba.begin(), img.rgba.end());
        bleed_edges(upload_.data(), img.w, img.h);
        put_pixels(tex, nullptr, img.w, img.h, upload_.data(), img.w * 4);
    }
    if (t.source() == PICTURE_SOURCE || (release_uploaded_ && t.can_reload()))
        const_cast<Texture&>(t).release_pixels();
    return opaque;
}

void SdlCanvas::put_pixels(SDL_Texture* tex, const SDL_Rect* r, int w, int h, const uint8_t* rgba,
                           int pitch) {
    if (tex_format_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(tex, r, rgba, pitch);
        return;
    }
    converted_.resize(size_t(w) * size_t(h) * 4);
    if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, tex_format_, converted_.data(),
                          w * 4) == 0)
        SDL_UpdateTexture(tex, r, converted_.data(), w * 4);
    else
        log_warning(std::string("could not convert a texture: ") + SDL_GetError());
    // A whole background's worth is not kept for the next glyph.
    if (converted_.size() > (1u << 20)) std::vector<uint8_t>().swap(converted_);
}

TexturePtr SdlCanvas::find(uint64_t key) {
    auto it = pictures_.find(key);
    if (it == pictures_.end()) return nullptr;
    it->second.used = frames_;
    return it->second.tex;
}

bool SdlCanvas::seen_before(uint64_t key) {
    auto [it, fresh] = seen_.try_emplace(key, frames_);
    const bool recent = !fresh && it->second + 2 >= frames_;
    it->second = frames_;
    return recent;
}

TexturePtr SdlCanvas::make(uint64_t key, int w, int h, const GeometryCanvas& shape, bool opaque) {
    if (!renderer_) return nullptr;
    if (picture_budget_ms_ > 0 && picture_ms_ >= picture_budget_ms_) return nullptr;
    const uint64_t t0 = SDL_GetPerformanceCounter();
    struct Spent {
        double& ms;
        uint64_t t0;
        ~Spent() {
            ms += 1e3 * double(SDL_GetPerformanceCounter() - t0) /
                  double(SDL_GetPerformanceFrequency());
        }
    } spent{picture_ms_, t0};
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
    if (!r) {
        SDL_FreeSurface(surf);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const auto& vtx = shape.vertices();
    const auto& idx = shape.indices();
    for (const auto& c : shape.commands()) {
        if (c.idx_count == 0 || c.tex || c.clip.w <= 0 || c.clip.h <= 0) continue;
        SDL_Rect clip{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
        SDL_RenderSetClipRect(r, &clip);
        SDL_RenderGeometry(r, nullptr, reinterpret_cast<const SDL_Vertex*>(&vtx[c.vtx_start]),
                           int(c.vtx_count), &idx[c.idx_start], int(c.idx_count));
    }
    SDL_RenderFlush(r);
    // Blending into transparent pixels leaves colours multiplied by their
    // alpha; the texture wants them straight. A shape covering its picture
    // is opaque everywhere, whatever the blenders' rounding left in alpha.
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch));
        uint8_t* out = &img.rgba[size_t(y) * size_t(w) * 4];
        for (int x = 0; x < w; ++x, out += 4) {
            const uint32_t v = row[x];
            const uint32_t a = opaque ? 255 : v >> 24;
            if (a == 0) continue;
            auto straight = [a](uint32_t c) {
                return uint8_t(std::min(255u, (c * 255 + a / 2) / a));
            };
            out[0] = straight((v >> 16) & 255);
            out[1] = straight((v >> 8) & 255);
            out[2] = straight(v & 255);
            out[3] = uint8_t(a);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surf);
    auto t = std::make_shared<Texture>(std::move(img), PICTURE_SOURCE);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    Picture& p = pictures_[key];
    picture_bytes_ += bytes - p.bytes;
    p = {t, frames_, bytes};
    return t;
}

TexturePtr SdlCanvas::washed(const TexturePtr& base, int w, int h, std::array<uint8_t, 4> wash,
                             std::array<uint8_t, 3> tint) {
    if (!renderer_ || !SDL_RenderTargetSupported(renderer_)) return nullptr;
    SDL_Texture* src = texture_for(base.get());
    if (!src) return nullptr;
    Entry& be = cache_[base->id()];
    be.owner = base;
    if (!be.opaque) return nullptr;
    uint64_t key = 1469598103934665603ull;
    const auto [r, g, b, a] = wash;
    for (uint64_t v : {base->id(), base->version(), uint64_t(w), uint64_t(h),
                       uint64_t(r) | uint64_t(g) << 8 | uint64_t(b) << 16 | uint64_t(a) << 24,
                       uint64_t(tint[0]) | uint64_t(tint[1]) << 8 | uint64_t(tint[2]) << 16})
        key = (key ^ v) * 1099511628211ull;
    if (auto it = layers_.find(key); it != layers_.end()) {
        it->second.used = frames_;
        return it->second.tex;
    }
    SDL_Texture* target =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, target) != 0) {
        SDL_DestroyTexture(target);
        return nullptr;
    }
    // As the two would be drawn: the picture stretched over, the wash blended on.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(src, tint[0], tint[1], tint[2]);
    SDL_RenderCopy(renderer_, src, nullptr, nullptr);
    SDL_SetTextureColorMod(src, 255, 255, 255);
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, before);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    // A texture with no pixels of its own: the renderer holds them.
    auto handle = std::make_shared<Texture>(Image{}, "washed layer");
    Entry& e = cache_[handle->id()];
    e = Entry{target, handle->version(), w, h, true, handle};
    layers_[key] = {handle, frames_, size_t(w) * size_t(h) * 4};
    return handle;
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

void SdlCanvas::submit() {
    geom_.end_frame();
    draw_calls_ = 0;
    if (!renderer_) return;
    ++stats_.frames;
    atlas_uploaded_ = false;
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
        SDL_Texture* tex = texture_for(c.tex);
        // An opaque picture drawn at full opacity (a background) covers what
        // is beneath: copying is far cheaper than blending, without a GPU.
        bool copy = false;
        if (tex) {
            auto it = cache_.find(c.tex->id());
            copy = it != cache_.end() && it->second.opaque;
            for (uint32_t k = 0; copy && k < c.vtx_count; ++k) copy = vtx[c.vtx_start + k].a == 255;
        }
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(&vtx[c.vtx_start]),
                           int(c.vtx_count), &idx[c.idx_start], int(c.idx_count));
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
        if (it != cache_.end() && it->second.tex && it->second.version == t->version()) continue;
        preloaded += size_t(t->width()) * size_t(t->height()) * 4;
        if (texture_for(t.get())) cache_[t->id()].owner = t;
    }
    if (atlas_uploaded_) ++stats_.frames_with_atlas_uploads;
    // A washed background not drawn this frame has been replaced.
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (it->second.used != frames_) {
            auto ce = cache_.find(it->second.tex->id());
            if (ce != cache_.end()) {
                if (ce->second.tex) SDL_DestroyTexture(ce->second.tex);
                cache_.erase(ce);
            }
            it = layers_.erase(it);
        } else {
            ++it;
        }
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
