// Hands a GeometryCanvas frame to an SDL_Renderer: textures are uploaded on
// first use and again when their version changes, then each command becomes
// one SDL_RenderGeometry call under its clip rect. Internal to platform/.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "engine/canvas_geom.h"
#include "engine/image.h"

class SdlCanvas {
public:
    explicit SdlCanvas(SDL_Renderer* r = nullptr) : renderer_(r) {}
    ~SdlCanvas();
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;
    void set_renderer(SDL_Renderer* r);
    SDL_Renderer* renderer() const { return renderer_; }

    GeometryCanvas& canvas() { return geom_; }
    // Starts a frame at the renderer's output size.
    GeometryCanvas& begin_frame();
    // Clears to black (the letterbox bars) and draws the frame; no present.
    void submit();
    // Reads back what the renderer holds now (RGBA, opaque).
    Image read_pixels();
    int draw_calls() const { return draw_calls_; }
    // Texture uploads (whole pictures or changed rectangles) since creation.
    uint64_t uploads() const { return uploads_; }

private:
    struct Entry {
        SDL_Texture* tex = nullptr;
        uint64_t version = 0;
        int w = 0, h = 0;
        std::weak_ptr<Texture> owner;
    };
    SDL_Texture* texture_for(const Texture* t);
    void drop_all();
    void evict_dead();

    SDL_Renderer* renderer_ = nullptr;
    GeometryCanvas geom_;
    std::unordered_map<uint64_t, Entry> cache_;
    std::vector<uint8_t> upload_;
    int draw_calls_ = 0;
    uint64_t uploads_ = 0;
    uint64_t frames_ = 0;
};
