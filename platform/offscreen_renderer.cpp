/*
 * Keeps one canvas for the object's whole life and swaps the SDL surface and software renderer
 * beneath it. The constructor makes the canvas bare and has resize attach the first pair; render
 * then draws into the surface and pixels reads it back. Until a pair has been made, render does
 * nothing and pixels returns an empty Image.
 */
#include "offscreen_renderer.h"

#include <SDL.h>

#include "canvas_sdl.h"
#include "engine/log.h"

struct OffscreenRenderer::Impl {
    SDL_Surface* surf = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
};

OffscreenRenderer::OffscreenRenderer(int w, int h) : impl_(std::make_unique<Impl>()) {
    impl_->canvas = std::make_unique<SdlCanvas>();
    resize(w, h);
}

OffscreenRenderer::~OffscreenRenderer() {
    // The canvas goes while its renderer still exists, and the surface last because the renderer
    // draws into it.
    impl_->canvas.reset();
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surf) SDL_FreeSurface(impl_->surf);
}

// Builds the new pair before touching the old, so a failure, or a size such as 0 x 600, leaves the
// previous pair in use and valid() unchanged.
void OffscreenRenderer::resize(int w, int h) {
    SDL_Surface* surf = w > 0 && h > 0
                            ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)
                            : nullptr;
    SDL_Renderer* renderer = surf ? SDL_CreateSoftwareRenderer(surf) : nullptr;
    if (!renderer) {
        log_warning(std::string("offscreen renderer failed: ") + SDL_GetError());
        if (surf) SDL_FreeSurface(surf);
        return;
    }
    // Must come before the old renderer is destroyed: SDL frees a renderer's textures with it.
    impl_->canvas->set_renderer(renderer, surf);
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surf) SDL_FreeSurface(impl_->surf);
    impl_->surf = surf;
    impl_->renderer = renderer;
}

void OffscreenRenderer::set_clock(std::function<double()> now) {
    impl_->canvas->set_clock(std::move(now));
}

bool OffscreenRenderer::valid() const { return impl_->renderer != nullptr; }

void OffscreenRenderer::keep_first_frame() {
    if (impl_->canvas) impl_->canvas->set_keep_first_frame(true);
}

void OffscreenRenderer::render(const std::function<void(Canvas&)>& draw) {
    if (!impl_->renderer) return;
    GeometryCanvas& g = impl_->canvas->begin_frame();
    if (draw) draw(g);
    impl_->canvas->submit();
}

Image OffscreenRenderer::pixels() {
    return impl_->renderer ? impl_->canvas->read_pixels() : Image{};
}

void OffscreenRenderer::set_picture_budget_ms(double ms) {
    if (impl_->canvas) impl_->canvas->set_picture_budget_ms(ms);
}

void OffscreenRenderer::set_layers_ahead(bool on) {
    if (impl_->canvas) impl_->canvas->set_layers_ahead(on);
}

void OffscreenRenderer::finish_layers() {
    if (impl_->canvas) impl_->canvas->finish_layers();
}

uint64_t OffscreenRenderer::uploads() const { return impl_->canvas ? impl_->canvas->uploads() : 0; }

uint64_t OffscreenRenderer::frames_with_atlas_uploads() const {
    return impl_->canvas ? impl_->canvas->upload_stats().frames_with_atlas_uploads : 0;
}
