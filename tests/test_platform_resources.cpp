// Images and fonts from files: good ones load, and a missing or undecodable
// file gives one warning naming its path and a placeholder, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "platform/offscreen.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Loads good and broken images and fonts and checks what comes back, how many warnings were logged
// and that the result can still be drawn. ResourceFiles supplies a temporary folder and a way to
// write bytes into it; BadImage and BadFont add a parameter that is either the word "missing" or
// the contents of the bad file. Warnings collects log lines from its construction to its
// destruction, so it has to exist before the load it watches. The remaining tests cover pixel
// edits, font measures and path lookup.
struct Warnings {
    std::vector<std::string> lines;
    Warnings() {
        // The sink captures this, so the object has to stay where it was made for as long as the
        // sink is installed.
        set_log_sink([this](bool w, const std::string& s) {
            if (w) lines.push_back(s);
        });
    }
    // Without this the sink would go on pushing into a destroyed vector. It installs an empty sink
    // and does not bring back an earlier one.
    ~Warnings() { set_log_sink({}); }
};

class ResourceFiles : public ::testing::Test {
protected:
    // Must stay declared before dir, which is initialised from it; members are built in
    // declaration order.
    TempDir tmp{"grabbleton_res"};
    std::string dir = tmp.path();
    std::string write(const std::string& name, const std::string& bytes) {
        std::string p = dir + "/" + name;
        // Binary mode and an explicit byte count keep zero bytes and line ends exactly as the case
        // gives them.
        FILE* f = fopen(p.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return p;
    }
};

TEST_F(ResourceFiles, PngRoundTripKeepsPixelsAndSize) {
    Image img(5, 3);
    img.fill_rect(1, 1, 3, 1, Color(1, 0, 0, 1));
    // Half opacity shows that the alpha channel survives the file as well as the colours.
    img.set_pixel(4, 2, Color(0, 0, 1, 0.5f));
    const std::string p = dir + "/sub/dir/x.png";
    ASSERT_TRUE(write_png(p, img));  // parents are made
    int w = 0, h = 0;
    ASSERT_TRUE(image_size(p, w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    Image back = load_image(p);
    ASSERT_TRUE(back.valid());
    EXPECT_EQ(back.rgba, img.rgba);
    TexturePtr t = load_texture(p);
    EXPECT_TRUE(t->loaded());
    EXPECT_EQ(t->size(), Vec2(5, 3));
}

TEST(ImageOps, FillAndSetAreClippedAndReadBack) {
    Image img(4, 4);
    EXPECT_EQ(img.get_pixel(0, 0), Color::transparent());
    // Starting at -2 with a size of 4, the fill covers -2 to 1 on both axes, so (1, 1) is the last
    // pixel painted and (2, 2) stays clear.
    img.fill_rect(-2, -2, 4, 4, Color::white());  // only the 2 x 2 corner is inside
    EXPECT_EQ(img.get_pixel(1, 1), Color::white());
    EXPECT_EQ(img.get_pixel(2, 2), Color::transparent());
    img.set_pixel(9, 9, Color::white());  // ignored
    EXPECT_EQ(img.get_pixel(9, 9), Color::transparent());
    Texture t(img);
    uint64_t v = t.version();
    // New pixels may change the size, and the version has to rise so that a holder of the texture
    // can tell its content changed.
    t.update(Image(8, 2));
    EXPECT_GT(t.version(), v);
    EXPECT_EQ(t.width(), 8);
    EXPECT_NE(Texture(Image(1, 1)).id(), t.id());
}

class BadImage : public ResourceFiles, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadImage, OneWarningNamingThePathAndAPlaceholder) {
    // "missing" selects a path that is never written; any other parameter becomes the file's
    // bytes.
    std::string path = GetParam() == "missing" ? dir + "/nope.png" : write("bad.png", GetParam());
    Warnings w;
    TexturePtr t = load_texture(path);
    TexturePtr again = load_texture(path);  // asked twice, warned once
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->loaded());
    EXPECT_GT(t->width(), 0);
    EXPECT_GT(t->height(), 0);
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find(path), std::string::npos) << w.lines[0];
    // The placeholder draws as a neutral grey.
    Image shot = render_offscreen(128, 72, [&](Canvas& c) {
        // Stretched over the whole view, so the centre pixel read below is sure to lie on the
        // placeholder.
        c.draw_texture_rect(t, {0, 0, VIEW_W, VIEW_H});
    });
    ASSERT_TRUE(shot.valid());
    Color mid = shot.get_pixel(64, 36);
    EXPECT_NEAR(mid.r, mid.g, 0.02);
    EXPECT_NEAR(mid.g, mid.b, 0.02);
    // Near-equal channels make it grey; these two bounds rule out black and white.
    EXPECT_GT(mid.r, 0.4);
    EXPECT_LT(mid.r, 0.9);
}

// The PNG case passes its length, 16, because a string built from the bare literal would end at
// the first zero byte.
INSTANTIATE_TEST_SUITE_P(ResourceFiles, BadImage,
                         ::testing::Values(std::string("missing"), std::string(""),
                                           std::string("not an image at all"),
                                           std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                                           std::string("\xFF\xD8\xFF\xE0 truncated jpeg")));

class BadFont : public ResourceFiles, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadFont, OneWarningAndAFontThatStillMeasuresAndDraws) {
    std::string path = GetParam() == "missing" ? dir + "/nope.ttf" : write("bad.ttf", GetParam());
    Warnings w;
    FontPtr f = Font::load(path);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->loaded());
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find(path), std::string::npos) << w.lines[0];
    Vec2 m = f->measure("SCORE 10", 40);
    EXPECT_GT(m.x, 0);
    EXPECT_GT(m.y, 0);
    // The fallback has measures but claims no glyphs, so a caller can tell it from a real font.
    EXPECT_FALSE(f->has_glyphs("A"));
    // The outline width of 6 sends the outlined text through the fallback too.
    Image shot = render_offscreen(320, 180, [&](Canvas& c) {
        c.draw_text(*f, {10, 100}, "SCORE", 60, Color::white(), 6, Color::black());
    });
    EXPECT_TRUE(shot.valid());
}

// The last case starts with a zero byte, so it needs its length of 12 spelled out.
INSTANTIATE_TEST_SUITE_P(ResourceFiles, BadFont,
                         ::testing::Values(std::string("missing"), std::string(""),
                                           std::string("definitely not a font"),
                                           std::string("\0\1\0\0\0\0\0\0\0\0\0\0", 12)));

TEST(FontFile, TheGameFontMeasuresConsistently) {
    FontPtr f =
        Font::load(std::string(GRABBLETON_SOURCE_DIR) + "/assets/fonts/LilitaOne-Regular.ttf");
    ASSERT_TRUE(f->loaded());
    EXPECT_TRUE(f->has_glyphs("Tavvin's TWO IN ONE!"));
    Vec2 a = f->measure("Hello", 20), b = f->measure("Hello", 40);
    // Width scales linearly with the font size.
    EXPECT_NEAR(b.x, a.x * 2, 0.01);
    // The descent counts as a positive distance here: one line's height is the ascent plus the
    // descent.
    EXPECT_NEAR(a.y, f->ascent(20) + f->descent(20), 1e-4);
    EXPECT_GT(f->measure("Hello world", 20).x, a.x);
    EXPECT_FLOAT_EQ(f->measure("", 20).x, 0);
    EXPECT_GE(f->line_height(20), a.y);
}

TEST(ResourcePaths, RelativePathsResolveUnderTheRoot) {
    // ctest sets GRABBLETON_ROOT to the source folder.
    if (!getenv("GRABBLETON_ROOT")) GTEST_SKIP() << "GRABBLETON_ROOT not set";
    EXPECT_TRUE(path_exists("assets/fonts/LilitaOne-Regular.ttf"));
    EXPECT_FALSE(path_exists("assets/fonts/none.ttf"));
    // An absolute path comes back unchanged, without the root in front.
    EXPECT_EQ(resource_path("/abs/x.png"), "/abs/x.png");
    EXPECT_NE(resource_path("assets/x.png").find(getenv("GRABBLETON_ROOT")), std::string::npos);
}

}  // namespace
