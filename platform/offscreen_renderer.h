// A lasting software renderer over a memory surface: textures stay uploaded
// between frames, so repeated frames cost what a running game's frames cost.
#pragma once

#include <functional>
#include <memory>

#include "engine/canvas.h"
#include "engine/image.h"

class OffscreenRenderer {
public:
    OffscreenRenderer(int w, int h);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;
    bool valid() const;
    // Clears, draws and rasterises one frame; no read-back.
    void render(const std::function<void(Canvas&)>& draw);
    // The pixels of the last frame (opaque RGBA).
    Image pixels();
    // See SdlCanvas::set_picture_budget_ms.
    void set_picture_budget_ms(double ms);
    // Texture uploads so far (see SdlCanvas::uploads).
    uint64_t uploads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
