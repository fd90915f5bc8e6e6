// CPU cost of rasterising glyph bitmaps, one thread: the glyphs the menu's
// first frame makes (the outlined title letters are most of it) and the
// title letters alone. The keys are those the frame really asked for.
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

// The outlined glyphs of the largest outlined size: the title's letters.
std::vector<GlyphKey> title_glyphs() {
    const std::vector<GlyphKey>& all = menu().keys;
    std::vector<GlyphKey> out;
    int px = 0;
    for (const GlyphKey& k : all)
        if (k.outline > 0) px = std::max(px, k.px);
    for (const GlyphKey& k : all)
        if (k.outline > 0 && k.px == px) out.push_back(k);
    return out;
}

void run(benchmark::State& st, const std::vector<GlyphKey>& keys) {
    const stbtt_fontinfo& info = menu().font->impl()->info;
    for (auto _ : st)
        for (const GlyphKey& k : keys) {
            GlyphBitmap b = FontImpl::make_bitmap(info, k.glyph, k.px, k.outline);
            benchmark::DoNotOptimize(b.px.data());
        }
    st.counters["glyphs"] = double(keys.size());
    st.counters["per_glyph"] = benchmark::Counter(
        double(keys.size()), benchmark::Counter::kIsIterationInvariantRate |
                                 benchmark::Counter::kInvert);
    if (!keys.empty()) {
        st.counters["px"] = keys.front().px;
        st.counters["outline"] = keys.front().outline;
    }
}

void BM_MenuFirstFrameGlyphs(benchmark::State& st) { run(st, menu().keys); }
void BM_TitleGlyphs(benchmark::State& st) { run(st, title_glyphs()); }
BENCHMARK(BM_MenuFirstFrameGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
