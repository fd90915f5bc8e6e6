// The font's glyph cache: a budget of atlas pages that holds through many
// sizes and gives pages back, animated text that does not rasterise a new
// size every frame, partial uploads, and text that looks exactly as a fresh
// font draws it after all of that (evicted, reset and compacted pages
// included, seen through a renderer that keeps its textures between frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/canvas_geom.h"
#include "engine/font.h"
#include "engine/font_impl.h"
#include "platform/offscreen.h"
#include "platform/offscreen_renderer.h"
#include "support/pixel_difference.h"

namespace {

FontPtr load_font() {
    return Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
}

const Color BG{0.1f, 0.15f, 0.3f};
constexpr const char* LINE = "Tavvin won a BEAR! 42 pt";

void draw_line(Canvas& c, const Font& f, float size) {
    c.draw_rect({0, 0, VIEW_W, VIEW_H}, BG);
    c.draw_text(f, {40, 300}, LINE, size, Color::white(), 8, Color(0.5f, 0.1f, 0.4f));
}

// The text as a font that has never drawn anything draws it.
Image fresh_picture(float size) {
    FontPtr fresh = load_font();
    return render_offscreen(1280, 720, [&](Canvas& c) { draw_line(c, *fresh, size); });
}

uint64_t pages_version_sum(const FontImpl& f) {
    uint64_t sum = 0;
    for (const auto& p : f.pages)
        if (p) sum += p->tex->version() * 1000003u + p->tex->id();
    return sum;
}

// A pop animation asks for a new size every frame (here 94 down to 70, as
// the game's messages do). Only its first frame and a few size steps are
// rasterised; once it rests, the text is drawn at its own size again.
TEST(GlyphCache, PopAnimationRasterisesAFewSizesAndEndsCrisp) {
    FontPtr font = load_font();
    ASSERT_TRUE(font->loaded());
    OffscreenRenderer r(1280, 720);
    ASSERT_TRUE(r.valid());
    int frames_with_new_glyphs = 0;
    for (int s = 94; s >= 70; --s) {
        const uint64_t before = pages_version_sum(*font->impl());
        r.render([&](Canvas& c) { draw_line(c, *font, float(s)); });
        if (pages_version_sum(*font->impl()) != before) ++frames_with_new_glyphs;
    }
    EXPECT_LE(frames_with_new_glyphs, 5) << "of 25 frames";
    for (int k = 0; k < 2; ++k) r.render([&](Canvas& c) { draw_line(c, *font, 70); });
    EXPECT_EQ(max_difference(r.pixels(), fresh_picture(70)), 0);
}

// The pages hold coverage only: no RGBA copy of a page stays on the CPU
// side, and a new glyph changes a rectangle around itself, not the page.
TEST(GlyphCache, PagesKeepNoRgbaCopyAndUploadOnlyWhatChanged) {
    FontPtr font = load_font();
    GeometryCanvas g;
    g.begin_frame(1280, 720);
    g.draw_text(*font, {0, 100}, "A", 60, Color::white());
    g.end_frame();
    const FontImpl& f = *font->impl();
    ASSERT_EQ(f.page_count(), 1);
    const Texture& tex = *f.pages[0]->tex;
    EXPECT_FALSE(tex.image().valid());
    ASSERT_NE(tex.patches(), nullptr);
    const uint64_t held = tex.version();
    g.begin_frame(1280, 720);
    g.draw_text(*font, {0, 100}, "B", 60, Color::white());
    g.end_frame();
    ASSERT_GT(tex.version(), held);
    int64_t area = 0, rects = 0;
    tex.patches()->changes_since(held, [&](int, int, int w, int h, const uint8_t* rgba, int pitch) {
        EXPECT_EQ(pitch, w * 4);
        EXPECT_NE(rgba, nullptr);
        area += int64_t(w) * h;
        ++rects;
    });
    EXPECT_EQ(rects, 1);
    // One glyph of 60 px with its margin: a few thousand pixels, not a page.
    EXPECT_GT(area, 400);
    EXPECT_LT(area, 8000);
}

// Text at 110 sizes (as 110 window sizes ask for), each held for two
// frames: the cache never grows past its budget, hands pages back once
// the sizes are no longer drawn, and what it draws afterwards is exact. The
// renderer sees every tenth frame only, so it catches up over many changes
// and over pages that were started over or given back.
TEST(GlyphCache, ManySizesStayWithinTheBudgetAndPagesComeBack) {
    FontPtr font = load_font();
    const FontImpl& f = *font->impl();
    OffscreenRenderer r(1280, 720);
    ASSERT_TRUE(r.valid());
    GeometryCanvas g;
    int most = 0, frame = 0;
    auto step = [&](float size) {
        if (++frame % 10 == 0) {
            r.render([&](Canvas& c) { draw_line(c, *font, size); });
        } else {
            g.begin_frame(1280, 720);
            draw_line(g, *font, size);
            g.end_frame();
        }
        most = std::max(most, f.page_count());
    };
    for (int i = 0; i < 110; ++i)
        for (int k = 0; k < 2; ++k) step(30.0f + float(i));
    EXPECT_LE(most, FontImpl::MAX_PAGES);
    EXPECT_GT(f.pages_started_over(), 0u);
    for (int k = 0; k < int(FontImpl::LIVE_FRAMES + 2 * FontImpl::COMPACT_EVERY); ++k) step(40);
    EXPECT_EQ(f.page_count(), 1);
    r.render([&](Canvas& c) { draw_line(c, *font, 40); });
    EXPECT_EQ(max_difference(r.pixels(), fresh_picture(40)), 0);
}

// Texts drawn once a game (here every 2,000 frames, longer than glyphs stay
// live) on top of a HUD drawn every frame, with two pages in use: they are
// dropped at most once and then kept, not rasterised afresh every game. At
// another window scale the kept glyphs go as any unused ones do.
TEST(GlyphCache, TextsOfEveryGameAreKeptAtTheirWindowScale) {
    FontPtr font = load_font();
    const FontImpl& f = *font->impl();
    GeometryCanvas g;
    auto frame = [&](int w, int h, bool game_over) {
        g.begin_frame(w, h);
        g.draw_text(*font, {20, 40}, "Tries 3  Score 12", 28, Color::white(), 4, BG);
        if (game_over)
            for (float size : {110.0f, 140.0f})
                g.draw_text(*font, {20, 300}, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                            size, Color::white(), 16, BG);
        g.end_frame();
    };
    std::vector<uint64_t> made_per_game;
    int most = 0;
    for (int game = 0; game < 5; ++game) {
        const uint64_t before = f.glyphs_rasterised();
        for (int k = 0; k < 2000; ++k) {
            frame(1280, 720, k < 30);
            most = std::max(most, f.page_count());
        }
        made_per_game.push_back(f.glyphs_rasterised() - before);
    }
    EXPECT_GE(most, 2);
    EXPECT_LE(most, FontImpl::MAX_PAGES);
    EXPECT_GT(made_per_game[0], 0u);
    for (size_t game = 2; game < made_per_game.size(); ++game)
        EXPECT_EQ(made_per_game[game], 0u) << "game " << game;
    for (int k = 0; k < int(FontImpl::LIVE_FRAMES + 2 * FontImpl::COMPACT_EVERY); ++k)
        frame(1920, 1080, false);
    EXPECT_EQ(f.page_count(), 1);
}

}  // namespace

// A screen's first drawing only notes the glyphs it lacks; rasterised
// together on several threads, they draw exactly as glyphs made one by one,
// each made once.
TEST(GlyphCache, GatheredGlyphsRasteriseTogetherAndDrawAsOneByOne) {
    FontPtr font = load_font();
    ASSERT_TRUE(font->loaded());
    GeometryCanvas warm;
    warm.begin_frame(1280, 720);
    font->gather_glyphs();
    draw_line(warm, *font, 61);
    warm.end_frame();
    EXPECT_EQ(font->impl()->glyphs_rasterised(), 0u);
    EXPECT_EQ(font->impl()->page_count(), 0);
    font->rasterise_gathered();
    OffscreenRenderer r(1280, 720);
    ASSERT_TRUE(r.valid());
    r.render([&](Canvas& c) { draw_line(c, *font, 61); });
    FontPtr fresh = load_font();
    const Image expected = render_offscreen(1280, 720, [&](Canvas& c) { draw_line(c, *fresh, 61); });
    EXPECT_EQ(max_difference(r.pixels(), expected), 0);
    EXPECT_EQ(font->impl()->glyphs_rasterised(), fresh->impl()->glyphs_rasterised());
    // Gathering ended: a new glyph is made as soon as it is asked for.
    const uint64_t made = font->impl()->glyphs_rasterised();
    r.render([&](Canvas& c) { c.draw_text(*font, {40, 100}, "Q", 33, Color::white()); });
    EXPECT_EQ(font->impl()->glyphs_rasterised(), made + 1);
}

// A copy that starts transparent black takes only the part of a page drawn
// on: with it, every pixel's coverage is the whole page's, and the colour
// matches wherever anything shows.
TEST(GlyphCache, DrawnPartOfAPageIsAllAClearedCopyNeeds) {
    FontPtr font = load_font();
    GeometryCanvas g;
    for (int size : {20, 47, 90}) {
        g.begin_frame(1280, 720);
        g.draw_text(*font, {0, 200}, LINE, float(size), Color::white(), size / 10, Color::black());
        g.end_frame();
    }
    const FontImpl& f = *font->impl();
    ASSERT_EQ(f.page_count(), 1);
    const PixelPatches& patches = *f.pages[0]->tex->patches();
    const int n = FontImpl::ATLAS_SIZE;
    auto copy_of = [&](bool drawn_only) {
        std::vector<uint8_t> px(size_t(n) * n * 4, 0);
        auto put = [&](int x, int y, int w, int h, const uint8_t* rgba, int pitch) {
            for (int yy = 0; yy < h; ++yy)
                std::copy_n(rgba + size_t(yy) * pitch, size_t(w) * 4,
                            &px[(size_t(y + yy) * n + x) * 4]);
        };
        if (drawn_only)
            patches.drawn_part(put);
        else
            patches.changes_since(0, put);
        return px;
    };
    const std::vector<uint8_t> whole = copy_of(false), part = copy_of(true);
    size_t shown = 0;
    for (size_t i = 0; i < whole.size(); i += 4) {
        ASSERT_EQ(part[i + 3], whole[i + 3]) << "pixel " << i / 4;
        if (whole[i + 3] == 0) continue;
        ++shown;
        ASSERT_TRUE(std::equal(&part[i], &part[i + 3], &whole[i])) << "pixel " << i / 4;
    }
    EXPECT_GT(shown, 1000u);
}
