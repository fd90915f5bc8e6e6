// Sprites drawn over only the part of their picture that shows: the box
// found in their pixels, and a quad clipped to it that shades every pixel
// the whole one gave any colour, with the same texel under it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/canvas_geom.h"
#include "engine/texture_cache.h"

namespace {

// Tests two ways of filling fewer pixels without changing the picture. For sprites, visible_box
// finds the pixels with any alpha, and a GeometryCanvas with lean fill on clips its quad to them;
// shade rasterises the whole and the trimmed quad in software so that their alphas can be
// compared. For panels, flat_middle finds a one-coloured box in the pixels, and a canvas given
// FakePictures must cover each pixel of the panel's picture once, by a texel or by the flat
// colour. A texture needs its visible box set before it is drawn.
struct Dot {
    int x, y;
    uint8_t a;
};

// Builds a picture from alpha alone: a dot sets the fourth byte of its pixel, so {4, 3} in a
// picture 9 wide writes byte (3 * 9 + 4) * 4 + 3 = 127. There is no bounds check, so dots must lie
// inside, and untouched pixels are expected to start at alpha 0.
Image picture(int w, int h, const std::vector<Dot>& dots) {
    Image img(w, h);
    for (const Dot& d : dots) img.rgba[(size_t(d.y) * size_t(w) + size_t(d.x)) * 4 + 3] = d.a;
    return img;
}

// A texture as the texture cache makes one, its visible box found.
TexturePtr sprite(Image img) {
    // Set before the move, since the texture takes the image over with its box.
    img.visible = visible_box(img);
    return std::make_shared<Texture>(std::move(img));
}

Image opaque(int w, int h) {
    Image img(w, h);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

struct BoxCase {
    const char* name;
    Image img;
    PixelBox want;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class VisibleBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(VisibleBox, HoldsExactlyThePixelsThatShow) {
    EXPECT_EQ(visible_box(GetParam().img), GetParam().want);
}

// Both end pixels count: staggered spans columns 2 to 12 and rows 1 to 7, so it is 11 by 7. An
// alpha of 1 is enough to show.
INSTANTIATE_TEST_SUITE_P(
    Pictures, VisibleBox,
    ::testing::Values(
        BoxCase{"transparent", picture(7, 5, {}), PixelBox{}},
        BoxCase{"invalid", Image{}, PixelBox{}},
        BoxCase{"opaque", opaque(9, 4), PixelBox{0, 0, 9, 4}},
        BoxCase{"one_pixel_middle", picture(9, 7, {{4, 3, 1}}), PixelBox{4, 3, 1, 1}},
        BoxCase{"corners", picture(9, 7, {{0, 0, 9}, {8, 6, 9}}), PixelBox{0, 0, 9, 7}},
        BoxCase{"edges_1px", picture(11, 13, {{0, 5, 3}, {10, 7, 3}, {4, 0, 3}, {6, 12, 3}}),
                PixelBox{0, 0, 11, 13}},
        // The leftmost pixel on a lower row than the rightmost.
        BoxCase{"staggered", picture(15, 9, {{9, 1, 255}, {2, 7, 255}, {12, 4, 40}}),
                PixelBox{2, 1, 11, 7}},
        BoxCase{"one_column", picture(1, 6, {{0, 2, 200}, {0, 3, 1}}), PixelBox{0, 2, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// GL's way with a textured triangle: a pixel is shaded when its centre lies
// inside it and its command's clip, its texel coordinate interpolated from
// the corners, and the picture's alpha read by linear filtering (edges
// clamped). Returns each pixel's alpha, -1 where none is shaded.
std::vector<float> shade(const GeometryCanvas& g, const Image& img, int w, int h) {
    std::vector<float> out(size_t(w) * size_t(h), -1.0f);
    auto alpha = [&](int x, int y) {
        x = std::clamp(x, 0, img.w - 1);
        y = std::clamp(y, 0, img.h - 1);
        return float(img.rgba[(size_t(y) * size_t(img.w) + size_t(x)) * 4 + 3]) / 255.0f;
    };
    const auto& v = g.vertices();
    const auto& idx = g.indices();
    for (const auto& c : g.commands())
        for (uint32_t t = 0; t < c.idx_count; t += 3) {
            const auto& a = v[c.vtx_start + uint32_t(idx[c.idx_start + t])];
            const auto& b = v[c.vtx_start + uint32_t(idx[c.idx_start + t + 1])];
            const auto& d = v[c.vtx_start + uint32_t(idx[c.idx_start + t + 2])];
            // Twice the signed area. Dividing by it makes the weights positive inside for either
            // winding, and a flat triangle is skipped because it would divide by zero.
            const float area = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
            if (area == 0) continue;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    const float wa = ((b.x - px) * (d.y - py) - (d.x - px) * (b.y - py)) / area;
                    const float wb = ((d.x - px) * (a.y - py) - (a.x - px) * (d.y - py)) / area;
                    const float wd = 1 - wa - wb;
                    // Pixels on an edge count as inside, so one on the shared diagonal is written
                    // by both triangles; it is an overwrite and not a blend, so that does no harm.
                    if (wa < 0 || wb < 0 || wd < 0) continue;
                    if (x < c.clip.x || y < c.clip.y || x >= c.clip.x + c.clip.w ||
                        y >= c.clip.y + c.clip.h)
                        continue;
                    // Texel centres lie at half steps, so the 0.5 shift makes a coordinate of 12.5
                    // texels read texel 12 alone.
                    const float s = (wa * a.u + wb * b.u + wd * d.u) * float(img.w) - 0.5f;
                    const float r = (wa * a.v + wb * b.v + wd * d.v) * float(img.h) - 0.5f;
                    // Floor and not a plain cast: at -0.5 the neighbours are -1 and 0 with half
                    // the weight each, where a cast would give 0 and a negative fraction.
                    const int x0 = int(std::floor(s)), y0 = int(std::floor(r));
                    const float fx = s - float(x0), fy = r - float(y0);
                    out[size_t(y) * size_t(w) + size_t(x)] =
                        (alpha(x0, y0) * (1 - fx) + alpha(x0 + 1, y0) * fx) * (1 - fy) +
                        (alpha(x0, y0 + 1) * (1 - fx) + alpha(x0 + 1, y0 + 1) * fx) * fy;
                }
        }
    return out;
}

struct DrawCase {
    const char* name;
    Image img;
    Rect src;  // empty: the whole picture
    float scale, angle;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class TrimmedSprite : public ::testing::TestWithParam<DrawCase> {};

TEST_P(TrimmedSprite, ShadesWhatTheWholeQuadShowed) {
    const DrawCase& k = GetParam();
    const Image& img = k.img;
    const TexturePtr tex = sprite(img);
    const int W = 128, H = 128;  // the corner of a 1280 x 720 window it is drawn in
    auto draw = [&](bool trimmed) {
        GeometryCanvas g;
        g.set_lean_fill(trimmed);
        // Moves the origin near the middle of the area; the rectangle below is centred on it, so
        // the sprite turns about its own centre.
        g.push_transform(Transform2D::translation({64.3f, 61.6f}) * Transform2D::rotation(k.angle));
        const float w = float(k.src.w > 0 ? k.src.w : float(img.w)) * k.scale;
        const float h = float(k.src.h > 0 ? k.src.h : float(img.h)) * k.scale;
        g.draw_texture_rect(tex, Rect{-w / 2, -h / 2, w, h}, Color::white(), k.src);
        return g;
    };
    const GeometryCanvas whole = draw(false), trimmed = draw(true);
    const std::vector<float> a = shade(whole, img, W, H), b = shade(trimmed, img, W, H);
    int shown = 0, shaded_whole = 0, shaded_trimmed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Unshaded is as good as shaded with nothing to show.
        ASSERT_NEAR(std::max(a[i], 0.0f), std::max(b[i], 0.0f), 1e-6f)
            << "pixel " << i % W << "," << i / W;
        shown += a[i] > 0;
        shaded_whole += a[i] >= 0;
        shaded_trimmed += b[i] >= 0;
    }
    // Without a visible pixel the comparison above would pass on two empty results.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shaded_trimmed, shaded_whole);  // the point of it
    // The same corners and texels: the renderer interpolates them alike.
    ASSERT_EQ(trimmed.vertices().size(), whole.vertices().size());
    // Compared byte for byte: trimming may change the clip but not a corner or a texture
    // coordinate, since other corners could round differently when interpolated.
    for (size_t i = 0; i < whole.vertices().size(); ++i)
        EXPECT_EQ(
            std::memcmp(&trimmed.vertices()[i], &whole.vertices()[i], sizeof(whole.vertices()[i])),
            0);
}

// In part_of_picture the source spans columns 3 to 22, so the dot at column 25 is left out and
// only the one at 5, 5 shows.
INSTANTIATE_TEST_SUITE_P(
    Draws, TrimmedSprite,
    ::testing::Values(
        DrawCase{"dot_downscaled", picture(31, 27, {{12, 9, 255}, {13, 10, 128}}), {}, 0.45f, 0.0f},
        DrawCase{
            "dot_upscaled_turned", picture(31, 27, {{12, 9, 255}, {20, 14, 7}}), {}, 2.3f, 0.4f},
        DrawCase{"near_edges_odd", picture(33, 19, {{1, 17, 255}, {30, 2, 90}}), {}, 1.7f, -0.9f},
        DrawCase{"part_of_picture", picture(40, 30, {{5, 5, 255}, {25, 20, 255}}),
                 Rect{3, 2, 20, 21}, 1.9f, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrimmedSprite, NothingDrawnForAPictureWithNothingToShow) {
    const TexturePtr tex = sprite(picture(16, 16, {{3, 3, 255}}));
    GeometryCanvas g;
    g.set_lean_fill(true);
    // The source covers columns and rows 8 to 15 and the dot sits at 3, 3, so nothing is left to
    // draw. The second call takes the whole picture on the same canvas and does draw, so it was
    // the source that made the first one empty.
    g.draw_texture_rect(tex, Rect{10, 10, 64, 64}, Color::white(), Rect{8, 8, 8, 8});
    EXPECT_EQ(g.vertices().size(), 0u);
    g.draw_texture_rect(tex, Rect{10, 10, 64, 64});
    EXPECT_EQ(g.vertices().size(), 4u);
}

TEST(TrimmedSprite, AQuadThatIsNoParallelogramStaysWhole) {
    const TexturePtr tex = sprite(picture(16, 16, {{7, 7, 255}}));
    GeometryCanvas g;
    g.set_lean_fill(true);
    // In a parallelogram both pairs of opposite corners have the same sum; here x gives 10 + 70 =
    // 80 against 60 + 5 = 65, so the clip must stay the full view.
    const Vec2 corners[4] = {{10, 10}, {60, 12}, {70, 70}, {5, 50}};
    g.draw_texture_quad(tex, corners);
    ASSERT_EQ(g.commands().size(), 1u);
    EXPECT_EQ(g.commands()[0].clip, g.view_clip());
}

TEST(TrimmedSprite, TheCacheFindsTheBoxWhenItDecodes) {
    TextureCache cache;
    TexturePtr t = cache.get("assets/sprites/claw_hub.png");
    ASSERT_TRUE(t && t->loaded());
    // Decodes the file a second time, apart from the cache, to have a box to compare with.
    const PixelBox want = visible_box(load_image("assets/sprites/claw_hub.png"));
    EXPECT_EQ(t->visible(), want);
    EXPECT_LT(want.w * want.h, t->width() * t->height());  // the picture has a margin to trim
}

}  // namespace

namespace {

struct FlatCase {
    const char* name;
    int w, h;
    std::vector<PixelBox> paint;  // painted with one value over a ground of another
    PixelBox want;
};

void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.name; }

class FlatMiddle : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatMiddle, IsTheLargestBoxThroughTheMiddleLessItsEdge) {
    const FlatCase& k = GetParam();
    std::vector<uint32_t> px(size_t(k.w) * size_t(k.h), 0x11223344u);
    for (const PixelBox& b : k.paint)
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) px[size_t(y) * size_t(k.w) + size_t(x)] = 7;
    uint32_t v = 0;
    EXPECT_EQ(flat_middle(px.data(), k.w, k.h, v), k.want);
    if (!k.want.empty()) {
        EXPECT_EQ(v, k.paint.empty() ? 0x11223344u : 7u);
    }
}

// The expected box is the largest one less a pixel on each side: in plus the bars hold 21 * 3 = 63
// and 5 * 15 = 75, so {8, 0, 5, 15} wins and shrinks to {9, 1, 3, 13}. In stepped_ends 22 * 7 =
// 154 beats 26 * 5 = 130. A box 2 wide has nothing left once its edge goes.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FlatMiddle,
    ::testing::Values(FlatCase{"all_one_value", 9, 7, {}, PixelBox{1, 1, 7, 5}},
                      FlatCase{"panel", 40, 20, {{3, 2, 30, 15}}, PixelBox{4, 3, 28, 13}},
                      // A plus: its taller bar holds more than its wider one.
                      FlatCase{
                          "plus", 21, 15, {{0, 6, 21, 3}, {8, 0, 5, 15}}, PixelBox{9, 1, 3, 13}},
                      // Rounded ends: neither the widest row nor the tallest column.
                      FlatCase{"stepped_ends",
                               30,
                               11,
                               {{2, 3, 26, 5}, {4, 2, 22, 7}, {10, 1, 10, 9}},
                               PixelBox{5, 3, 20, 5}},
                      FlatCase{"one_pixel_middle", 9, 9, {{4, 4, 1, 1}}, PixelBox{}},
                      FlatCase{"too_small", 2, 8, {}, PixelBox{}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures made as plain textures, with a flat middle given by the test.
struct FakePictures : ShapePictures {
    std::map<uint64_t, TexturePtr> made;
    PixelBox flat;
    TexturePtr find(uint64_t key) override {
        auto it = made.find(key);
        return it == made.end() ? nullptr : it->second;
    }
    // Counts every key as seen, so that a single draw is enough to get a picture made.
    bool seen_before(uint64_t) override { return true; }
    TexturePtr washed(const TexturePtr&, int, int, std::array<uint8_t, 4>,
                      std::array<uint8_t, 3>) override {
        return nullptr;
    }
    // The picture gets no pixels from the geometry, since the test below looks at where texels
    // land and not at their colours. It is kept under its key so that find returns it later.
    TexturePtr make(uint64_t key, int w, int h, const GeometryCanvas&, bool) override {
        return made[key] = std::make_shared<Texture>(Image(w, h));
    }
    bool flat_part(uint64_t, PixelBox& box, std::array<uint8_t, 4>& rgba) override {
        box = flat;
        rgba = {10, 20, 30, 200};
        return true;
    }
};

TEST(FlatMiddle, APanelIsDrawnOnceAtEveryPixelFromItsOwnTexelOrItsMiddleColour) {
    FakePictures pics;
    // Has to lie inside the picture made for the panel; its 70 * 41 = 2870 pixels are counted at
    // the end.
    pics.flat = {13, 9, 70, 41};
    GeometryCanvas g;
    g.set_shape_pictures(&pics);
    g.set_lean_fill(true);
    BoxStyle st;
    st.radius = 12;
    g.draw_style_box(Rect{100.5f, 50, 120, 70}, st);
    ASSERT_EQ(pics.made.size(), 1u);
    const TexturePtr pic = pics.made.begin()->second;
    // Where the picture lies: its texels' pixels, from the textured pieces.
    float X0 = 1e9f, Y0 = 1e9f;
    for (const auto& c : g.commands())
        if (c.tex)
            for (uint32_t i = 0; i < c.vtx_count; ++i) {
                // The smallest corner of the textured pieces is taken as the picture's origin,
                // which holds as long as they reach its left and top edges.
                X0 = std::min(X0, g.vertices()[c.vtx_start + i].x);
                Y0 = std::min(Y0, g.vertices()[c.vtx_start + i].y);
            }
    const int w = pic->width(), h = pic->height();
    int flat_px = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = X0 + float(x) + 0.5f, py = Y0 + float(y) + 0.5f;
            int covered = 0;  // every piece is an upright quad of four corners
            for (const auto& c : g.commands())
                for (uint32_t q = 0; q < c.vtx_count; q += 4) {
                    const auto& a = g.vertices()[c.vtx_start + q];
                    const auto& d = g.vertices()[c.vtx_start + q + 2];
                    // Half-open, so a pixel on the seam between two pieces belongs to just one.
                    if (px < a.x || py < a.y || px >= d.x || py >= d.y) continue;
                    ++covered;
                    if (c.tex) {
                        const float u = a.u + (px - a.x) / (d.x - a.x) * (d.u - a.u);
                        const float v = a.v + (py - a.y) / (d.y - a.y) * (d.v - a.v);
                        // One texel per pixel: the coordinate must hit the centre of the texel in
                        // the pixel's own column and row.
                        EXPECT_NEAR(u * float(w), float(x) + 0.5f, 1e-3f);
                        EXPECT_NEAR(v * float(h), float(y) + 0.5f, 1e-3f);
                    } else {
                        ++flat_px;
                        EXPECT_EQ(a.r, 10);
                        EXPECT_EQ(a.a, 200);
                    }
                }
            // Zero would be a hole, and two would blend a translucent panel twice.
            ASSERT_EQ(covered, 1) << x << "," << y;
        }
    EXPECT_EQ(flat_px, pics.flat.w * pics.flat.h);
}

}  // namespace
