// Kept pictures drawn in place have the bytes SDL's software renderer gives
// the same triangles, whole and in bands of rows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/canvas_geom.h"
#include "platform/picture_raster.h"

namespace {

BoxStyle style(Color bg, float radius, float border, float shadow, Vec2 offset = {}) {
    BoxStyle s;
    s.bg = bg;
    s.radius = radius;
    s.border_width = border;
    s.border = Color(0.95f, 0.9f, 1.0f, 0.9f);
    s.shadow = Color(0.05f, 0, 0.1f, 0.55f);
    s.shadow_size = shadow;
    s.shadow_offset = offset;
    return s;
}

struct PictureCase {
    const char* name;
    int w, h;
    std::function<void(Canvas&)> draw;
};

struct Drawn {
    GeometryCanvas g;
    std::vector<ShapePart> parts;
    // The result holds pointers into g and parts, so this object must stay alive and must not be
    // drawn to again while the result is in use.
    PictureShapes shapes() const { return {g.vertices().data(), g.indices().data(), &parts}; }
};

// As the canvas makes a picture, solids untextured; a view-sized canvas
// maps view units to pixels one to one, and the picture's own size clips.
void draw_picture(Drawn& d, const PictureCase& c) {
    d.g.begin_frame(VIEW_W, VIEW_H);
    d.g.set_untextured_solids(true);
    c.draw(d.g);
    d.parts = shape_parts(d.g);
}

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureBytes : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureBytes, InPlaceAreSdlsWholeAndInBands) {
    const PictureCase& c = GetParam();
    Drawn d;
    draw_picture(d, c);
    const size_t n = size_t(c.w) * size_t(c.h);
    std::vector<uint32_t> sdl(n, 0), whole(n, 0), banded(n, 0);
    ASSERT_TRUE(draw_shapes_with_sdl(sdl.data(), c.w, c.h, 0, c.h, d.shapes()));
    draw_shapes_in_place(whole.data(), c.w, c.h, 0, c.h, d.shapes());
    // Each call gets the start of the whole buffer and a range of rows whose end is excluded. A
    // height of 29 gives rows 0 to 12, 13 to 25 and 26 to 28, so the last band may be short and
    // shapes are cut at rows unrelated to their edges.
    for (int y = 0; y < c.h; y += 13)
        draw_shapes_in_place(banded.data(), c.w, c.h, y, std::min(c.h, y + 13), d.shapes());
    size_t drawn = 0;
    for (uint32_t v : sdl) drawn += v != 0;
    // Blank buffers would match too, so for 190 by 130 more than 3087 of the 24700 pixels must be
    // non-zero.
    EXPECT_GT(drawn, n / 8) << "the case draws too little to show anything";
    for (const auto* got : {&whole, &banded})
        for (size_t i = 0; i < n; ++i)
            if ((*got)[i] != sdl[i]) {
                // Only the first differing pixel of a buffer is reported, its index turned back
                // into column and row. The break leaves the pixel loop alone, so the banded buffer
                // is still checked after a failure in the whole one.
                ADD_FAILURE() << (got == &whole ? "whole" : "banded") << " differs at "
                              << i % size_t(c.w) << "," << i / size_t(c.w) << ": " << std::hex
                              << (*got)[i] << " against SDL's " << sdl[i];
                break;
            }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureBytes,
    ::testing::Values(
        PictureCase{"translucent_panel_soft_shadow", 190, 130,
                    [](Canvas& c) {
                        c.draw_style_box({14.3f, 9.7f, 150, 90},
                                         style(Color(0.14f, 0.05f, 0.24f, 0.78f), 18, 3, 10,
                                               {3, 5}));
                    }},
        PictureCase{"opaque_pill", 176, 64,
                    [](Canvas& c) {
                        // The radius is half the height of 48, so the ends are half circles with
                        // no straight side between the corners.
                        c.draw_style_box({8, 8, 160, 48},
                                         style(Color(0.95f, 0.75f, 0.2f), 24, 4, 6, {0, 3}));
                    }},
        PictureCase{"outline_only", 120, 90,
                    [](Canvas& c) {
                        BoxStyle s = style(Color(0, 0, 0, 0), 16, 5, 0);
                        s.draw_center = false;
                        c.draw_style_box({6.5f, 5.25f, 105, 78}, s);
                    }},
        PictureCase{"odd_size_sub_pixel", 37, 29,
                    [](Canvas& c) {
                        c.draw_style_box({2.5f, 3.25f, 30.6f, 21.1f},
                                         style(Color(0.3f, 0.7f, 1.0f, 0.9f), 7, 1.5f, 3, {1, 1}));
                    }},
        PictureCase{"rects_and_polygons", 150, 100,
                    [](Canvas& c) {
                        c.draw_rect({0, 0, 150, 100}, Color(0.1f, 0.1f, 0.3f));
                        c.draw_rect({10, 10, 60, 40}, Color(1, 0.5f, 0.2f, 0.5f));
                        c.draw_rect({40.5f, 30.25f, 70, 50}, Color(0.2f, 0.9f, 0.4f, 0.7f));
                        c.draw_polygon({{20, 90}, {140, 60}, {90, 5}}, Color(1, 1, 1, 0.35f));
                        c.draw_circle({110, 70}, 22.5f, Color(0.9f, 0.1f, 0.1f));
                        c.draw_polygon_colors({{5, 5}, {145, 20}, {60, 95}},
                                              {Color(1, 0, 0, 0.9f), Color(0, 1, 0, 0.2f),
                                               Color(0, 0, 1, 0.6f)});
                    }},
        PictureCase{"clipped_big_shadow", 220, 160,
                    [](Canvas& c) {
                        c.draw_style_box({30, 25, 150, 100},
                                         style(Color(0.2f, 0.05f, 0.3f, 0.9f), 30, 8, 26, {4, 6}));
                        // The clip spans columns 40 to 160 and rows 0 to 90, while the circle
                        // reaches from row 20 to row 140, so its lower part is cut away.
                        c.push_clip({40, 0, 120, 90});
                        c.draw_circle({100, 80}, 60, Color(1, 1, 1, 0.4f));
                        c.pop_clip();
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Straight colours, the sum undone pixel by pixel: round(c * 255 / a), at
// most 255, alpha kept (255 for a picture its shapes cover), in ARGB8888 or
// with red and blue swapped.
uint32_t straight(uint32_t v, bool opaque, bool argb) {
    // A covered picture has its alpha byte ignored: dividing by 255 gives each channel back
    // unchanged.
    const uint32_t a = opaque ? 255 : v >> 24;
    // A clear pixel loses the colour left under it, and the division below never sees zero.
    if (a == 0) return 0;
    // Adding half of a rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // matters when a channel exceeds its alpha, as 200 at alpha 100 would give 510.
    auto c = [&](int sh) { return std::min(255u, (((v >> sh) & 255) * 255 + a / 2) / a); };
    return argb ? a << 24 | c(16) << 16 | c(8) << 8 | c(0) : a << 24 | c(0) << 16 | c(8) << 8 | c(16);
}

struct StraightCase {
    bool opaque, argb;
};

class StraightRows : public ::testing::TestWithParam<StraightCase> {};

// Rows with runs of opaque, clear and one-colour pixels, where they are
// taken four at a time, between lone pixels of every alpha.
TEST_P(StraightRows, AreEachPixelMadeStraight) {
    const auto [opaque, argb] = GetParam();
    // A width of 67 is no multiple of four, so a row cannot be made up of whole groups of four.
    constexpr int W = 67, H = 9;
    std::vector<uint32_t> px(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t i = uint32_t(y * W + x);
            const uint32_t lone = (i * 2654435761u) ^ (i << 7);
            // By column: opaque with varied colour, fully clear, one repeated colour, colour under
            // zero alpha, then scattered values. In a translucent ARGB picture 0x80402010 becomes
            // 0x80804020.
            px[size_t(i)] = x < 12   ? 0xFF000000u | lone
                            : x < 20 ? 0
                            : x < 33 ? 0x80402010u
                            : x < 38 ? lone & 0x00FFFFFFu
                                     : lone;
        }
    std::vector<uint32_t> want(px.size());
    bool all = true;
    for (size_t i = 0; i < px.size(); ++i) {
        // Worked out before the call, because straighten_rows overwrites px.
        want[i] = straight(px[i], opaque, argb);
        // The expected return value: true when the picture is declared opaque or each alpha is
        // 255. The clear columns make it false for the translucent cases.
        all = all && (opaque || px[i] >> 24 == 255);
    }
    EXPECT_EQ(straighten_rows(px.data(), W, 0, H, opaque, argb), all);
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(px[i], want[i]) << "at " << i % W << "," << i / W;
}

// Every alpha with every channel value, one row an alpha.
TEST(StraightRows, AreRightForEveryAlphaAndValue) {
    std::vector<uint32_t> px(256 * 256);
    // Red counts up, green counts down and blue steps by 7 modulo 256. As 7 is odd, blue too takes
    // all 256 values in a row, so each channel meets each alpha with its full range.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c)
            px[a * 256 + c] = a << 24 | c << 16 | (255 - c) << 8 | (c * 7 & 255);
    std::vector<uint32_t> want(px.size());
    for (size_t i = 0; i < px.size(); ++i) want[i] = straight(px[i], false, true);
    straighten_rows(px.data(), 256, 0, 256, false, true);
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(px[i], want[i]) << "alpha " << i / 256 << ", value " << i % 256;
}

INSTANTIATE_TEST_SUITE_P(Formats, StraightRows,
                         ::testing::Values(StraightCase{false, true}, StraightCase{false, false},
                                           StraightCase{true, true}, StraightCase{true, false}),
                         [](const auto& info) {
                             return std::string(info.param.opaque ? "opaque_" : "translucent_") +
                                    (info.param.argb ? "argb" : "abgr");
                         });

}  // namespace
