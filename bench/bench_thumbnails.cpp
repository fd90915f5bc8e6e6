// The menu's first picture waits for its cards' small copies (backdrops and
// icons, made ahead into assets/thumbs/). What one pass over all of them
// costs on one thread, step by step, and how soon a fresh cache's loader
// threads have them all, as the game asks for them from main().
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine/thumbnails.h"
#include "scripts/game.h"

namespace {

const std::vector<ThumbRequest>& requests() {
    static const std::vector<ThumbRequest> r = [] {
        setenv("GRABBLETON_ROOT", GRABBLETON_SOURCE_DIR, 0);  // another checkout's: its thumbnails
        set_log_sink([](bool, const std::string&) {});
        return Game::menu_pictures();
    }();
    return r;
}

void count_pictures(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(requests().size()));
}

// The whole road of a loader thread: index, checks, decode, bleeding.
void BM_MenuThumbnailsOneThread(benchmark::State& state) {
    for (auto _ : state)
        for (const ThumbRequest& r : requests()) {
            Image img = thumbnails::load(r);
            bleed_edges(img);
            benchmark::DoNotOptimize(img.rgba.data());
        }
    count_pictures(state);
}
BENCHMARK(BM_MenuThumbnailsOneThread)->Unit(benchmark::kMillisecond);

// The copies' files decoded alone.
void BM_MenuThumbnailsDecodeOnly(benchmark::State& state) {
    std::vector<std::string> copies;
    for (const ThumbRequest& r : requests()) copies.push_back(thumbnails::path_for(r));
    for (auto _ : state)
        for (const std::string& c : copies) benchmark::DoNotOptimize(decode_image(c).rgba.data());
    count_pictures(state);
}
BENCHMARK(BM_MenuThumbnailsDecodeOnly)->Unit(benchmark::kMillisecond);

// Bleeding the decoded copies' edges alone (a fresh copy each time).
void BM_MenuThumbnailsBleedOnly(benchmark::State& state) {
    std::vector<Image> decoded;
    for (const ThumbRequest& r : requests())
        decoded.push_back(decode_image(thumbnails::path_for(r)));
    for (auto _ : state)
        for (const Image& d : decoded) {
            Image img = d;
            bleed_edges(img);
            benchmark::DoNotOptimize(img.rgba.data());
        }
    count_pictures(state);
}
BENCHMARK(BM_MenuThumbnailsBleedOnly)->Unit(benchmark::kMillisecond);

// The full-size pictures' headers, read for the size their copy must have.
void BM_MenuPictureSizes(benchmark::State& state) {
    for (auto _ : state)
        for (const ThumbRequest& r : requests()) {
            int w = 0, h = 0;
            benchmark::DoNotOptimize(image_size(r.path, w, h));
        }
    count_pictures(state);
}
BENCHMARK(BM_MenuPictureSizes)->Unit(benchmark::kMicrosecond);

// The index read and parsed again.
void BM_ThumbnailIndex(benchmark::State& state) {
    requests();
    const ThumbRequest unlisted{"assets/none.png", 1, 1};
    for (auto _ : state) {
        thumbnails::reload_index();
        benchmark::DoNotOptimize(thumbnails::load(unlisted).valid());
    }
}
BENCHMARK(BM_ThumbnailIndex)->Unit(benchmark::kMicrosecond);

// From a fresh cache (its loader threads started) to every menu copy in
// its texture, as main() prefetches them and the menu's first frame waits.
void BM_MenuThumbnailsArrive(benchmark::State& state) {
    for (auto _ : state) {
        thumbnails::reload_index();
        TextureCache cache;
        cache.prefetch(requests());
        std::vector<TexturePtr> held;
        for (const ThumbRequest& r : requests()) held.push_back(cache.get_later(r));
        cache.wait_small();
        benchmark::DoNotOptimize(held.back()->image().rgba.data());
    }
    count_pictures(state);
}
BENCHMARK(BM_MenuThumbnailsArrive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
