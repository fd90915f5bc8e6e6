// Kept pictures read from an earlier run's files have the bytes of pictures
// made afresh, and a shape that differs in anything is made, never read.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/canvas_geom.h"
#include "engine/picture_cache.h"
#include "platform/canvas_sdl.h"
#include "support/box_style.h"
#include "support/pixel_difference.h"
#include "support/temp_dir.h"

namespace {

struct Frame {
    Image img;
    int kept = 0;  // kept pictures drawn
    uint64_t from_cache = 0;
};

// One first frame of a window's canvas, reading and writing kept pictures
// in `dir` (none when empty), its writes finished before it returns.
Frame first_frame(const std::string& dir, int w, int h, const std::function<void(Canvas&)>& draw) {
    Frame f;
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surf ? SDL_CreateSoftwareRenderer(surf) : nullptr;
    if (!r) return f;
    {
        SdlCanvas canvas(r, surf);
        canvas.set_keep_first_frame(true);
        PictureCache* cache = dir.empty() ? nullptr : canvas.use_picture_cache(dir);
        GeometryCanvas& g = canvas.begin_frame();
        draw(g);
        for (const auto& cmd : g.commands())
            f.kept += cmd.tex && cmd.tex->source() == "shape picture";
        canvas.submit();
        f.img = canvas.read_pixels();
        f.from_cache = canvas.pictures_from_cache();
        if (cache) cache->flush();
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surf);
    return f;
}

// What a shape may differ in; every one is another picture.
struct Change {
    float dx = 0, shade = 0, radius = 0, taller = 0;
};

// Stripes under translucent pills, an opaque box, a border without a
// middle, and a banner large enough to be made in bands.
void scene(Canvas& c, Change ch = {}) {
    for (int i = 0; i < 16; ++i)
        c.draw_rect({float(i) * 80, 0, 40, VIEW_H}, Color(0.2f + 0.05f * float(i), 0.6f, 0.3f));
    for (int i = 0; i < 6; ++i)
        c.draw_style_box({30.3f + 205 * float(i) + ch.dx, 40.6f, 180, 70 + ch.taller},
                         box_style(Color(0.14f + ch.shade, 0.05f * float(i), 0.24f, 0.78f),
                                   30 + ch.radius, 3, 10, {0, float(i % 3)}));
    c.draw_style_box({100, 160, 300, 120}, box_style(Color(0.95f, 0.75f, 0.2f), 24, 6, 0));
    BoxStyle border = box_style(Color(0, 0, 0, 0), 24, 6, 26);
    border.draw_center = false;
    c.draw_style_box({500, 160, 300, 120}, border);
    c.push_modulate(Color(1, 1, 1, 0.6f));
    c.draw_style_box({80, 330, 1100, 330}, box_style(Color(0.2f, 0.05f, 0.3f, 0.9f), 40, 8, 26));
    c.pop_modulate();
}

}  // namespace

class CachedPictures : public ::testing::TestWithParam<Vec2> {};

TEST_P(CachedPictures, AreTheBytesOfPicturesMadeAfresh) {
    const int w = int(GetParam().x), h = int(GetParam().y);
    TempDir dir;
    const Frame made = first_frame("", w, h, [](Canvas& c) { scene(c); });
    const Frame cold = first_frame(dir.slashed(), w, h, [](Canvas& c) { scene(c); });
    const Frame warm = first_frame(dir.slashed(), w, h, [](Canvas& c) { scene(c); });
    ASSERT_TRUE(made.img.valid() && cold.img.valid() && warm.img.valid());
    EXPECT_GE(made.kept, 9);
    EXPECT_EQ(cold.from_cache, 0u);
    EXPECT_EQ(warm.kept, made.kept);
    EXPECT_EQ(warm.from_cache, uint64_t(made.kept));
    EXPECT_EQ(max_difference(made.img, cold.img), 0);
    EXPECT_EQ(max_difference(made.img, warm.img), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, CachedPictures,
                         ::testing::Values(Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{1000, 900}));

class ChangedShapes : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedShapes, AreMadeRatherThanReadAsTheOnesBefore) {
    TempDir dir;
    first_frame(dir.slashed(), 1280, 720, [](Canvas& c) { scene(c); });
    const Change ch = GetParam();
    const Frame made = first_frame("", 1280, 720, [&](Canvas& c) { scene(c, ch); });
    const Frame after = first_frame(dir.slashed(), 1280, 720, [&](Canvas& c) { scene(c, ch); });
    // Only the unchanged boxes come from the files.
    EXPECT_LE(after.from_cache, 3u);
    EXPECT_EQ(max_difference(made.img, after.img), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedShapes,
                         ::testing::Values(Change{0.25f, 0, 0, 0}, Change{0, 1.0f / 255, 0, 0},
                                           Change{0, 0, 1, 0}, Change{0, 0, 0, 7}));
