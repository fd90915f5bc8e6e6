// render_offscreen: SDL_CreateSoftwareRenderer on an RGBA surface.
#include "offscreen.h"

#include <SDL.h>

#include "canvas_sdl.h"
#include "engine/log.h"

Image render_offscreen(int w, int h, const std::function<void(Canvas&)>& draw) {
    if (w <= 0 || h <= 0) return {};
    // The software renderer draws into this surface but does not own it, so every exit below has
    // to free it as well.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) {
        log_warning(std::string("offscreen surface failed: ") + SDL_GetError());
        return {};
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
    if (!r) {
        log_warning(std::string("offscreen renderer failed: ") + SDL_GetError());
        SDL_FreeSurface(surf);
        return {};
    }
    Image img;
    {
        // This scope ends the canvas before the renderer and surface it was given are destroyed;
        // img is declared outside so the pixels outlive all three.
        SdlCanvas canvas(r, surf);
        GeometryCanvas& g = canvas.begin_frame();
        if (draw) draw(g);
        canvas.submit();
        img = canvas.read_pixels();
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surf);
    return img;
}
