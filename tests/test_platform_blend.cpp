// The canvas's own blending of text on the software renderer makes the
// bytes SDL's software renderer makes for the same triangles.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/software_blend.h"

namespace {

constexpr int W = 160, H = 90;
// A texture like an atlas page: glyph-like boxes of white at every
// coverage, and a coloured one with varied alpha.
constexpr int TW = 64, TH = 64;

std::vector<uint32_t> texels() {
    std::vector<uint32_t> t(size_t(TW) * TH);
    for (int y = 0; y < TH; ++y)
        for (int x = 0; x < TW; ++x) {
            const uint32_t a = uint32_t(x * 4 + y * 7) & 255;
            const uint32_t cover = (x % 9 == 0 || y % 7 == 0) ? 0 : (x + y) % 5 == 0 ? 255 : a;
            t[size_t(y) * TW + x] =
                y < 32 ? cover << 24 | 0xFFFFFF
                       : a << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 3) << 8 | uint32_t(x ^ y);
        }
    return t;
}

struct Quad {
    float x, y;            // top-left corner on the surface
    int sx, sy, w, h;      // the part of the texture
    float dw = 0, dh = 0;  // the size drawn, if not its own
};

struct BlendCase {
    const char* name;
    Uint32 format;
    SDL_Color col;
    SDL_Rect clip;
    std::vector<Quad> quads;
};

std::vector<SDL_Vertex> vertices(const std::vector<Quad>& quads, SDL_Color col,
                                 std::vector<int>& idx) {
    std::vector<SDL_Vertex> v;
    for (const Quad& q : quads) {
        const int base = int(v.size());
        const float u0 = float(q.sx) / TW, v0 = float(q.sy) / TH;
        const float u1 = float(q.sx + q.w) / TW, v1 = float(q.sy + q.h) / TH;
        const float w = q.dw > 0 ? q.dw : float(q.w), h = q.dh > 0 ? q.dh : float(q.h);
        v.push_back({{q.x, q.y}, col, {u0, v0}});
        v.push_back({{q.x + w, q.y}, col, {u1, v0}});
        v.push_back({{q.x + w, q.y + h}, col, {u1, v1}});
        v.push_back({{q.x, q.y + h}, col, {u0, v1}});
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    return v;
}

SDL_Surface* background(Uint32 format) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, format);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + x] =
                uint32_t((x * 37 + y) & 255) << 24 | uint32_t(x * 3 & 255) << 16 |
                uint32_t(y * 5 & 255) << 8 | uint32_t((x + y) * 2 & 255);
    return s;
}

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class OwnBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(OwnBlend, MakesTheBytesOfSdlsSoftwareRenderer) {
    const BlendCase& c = GetParam();
    const std::vector<uint32_t> tex_px = texels();
    std::vector<int> idx;
    const std::vector<SDL_Vertex> v = vertices(c.quads, c.col, idx);

    SDL_Surface* by_sdl = background(c.format);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(by_sdl);
    ASSERT_TRUE(r);
    SDL_Texture* tex =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, TW, TH);
    SDL_UpdateTexture(tex, nullptr, tex_px.data(), TW * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);  // as the canvas's
    SDL_RenderSetClipRect(r, &c.clip);
    SDL_RenderGeometry(r, tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
    SDL_RenderFlush(r);

    SDL_Surface* own = background(c.format);
    std::vector<QuadCopy> copies;
    ASSERT_TRUE(quad_copies(v.data(), idx.data(), int(idx.size()), TW, TH, W, H, c.clip, copies));
    ASSERT_TRUE(blend_quad_copies(own, c.clip, tex_px.data(), TW * 4, TW, TH, copies));

    // XRGB's padding byte is no part of the picture.
    const uint32_t mask = SDL_ISPIXELFORMAT_ALPHA(c.format) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * size_t(own->pitch / 4) + x;
            const uint32_t a = static_cast<uint32_t*>(by_sdl->pixels)[i];
            const uint32_t b = static_cast<uint32_t*>(own->pixels)[i];
            if ((a ^ b) & mask && differ++ == 0) first_x = x, first_y = y;
        }
    EXPECT_EQ(differ, 0) << "first at " << first_x << "," << first_y;
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(by_sdl);
    SDL_FreeSurface(own);
}

const SDL_Rect ALL{0, 0, W, H};
const std::vector<Quad> GLYPHS = {{10, 10, 0, 0, 20, 24},
                                  {28, 12, 20, 2, 18, 26},
                                  {60, 40, 40, 0, 24, 30},
                                  {90, 30, 0, 34, 40, 30}};
// Half off every edge, and at fractional positions (SDL truncates them).
const std::vector<Quad> EDGES = {{-8, 20, 0, 0, 20, 24},        {150, 5, 20, 2, 18, 26},
                                 {40, -10, 40, 0, 24, 30},      {70, 80, 0, 34, 40, 30},
                                 {12.5f, 50.25f, 3, 5, 30, 20}, {-0.5f, -0.5f, 1, 1, 9, 9}};

// Drawn a little smaller or larger than rasterised, at the fractional
// positions of centred text (SDL truncates their corners and stretches);
// and past the surface's edges, where any clip may cut them.
const std::vector<Quad> STRETCHED = {{61.392f, 20, 0, 0, 20, 24, 19.9999f, 24},
                                     {12.3f, 40.7f, 20, 2, 18, 26, 23.5f, 20},
                                     {100, 50, 40, 0, 24, 30, 12, 33}};
const std::vector<Quad> STRETCHED_PAST = {{-6.5f, 30, 0, 0, 20, 24, 25, 24},
                                          {145, -4, 40, 0, 24, 30, 19.9999f, 30}};

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnBlend,
    ::testing::Values(
        BlendCase{"white_xrgb", SDL_PIXELFORMAT_RGB888, {255, 255, 255, 255}, ALL, GLYPHS},
        BlendCase{"white_argb", SDL_PIXELFORMAT_ARGB8888, {255, 255, 255, 255}, ALL, GLYPHS},
        BlendCase{"black_outline_xrgb", SDL_PIXELFORMAT_RGB888, {0, 0, 0, 255}, ALL, GLYPHS},
        BlendCase{"tinted_argb", SDL_PIXELFORMAT_ARGB8888, {255, 200, 40, 255}, ALL, GLYPHS},
        BlendCase{"faded_xrgb", SDL_PIXELFORMAT_RGB888, {255, 255, 255, 90}, ALL, GLYPHS},
        BlendCase{"tinted_faded_argb", SDL_PIXELFORMAT_ARGB8888, {30, 160, 90, 200}, ALL, GLYPHS},
        BlendCase{"edges_xrgb", SDL_PIXELFORMAT_RGB888, {250, 250, 250, 255}, ALL, EDGES},
        BlendCase{"clipped_argb",
                  SDL_PIXELFORMAT_ARGB8888,
                  {255, 255, 255, 255},
                  {20, 15, 70, 40},
                  GLYPHS},
        BlendCase{"clipped_tinted_xrgb",
                  SDL_PIXELFORMAT_RGB888,
                  {120, 20, 220, 180},
                  {35, 25, 100, 50},
                  EDGES},
        BlendCase{"stretched_xrgb", SDL_PIXELFORMAT_RGB888, {255, 255, 255, 255}, ALL, STRETCHED},
        BlendCase{
            "stretched_faded_argb", SDL_PIXELFORMAT_ARGB8888, {255, 230, 140, 230}, ALL, STRETCHED},
        BlendCase{"stretched_past_clipped_xrgb",
                  SDL_PIXELFORMAT_RGB888,
                  {0, 0, 0, 255},
                  {0, 0, 150, 60},
                  STRETCHED_PAST}),
    [](const auto& info) { return std::string(info.param.name); });

// What SDL draws otherwise is left to SDL.
TEST(OwnBlend, LeavesTurnedAndCutStretchedCopiesToSdl) {
    const SDL_Color white{255, 255, 255, 255};
    std::vector<QuadCopy> copies;
    std::vector<int> idx;
    const std::vector<SDL_Vertex> upright = vertices({{10, 10, 0, 0, 20, 24}}, white, idx);
    std::vector<SDL_Vertex> stretched = upright, turned = upright;
    stretched[1].position.x += 5, stretched[2].position.x += 5;
    // Stretched and cut by the clip inside the surface: SDL stretches only
    // the part it keeps.
    const SDL_Rect cut{0, 0, 30, H};
    EXPECT_FALSE(quad_copies(stretched.data(), idx.data(), 6, TW, TH, W, H, cut, copies));
    EXPECT_TRUE(quad_copies(stretched.data(), idx.data(), 6, TW, TH, W, H, ALL, copies));
    turned[1].position = {30, 14};  // no longer upright
    EXPECT_FALSE(quad_copies(turned.data(), idx.data(), 6, TW, TH, W, H, ALL, copies));
    // A lone triangle.
    EXPECT_FALSE(quad_copies(upright.data(), idx.data(), 3, TW, TH, W, H, ALL, copies));
    ASSERT_TRUE(quad_copies(upright.data(), idx.data(), 6, TW, TH, W, H, ALL, copies));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].dst.x, 10);
    EXPECT_EQ(copies[0].dst.w, 20);
}

// Pictures go into the software renderer's layout as SDL converts them,
// whatever their width (four pixels at a time, then one by one).
TEST(OwnBlend, ConvertsPicturesAsSdlDoes) {
    for (int w : {1, 3, 4, 7, 33}) {
        const int h = 3, pitch = w * 4 + 8;
        std::vector<uint8_t> rgba(size_t(pitch) * h);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37 + i / 7);
        std::vector<uint8_t> ours(size_t(w) * 4 * h), sdl(ours.size());
        rgba_to_argb(rgba.data(), pitch, ours.data(), w * 4, w, h);
        ASSERT_EQ(SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), pitch,
                                    SDL_PIXELFORMAT_ARGB8888, sdl.data(), w * 4),
                  0);
        EXPECT_EQ(ours, sdl) << w << " wide";
    }
}

}  // namespace
