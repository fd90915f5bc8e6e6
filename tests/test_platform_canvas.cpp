// The real canvas drawn headless (SDL's software renderer) and checked by its
// pixels. The fixture's picture is written to platform_fixture.png in the
// working directory for a look by eye.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/canvas_geom.h"
#include "engine/font.h"
#include "engine/font_impl.h"
#include "engine/image.h"
#include "platform/canvas_sdl.h"
#include "platform/offscreen.h"
#include "platform/offscreen_renderer.h"
#include "support/box_style.h"

namespace {

std::string font_path() {
    return std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf";
}

const Color BG{0.1f, 0.15f, 0.3f};
const Color RED{0.9f, 0.1f, 0.1f};

struct Px {
    int r, g, b;
};
Px px(const Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(size_t(y) * img.w + x) * 4];
    return {p[0], p[1], p[2]};
}
bool near(Px a, Color c, int tol = 12) {
    return std::abs(a.r - int(c.r * 255)) <= tol && std::abs(a.g - int(c.g * 255)) <= tol &&
           std::abs(a.b - int(c.b * 255)) <= tol;
}

// Everything the fixture draws, in view units.
void draw_fixture(Canvas& c, const Font& font, const TexturePtr& tex) {
    c.draw_rect({0, 0, VIEW_W, VIEW_H}, BG);
    c.draw_circle({200, 200}, 80, RED);
    c.draw_polygon({{400, 120}, {560, 140}, {470, 300}}, Color(0.2f, 0.8f, 0.3f));
    BoxStyle box;
    box.bg = Color(0.95f, 0.75f, 0.2f);
    box.radius = 24;
    box.border_width = 6;
    box.border = Color(0.4f, 0.2f, 0.05f);
    box.shadow_size = 16;
    box.shadow_offset = {6, 8};
    c.draw_style_box({640, 110, 260, 160}, box);
    c.draw_polyline({{960, 280}, {1020, 120}, {1080, 280}, {1140, 120}}, Color::white(), 10);
    c.draw_arc({1180, 500}, 60, 0, 4.5f, 32, Color(0.3f, 0.9f, 1.0f), 8);
    c.draw_text(font, {80, 470}, "Grab it!", 110, Color::white(), 12, Color::black());
    c.draw_texture_rect(tex, {700, 380, 120, 120}, Color(0.0f, 1.0f, 0.0f));
    c.push_transform(Transform2D::translation({950, 620}) * Transform2D::rotation(0.4f));
    c.draw_rect({-60, -30, 120, 60}, Color(0.8f, 0.4f, 0.9f));
    c.pop_transform();
    c.push_clip({100, 560, 200, 100});
    c.draw_circle({300, 660}, 120, Color(1, 1, 1));
    c.pop_clip();
    c.push_modulate(Color(1, 1, 1, 0.5f));
    c.draw_rect({400, 560, 200, 100}, Color::white());
    c.pop_modulate();
}

class CanvasPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        font = Font::load(font_path());
        tex = texture_from_image(Image(32, 32));
        Image white(32, 32);
        white.fill_rect(0, 0, 32, 32, Color::white());
        tex = texture_from_image(white);
        picture = render_offscreen(1280, 720, [](Canvas& c) { draw_fixture(c, *font, tex); });
        write_png("platform_fixture.png", picture);
    }
    static inline FontPtr font;
    static inline TexturePtr tex;
    static inline Image picture;
};

TEST_F(CanvasPixels, RendersTheWholeWindow) {
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(picture.w, 1280);
    EXPECT_EQ(picture.h, 720);
    EXPECT_TRUE(near(px(picture, 5, 5), BG));
    EXPECT_TRUE(near(px(picture, 200, 200), RED));
}

TEST_F(CanvasPixels, FilledEdgesHaveOnePixelOfPartialCoverage) {
    // Walk right from the circle's centre: full red, then a narrow ramp, then background.
    int partial = 0, first_bg = -1, last_red = -1;
    for (int x = 200; x < 300; ++x) {
        Px p = px(picture, x, 200);
        if (near(p, RED, 4))
            last_red = x;
        else if (near(p, BG, 4)) {
            first_bg = x;
            break;
        } else {
            ++partial;
        }
    }
    EXPECT_GE(partial, 1) << "a hard edge: no intermediate coverage";
    EXPECT_LE(first_bg - last_red - 1, 2) << "the edge is blurred over more than two pixels";
    EXPECT_NEAR(first_bg, 280, 2);
    // A slanted polygon edge too: between (400,120) and (470,300), on row 210.
    partial = 0;
    for (int x = 400; x < 470; ++x) {
        Px p = px(picture, x, 210);
        if (!near(p, BG, 4) && !near(p, Color(0.2f, 0.8f, 0.3f), 4)) ++partial;
    }
    EXPECT_GE(partial, 1);
    EXPECT_LE(partial, 3);
}

TEST_F(CanvasPixels, TextHasItsOutlineAroundTheFill) {
    ASSERT_TRUE(font->loaded()) << font_path();
    // In the text's band, every row that holds white fill also holds black
    // outline, and the first white pixel of a row has outline to its left.
    int rows_with_fill = 0, rows_outlined = 0;
    for (int y = 400; y < 480; ++y) {
        int first_white = -1;
        for (int x = 60; x < 560; ++x) {
            Px p = px(picture, x, y);
            if (p.r > 240 && p.g > 240 && p.b > 240) {
                first_white = x;
                break;
            }
        }
        if (first_white < 0) continue;
        ++rows_with_fill;
        bool dark_left = false;
        for (int x = first_white - 1; x >= first_white - 8 && x >= 0; --x) {
            Px p = px(picture, x, y);
            if (p.r < 20 && p.g < 20 && p.b < 20) dark_left = true;
        }
        rows_outlined += dark_left;
    }
    EXPECT_GT(rows_with_fill, 40);
    EXPECT_EQ(rows_outlined, rows_with_fill);
}

TEST_F(CanvasPixels, TintedTextureIsTinted) {
    Px p = px(picture, 760, 440);
    EXPECT_LT(p.r, 10);
    EXPECT_GT(p.g, 245);
    EXPECT_LT(p.b, 10);
}

TEST_F(CanvasPixels, StyleBoxHasBorderFillAndSoftShadow) {
    EXPECT_TRUE(near(px(picture, 770, 190), Color(0.95f, 0.75f, 0.2f)));  // fill
    EXPECT_TRUE(near(px(picture, 643, 190), Color(0.4f, 0.2f, 0.05f)));   // left border
    // Below the box the shadow fades: darker than the background near the
    // box, and back to the background further out.
    Px near_box = px(picture, 770, 272);
    Px far_out = px(picture, 770, 300);
    EXPECT_LT(near_box.b, int(BG.b * 255) - 20);
    EXPECT_TRUE(near(far_out, BG, 3));
    // The rounded corner leaves the very corner pixel to the shadow or background.
    Px corner = px(picture, 641, 111);
    EXPECT_FALSE(near(corner, Color(0.4f, 0.2f, 0.05f), 20));
}

TEST_F(CanvasPixels, ClipRectCutsDrawing) {
    EXPECT_TRUE(near(px(picture, 290, 640), Color(1, 1, 1), 4));  // inside the clip
    EXPECT_TRUE(near(px(picture, 310, 640), BG, 4));              // right of it
    EXPECT_TRUE(near(px(picture, 250, 700), BG, 4));              // below it
}

TEST_F(CanvasPixels, ModulateHalvesOpacity) {
    Px p = px(picture, 500, 610);
    // White at half opacity over the background.
    EXPECT_NEAR(p.r, int((1 + BG.r) * 0.5f * 255), 4);
    EXPECT_NEAR(p.b, int((1 + BG.b) * 0.5f * 255), 4);
}

TEST_F(CanvasPixels, TransformTurnsShapes) {
    // The turned rectangle's centre is filled, and a corner of its unturned
    // footprint is not.
    EXPECT_TRUE(near(px(picture, 950, 620), Color(0.8f, 0.4f, 0.9f)));
    EXPECT_TRUE(near(px(picture, 892, 592), BG, 4));
}

// The view keeps its aspect in any window: bars are black and the view is
// centred, in a portrait window and in a wide one.
struct LetterboxCase {
    int w, h;
};
class Letterbox : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(Letterbox, ViewIsCentredBetweenBlackBars) {
    const auto [w, h] = GetParam();
    Image img = render_offscreen(w, h, [](Canvas& c) { c.draw_rect({0, 0, VIEW_W, VIEW_H}, RED); });
    ASSERT_TRUE(img.valid());
    const float s = std::min(w / VIEW_W, h / VIEW_H);
    const float vw = VIEW_W * s, vh = VIEW_H * s;
    const int x0 = int((w - vw) / 2), y0 = int((h - vh) / 2);
    EXPECT_TRUE(near(px(img, w / 2, h / 2), RED));
    EXPECT_TRUE(near(px(img, x0 + 2, y0 + 2), RED));
    EXPECT_TRUE(near(px(img, int(x0 + vw) - 3, int(y0 + vh) - 3), RED));
    if (y0 > 2) {
        EXPECT_TRUE(near(px(img, w / 2, y0 / 2), Color::black(), 1));
        EXPECT_TRUE(near(px(img, w / 2, h - 1 - y0 / 2), Color::black(), 1));
    }
    if (x0 > 2) {
        EXPECT_TRUE(near(px(img, x0 / 2, h / 2), Color::black(), 1));
        EXPECT_TRUE(near(px(img, w - 1 - x0 / 2, h / 2), Color::black(), 1));
    }
    if (w == 720) write_png("platform_portrait.png", img);
}

INSTANTIATE_TEST_SUITE_P(Windows, Letterbox,
                         ::testing::Values(LetterboxCase{720, 1280}, LetterboxCase{1920, 600},
                                           LetterboxCase{1280, 720}, LetterboxCase{1000, 1000}));

// Text is rasterised at its on-screen size: in a window twice the view's
// size the glyphs come from an atlas entry twice as tall.
TEST(CanvasGeometry, TextIsRasterisedAtTheWindowScale) {
    FontPtr font = Font::load(font_path());
    ASSERT_TRUE(font->loaded());
    auto glyph_height = [&](int pw, int ph) {
        GeometryCanvas g;
        g.begin_frame(pw, ph);
        g.draw_text(*font, {100, 100}, "H", 40, Color::white());
        const auto& v = g.vertices();
        EXPECT_EQ(v.size(), 4u);
        return v.size() == 4 ? (v[2].v - v[0].v) * 1024.0f : 0.0f;  // atlas pixels
    };
    float small = glyph_height(1280, 720), big = glyph_height(2560, 1440);
    EXPECT_GT(small, 20);
    EXPECT_NEAR(big, small * 2, 4);
}

// The session's figure of hitches: a frame whose text needs new glyphs
// counts as uploading atlas pages, one that reuses them does not.
TEST(CanvasGeometry, CountsTheFramesThatUploadAtlasPages) {
    FontPtr font = Font::load(font_path());
    ASSERT_TRUE(font->loaded());
    OffscreenRenderer r(320, 180);
    ASSERT_TRUE(r.valid());
    auto text = [&](const char* s) {
        return [&font, s](Canvas& c) { c.draw_text(*font, {10, 60}, s, 30, Color::white()); };
    };
    r.render(text("Hooray"));
    r.render(text("Hooray"));
    r.render(text("Zebra"));
    EXPECT_EQ(r.frames_with_atlas_uploads(), 2u);
}

TEST(CanvasGeometry, BatchesOneCommandPerTextureRun) {
    FontPtr font = Font::load(font_path());
    GeometryCanvas g;
    g.begin_frame(1280, 720);
    g.draw_text(*font, {0, 50}, "warm-up", 20, Color::white());
    g.end_frame();
    // Once text has been drawn, shapes and text interleaved share the
    // atlas page's white block: one batch.
    g.begin_frame(1280, 720);
    for (int i = 0; i < 10; ++i) {
        g.draw_rect({float(i) * 10, 0, 8, 8}, Color::white());
        g.draw_text(*font, {float(i) * 10, 50}, "ab", 20, Color::white(), 4, Color::black());
        g.draw_circle({float(i) * 10, 80}, 5, Color::white());
    }
    EXPECT_EQ(g.commands().size(), 1u);
    // A picture in between starts a new batch, and shapes after it another.
    g.draw_texture_rect(texture_from_image(Image(4, 4)), {0, 0, 4, 4});
    g.draw_rect({0, 0, 4, 4}, Color::white());
    EXPECT_EQ(g.commands().size(), 3u);
}

// Pills and circles (radius exactly half the box) with border and glow: no
// vertex strays beyond the glow's reach, and the picture beside the glow
// stays clean.
struct PillCase {
    Rect r;
};
class RoundEnds : public ::testing::TestWithParam<PillCase> {};

TEST_P(RoundEnds, HaveNoSpikes) {
    const Rect r = GetParam().r;
    BoxStyle st;
    st.bg = Color(1, 1, 1, 0.9f);
    st.radius = std::min(r.w, r.h) / 2;
    st.border_width = 3;
    st.border = RED;
    st.shadow_size = 10;
    st.shadow = Color(1, 0.3f, 0.8f, 0.6f);
    GeometryCanvas g;
    g.begin_frame(1280, 720);
    g.draw_style_box(r, st);
    const auto& v = g.vertices();
    ASSERT_GT(v.size(), 8u);
    const Rect reach = r.grown(st.shadow_size + 1.5f);
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y)) << i;
        EXPECT_TRUE(reach.contains({v[i].x, v[i].y})) << i << ": " << v[i].x << ", " << v[i].y;
    }
    Image img = render_offscreen(1280, 720, [&](Canvas& c) {
        c.draw_rect({0, 0, VIEW_W, VIEW_H}, BG);
        c.draw_style_box(r, st);
    });
    ASSERT_TRUE(img.valid());
    const Rect out = r.grown(st.shadow_size + 3);
    for (int y = int(out.y) - 20; y < int(out.y + out.h) + 20; ++y)
        for (int x = int(out.x) - 20; x < int(out.x + out.w) + 20; ++x) {
            if (!out.contains({float(x), float(y)})) {
                ASSERT_TRUE(near(px(img, x, y), BG, 2)) << x << ", " << y;
            }
        }
}
INSTANTIATE_TEST_SUITE_P(Shapes, RoundEnds,
                         ::testing::Values(PillCase{{200, 200, 340, 74}},
                                           PillCase{{600, 200, 66, 66}},
                                           PillCase{{300, 400, 46, 160}}));

// A text whose glyphs lie on two atlas pages draws each from its own page:
// it looks the same as with a fresh font that has one page.
TEST(CanvasGeometry, TextAcrossTwoAtlasPagesLooksTheSame) {
    FontPtr filled = Font::load(font_path()), fresh = Font::load(font_path());
    ASSERT_TRUE(filled->loaded());
    {
        // "A" at 60 lands on the first page; big glyphs then fill it, so that
        // "B" at 60 opens on the second.
        GeometryCanvas g;
        g.begin_frame(1280, 720);
        g.draw_text(*filled, {0, 100}, "A", 60, Color::white());
        for (int s = 100; filled->impl()->pages.size() < 2 && s <= 256; s += 2)
            g.draw_text(*filled, {0, 400}, "WMQ", float(s), Color::white());
        g.end_frame();
    }
    ASSERT_EQ(filled->impl()->pages.size(), 2u);
    auto draw = [](Font& f) {
        return render_offscreen(1280, 720, [&](Canvas& c) {
            c.draw_rect({0, 0, VIEW_W, VIEW_H}, BG);
            c.draw_text(f, {100, 200}, "AB", 60, Color::white());
        });
    };
    Image a = draw(*filled), b = draw(*fresh);
    ASSERT_TRUE(a.valid() && b.valid());
    int differ = 0;
    for (int y = 120; y < 230; ++y)
        for (int x = 90; x < 260; ++x) {
            Px p = px(a, x, y), q = px(b, x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24) ++differ;
        }
    EXPECT_EQ(differ, 0);
}

// The largest difference of one channel between two pictures of one size,
// and where it is.
struct PixelDifference {
    int worst = 0, x = 0, y = 0;
};
PixelDifference largest_difference(const Image& a, const Image& b) {
    PixelDifference d;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
        const int v = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        if (v > d.worst) d = {v, int(i / 4 % size_t(a.w)), int(i / 4 / size_t(a.w))};
    }
    return d;
}

}  // namespace

// The software renderer's copy of an atlas page has only the rows drawn on
// so far, and grows as glyphs land further down: text drawn from a short
// copy, and from one the page outgrew, looks as it does from a copy of the
// whole, filled page.
TEST(AtlasCopies, ShortAndGrownOnesDrawAsTheWholePage) {
    FontPtr font = Font::load(font_path());
    ASSERT_TRUE(font->loaded());
    float big = 0;
    auto frame = [&](bool with_big) {
        return [&font, &big, with_big](Canvas& c) {
            c.draw_rect({0, 0, VIEW_W, VIEW_H}, BG);
            c.draw_text(*font, {100, 200}, "AB", 60, Color::white(), 4, Color::black());
            if (with_big) c.draw_text(*font, {300, 600}, "WMQ", big, Color::white());
        };
    };
    OffscreenRenderer early(1280, 720);
    ASSERT_TRUE(early.valid());
    early.render(frame(false));
    const Image short_copy = early.pixels();
    // Big glyphs fill the first page to its bottom, until a second opens.
    {
        GeometryCanvas g;
        g.begin_frame(1280, 720);
        for (float s = 100; font->impl()->pages.size() < 2 && s <= 256; s += 2, big = s - 2)
            g.draw_text(*font, {0, 400}, "WMQ", s, Color::white());
        g.end_frame();
    }
    ASSERT_EQ(font->impl()->pages.size(), 2u);
    early.render(frame(true));
    const Image grown = early.pixels();
    OffscreenRenderer fresh(1280, 720), fresh_big(1280, 720);
    fresh.render(frame(false));
    fresh_big.render(frame(true));
    const PixelDifference a = largest_difference(short_copy, fresh.pixels());
    EXPECT_EQ(a.worst, 0) << "at " << a.x << "," << a.y;
    const PixelDifference b = largest_difference(grown, fresh_big.pixels());
    EXPECT_EQ(b.worst, 0) << "at " << b.x << "," << b.y;
}

// Style boxes drawn from kept pictures look as they do drawn shape by shape.
struct BoxCase {
    const char* name;
    BoxStyle style;
    Vec2 window;
    float alpha;  // modulate
};
class BoxPictures : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxPictures, LookLikeTheShapes) {
    const BoxCase& bc = GetParam();
    auto draw = [&](Canvas& c, bool pictures) {
        if (!pictures) static_cast<GeometryCanvas&>(c).set_shape_pictures(nullptr);
        // Stripes beneath, so translucent parts show what they cover.
        for (int i = 0; i < 16; ++i)
            c.draw_rect({float(i) * 80, 0, 40, VIEW_H}, Color(0.2f + 0.05f * float(i), 0.6f, 0.3f));
        c.push_modulate(Color(1, 1, 1, bc.alpha));
        c.draw_style_box({300.3f, 200.6f, 420, 90}, bc.style);
        c.push_transform(Transform2D::translation({100, 400}) *
                         Transform2D{{1.04f, 0}, {0, 1.04f}, {0, 0}});
        c.draw_style_box({0, 0, 194, 196}, bc.style);
        c.pop_transform();
        c.pop_modulate();
    };
    const int w = int(bc.window.x), h = int(bc.window.y);
    Image direct = render_offscreen(w, h, [&](Canvas& c) { draw(c, false); });
    // Kept pictures are made when the same box comes a second time.
    OffscreenRenderer twice(w, h);
    ASSERT_TRUE(twice.valid());
    bool from_pictures = false;
    for (int i = 0; i < 3; ++i)
        twice.render([&](Canvas& c) {
            draw(c, true);
            from_pictures = false;
            for (const auto& cmd : static_cast<GeometryCanvas&>(c).commands())
                from_pictures |= cmd.tex && cmd.tex->source() == "shape picture";
        });
    EXPECT_TRUE(from_pictures);
    Image cached = twice.pixels();
    ASSERT_TRUE(direct.valid() && cached.valid());
    const PixelDifference d = largest_difference(direct, cached);
    // A few levels of rounding where the shadow fades out: a picture keeps
    // eight bits of colour over little alpha.
    EXPECT_LE(d.worst, 6) << "at " << d.x << "," << d.y;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, BoxPictures,
    ::testing::Values(
        BoxCase{
            "neon_pill", box_style(Color(0.14f, 0.05f, 0.24f, 0.78f), 45, 3, 10), {1280, 720}, 1},
        BoxCase{"banner", box_style(Color(0.2f, 0.05f, 0.3f, 0.9f), 30, 8, 26), {1280, 720}, 0.6f},
        BoxCase{"offset_shadow",
                box_style(Color(0.95f, 0.75f, 0.2f), 24, 6, 16, {6, 8}),
                {1280, 720},
                1},
        BoxCase{"border_only",
                [] {
                    BoxStyle s = box_style(Color(0, 0, 0, 0), 24, 6, 26);
                    s.draw_center = false;
                    return s;
                }(),
                {1280, 720},
                1},
        BoxCase{
            "large_window", box_style(Color(0.3f, 0.7f, 1.0f, 0.9f), 33, 4, 12), {1920, 1080}, 1},
        BoxCase{
            "letterboxed", box_style(Color(0.3f, 0.7f, 1.0f, 0.9f), 20, 4, 12), {1000, 900}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A window's first frame keeps every upright box at once, the pictures
// rasterised side by side: the same pixels as pictures made one at a time
// when the boxes come again.
TEST(KeptPictures, OfAFirstFrameAreThoseOfTheFramesAfter) {
    auto draw = [](Canvas& c) {
        for (int i = 0; i < 16; ++i)
            c.draw_rect({float(i) * 80, 0, 40, VIEW_H}, Color(0.2f + 0.05f * float(i), 0.6f, 0.3f));
        for (int i = 0; i < 12; ++i) {
            BoxStyle s = box_style(Color(0.1f * float(i % 4), 0.05f, 0.3f, 0.8f), 10 + 2 * float(i),
                                   float(i % 5), float(4 + 2 * i), {float(i % 3), 0});
            s.draw_center = i != 7;
            c.draw_style_box({40 + 200 * float(i % 6), 60 + 300 * float(i / 6), 150, 190}, s);
        }
    };
    auto pictures = [](const Canvas& c) {
        int n = 0;
        for (const auto& cmd : static_cast<const GeometryCanvas&>(c).commands())
            n += cmd.tex && cmd.tex->source() == "shape picture";
        return n;
    };
    OffscreenRenderer first(1280, 720), later(1280, 720);
    ASSERT_TRUE(first.valid() && later.valid());
    first.keep_first_frame();
    int kept = 0;
    first.render([&](Canvas& c) {
        draw(c);
        kept = pictures(c);
    });
    EXPECT_EQ(kept, 12);
    for (int i = 0; i < 3; ++i)
        later.render([&](Canvas& c) {
            draw(c);
            kept = pictures(c);
        });
    EXPECT_EQ(kept, 12);
    const Image a = first.pixels(), b = later.pixels();
    ASSERT_TRUE(a.valid() && b.valid());
    const PixelDifference d = largest_difference(a, b);
    EXPECT_EQ(d.worst, 0) << "at " << d.x << "," << d.y;
}

// A new screen's first frame (after others) keeps its shapes at once, past
// the frame's budget, looking as the shapes; without the word, shapes new
// to the canvas are drawn as shapes first.
TEST(KeptPictures, ANewScreensFirstFrameKeepsThemAtOnce) {
    auto draw = [](float shade) {
        return [shade](Canvas& c) {
            c.draw_rect({0, 0, VIEW_W, VIEW_H}, Color(0.1f, 0.1f, 0.3f));
            for (int i = 0; i < 6; ++i)
                c.draw_style_box({40 + 200 * float(i), 100, 150, 400},
                                 box_style(Color(shade, 0.2f * float(i), 0.5f, 0.9f), 18, 3, 10));
        };
    };
    auto kept = [](const Canvas& c) {
        int n = 0;
        for (const auto& cmd : static_cast<const GeometryCanvas&>(c).commands())
            n += cmd.tex && cmd.tex->source() == "shape picture";
        return n;
    };
    OffscreenRenderer r(1280, 720);
    ASSERT_TRUE(r.valid());
    r.set_picture_budget_ms(1e-6);
    int n = -1;
    r.render([&](Canvas& c) {
        draw(0.3f)(c);
        n = kept(c);
    });
    EXPECT_EQ(n, 0) << "shapes never drawn before";
    r.render([&](Canvas& c) {
        c.keep_new_shapes();
        draw(0.7f)(c);
        n = kept(c);
    });
    EXPECT_EQ(n, 6);
    const Image direct = render_offscreen(1280, 720, [&](Canvas& c) {
        static_cast<GeometryCanvas&>(c).set_shape_pictures(nullptr);
        draw(0.7f)(c);
    });
    const PixelDifference d = largest_difference(direct, r.pixels());
    EXPECT_LE(d.worst, 3) << "at " << d.x << "," << d.y;
}

// An opaque upright rect is filled rather than blended: exactly its own
// pixels in its colour, the stripes beneath untouched around it; one off
// whole pixels still has its fringe.
TEST(OpaqueRects, CoverExactlyTheirPixels) {
    const Color stripe(0.2f, 0.6f, 0.3f), fill(0.8f, 0.1f, 0.5f);
    Image img = render_offscreen(1280, 720, [&](Canvas& c) {
        c.draw_rect({0, 0, VIEW_W, VIEW_H}, stripe);
        c.draw_rect({100, 100, 200, 50}, fill);
        c.draw_rect({400.5f, 100, 200, 50}, fill);
    });
    ASSERT_TRUE(img.valid());
    auto at = [&](int x, int y) {
        const uint8_t* p = &img.rgba[(size_t(y) * 1280 + size_t(x)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> in{204, 26, 128}, out{51, 153, 77};
    for (auto [x, y] : {std::pair{100, 100}, {299, 149}, {200, 120}}) EXPECT_EQ(at(x, y), in);
    for (auto [x, y] : {std::pair{99, 120}, {300, 120}, {200, 99}, {200, 150}})
        EXPECT_EQ(at(x, y), out);
    EXPECT_NE(at(400, 120), in) << "half covered";
    EXPECT_NE(at(400, 120), out);
    EXPECT_EQ(at(401, 120), in);
}

// Counts the pictures a canvas asks for.
struct CountingPictures : ShapePictures {
    std::map<uint64_t, TexturePtr> kept;
    int made = 0;
    std::set<uint64_t> asked;
    TexturePtr find(uint64_t key) override {
        auto it = kept.find(key);
        return it == kept.end() ? nullptr : it->second;
    }
    bool seen_before(uint64_t key) override { return !asked.insert(key).second; }
    TexturePtr washed(const TexturePtr&, int, int, std::array<uint8_t, 4>,
                      std::array<uint8_t, 3>) override {
        return nullptr;
    }
    TexturePtr make(uint64_t key, int w, int h, const GeometryCanvas& shape, bool) override {
        ++made;
        EXPECT_FALSE(shape.commands().empty());
        for (const auto& v : shape.vertices()) {
            EXPECT_GE(v.x, -0.01f);
            EXPECT_GE(v.y, -0.01f);
            EXPECT_LE(v.x, float(w) + 0.01f);
            EXPECT_LE(v.y, float(h) + 0.01f);
        }
        return kept[key] = texture_from_image(Image(w, h));
    }
};

TEST(CanvasGeometry, StyleBoxPicturesAreMadeOnceForTheSameBox) {
    CountingPictures pics;
    GeometryCanvas g;
    g.set_shape_pictures(&pics);
    const BoxStyle s = box_style(Color(0.14f, 0.05f, 0.24f, 0.78f), 45, 3, 10);
    auto frame = [&](const std::function<void()>& body) {
        g.begin_frame(1280, 720);
        body();
        g.end_frame();
    };
    frame([&] { g.draw_style_box({100, 100, 200, 90}, s); });
    EXPECT_EQ(pics.made, 0) << "once it may be moving: drawn as shapes";
    EXPECT_GT(g.vertices().size(), 4u);
    frame([&] { g.draw_style_box({100, 100, 200, 90}, s); });
    frame([&] { g.draw_style_box({100, 100, 200, 90}, s); });
    EXPECT_EQ(pics.made, 1) << "the same box again is the same picture";
    EXPECT_EQ(g.vertices().size(), 4u) << "drawn as one quad";
    for (int i = 0; i < 2; ++i) frame([&] { g.draw_style_box({100.25f, 100, 200, 90}, s); });
    EXPECT_EQ(pics.made, 2) << "a quarter pixel over needs its own picture";
    for (int i = 0; i < 2; ++i)
        frame([&] {
            g.push_modulate(Color(1, 1, 1, 0.5f));
            g.draw_style_box({100, 100, 200, 90}, s);
            g.pop_modulate();
        });
    EXPECT_EQ(pics.made, 3) << "so do other colours";
    for (int i = 0; i < 2; ++i)
        frame([&] {
            g.push_transform(Transform2D::rotation(0.1f));
            g.draw_style_box({100, 100, 200, 90}, s);
            g.pop_transform();
        });
    EXPECT_EQ(pics.made, 3) << "a turned box is drawn as shapes";
    EXPECT_GT(g.vertices().size(), 4u);
}

// A coming screen drawn ahead: none of it lands in the frame, its kept
// shapes' pictures are made once asked for twice, and it says when they
// all were; the frame that then draws it makes none.
TEST(CanvasGeometry, AScreenDrawnAheadHasItsPicturesMadeOffTheFrame) {
    CountingPictures pics;
    GeometryCanvas g;
    g.set_shape_pictures(&pics);
    const BoxStyle s = box_style(Color(0.14f, 0.05f, 0.24f, 0.78f), 45, 3, 10);
    auto screen = [&](Canvas& c) {
        c.draw_style_box({100, 100, 200, 90}, s);
        c.draw_kept(
            7, {0, 0, VIEW_W, VIEW_H},
            [](Canvas& k) {
                k.draw_rect({0, 0, VIEW_W, VIEW_H}, Color(0.1f, 0.2f, 0.3f));
            },
            true);
    };
    std::vector<bool> kept;
    for (int i = 0; i < 3; ++i) {
        g.begin_frame(1280, 720);
        kept.push_back(g.draw_ahead(screen));
        EXPECT_TRUE(g.commands().empty() && g.vertices().size() == 0) << "frame " << i;
        g.end_frame();
    }
    EXPECT_EQ(kept, (std::vector<bool>{false, true, true})) << "once asked for twice, all made";
    EXPECT_EQ(pics.made, 2);
    g.begin_frame(1280, 720);
    screen(g);
    EXPECT_EQ(pics.made, 2);
    EXPECT_EQ(g.vertices().size(), 8u) << "two quads of kept pictures";
    g.end_frame();
}

// A washed background looks as the picture with the wash drawn over it (in
// windows where the view lands on whole pixels; elsewhere the picture may
// sit a fraction of a pixel over).
class Washed : public ::testing::TestWithParam<Vec2> {};

TEST_P(Washed, LooksLikeThePictureUnderItsWash) {
    Image pic(320, 180);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x)
            pic.set_pixel(
                x, y,
                Color(float(x) / pic.w, float(y) / pic.h, (x / 16 + y / 16) % 2 ? 0.8f : 0.2f));
    TexturePtr tex = texture_from_image(pic);
    const Color wash(1.0f, 0.3f, 0.8f, 0.05f);
    // Untinted (the play field) and darkened (the menu).
    for (const Color tint : {Color::white(), Color(0.45f, 0.35f, 0.55f)}) {
        auto draw = [&](Canvas& c, bool pictures) {
            if (!pictures) static_cast<GeometryCanvas&>(c).set_shape_pictures(nullptr);
            c.draw_texture_washed(tex, {0, 0, VIEW_W, VIEW_H}, wash, tint);
            const auto& cmds = static_cast<GeometryCanvas&>(c).commands();
            if (pictures) {
                ASSERT_EQ(cmds.size(), 1u) << "one quad of the kept picture";
                EXPECT_NE(cmds[0].tex, tex.get());
            }
        };
        const int w = int(GetParam().x), h = int(GetParam().y);
        Image direct = render_offscreen(w, h, [&](Canvas& c) { draw(c, false); });
        Image kept = render_offscreen(w, h, [&](Canvas& c) { draw(c, true); });
        ASSERT_TRUE(direct.valid() && kept.valid());
        EXPECT_LE(largest_difference(direct, kept).worst, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Washed, ::testing::Values(Vec2{1280, 720}, Vec2{1920, 1080}));

// A wash that moves on a step at a time: its first two layers are made in
// the frame (a wash that never moves keeps nothing more), the steps after
// on a helper thread, each foreseen from the two before and in when asked
// for, with exactly the pixels of one made inside the frame; a turn of the
// pulse shows the layer before until its own is in.
// Over a picture stretched and tinted (the menu's), and one at the window's
// own size untinted (the play field's, which is its own ground).
class WashedAhead : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const bool as_is = GetParam();
        if (as_is) tint = Color::white();
        Image pic(as_is ? 1280 : 320, as_is ? 720 : 180);
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x)
                pic.set_pixel(x, y,
                              Color(float(x) / pic.w, 0.4f, (x / 8 + y / 8) % 2 ? 0.9f : 0.1f));
        tex = texture_from_image(pic);
        p10 = in_frame(a10), p20 = in_frame(a20), p30 = in_frame(a30);
        ASSERT_NE(largest_difference(p10, p20).worst, 0);
    }
    std::function<void(Canvas&)> draw(float alpha) {
        return [this, alpha](Canvas& c) {
            c.draw_texture_washed(tex, {0, 0, VIEW_W, VIEW_H}, wash(alpha), tint);
        };
    }
    static Color wash(float alpha) { return Color(1.0f, 0.3f, 0.8f, alpha); }
    Image in_frame(float alpha) {
        OffscreenRenderer r(1280, 720);
        r.render(draw(alpha));
        return r.pixels();
    }
    static bool same(const Image& a, const Image& b) { return largest_difference(a, b).worst == 0; }
    // Steps far enough apart to tell by their pixels.
    const float a10 = 10 / 255.0f, a20 = 20 / 255.0f, a30 = 30 / 255.0f;
    Color tint{0.45f, 0.35f, 0.55f};
    TexturePtr tex;
    Image p10, p20, p30;
};

TEST_P(WashedAhead, ShowsTheLayerBeforeUntilItsOwnIsInWithTheSamePixels) {
    OffscreenRenderer ahead(1280, 720);
    ASSERT_TRUE(ahead.valid());
    ahead.set_layers_ahead(true);
    auto shown = [&](float alpha, bool wait_first) {
        if (wait_first) ahead.finish_layers();
        ahead.render(draw(alpha));
        return ahead.pixels();
    };
    EXPECT_TRUE(same(shown(a10, false), p10)) << "the first layer is made in the frame";
    EXPECT_TRUE(same(shown(a20, false), p20)) << "and the first step";
    EXPECT_TRUE(same(shown(a30, true), p30)) << "the step after was made ahead";
    EXPECT_TRUE(same(shown(a20, false), p30)) << "a turn is not foreseen";
    EXPECT_TRUE(same(shown(a20, true), p20)) << "and comes once made";
}

// A backdrop handed over ahead is made off the frame, from the picture's
// pixels before they go up: its first frame shows it (the same pixels as
// one made inside the frame), and a wash moved on since comes a frame later.
TEST_P(WashedAhead, HandedOverAheadIsMadeBeforeItsFirstFrame) {
    OffscreenRenderer ahead(1280, 720);
    ASSERT_TRUE(ahead.valid());
    ahead.set_layers_ahead(true);
    ahead.render([&](Canvas& c) {
        c.preload_washed(tex, {0, 0, VIEW_W, VIEW_H}, wash(a10), tint);
    });
    ahead.finish_layers();
    ahead.render(draw(a20));
    EXPECT_TRUE(same(ahead.pixels(), p10)) << "the one made ahead, not one made now";
    ahead.finish_layers();
    ahead.render(draw(a20));
    EXPECT_TRUE(same(ahead.pixels(), p20));
}

INSTANTIATE_TEST_SUITE_P(Pictures, WashedAhead, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "as_is" : "stretched"; });

// A backdrop of shapes kept as one opaque picture (clipped parts inside it,
// a letterboxed window cutting it) looks as the shapes drawn directly.
class KeptBackdrop : public ::testing::TestWithParam<Vec2> {};

TEST_P(KeptBackdrop, LooksLikeTheShapes) {
    const Rect outer{20, 60, 1240, 640}, inner{40, 104, 1200, 404};
    auto backdrop = [&](Canvas& c) {
        c.draw_rect(outer, Color(0.12f, 0.04f, 0.2f));
        c.push_clip(inner);
        const Color top(0.32f, 0.16f, 0.52f), low(0.55f, 0.35f, 0.2f);
        c.draw_polygon_colors({{inner.x, inner.y},
                               {inner.x + inner.w, inner.y},
                               {inner.x + inner.w, inner.y + inner.h},
                               {inner.x, inner.y + inner.h}},
                              {top, top, low, low});
        // Lines running out of the clip, faint dots.
        for (int i = 0; i <= 12; ++i)
            c.draw_line({640, 200}, {inner.x + inner.w * float(i) / 12, 700},
                        Color(0.25f, 0.14f, 0.08f, 0.6f), 2);
        for (int i = 0; i < 20; ++i)
            c.draw_circle({60 + 60.0f * float(i), 140}, 3, Color(1, 1, 1, 0.08f));
        c.pop_clip();
    };
    auto draw = [&](Canvas& c, bool pictures) {
        if (!pictures) static_cast<GeometryCanvas&>(c).set_shape_pictures(nullptr);
        c.draw_rect({0, 0, VIEW_W, VIEW_H}, Color(0.9f, 0.9f, 0.2f));  // shows through any gap
        c.draw_kept(0xbac4d, outer, backdrop, true);
    };
    const int w = int(GetParam().x), h = int(GetParam().y);
    Image direct = render_offscreen(w, h, [&](Canvas& c) { draw(c, false); });
    OffscreenRenderer twice(w, h);
    ASSERT_TRUE(twice.valid());
    size_t cmds = 0;
    bool picture = false;
    for (int i = 0; i < 3; ++i)
        twice.render([&](Canvas& c) {
            draw(c, true);
            const auto& all = static_cast<GeometryCanvas&>(c).commands();
            cmds = all.size();
            picture = cmds == 2 && all[1].tex && all[1].tex->source() == "shape picture";
        });
    EXPECT_TRUE(picture) << cmds << " commands";
    Image kept = twice.pixels();
    ASSERT_TRUE(direct.valid() && kept.valid());
    const PixelDifference d = largest_difference(direct, kept);
    EXPECT_LE(d.worst, 3) << "at " << d.x << "," << d.y;
}

TEST(KeptPictures, PastTheFramesBudgetShapesWaitForALaterFrameToBeKept) {
    // Two panels of shapes, each worth keeping; a budget that one picture
    // uses up: the second is drawn as shapes until the next frame keeps it.
    auto panel = [](Color c) {
        return [c](Canvas& k) {
            for (int i = 0; i < 16; ++i) k.draw_circle({120 + 40.0f * float(i), 200}, 14, c);
        };
    };
    auto draw = [&](Canvas& c) {
        c.draw_rect({0, 0, VIEW_W, VIEW_H}, Color(0.1f, 0.1f, 0.3f));
        c.draw_kept(0x51, {100, 180, 640, 40}, panel(Color(1, 0.5f, 0.2f)), false);
        c.push_transform(Transform2D::translation({0, 200}));
        c.draw_kept(0x52, {100, 180, 640, 40}, panel(Color(0.2f, 1, 0.5f)), false);
        c.pop_transform();
    };
    OffscreenRenderer r(1280, 720);
    ASSERT_TRUE(r.valid());
    r.set_picture_budget_ms(1e-6);
    std::vector<int> kept_per_frame;
    for (int i = 0; i < 3; ++i)
        r.render([&](Canvas& c) {
            draw(c);
            int kept = 0;
            for (const auto& cmd : static_cast<GeometryCanvas&>(c).commands())
                kept += cmd.tex && cmd.tex->source() == "shape picture";
            kept_per_frame.push_back(kept);
        });
    EXPECT_EQ(kept_per_frame, (std::vector<int>{0, 1, 2}));
    const Image direct = render_offscreen(1280, 720, [&](Canvas& c) {
        static_cast<GeometryCanvas&>(c).set_shape_pictures(nullptr);
        draw(c);
    });
    const PixelDifference d = largest_difference(direct, r.pixels());
    EXPECT_LE(d.worst, 3) << "at " << d.x << "," << d.y;
}

TEST(Preload, PicturesHandedOverAheadGoUpAShareAFrameAndNotAgainWhenDrawn) {
    // 4 MB each: a frame's share takes two, the next frame the third.
    std::vector<TexturePtr> pics;
    for (int i = 0; i < 3; ++i) {
        Image img(1024, 1024);
        img.fill_rect(0, 0, 1024, 1024, Color(0.2f * float(i), 0.5f, 0.8f));
        pics.push_back(texture_from_image(std::move(img)));
    }
    OffscreenRenderer r(320, 180);
    ASSERT_TRUE(r.valid());
    auto hand_over = [&](Canvas& c) {
        for (const TexturePtr& t : pics) c.preload(t);
    };
    r.render(hand_over);
    EXPECT_EQ(r.uploads(), 2u);
    r.render(hand_over);
    EXPECT_EQ(r.uploads(), 3u);
    r.render([&](Canvas& c) {
        for (const TexturePtr& t : pics) c.draw_texture_rect(t, {0, 0, 100, 100});
    });
    EXPECT_EQ(r.uploads(), 3u) << "drawn from the copies taken ahead";
}

INSTANTIATE_TEST_SUITE_P(Windows, KeptBackdrop,
                         ::testing::Values(Vec2{1280, 720}, Vec2{1280, 900}, Vec2{1920, 1080}));

namespace {

// A decoded picture drawn by the canvas from its own pixels gives the bytes
// SDL gives drawing it from a texture: the same commands replayed with SDL
// on a second software renderer.
struct OwnPictureCase {
    const char* name;
    Rect dst;
    Color tint;
    bool opaque;
    Rect clip;   // empty: none
    float turn;  // radians: not a copy, left to SDL
};
void PrintTo(const OwnPictureCase& c, std::ostream* os) { *os << c.name; }

Image own_picture(bool opaque) {
    Image img(40, 30);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const uint8_t a = opaque ? 255 : (x % 7 == 0 ? 0 : uint8_t((x * 37 + y * 11) & 255));
            uint8_t* p = &img.rgba[(size_t(y) * img.w + x) * 4];
            p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 8), p[2] = uint8_t((x ^ y) * 5), p[3] = a;
        }
    return img;
}

class OwnPictures : public ::testing::TestWithParam<OwnPictureCase> {};

TEST_P(OwnPictures, MatchSdlsTexturePath) {
    const OwnPictureCase& k = GetParam();
    constexpr int W = 1280, H = 720;
    auto surface = [] {
        return SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
    };
    SDL_Surface* mine = surface();
    SDL_Surface* sdl = surface();
    ASSERT_TRUE(mine && sdl);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(mine);
    SDL_Renderer* ref = SDL_CreateSoftwareRenderer(sdl);
    ASSERT_TRUE(r && ref);
    const Image img = own_picture(k.opaque);
    TexturePtr pic = texture_from_image(img);
    pic->set_reload([img] { return img; });  // so the canvas takes its pixels over
    {
        SdlCanvas canvas(r, mine);
        canvas.set_release_uploaded_pixels(true);
        GeometryCanvas& g = canvas.begin_frame();
        g.draw_rect({0, 0, 1280, 720}, BG);
        g.push_clip(k.clip.w > 0 ? k.clip : Rect{0, 0, 1280, 720});
        g.push_transform(Transform2D::translation({k.dst.x, k.dst.y}) *
                         Transform2D::rotation(k.turn));
        g.draw_texture_rect(pic, {0, 0, k.dst.w, k.dst.h}, k.tint);
        g.pop_transform();
        g.pop_clip();
        canvas.submit();
        EXPECT_TRUE(pic->pixels_released()) << "the canvas keeps no second copy";
        // The same commands by SDL, from a texture of the picture.
        SDL_Texture* tex = SDL_CreateTexture(ref, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, img.w, img.h);
        ASSERT_TRUE(tex);
        Image bled = img;
        if (!k.opaque) bleed_edges(bled);
        std::vector<uint32_t> argb(size_t(img.w) * img.h);
        SDL_ConvertPixels(img.w, img.h, SDL_PIXELFORMAT_RGBA32, bled.rgba.data(), img.w * 4,
                          SDL_PIXELFORMAT_ARGB8888, argb.data(), img.w * 4);
        SDL_UpdateTexture(tex, nullptr, argb.data(), img.w * 4);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        SDL_SetRenderDrawColor(ref, 0, 0, 0, 255);
        SDL_RenderClear(ref);
        SDL_SetRenderDrawBlendMode(ref, SDL_BLENDMODE_BLEND);
        const GeometryCanvas& done = canvas.canvas();
        int textured = 0;
        for (const auto& c : done.commands()) {
            const SDL_Rect clip{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
            SDL_RenderSetClipRect(ref, &clip);
            const auto* v = reinterpret_cast<const SDL_Vertex*>(&done.vertices()[c.vtx_start]);
            bool copy = c.tex && k.opaque;
            for (uint32_t i = 0; copy && i < c.vtx_count; ++i) copy = v[i].color.a == 255;
            SDL_SetTextureBlendMode(tex, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            textured += c.tex != nullptr;
            SDL_RenderGeometry(ref, c.tex ? tex : nullptr, v, int(c.vtx_count),
                               &done.indices()[c.idx_start], int(c.idx_count));
        }
        SDL_RenderFlush(ref);
        SDL_RenderFlush(r);
        EXPECT_EQ(textured, 1);
        SDL_DestroyTexture(tex);
    }
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const auto at = [&](SDL_Surface* s) {
                return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                         size_t(y) * s->pitch)[x] &
                       0xFFFFFFu;
            };
            if (at(mine) != at(sdl) && differing++ == 0) first_x = x, first_y = y;
        }
    EXPECT_EQ(differing, 0) << "first at " << first_x << "," << first_y;
    SDL_DestroyRenderer(r);
    SDL_DestroyRenderer(ref);
    SDL_FreeSurface(mine);
    SDL_FreeSurface(sdl);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnPictures,
    ::testing::Values(
        OwnPictureCase{"one_to_one", {100, 80, 40, 30}, Color::white(), false, {}, 0},
        OwnPictureCase{"opaque_one_to_one", {100, 80, 40, 30}, Color::white(), true, {}, 0},
        OwnPictureCase{"stretched", {100, 80, 130, 75}, Color::white(), false, {}, 0},
        OwnPictureCase{"opaque_stretched", {100, 80, 130, 75}, Color::white(), true, {}, 0},
        OwnPictureCase{"tinted", {100, 80, 40, 30}, Color(1.0f, 0.6f, 0.2f), false, {}, 0},
        OwnPictureCase{"faded", {100, 80, 80, 60}, Color(1, 1, 1, 0.45f), false, {}, 0},
        OwnPictureCase{"opaque_faded", {100, 80, 40, 30}, Color(0.8f, 1, 1, 0.3f), true, {}, 0},
        OwnPictureCase{"clipped", {100, 80, 40, 30}, Color::white(), false, {110, 85, 17, 12}, 0},
        OwnPictureCase{"past_the_edge", {1260, 700, 40, 30}, Color::white(), false, {}, 0},
        OwnPictureCase{"sub_pixel", {100.37f, 80.61f, 40, 30}, Color::white(), false, {}, 0},
        OwnPictureCase{
            "sub_pixel_stretched", {100.5f, 80.25f, 57.3f, 41.8f}, Color::white(), false, {}, 0},
        OwnPictureCase{"turned_falls_back", {300, 200, 80, 60}, Color::white(), false, {}, 0.4f},
        OwnPictureCase{
            "opaque_turned_falls_back", {300, 200, 80, 60}, Color::white(), true, {}, 0.4f}),
    [](const ::testing::TestParamInfo<OwnPictureCase>& i) { return std::string(i.param.name); });

}  // namespace
