// SDL_Renderer backend of the canvas (see canvas_sdl.h).
#include "canvas_sdl.h"

#include <cstddef>
#include <cstring>

#include "engine/log.h"

static_assert(sizeof(GeometryCanvas::Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(GeometryCanvas::Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(GeometryCanvas::Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
// Fully transparent pixels take the colour of their opaque neighbours, so
// linear filtering does not pull dark fringes into sprite edges.
void bleed_edges(std::vector<uint8_t>& px, int w, int h) {
    std::vector<uint8_t> src = px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            if (p[3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    const uint8_t* q = &src[(size_t(yy) * w + xx) * 4];
                    if (q[3] == 0) continue;
                    r += q[0];
                    g += q[1];
                    b += q[2];
                    ++n;
                }
            if (n) {
                p[0] = uint8_t(r / n);
                p[1] = uint8_t(g / n);
                p[2] = uint8_t(b / n);
            }
        }
}
}  // namespace

SdlCanvas::~SdlCanvas() { drop_all(); }

void SdlCanvas::set_renderer(SDL_Renderer* r) {
    if (r == renderer_) return;
    drop_all();
    renderer_ = r;
}

void SdlCanvas::drop_all() {
    for (auto& [id, e] : cache_)
        if (e.tex) SDL_DestroyTexture(e.tex);
    cache_.clear();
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
        e.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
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
        // Only the rectangles that changed since this renderer's copy.
        patches->changes_since(fresh ? 0 : e.version, [&](int x, int y, int rw, int rh,
                                                          const uint8_t* rgba, int pitch) {
            const SDL_Rect r{x, y, rw, rh};
            SDL_UpdateTexture(e.tex, &r, rgba, pitch);
            ++uploads_;
        });
    } else {
        upload_.assign(img.rgba.begin(), img.rgba.end());
        bleed_edges(upload_, img.w, img.h);
        SDL_UpdateTexture(e.tex, nullptr, upload_.data(), img.w * 4);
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

void SdlCanvas::submit() {
    geom_.end_frame();
    draw_calls_ = 0;
    if (!renderer_) return;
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
        SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(&vtx[c.vtx_start]),
                           int(c.vtx_count), &idx[c.idx_start], int(c.idx_count));
        ++draw_calls_;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (++frames_ % 120 == 0) evict_dead();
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
