// A window being resized: its scale changes nearly every frame, and what is
// kept per scale (glyphs at their pixel size, pictures of shapes) is made
// only once a scale has held, so memory stays bounded through a drag; once
// the size settles the pictures are exactly those of a fresh start there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/canvas_geom.h"
#include "engine/font.h"
#include "engine/font_impl.h"
#include "engine/scale_settle.h"
#include "engine/texture_cache.h"
#include "platform/offscreen_renderer.h"
#include "support/game_harness.h"
#include "support/pixel_difference.h"

namespace {

// ---- the policy ---------------------------------------------------------------

struct SettleFrame {
    double t;
    float scale;
    bool settled, just_settled;
};
struct SettleCase {
    const char* name;
    std::vector<SettleFrame> frames;
};
std::ostream& operator<<(std::ostream& os, const SettleCase& c) { return os << c.name; }

class ScaleSettleTable : public ::testing::TestWithParam<SettleCase> {};

TEST_P(ScaleSettleTable, FramesSettleAsExpected) {
    ScaleSettle s;
    const auto& frames = GetParam().frames;
    for (size_t i = 0; i < frames.size(); ++i) {
        const SettleFrame& f = frames[i];
        s.frame(f.scale, f.t);
        EXPECT_EQ(s.settled(), f.settled) << "frame " << i << " at " << f.t << " s";
        EXPECT_EQ(s.just_settled(), f.just_settled) << "frame " << i << " at " << f.t << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ScaleSettleTable,
    ::testing::Values(SettleCase{"FirstFrameIsSettledAtOnce",
                                 {{5.0, 1.0f, true, false}, {5.1, 1.0f, true, false}}},
                      SettleCase{"ANewScaleSettlesAfterItHolds",
                                 {{0.0, 1.0f, true, false},
                                  {1.0, 1.5f, false, false},
                                  {1.19, 1.5f, false, false},
                                  {1.2, 1.5f, true, true},
                                  {1.25, 1.5f, true, false}}},
                      // A hand dragging the corner: a new scale every frame never settles,
                      // and the wait starts again at the last change.
                      SettleCase{"ADragSettlesOnlyAfterItsLastChange",
                                 {{0.0, 1.0f, true, false},
                                  {0.016, 1.01f, false, false},
                                  {0.033, 1.02f, false, false},
                                  {0.05, 1.03f, false, false},
                                  {0.2, 1.03f, false, false},
                                  {0.25, 1.03f, true, true}}},
                      // Back to the scale it started at is a change like any other.
                      SettleCase{"BackToTheOldScaleWaitsToo",
                                 {{0.0, 1.0f, true, false},
                                  {0.1, 2.0f, false, false},
                                  {0.15, 1.0f, false, false},
                                  {0.3, 1.0f, false, false},
                                  {0.35, 1.0f, true, true}}},
                      // Frames without time going by (a stalled clock) do not settle.
                      SettleCase{"NoTimeNoSettling",
                                 {{0.0, 1.0f, true, false},
                                  {1.0, 0.5f, false, false},
                                  {1.0, 0.5f, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pictures of shapes --------------------------------------------------------------

// Counts the pictures asked for; keeps none, so every settled frame after
// the first would ask again.
struct CountingPictures : ShapePictures {
    std::unordered_map<uint64_t, int> seen;
    int made = 0, washed_asked = 0;
    TexturePtr find(uint64_t) override { return nullptr; }
    bool seen_before(uint64_t key) override { return seen[key]++ > 0; }
    TexturePtr washed(const TexturePtr&, int, int, std::array<uint8_t, 4>,
                      std::array<uint8_t, 3>) override {
        ++washed_asked;
        return nullptr;
    }
    TexturePtr make(uint64_t, int, int, const GeometryCanvas&, bool) override {
        ++made;
        return nullptr;
    }
};

TEST(WindowResize, NoPicturesAreMadeUntilTheScaleSettles) {
    CountingPictures pics;
    GeometryCanvas g;
    g.set_shape_pictures(&pics);
    auto backdrop = std::make_shared<Texture>(Image(4, 4), "backdrop");
    double t = 0;
    auto frame = [&](int w, int h) {
        g.set_frame_clock(t);
        t += 1.0 / 60;
        g.begin_frame(w, h);
        BoxStyle s;
        s.bg = Color(0.2f, 0.4f, 0.8f);
        s.radius = 12;
        g.draw_style_box({100, 100, 300, 120}, s);
        g.draw_texture_washed(backdrop, {0, 0, VIEW_W, VIEW_H}, Color(0, 0, 0, 0.5f));
        g.end_frame();
    };
    frame(1280, 720);
    frame(1280, 720);
    ASSERT_EQ(pics.made, 1);  // the second frame of the same box makes it
    pics = {};
    for (int i = 1; i <= 30; ++i) frame(1280 + 16 * i, 720 + 9 * i);
    EXPECT_EQ(pics.made, 0);
    EXPECT_EQ(pics.washed_asked, 0);
    for (int i = 0; i < 15; ++i) frame(1760, 990);
    EXPECT_GE(pics.made, 1);
    EXPECT_GE(pics.washed_asked, 1);
}

// ---- text ----------------------------------------------------------------------------

FontPtr load_font() {
    return Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
}

void draw_lines(Canvas& c, const Font& f) {
    c.draw_rect({0, 0, VIEW_W, VIEW_H}, Color(0.1f, 0.15f, 0.3f));
    c.draw_text(f, {40, 200}, "Tavvin won a BEAR! 42 pt", 48, Color::white(), 8,
                Color(0.5f, 0.1f, 0.4f));
    c.draw_text(f, {40, 400}, "Pick a machine", 30, Color(1, 0.8f, 0.2f));
    c.draw_text(f, {20, 600}, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 64,
                Color::white(), 10, Color(0.5f, 0.1f, 0.4f));
}

struct Size {
    int w, h;
};
std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.w << "x" << s.h; }

class ResizeTo : public ::testing::TestWithParam<Size> {};

// A drag from 0.6 to 1.9 times the view, a new size every frame at 60 a
// second, then the window left at one size: the drag rasterises only a few
// size steps, the pages of the drag go once the size settles, and the text
// is then exactly what a fresh font draws at that size.
TEST_P(ResizeTo, TextAfterADragIsCrispAndItsPagesGo) {
    const Size end = GetParam();
    FontPtr font = load_font();
    ASSERT_TRUE(font->loaded());
    const FontImpl& f = *font->impl();
    double t = 0;
    OffscreenRenderer r(1280, 720);
    ASSERT_TRUE(r.valid());
    r.set_clock([&] { return t; });
    auto frame = [&] {
        r.render([&](Canvas& c) { draw_lines(c, *font); });
        t += 1.0 / 60;
    };
    frame();
    const uint64_t at_start = f.glyphs_rasterised();
    int most_pages = 0;
    for (int i = 0; i < 40; ++i) {
        const float k = 0.6f + 1.3f * float(i) / 39.0f;
        r.resize(int(1280 * k), int(720 * k));
        frame();
        most_pages = std::max(most_pages, f.page_count());
    }
    // Each size of the drag at its own would be 40 times some 150 glyphs.
    EXPECT_LT(f.glyphs_rasterised() - at_start, 12u * 150u);
    EXPECT_LE(most_pages, FontImpl::MAX_PAGES);
    r.resize(end.w, end.h);
    for (int i = 0; i < 20; ++i) frame();
    const Image settled = r.pixels();

    FontPtr fresh = load_font();
    OffscreenRenderer once(end.w, end.h);
    once.render([&](Canvas& c) { draw_lines(c, *fresh); });
    EXPECT_EQ(max_difference(settled, once.pixels()), 0);
    // No more pages than the settled size's own text takes.
    EXPECT_EQ(f.page_count(), fresh->impl()->page_count());
}

// ---- the menu -----------------------------------------------------------------------

// The menu (style boxes, washed backdrops, text) through the same drag and
// settled at a size: the same picture as a window that opened at that size
// and drew the same moment as many times.
TEST_P(ResizeTo, MenuAfterADragLooksAsAFreshStart) {
    const Size end = GetParam();
    GameHarness h;
    h->show_menu();
    h.step(1.0 / 60, 30);
    TextureCache::shared().wait_idle();
    TextureCache::shared().pump(true);
    h.step();
    double t = 0;
    auto frames = [&](OffscreenRenderer& r, int n) {
        for (int i = 0; i < n; ++i) {
            r.render([&](Canvas& c) { h->draw(c); });
            t += 1.0 / 60;
        }
    };
    OffscreenRenderer dragged(1280, 720);
    ASSERT_TRUE(dragged.valid());
    dragged.set_clock([&] { return t; });
    frames(dragged, 2);
    for (int i = 0; i < 16; ++i) {
        const float k = 0.6f + 1.3f * float(i) / 15.0f;
        dragged.resize(int(1280 * k), int(720 * k));
        frames(dragged, 1);
    }
    dragged.resize(end.w, end.h);
    frames(dragged, 16);
    const Image after_drag = dragged.pixels();

    OffscreenRenderer fresh(end.w, end.h);
    fresh.set_clock([&] { return t; });
    frames(fresh, 3);
    EXPECT_EQ(max_difference(after_drag, fresh.pixels()), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTo, ::testing::Values(Size{960, 540}, Size{1920, 1200}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace
