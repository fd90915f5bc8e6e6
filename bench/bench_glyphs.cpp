// CPU cost of rasterising glyph bitmaps: one by one on one thread, and
// gathered as a screen's first frame makes them (on several threads: real
// time, and the CPU time of the whole process). The glyphs the menu's first
// frame makes, its title's letters alone (outlined and plain), and the
// outlined glyphs a machine's start makes next (its title's pop sizes); the
// keys those the game really asked for.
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
    // Made afterwards in the first two seconds of a machine's start
    // (its title pops in at sizes of its own), in the order made, and the
    // outlined ones of them.
    std::vector<GlyphKey> start, start_outlined;
};

std::vector<uint64_t> page_keys(const FontImpl& f) {
    std::vector<uint64_t> keys;
    for (const auto& p : f.pages)
        if (p) keys.insert(keys.end(), p->keys.begin(), p->keys.end());
    return keys;
}

GlyphKey key_of(uint64_t k) { return {int(k >> 24), int((k >> 8) & 0xFFFF), int(k & 0xFF)}; }

// The glyphs on the atlas pages once the menu has drawn its first frame.
const MenuGlyphs& menu() {
    static const MenuGlyphs m = [] {
        GameHarness rig({"--no-intro"}, GRABBLETON_HARNESS_ROOT, true);
        Game& g = rig.game();
        const FontImpl& f = *g.font()->impl();
        g.show_menu();
        GeometryCanvas canvas;
        auto frame = [&] {
            canvas.begin_frame(1280, 720);
            g.draw(canvas);
            canvas.end_frame();
        };
        frame();
        MenuGlyphs out{g.font(), {}, {}, {}};
        const std::vector<uint64_t> seen = page_keys(f);
        for (uint64_t k : seen) out.keys.push_back(key_of(k));
        const uint64_t before = f.glyphs_rasterised();
        g.start_machine("classic", 3);
        for (int i = 0; i < 120; ++i) {
            rig.step(1.0 / 60);
            frame();
        }
        for (uint64_t k : page_keys(f))
            if (std::find(seen.begin(), seen.end(), k) == seen.end()) {
                out.start.push_back(key_of(k));
                if ((k & 0xFF) != 0) out.start_outlined.push_back(key_of(k));
            }
        if (f.glyphs_rasterised() == before) out.start.clear(), out.start_outlined.clear();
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

// In a fresh font each time, packing included: gathered and rasterised
// together, or asked for one by one as frames ask (outlines before fills).
void in_fresh_font(benchmark::State& st, const std::vector<GlyphKey>& keys, bool gather) {
    const std::string path = menu().font->impl()->path;
    for (auto _ : st) {
        st.PauseTiming();
        FontPtr f = Font::load(path);
        st.ResumeTiming();
        FontImpl& d = *f->impl();
        if (gather) {
            d.gather();
            for (const GlyphKey& k : keys) d.want(k.glyph, k.px, k.outline);
            d.rasterise_gathered();
        } else {
            for (const GlyphKey& k : keys)
                benchmark::DoNotOptimize(d.glyph(k.glyph, k.px, k.outline));
        }
        d.flush_pages();
        benchmark::DoNotOptimize(d.glyphs_rasterised());
        st.PauseTiming();
        f.reset();
        st.ResumeTiming();
    }
    counters(st, keys);
}

void BM_MenuFirstFrameGlyphs(benchmark::State& st) { one_by_one(st, menu().keys); }
void BM_TitleGlyphs(benchmark::State& st) { one_by_one(st, title_glyphs(false)); }
void BM_MachineStartOutlined(benchmark::State& st) {
    if (menu().start_outlined.empty()) {
        st.SkipWithError("no outlined glyphs made at the machine's start");
        return;
    }
    one_by_one(st, menu().start_outlined);
}
void BM_MachineStartAsked(benchmark::State& st) {
    if (menu().start.empty()) {
        st.SkipWithError("no glyphs made at the machine's start");
        return;
    }
    in_fresh_font(st, menu().start, false);
}
void BM_MenuFirstFrameGathered(benchmark::State& st) { in_fresh_font(st, menu().keys, true); }
void BM_TitleGathered(benchmark::State& st) { in_fresh_font(st, title_glyphs(true), true); }
BENCHMARK(BM_MenuFirstFrameGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachineStartOutlined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachineStartAsked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuFirstFrameGathered)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_TitleGathered)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
