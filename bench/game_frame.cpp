// The game's side of floor_busy: the game's busiest play frame (busy_game.h)
// drawn through its own canvas, on the same two targets.
//
//   game_frame [--gl] [--frames=N] [--screen=play|room|menu]
//
// The screen is the busiest play frame (the default), the fullest
// collection room or the menu with every machine open.
// Without --gl on the software renderer of OffscreenRenderer (what headless
// runs and tests draw with); with --gl into a window on SDL's OpenGL
// renderer, presenting every frame. Prints "frame_ms <median>".
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "busy_game.h"
#include "platform/canvas_sdl.h"
#include "platform/offscreen_renderer.h"

int main(int argc, char** argv) {
    bool gl = false;
    int frames = 40;
    std::string screen = "play";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gl") == 0) gl = true;
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frames = std::max(1, std::atoi(argv[i] + 9));
        if (std::strncmp(argv[i], "--screen=", 9) == 0) screen = argv[i] + 9;
    }
    std::unique_ptr<GameHarness> h;
    if (screen == "room")
        h = std::make_unique<BusyRoom>();
    else if (screen == "menu")
        h = std::make_unique<BusyMenu>();
    else
        h = std::make_unique<Busy>();
    // Each frame advances the screen's clocks a frame's time, as the game would.
    auto draw = [&](Canvas& c) {
        if (screen != "play") h->game().ui()->update(1.0 / 60);
        h->game().draw(c);
    };
    std::vector<double> ms;
    const double freq = double(SDL_GetPerformanceFrequency());
    auto timed = [&](auto&& one_frame) {
        for (int i = 0; i < frames + 5; ++i) {
            Uint64 t0 = SDL_GetPerformanceCounter();
            one_frame();
            Uint64 t1 = SDL_GetPerformanceCounter();
            if (i >= 5) ms.push_back(double(t1 - t0) * 1000.0 / freq);  // the first ones upload
        }
    };
    if (gl) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "game_frame: %s\n", SDL_GetError());
            return 1;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_Window* win =
            SDL_CreateWindow("game", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
        SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!r) {
            std::fprintf(stderr, "game_frame: no GL renderer: %s\n", SDL_GetError());
            return 1;
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        {
            SdlCanvas canvas(r);
            timed([&] {
                draw(canvas.begin_frame());
                canvas.submit();
                SDL_RenderPresent(r);
            });
        }
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(win);
        SDL_Quit();
    } else {
        OffscreenRenderer r(1280, 720);
        if (!r.valid()) {
            std::fprintf(stderr, "game_frame: no software renderer\n");
            return 1;
        }
        timed([&] { r.render(draw); });
    }
    std::sort(ms.begin(), ms.end());
    std::printf("frame_ms %.3f\n", ms[ms.size() / 2]);
    return 0;
}
