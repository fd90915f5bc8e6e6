// The floor of start-up: a bare SDL2 window that presents one cleared frame
// and quits. It picks its renderer as the game does (software on a headless
// driver, else the accelerated one), then writes the monotonic clock of that
// first present to standard error, in the same line the game writes with
// GRABBLETON_STATS=1, so bench_side_by_side can time both alike; the same for
// the clock on entering main().
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void print_clock(const char* key) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "STATS %s %lld\n", key, (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
}

}  // namespace

int main(int, char**) {
    print_clock("main_ns");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
        return 1;
    }
    const char* d = SDL_GetCurrentVideoDriver();
    const bool headless = d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
    if (headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                     720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* r = headless ? nullptr : SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    print_clock("first_frame_ns");
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
