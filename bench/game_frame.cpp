// The game's side of floor_busy: the game's busiest play frame (busy_game.h)
// drawn through its own canvas, on the same two targets.
//
//   game_frame [--gl] [--frames=N] [--screen=play|room|menu] [--fill]
//
// The screen is the busiest play frame (the default), the fullest
// collection room or the menu with every machine open.
// Without --gl on the software renderer of OffscreenRenderer (what headless
// runs and tests draw with); with --gl into a window on SDL's OpenGL
// renderer, presenting every frame. Prints "frame_ms <median>". With --gl
// and --fill, then the pixels one more frame shades, by piece ("fill
// <piece> <pixels> <triangles>": what a renderer without a GPU pays for).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "busy_game.h"
#include "platform/canvas_sdl.h"
#include "platform/offscreen_renderer.h"

namespace {

// The pixel centres each triangle covers inside its command's clip, summed
// by what it is drawn from.
void print_fill(const GeometryCanvas& g) {
    std::map<std::string, std::pair<long, long>> by;
    const auto& v = g.vertices();
    const auto& idx = g.indices();
    long total = 0;
    for (const auto& c : g.commands()) {
        std::string piece = "untextured";
        if (c.tex) {
            const std::string& src = c.tex->source();
            piece = src.rfind("font atlas", 0) == 0 ? "text and shapes (font page)"
                    : src.empty()                   ? "picture in memory"
                                                    : src;
        }
        for (uint32_t t = 0; t + 2 < c.idx_count; t += 3) {
            const auto& a = v[c.vtx_start + uint32_t(idx[c.idx_start + t])];
            const auto& b = v[c.vtx_start + uint32_t(idx[c.idx_start + t + 1])];
            const auto& d = v[c.vtx_start + uint32_t(idx[c.idx_start + t + 2])];
            const float area = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
            ++by[piece].second;
            if (area == 0) continue;
            const int x0 = std::max(c.clip.x, int(std::floor(std::min({a.x, b.x, d.x}))));
            const int y0 = std::max(c.clip.y, int(std::floor(std::min({a.y, b.y, d.y}))));
            const int x1 = std::min(c.clip.x + c.clip.w, int(std::ceil(std::max({a.x, b.x, d.x}))));
            const int y1 = std::min(c.clip.y + c.clip.h, int(std::ceil(std::max({a.y, b.y, d.y}))));
            long n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    const float wa = ((b.x - px) * (d.y - py) - (d.x - px) * (b.y - py)) / area;
                    const float wb = ((d.x - px) * (a.y - py) - (a.x - px) * (d.y - py)) / area;
                    n += wa >= 0 && wb >= 0 && 1 - wa - wb >= 0;
                }
            by[piece].first += n;
            total += n;
        }
    }
    for (const auto& [piece, f] : by)
        std::printf("fill %s %ld %ld\n", piece.c_str(), f.first, f.second);
    std::printf("fill total %ld in %zu batches\n", total, g.commands().size());
}

}  // namespace

int main(int argc, char** argv) {
    bool gl = false, fill = false;
    int frames = 40;
    std::string screen = "play";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gl") == 0) gl = true;
        if (std::strcmp(argv[i], "--fill") == 0) fill = true;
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
            if (fill) {
                GeometryCanvas& g = canvas.begin_frame();
                draw(g);
                print_fill(g);
                canvas.submit();
            }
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
