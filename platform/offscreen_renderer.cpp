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
    if (w <= 0 || h <= 0) return;
    impl_->surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl_->surf) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surf);
    if (!impl_->renderer) {
        log_warning(std::string("offscreen renderer failed: ") + SDL_GetError());
        return;
    }
    impl_->canvas = std::make_unique<SdlCanvas>(impl_->renderer);
}

OffscreenRenderer::~OffscreenRenderer() {
    impl_->canvas.reset();
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surf) SDL_FreeSurface(impl_->surf);
}

bool OffscreenRenderer::valid() const { return impl_->canvas != nullptr; }

void OffscreenRenderer::render(const std::function<void(Canvas&)>& draw) {
    if (!impl_->canvas) return;
    GeometryCanvas& g = impl_->canvas->begin_frame();
    if (draw) draw(g);
    impl_->canvas->submit();
}

Image OffscreenRenderer::pixels() { return impl_->canvas ? impl_->canvas->read_pixels() : Image{}; }

void OffscreenRenderer::set_picture_budget_ms(double ms) {
    if (impl_->canvas) impl_->canvas->set_picture_budget_ms(ms);
}

uint64_t OffscreenRenderer::uploads() const { return impl_->canvas ? impl_->canvas->uploads() : 0; }
