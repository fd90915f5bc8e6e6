// A window's first frame with 28 kept pictures (menu-like cards, pills and
// a banner on the software renderer): its submit when the pictures are made,
// when they are made and handed to an empty picture cache (a first start),
// and when they are read from a filled one (every start after).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "engine/canvas_geom.h"
#include "engine/picture_cache.h"
#include "platform/canvas_sdl.h"
#include "support/box_style.h"
#include "support/temp_dir.h"

namespace {

// Draws 28 style boxes over one plain backdrop: 22 cards, 5 pills and a banner.
void menu_like(Canvas& c) {
    c.draw_rect({0, 0, VIEW_W, VIEW_H}, Color(0.1f, 0.05f, 0.2f));
    // Six cards to a row, by integer division: i = 13 lands in column 1 of row 2, at x = 230, y =
    // 520.
    for (int i = 0; i < 22; ++i)
        c.draw_style_box(
            {20 + 210 * float(i % 6), 120 + 200 * float(i / 6), 194, 196},
            box_style(Color(0.14f, 0.05f + 0.01f * float(i), 0.24f, 0.85f), 18, 4, 12));
    for (int i = 0; i < 5; ++i)
        c.draw_style_box({40 + 250 * float(i), 30, 220, 60},
                         box_style(Color(0.9f, 0.3f + 0.1f * float(i), 0.2f), 30, 3, 8, {0, 4}));
    c.draw_style_box({200, 620, 880, 80}, box_style(Color(0.2f, 0.05f, 0.3f, 0.9f), 40, 8, 26));
}

enum Mode { MADE, MADE_AND_KEPT, READ };

void first_frame(benchmark::State& state, Mode mode) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surf ? SDL_CreateSoftwareRenderer(surf) : nullptr;
    if (!r) {
        state.SkipWithError("no software renderer");
        return;
    }
    TempDir dir;
    // Each call builds its own canvas, so only the cache folder carries pictures from one frame to
    // the next. A timed call must be entered with the timer paused, and leaves it paused.
    auto frame = [&](bool timed, const std::string& cache_dir) {
        SdlCanvas canvas(r, surf);
        canvas.set_keep_first_frame(true);
        PictureCache* cache = cache_dir.empty() ? nullptr : canvas.use_picture_cache(cache_dir);
        GeometryCanvas& g = canvas.begin_frame();
        menu_like(g);
        // The clock covers submit() alone; opening the cache, recording the shapes, the flush and
        // the canvas's teardown stay outside it.
        if (timed) state.ResumeTiming();
        canvas.submit();
        if (timed) state.PauseTiming();
        if (cache) cache->flush();
        return canvas.pictures_from_cache();
    };
    // An untimed frame fills the folder first, or the first timed one would find nothing to read.
    if (mode == READ) frame(false, dir.slashed());
    uint64_t read = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        // Emptied before every iteration, since the previous one filled it.
        if (mode == MADE_AND_KEPT) std::filesystem::remove_all(dir.path() + "/pictures", ec);
        // An empty folder name makes the frame run with no cache at all.
        read += frame(true, mode == MADE ? std::string() : dir.slashed());
        ++n;
        state.ResumeTiming();
    }
    // The average per frame: 280 read over 10 frames gives 28. The max keeps the divisor from
    // being zero.
    state.counters["read_pictures"] = double(read) / double(std::max(1, n));
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surf);
}

void BM_FirstFramePicturesMade(benchmark::State& s) { first_frame(s, MADE); }
void BM_FirstFramePicturesMadeAndKept(benchmark::State& s) { first_frame(s, MADE_AND_KEPT); }
void BM_FirstFramePicturesRead(benchmark::State& s) { first_frame(s, READ); }
// Wall time, because the default CPU time leaves out work done on other threads.
BENCHMARK(BM_FirstFramePicturesMade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstFramePicturesMadeAndKept)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstFramePicturesRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
