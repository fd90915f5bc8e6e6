// CPU cost of rasterising glyph bitmaps: one by one on one thread, and
// gathered as a screen's first frame makes them (on several threads: real
// time, and the CPU time of the whole process). The glyphs the menu's first
// frame makes, and its title's letters alone (outlined and plain), the keys
// those the frame really asked for.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/canvas_geom.h"
#include "engine/font_impl.h"
#include "support/game_harness.h"

namespace {

struct GlyphKey {
    int glyph, px, outline;
};

struct MenuGlyphs {
    FontPtr font;
    std::vector<GlyphKey> keys;
};

// The glyphs on the atlas pages once the menu has drawn its first frame.
const MenuGlyphs& menu() {
    static const MenuGlyphs m = [] {
        GameHarness rig({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true);
        rig.game().show_menu();
        GeometryCanvas canvas;
        canvas.begin_frame(1280, 720);
        rig.game().draw(canvas);
        canvas.end_frame();
        MenuGlyphs out{rig.game().font(), {}};
        for (const auto& p : rig.game().font()->impl()->pages)
            if (p)
                for (uint64_t k : p->keys)
                    out.keys.push_back({int(k >> 24), int((k >> 8) & 0xFFFF), int(k & 0xFF)});
        return out;
    }();
    return m;
}

// The glyphs of the largest outlined size, outlined and plain: the title's
// letters.
std::vector<GlyphKey> title_glyphs(bool plain_too) {
    const std::vector<GlyphKey>& all = menu().keys;
    std::vector<GlyphKey> out;
    int px = 0;
    for (const GlyphKey& k : all)
        if (k.outline > 0) px = std::max(px, k.px);
    for (const GlyphKey& k : all)
        if (k.px == px && (k.outline > 0 || plain_too)) out.push_back(k);
    return out;
}

void counters(benchmark::State& st, const std::vector<GlyphKey>& keys) {
    st.counters["glyphs"] = double(keys.size());
    st.counters["per_glyph"] =
        benchmark::Counter(double(keys.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void one_by_one(benchmark::State& st, const std::vector<GlyphKey>& keys) {
    const stbtt_fontinfo& info = menu().font->impl()->info;
    for (auto _ : st)
        for (const GlyphKey& k : keys) {
            GlyphBitmap b = FontImpl::make_bitmap(info, k.glyph, k.px, k.outline);
            benchmark::DoNotOptimize(b.px.data());
        }
    counters(st, keys);
}

void gathered(benchmark::State& st, const std::vector<GlyphKey>& keys) {
    const std::string path = menu().font->impl()->path;
    for (auto _ : st) {
        st.PauseTiming();
        FontPtr f = Font::load(path);
        st.ResumeTiming();
        FontImpl& d = *f->impl();
        d.gather();
        for (const GlyphKey& k : keys) d.want(k.glyph, k.px, k.outline);
        d.rasterise_gathered();
        benchmark::DoNotOptimize(d.glyphs_rasterised());
        st.PauseTiming();
        f.reset();
        st.ResumeTiming();
    }
    counters(st, keys);
}

void BM_MenuFirstFrameGlyphs(benchmark::State& st) { one_by_one(st, menu().keys); }
void BM_TitleGlyphs(benchmark::State& st) { one_by_one(st, title_glyphs(false)); }
void BM_MenuFirstFrameGathered(benchmark::State& st) { gathered(st, menu().keys); }
void BM_TitleGathered(benchmark::State& st) { gathered(st, title_glyphs(true)); }
BENCHMARK(BM_MenuFirstFrameGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuFirstFrameGathered)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_TitleGathered)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
