// CPU cost of building one busy frame on the real canvas (geometry and
// batching, not the GPU): 200 rounded boxes with borders and soft shadows,
// 2,000 glyphs of outlined text and 100 anti-aliased polygons.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/canvas_geom.h"
#include "engine/font.h"

namespace {

void build_frame(GeometryCanvas& c, const Font& font, const std::vector<std::vector<Vec2>>& polys) {
    BoxStyle box;
    box.bg = Color(0.95f, 0.75f, 0.2f);
    box.radius = 18;
    box.border_width = 4;
    box.border = Color(0.4f, 0.2f, 0.05f);
    box.shadow_size = 10;
    box.shadow_offset = {4, 6};
    for (int i = 0; i < 200; ++i)
        c.draw_style_box({float(i % 20) * 62, float(i / 20) * 70, 56, 60}, box);
    // 100 lines of 20 characters: 2,000 glyphs, each with its outline.
    static const char* line = "Tavvin won a BEAR 42";
    for (int i = 0; i < 100; ++i)
        c.draw_text(font, {float(i % 4) * 320, 30 + float(i / 4) * 28}, line, 24, Color::white(), 6,
                    Color::black());
    for (int i = 0; i < 100; ++i) c.draw_polygon(polys[size_t(i)], Color(0.3f, 0.6f, 1.0f, 0.8f));
}

std::vector<std::vector<Vec2>> make_polygons() {
    std::vector<std::vector<Vec2>> polys;
    for (int i = 0; i < 100; ++i) {
        // A ten-pointed star: concave, so it is ear-clipped.
        std::vector<Vec2> p;
        Vec2 c{64 + float(i % 10) * 120, 64 + float(i / 10) * 64};
        for (int k = 0; k < 10; ++k) {
            float a = float(k) * 3.14159265f / 5, r = k % 2 ? 14.0f : 30.0f;
            p.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
        }
        polys.push_back(p);
    }
    return polys;
}

void BM_CanvasFrame(benchmark::State& state) {
    FontPtr font =
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
    auto polys = make_polygons();
    GeometryCanvas c;
    // Glyphs are rasterised once, on the first frame.
    c.begin_frame(1280, 720);
    build_frame(c, *font, polys);
    c.end_frame();
    for (auto _ : state) {
        c.begin_frame(1280, 720);
        build_frame(c, *font, polys);
        c.end_frame();
        benchmark::DoNotOptimize(c.vertices().data());
    }
    state.counters["vertices"] = double(c.vertices().size());
    state.counters["batches"] = double(c.commands().size());
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
