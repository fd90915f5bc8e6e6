// Resident memory of drawing text, read from /proc/self/statm: the menu in
// an SDL window (offscreen driver, software renderer) resized through 110
// sizes and then left at 1280 x 720; and 1,000 whole games drawn every
// frame. The figures are counters (MB); the times are only how long it took.
// The window's frames are 1/60 s apart on the canvas's clock, as a window
// dragged by hand at 60 frames a second has them. rss_hwm_MB is the whole
// process's peak (VmHWM), the goal being at most 200 MB.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/font_impl.h"
#include "platform/canvas_sdl.h"
#include "support/game_harness.h"

namespace {

double rss_mb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The process's peak resident memory so far.
double hwm_mb() {
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

int atlas_pages(const Game& g) {
    const auto& pages = g.font()->impl()->pages;
    return int(std::count_if(pages.begin(), pages.end(), [](const auto& p) { return bool(p); }));
}

// A window of the offscreen driver with the software renderer, as a
// headless run of the game has.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
    Window() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_RESIZABLE);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer) canvas = std::make_unique<SdlCanvas>(renderer);
        if (canvas) canvas->set_clock([this] { return double(frames) / 60.0; });
    }
    int64_t frames = 0;
    ~Window() {
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void resize(GameHarness& rig, int w, int h) {
        SDL_SetWindowSize(window, w, h);
        SDL_PumpEvents();
        rig.app().set_window_size({float(w), float(h)});
        rig.game().size_changed();
    }
    // One frame of the game; rasterised and presented when `raster`.
    void frame(GameHarness& rig, bool raster) {
        ++frames;
        rig.step(1.0 / 60);
        GeometryCanvas& g = canvas->begin_frame();
        rig.game().draw(g);
        if (raster) {
            canvas->submit();
            SDL_RenderPresent(renderer);
        } else {
            g.end_frame();
        }
    }
};

// The game and its window; false (the benchmark skipped) without a window.
#define GAME_IN_A_WINDOW(st)                         \
    GameHarness rig({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true); \
    Window win;                                      \
    if (!win.canvas) {                               \
        (st).SkipWithError("no offscreen window"); \
        return;                                      \
    }

void BM_TextAt110WindowSizes(benchmark::State& st) {
    for (auto _ : st) {
        GAME_IN_A_WINDOW(st);
        rig.game().show_menu();
        for (int i = 0; i < 120; ++i) win.frame(rig, i % 10 == 0);
        const double single = rss_mb();
        const int single_pages = atlas_pages(rig.game());
        double peak = single;
        int peak_pages = single_pages;
        // 110 sizes from 0.6 to 1.9 times the view, three frames each, as a
        // window dragged larger by hand shows them.
        const auto drag_start = std::chrono::steady_clock::now();
        const uint64_t glyphs_before = rig.game().font()->impl()->glyphs_rasterised();
        for (int i = 0; i < 110; ++i) {
            const float f = 0.6f + 1.3f * float(i) / 109.0f;
            win.resize(rig, int(1280 * f), int(720 * f));
            for (int k = 0; k < 3; ++k) win.frame(rig, true);
            peak = std::max(peak, rss_mb());
            peak_pages = std::max(peak_pages, atlas_pages(rig.game()));
        }
        const uint64_t drag_glyphs = rig.game().font()->impl()->glyphs_rasterised() - glyphs_before;
        const double drag_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drag_start)
                .count();
        // Left at the largest size for a second: settled there. Its slowest
        // frame is where the text is made at that size.
        double slowest_ms = 0;
        for (int i = 0; i < 60; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            win.frame(rig, true);
            const auto t1 = std::chrono::steady_clock::now();
            slowest_ms =
                std::max(slowest_ms, std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        const double largest = rss_mb();
        win.resize(rig, 1280, 720);
        // Forty seconds at the first size again: glyphs of sizes no longer
        // drawn count as unused after 15 s.
        for (int i = 0; i < 2400; ++i) win.frame(rig, i % 10 == 0);
        const double after = rss_mb();
        st.counters["rss_single_MB"] = single;
        st.counters["rss_peak_MB"] = peak;
        st.counters["drag_frame_ms"] = drag_ms / 330.0;
        st.counters["drag_glyphs"] = double(drag_glyphs);
        st.counters["settle_frame_ms"] = slowest_ms;
        st.counters["rss_largest_MB"] = largest;
        st.counters["rss_after_MB"] = after;
        st.counters["rss_hwm_MB"] = hwm_mb();
        st.counters["after_vs_single"] = after / single;
        st.counters["pages_single"] = single_pages;
        st.counters["pages_peak"] = peak_pages;
        st.counters["pages_after"] = atlas_pages(rig.game());
    }
}
BENCHMARK(BM_TextAt110WindowSizes)->Iterations(1)->Unit(benchmark::kSecond);

// Whole games, each turn dropped as soon as the claw is ready, every frame's
// geometry built (where glyphs are rasterised) and one frame in 300
// rasterised (where textures are uploaded).
void BM_ThousandGamesDrawn(benchmark::State& st) {
    for (auto _ : st) {
        GAME_IN_A_WINDOW(st);
        Game& g = rig.game();
        double after_first = 0, at_200 = 0;
        int pages_200 = 0;
        int64_t frames = 0;
        for (int game = 1; game <= 1000; ++game) {
            g.new_game(game);
            while (play_of(g).state != Game::State::GAME_OVER) {
                if (play_of(g).state == Game::State::READY) g.start_drop();
                win.frame(rig, ++frames % 300 == 0);
            }
            if (game == 1) after_first = rss_mb();
            if (game == 200) {
                at_200 = rss_mb();
                pages_200 = atlas_pages(g);
            }
        }
        st.counters["rss_game1_MB"] = after_first;
        st.counters["rss_game200_MB"] = at_200;
        st.counters["rss_game1000_MB"] = rss_mb();
        st.counters["pages_game200"] = pages_200;
        st.counters["pages_game1000"] = atlas_pages(g);
        st.counters["frames"] = double(frames);
    }
}
BENCHMARK(BM_ThousandGamesDrawn)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
