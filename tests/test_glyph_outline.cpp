// Outlined glyphs: the dilation gives, byte for byte, what the plain rule
// gives tap by tap (every pixel the most of coverage times the disc's weight
// over the whole disc, out-of-box taps counting as nothing), for the font's
// glyphs and for made-up coverage that real glyphs rarely have (noise, lone
// pixels, full blocks, nothing at all); and outlined text drawn glyph by
// glyph holds in its atlas exactly the bitmaps made alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/canvas_geom.h"
#include "engine/font.h"
#include "engine/font_impl.h"

namespace {

std::vector<unsigned char> reference(const std::vector<unsigned char>& cov, int gw, int gh, int R) {
    if (R == 0) return cov;
    const int w = gw + 2 * R, h = gh + 2 * R, reach = R + 1;
    std::vector<unsigned char> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float best = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x - R + dx, sy = y - R + dy;
                    if (sx < 0 || sy < 0 || sx >= gw || sy >= gh) continue;
                    const float d = std::sqrt(float(dx * dx + dy * dy));
                    const float wgt = std::clamp(float(R) + 0.5f - d, 0.0f, 1.0f);
                    best = std::max(best, cov[size_t(sy) * size_t(gw) + size_t(sx)] * wgt);
                }
            out[size_t(y) * size_t(w) + size_t(x)] = (unsigned char)(best + 0.5f);
        }
    return out;
}

// Where two bitmaps first differ, for the failure message.
std::string first_difference(const std::vector<unsigned char>& got,
                             const std::vector<unsigned char>& want, int w) {
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " against " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "at (" + std::to_string(int(i) % w) + ", " + std::to_string(int(i) / w) +
                   "): " + std::to_string(got[i]) + " against " + std::to_string(want[i]);
    return "";
}

struct FontCase {
    int px, outline;
    const char* text;
};

class OutlinedGlyphs : public testing::TestWithParam<FontCase> {};

TEST_P(OutlinedGlyphs, SameBytesAsTapByTap) {
    const FontCase c = GetParam();
    FontPtr font =
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
    ASSERT_TRUE(font->loaded());
    FontImpl& f = *font->impl();
    for (const char* ch = c.text; *ch; ++ch) {
        const int g = f.glyph_index(uint32_t(*ch));
        const GlyphBitmap b = FontImpl::make_bitmap(f.info, g, c.px, c.outline);
        const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, float(c.px));
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&f.info, g, scale, scale, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw <= 0 || gh <= 0) {
            EXPECT_TRUE(b.px.empty()) << "'" << *ch << "'";
            continue;
        }
        std::vector<unsigned char> cov(size_t(gw) * size_t(gh));
        stbtt_MakeGlyphBitmap(&f.info, cov.data(), gw, gh, gw, scale, scale, g);
        EXPECT_EQ(b.w, gw + 2 * c.outline);
        EXPECT_EQ(b.h, gh + 2 * c.outline);
        EXPECT_EQ(first_difference(b.px, reference(cov, gw, gh, c.outline), b.w), "")
            << "'" << *ch << "'";
    }
}

// Round, thin, with holes, touching strokes, and a space (no bitmap); sizes
// and outlines of the game's texts (the menu title: 68 px and 9) and the
// ends of the range (outline 1 and the largest allowed).
INSTANTIATE_TEST_SUITE_P(Font, OutlinedGlyphs,
                         testing::Values(FontCase{68, 9, "GRABLETON"}, FontCase{68, 0, "Og"},
                                         FontCase{14, 1, "Oil.B8 &"}, FontCase{30, 2, "Oil.B8 &"},
                                         FontCase{92, 12, "Wo8"}, FontCase{44, 5, "@%i"},
                                         FontCase{24, FontImpl::MAX_OUTLINE, "Bi"}));

struct MadeUp {
    const char* name;
    int gw, gh, outline;
};

// Coverage the font rarely makes: every byte value at random, lone pixels
// of several values, a full block, a one-pixel line, and nothing at all.
std::vector<unsigned char> made_up(const MadeUp& m) {
    std::vector<unsigned char> cov(size_t(m.gw) * size_t(m.gh), 0);
    const std::string name = m.name;
    std::mt19937 rng(7);
    for (size_t i = 0; i < cov.size(); ++i) {
        if (name == "noise") cov[i] = (unsigned char)(rng() & 0xFF);
        if (name == "sparse") cov[i] = rng() % 9 == 0 ? (unsigned char)(rng() & 0xFF) : 0;
        if (name == "block" || name == "line") cov[i] = 255;
    }
    if (name == "dots") {
        cov[0] = 255;
        cov[cov.size() / 2] = 1;
        cov[cov.size() - 1] = 128;
    }
    return cov;
}

class DilatedCoverage : public testing::TestWithParam<MadeUp> {};

TEST_P(DilatedCoverage, SameBytesAsTapByTap) {
    const MadeUp m = GetParam();
    const std::vector<unsigned char> cov = made_up(m);
    const std::vector<unsigned char> got = FontImpl::dilate(cov.data(), m.gw, m.gh, m.outline);
    EXPECT_EQ(first_difference(got, reference(cov, m.gw, m.gh, m.outline), m.gw + 2 * m.outline),
              "");
    if (std::string(m.name) == "empty")
        EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](unsigned char v) { return v == 0; }));
    else
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](unsigned char v) { return v > 0; }));
}

INSTANTIATE_TEST_SUITE_P(Coverage, DilatedCoverage,
                         testing::Values(MadeUp{"noise", 23, 17, 1}, MadeUp{"noise", 40, 31, 3},
                                         MadeUp{"noise", 9, 50, 8}, MadeUp{"sparse", 37, 29, 2},
                                         MadeUp{"sparse", 61, 45, 9},
                                         MadeUp{"sparse", 20, 20, FontImpl::MAX_OUTLINE},
                                         MadeUp{"dots", 31, 27, 1}, MadeUp{"dots", 31, 27, 6},
                                         MadeUp{"dots", 1, 1, 4}, MadeUp{"block", 12, 8, 5},
                                         MadeUp{"line", 1, 40, 3}, MadeUp{"line", 70, 1, 11},
                                         MadeUp{"empty", 19, 13, 4}),
                         [](const testing::TestParamInfo<MadeUp>& i) {
                             return std::string(i.param.name) + "_" + std::to_string(i.param.gw) +
                                    "x" + std::to_string(i.param.gh) + "_r" +
                                    std::to_string(i.param.outline);
                         });

// Outlined text asks for its outlines first and its fills after them (the
// fills from the coverage the outlines were made from); the pages hold each
// glyph's bitmap as made on its own.
TEST(OutlinedText, AtlasHoldsEveryGlyphAsMadeAlone) {
    FontPtr font =
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
    ASSERT_TRUE(font->loaded());
    FontImpl& f = *font->impl();
    GeometryCanvas canvas;
    for (int frame = 0; frame < 2; ++frame) {
        canvas.begin_frame(1280, 720);
        // Letters shared by the two texts, a size of each, and (second
        // frame) a text without an outline whose glyphs the first made.
        canvas.draw_text(*font, {40, 200}, "Tavvin won a BEAR!", 61, Color::white(), 8,
                         Color(0.5f, 0.1f, 0.4f));
        canvas.draw_text(*font, {40, 400}, frame == 0 ? "Teddy & Bunny" : "Tavvin won",
                         frame == 0 ? 33 : 61, Color::white(), frame == 0 ? 5 : 0, Color::black());
        canvas.end_frame();
    }
    std::vector<uint64_t> keys;
    for (const auto& p : f.pages)
        if (p) keys.insert(keys.end(), p->keys.begin(), p->keys.end());
    int plain = 0, outlined = 0;
    for (uint64_t k : keys) {
        const int g = int(k >> 24), px = int((k >> 8) & 0xFFFF), R = int(k & 0xFF);
        (R > 0 ? outlined : plain) += 1;
        const GlyphBitmap want = FontImpl::make_bitmap(f.info, g, px, R);
        const GlyphSlot& s = f.glyph(g, px, R);
        ASSERT_GE(s.page, 0);
        ASSERT_EQ(s.aw, want.w + 2);
        ASSERT_EQ(s.ah, want.h + 2);
        std::vector<unsigned char> got;
        for (int y = 0; y < want.h; ++y) {
            const uint8_t* row = f.pages[size_t(s.page)]->pixels->row(s.ay + 1 + y) + s.ax + 1;
            got.insert(got.end(), row, row + want.w);
        }
        EXPECT_EQ(first_difference(got, want.px, want.w), "")
            << "glyph " << g << " at " << px << " px, outline " << R;
    }
    EXPECT_GT(plain, 10);
    EXPECT_GT(outlined, 10);
}

}  // namespace
