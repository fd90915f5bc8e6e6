// TextureCache: one decode per picture for everyone who shows it, small
// copies scaled once, pixels that come back after a renderer dropped them.
#include <gtest/gtest.h>

#include <thread>

#include "engine/image.h"
#include "engine/texture_cache.h"

namespace {

const std::string BG = "assets/machines/bg_holiday.jpg";  // 1280 x 720
const std::string BEAR = "assets/sprites/bear.png";

TEST(TextureCache, OnePictureForEveryoneWhileItIsHeld) {
    TextureCache cache;
    TexturePtr a = cache.get(BEAR), b = cache.get(BEAR);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.decodes(), 1);
    EXPECT_TRUE(a->loaded());
    a.reset();
    b.reset();
    TexturePtr c = cache.get(BEAR);
    EXPECT_EQ(cache.decodes(), 2) << "nobody held it: decoded again";
}

TEST(TextureCache, PrefetchedPicturesAreDecodedOnce) {
    TextureCache cache;
    cache.prefetch({BG, BEAR});
    cache.prefetch({BG});  // already on its way
    cache.wait_idle();
    TexturePtr bg = cache.get(BG), bear = cache.get(BEAR);
    EXPECT_EQ(cache.decodes(), 2);
    EXPECT_EQ(bg->width(), 1280);
    EXPECT_EQ(bg->height(), 720);
}

TEST(TextureCache, ScaledCopiesCoverTheirBoxWithTheirOwnShape) {
    TextureCache cache;
    TexturePtr full = cache.get(BG);
    TexturePtr thumb = cache.get_scaled(BG, 168, 248);
    EXPECT_NE(full, thumb);
    EXPECT_EQ(thumb->height(), 248) << "the height limits a wide picture";
    EXPECT_NEAR(float(thumb->width()), 248.0f * 1280 / 720, 1.0f);
    EXPECT_EQ(cache.get_scaled(BG, 168, 248), thumb);
    // Never scaled up.
    EXPECT_EQ(cache.get_scaled(BG, 4000, 10)->width(), 1280);
}

TEST(TextureCache, PicturesComeWithTheirEdgesBledAsTheRendererWouldBleedThem) {
    // Decoded on a loader thread with the colours under transparent pixels
    // already filled in, so the renderer's first upload is a plain copy.
    TextureCache cache;
    cache.prefetch({BEAR});
    TexturePtr bear = cache.get(BEAR);
    const Image& img = bear->image();
    ASSERT_TRUE(img.edges_bled);
    Image raw = load_image(BEAR);
    ASSERT_FALSE(raw.edges_bled);
    Image expected = raw;
    bleed_edges(expected.rgba.data(), expected.w, expected.h);
    EXPECT_NE(raw.rgba, expected.rgba) << "the sprite has transparent pixels to fill";
    EXPECT_EQ(img.rgba, expected.rgba);
    // An opaque picture is left as it was.
    EXPECT_EQ(cache.get(BG)->image().rgba, load_image(BG).rgba);
}

TEST(TextureCache, DroppedPixelsComeBackFromTheFile) {
    TextureCache cache;
    TexturePtr t = cache.get_scaled(BEAR, 60, 60);
    const Image before = t->image();
    t->release_pixels();
    EXPECT_TRUE(t->pixels_released());
    EXPECT_EQ(t->width(), before.w) << "the size stays";
    EXPECT_EQ(t->image().rgba, before.rgba) << "decoded and scaled again, the same";
}

TEST(TextureCache, LaterPicturesFillInWhenPumped) {
    TextureCache cache;
    TexturePtr t = cache.get_later(BG, 168, 248);
    TexturePtr missing = cache.get_later("assets/no_such_picture.png");
    cache.pump(true);
    EXPECT_EQ(t->height(), 248) << "the same texture, now with its pixels";
    EXPECT_TRUE(t->image().valid());
    EXPECT_EQ(cache.get_scaled(BG, 168, 248), t);
    EXPECT_FALSE(missing->loaded());
    EXPECT_GT(missing->width(), 0) << "the placeholder's pixels";
    EXPECT_EQ(cache.decodes(), 2);
}

// The first frame waits for the small copies only and shows only them: a
// full-size picture already decoded by then comes in with the next pump.
TEST(TextureCache, WaitingForTheSmallHandsOverOnlyTheSmall) {
    TextureCache cache;
    TexturePtr small = cache.get_later(BG, 168, 248);
    TexturePtr large = cache.get_later(BEAR);
    cache.wait_idle();
    cache.wait_small();
    EXPECT_EQ(small->height(), 248);
    EXPECT_EQ(large->width(), 0) << "decoded, but not yet handed over";
    cache.pump();
    EXPECT_GT(large->width(), 0);
}

// Until the first picture is shown, full-size pictures wait to be decoded;
// the small copies it shows do not, and whoever waits for a full-size one
// lets go of the hold instead of waiting for ever.
struct HeldWait {
    const char* name;
    void (*wait)(TextureCache&, TexturePtr& large);
};

class HeldLargePictures : public ::testing::TestWithParam<HeldWait> {};

TEST_P(HeldLargePictures, SmallCopiesComeAndAWaitLetsGoOfTheHold) {
    TextureCache cache;
    cache.hold_large(true);
    TexturePtr large = cache.get_later(BEAR);
    TexturePtr small = cache.get_later(BG, 168, 248);
    cache.wait_small();
    EXPECT_EQ(small->height(), 248);
    GetParam().wait(cache, large);
    EXPECT_GT(large->width(), 0);
    EXPECT_TRUE(large->image().valid());
}

INSTANTIATE_TEST_SUITE_P(
    TextureCache, HeldLargePictures,
    ::testing::Values(
        HeldWait{"get", [](TextureCache& c, TexturePtr& t) { t = c.get(BEAR); }},
        HeldWait{"pump_waiting", [](TextureCache& c, TexturePtr&) { c.pump(true); }},
        HeldWait{"wait_idle", [](TextureCache& c, TexturePtr&) {
                     c.wait_idle();
                     c.pump();
                 }},
        HeldWait{"ready", [](TextureCache& c, TexturePtr&) {
                     while (!c.ready({BEAR})) std::this_thread::yield();
                     c.pump();
                 }},
        HeldWait{"released", [](TextureCache& c, TexturePtr&) {
                     c.hold_large(false);
                     c.pump(true);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Transparent pixels take their neighbours' colours on the loader threads,
// the very bytes the upload would otherwise have made on the frame's way.
TEST(TextureCache, PicturesComeWithTheirEdgesBled) {
    Image raw = decode_image(BEAR);
    ASSERT_TRUE(raw.valid());
    Image bled = raw;
    bleed_edges(bled);
    ASSERT_NE(bled.rgba, raw.rgba) << "the sprite has edges to bleed";
    TextureCache cache;
    TexturePtr later = cache.get_later(BEAR);
    cache.pump(true);
    EXPECT_TRUE(later->image().edges_bled);
    EXPECT_EQ(later->image().rgba, bled.rgba);
    TextureCache now;
    EXPECT_EQ(now.get(BEAR)->image().rgba, bled.rgba);
}

TEST(BleedEdges, TransparentPixelsTakeTheirOpaqueNeighboursColour) {
    Image img(4, 1);  // red, transparent, transparent, blue at half opacity
    img.set_pixel(0, 0, Color(1, 0, 0));
    img.set_pixel(3, 0, Color(0, 0, 1, 0.5f));
    bleed_edges(img);
    EXPECT_TRUE(img.edges_bled);
    const auto px = [&](int x) {
        const uint8_t* p = &img.rgba[size_t(x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(1), (std::vector<int>{255, 0, 0, 0}));
    EXPECT_EQ(px(2), (std::vector<int>{0, 0, 255, 0}));
    EXPECT_EQ(px(0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(px(3)[3], 128) << "opacity untouched";
}

TEST(TextureCache, MissingFileGivesThePlaceholder) {
    TextureCache cache;
    TexturePtr t = cache.get("assets/no_such_picture.png");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->loaded());
    EXPECT_GT(t->width(), 0);
}

TEST(ScaledToCover, AveragesByOpacity) {
    // Opaque red beside transparent blue: half as opaque, but still red.
    Image img(2, 2);
    for (int y = 0; y < 2; ++y) {
        img.set_pixel(0, y, Color(1, 0, 0, 1));
        img.set_pixel(1, y, Color(0, 0, 1, 0));
    }
    Image one = scaled_to_cover(img, 1, 1);
    ASSERT_EQ(one.w, 1);
    ASSERT_EQ(one.h, 1);
    EXPECT_EQ(one.rgba[0], 255);
    EXPECT_EQ(one.rgba[2], 0);
    EXPECT_NEAR(one.rgba[3], 128, 1);
}

}  // namespace
