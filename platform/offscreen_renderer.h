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
    // As a window's canvas: the first frame keeps its pictures at once.
    void keep_first_frame();
    // A new size, as a window resized: the canvas and what it keeps of the
    // frames before stay (the renderer's textures are made again).
    void resize(int w, int h);
    // The canvas's clock, in seconds (SDL's ticks unless set).
    void set_clock(std::function<double()> now);
    // Clears, draws and rasterises one frame; no read-back.
    void render(const std::function<void(Canvas&)>& draw);
    // The pixels of the last frame (opaque RGBA).
    Image pixels();
    // See SdlCanvas::set_picture_budget_ms.
    void set_picture_budget_ms(double ms);
    // See SdlCanvas::set_layers_ahead and finish_layers.
    void set_layers_ahead(bool on);
    void finish_layers();
    // Texture uploads so far (see SdlCanvas::uploads).
    uint64_t uploads() const;
    // Frames that uploaded font atlas pages so far.
    uint64_t frames_with_atlas_uploads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
