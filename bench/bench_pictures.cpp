// Making the menu's kept pictures (its panels, pills, buttons and cards) on
// one thread, rows cleared, drawn and their colours made straight: SDL's
// software renderer drawing their triangles and a division a channel, as
// before, against the same bytes drawn in place and straightened by table.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/canvas_geom.h"
#include "platform/picture_raster.h"
#include "support/game_harness.h"

namespace {

struct Picture {
    int w, h;
    bool opaque;
    std::vector<GeometryCanvas::Vertex> vtx;
    std::vector<int> idx;
    std::vector<ShapePart> parts;
    PictureShapes shapes() const { return {vtx.data(), idx.data(), &parts}; }
};

// Every picture the menu's first frame keeps, as the canvas hands them over.
struct Recorder : ShapePictures {
    std::vector<Picture> made;
    TexturePtr find(uint64_t) override { return nullptr; }
    bool seen_before(uint64_t) override { return true; }
    TexturePtr washed(const TexturePtr&, int, int, std::array<uint8_t, 4>,
                      std::array<uint8_t, 3>) override {
        return nullptr;
    }
    TexturePtr make(uint64_t, int w, int h, const GeometryCanvas& g, bool opaque) override {
        made.push_back({w, h, opaque, {g.vertices().begin(), g.vertices().end()},
                        {g.indices().begin(), g.indices().end()}, shape_parts(g)});
        return texture_from_image(Image(1, 1));
    }
};

const std::vector<Picture>& menu_pictures() {
    static const std::vector<Picture> pictures = [] {
        GameHarness h;
        Recorder rec;
        GeometryCanvas c;
        c.set_shape_pictures(&rec);
        c.begin_frame(1280, 720);
        h.game().draw(c);
        c.end_frame();
        return std::move(rec.made);
    }();
    return pictures;
}

void figures(benchmark::State& st, const std::vector<Picture>& pics) {
    double px = 0, tris = 0, boxes = 0;
    for (const Picture& p : pics) {
        px += double(p.w) * p.h;
        for (const ShapePart& part : p.parts)
            for (uint32_t i = 0; i + 2 < part.idx_count; i += 3) {
                const auto* v = &p.vtx[part.vtx_start];
                const int* k = &p.idx[part.idx_start + i];
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (int j = 0; j < 3; ++j) {
                    x0 = std::min(x0, v[k[j]].x), x1 = std::max(x1, v[k[j]].x);
                    y0 = std::min(y0, v[k[j]].y), y1 = std::max(y1, v[k[j]].y);
                }
                // The box SDL clears, scans and blits for a triangle.
                const float bw = std::min(x1, float(p.w)) - std::max(x0, 0.0f);
                const float bh = std::min(y1, float(p.h)) - std::max(y0, 0.0f);
                if (bw > 0 && bh > 0) boxes += double(bw) * bh;
                ++tris;
            }
    }
    st.counters["pictures"] = double(pics.size());
    st.counters["pixels"] = px;
    st.counters["triangles"] = tris;
    st.counters["box_px_per_px"] = boxes / px;
    st.counters["ns_per_px"] =
        benchmark::Counter(px * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                          benchmark::Counter::kInvert);
}

// The straight pass as the pictures had it before: three divisions a pixel.
void straighten_by_division(uint32_t* px, size_t n, bool opaque) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = px[i], a = opaque ? 255 : v >> 24;
        if (a == 0) {
            px[i] = 0;
            continue;
        }
        auto c = [&](int sh) { return std::min(255u, (((v >> sh) & 255) * 255 + a / 2) / a) << sh; };
        px[i] = a << 24 | c(16) | c(8) | c(0);
    }
    benchmark::DoNotOptimize(px);
}

enum class Straight { NONE, BY_DIVISION, TABLE };

template <bool IN_PLACE, Straight STRAIGHTEN>
void BM_MenuPictures(benchmark::State& st) {
    const auto& pics = menu_pictures();
    std::vector<std::vector<uint32_t>> px;
    for (const Picture& p : pics) px.emplace_back(size_t(p.w) * size_t(p.h));
    for (auto _ : st) {
        for (size_t i = 0; i < pics.size(); ++i) {
            const Picture& p = pics[i];
            std::fill(px[i].begin(), px[i].end(), 0u);
            if (IN_PLACE)
                draw_shapes_in_place(px[i].data(), p.w, p.h, 0, p.h, p.shapes());
            else if (!draw_shapes_with_sdl(px[i].data(), p.w, p.h, 0, p.h, p.shapes()))
                st.SkipWithError("no software renderer");
            if (STRAIGHTEN == Straight::TABLE)
                straighten_rows(px[i].data(), p.w, 0, p.h, p.opaque, true);
            else if (STRAIGHTEN == Straight::BY_DIVISION)
                straighten_by_division(px[i].data(), px[i].size(), p.opaque);
        }
        benchmark::DoNotOptimize(px.data());
    }
    figures(st, pics);
}
// As they were made before (SDL's renderer, then a division a channel) and
// as they are now, and the phases: drawing alone, each way.
BENCHMARK(BM_MenuPictures<false, Straight::BY_DIVISION>)
    ->Name("MenuPictures/before")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPictures<true, Straight::TABLE>)->Name("MenuPictures/now")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPictures<false, Straight::NONE>)
    ->Name("MenuPictures/sdl_draw")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPictures<true, Straight::NONE>)
    ->Name("MenuPictures/in_place_draw")
    ->Unit(benchmark::kMillisecond);

}  // namespace
