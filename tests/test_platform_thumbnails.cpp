// Small copies made ahead by the asset tools: used when they can be trusted,
// and otherwise the picture is scaled at load as before (a hand-edited
// assets folder still shows the right pictures).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/image.h"
#include "engine/texture_cache.h"
#include "engine/thumbnails.h"
#include "support/temp_dir.h"

namespace {

const std::string PIC = "assets/pic.png";
constexpr int W = 10, H = 10;  // asked for; the 40 x 20 picture becomes 20 x 10

// The resource root is read once per process: one folder for every case.
const TempDir& root() {
    static TempDir dir("grabbleton-thumbs");
    static const bool set = [] {
        setenv("GRABBLETON_ROOT", dir.path().c_str(), 1);
        std::filesystem::create_directories(dir.file("assets/thumbs"));
        return true;
    }();
    (void)set;
    return dir;
}

Image picture(int w, int h, int seed) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set_pixel(x, y,
                          Color(float(x) / w, float(y) / h, float((x * y * seed) % 16) / 16, 1));
    return img;
}

// A copy of the right size whose pixels tell it apart from a scaled picture,
// its clear corner not bled.
Image marked(int w, int h) {
    Image img(w, h);
    img.fill_rect(0, 0, w, h, Color(1, 0, 0.5f));
    img.set_pixel(0, 0, Color::transparent());
    return img;
}
Image bled(Image img) {
    bleed_edges(img);
    return img;
}

// OLDER_TOOL: its index line ends after the byte size (the copy is bled at
// load); PICTURE_SIZE_WRONG: the line gives another size than the picture's.
enum class Case {
    GOOD,
    MISSING,
    DAMAGED,
    WRONG_SIZE,
    PICTURE_EDITED,
    UNLISTED,
    OLDER_TOOL,
    PICTURE_SIZE_WRONG
};

struct Row {
    Case c;
    bool copy_used;
    bool crop = false;  // the middle 10 x 10 only
};

class Thumbnails : public ::testing::TestWithParam<Row> {};

TEST_P(Thumbnails, UsedOnlyWhenTrustworthy) {
    const Row row = GetParam();
    const TempDir& dir = root();
    const ThumbRequest req{PIC, W, H, row.crop};
    const int copy_w = row.crop ? W : 2 * W;
    const std::string copy = thumbnails::path_for(req);
    std::filesystem::remove(dir.file(copy));
    ASSERT_TRUE(write_png(dir.file(PIC), picture(40, 20, 1)));
    ASSERT_TRUE(write_png(dir.file(copy), marked(copy_w, H)));
    {
        std::ofstream index(dir.file(thumbnails::INDEX));
        index << "# made by the tool\n";
        const std::string line =
            thumbnails::index_line(req, row.c == Case::PICTURE_SIZE_WRONG ? 30 : 40, 20);
        if (row.c == Case::OLDER_TOOL)
            index << line.substr(0, line.rfind(' ', line.rfind(' ') - 1)) << "\n";
        else if (row.c != Case::UNLISTED)
            index << line << "\n";
    }
    switch (row.c) {
        case Case::MISSING:
            std::filesystem::remove(dir.file(copy));
            break;
        case Case::DAMAGED:
            std::ofstream(dir.file(copy), std::ios::trunc) << "not a PNG";
            break;
        case Case::WRONG_SIZE:
            ASSERT_TRUE(write_png(dir.file(copy), marked(copy_w + 2, H)));
            break;
        case Case::PICTURE_EDITED: {  // repainted by hand after the copy was made, same size
            const auto before = std::filesystem::file_size(dir.file(PIC));
            ASSERT_TRUE(write_png(dir.file(PIC), picture(40, 20, 4)));
            ASSERT_NE(std::filesystem::file_size(dir.file(PIC)), before);
            break;
        }
        default:
            break;
    }
    thumbnails::reload_index();

    // A copy listed as bled is taken as it is.
    const Image expected = !row.copy_used              ? bled(scaled_for(decode_image(PIC), req))
                           : row.c == Case::OLDER_TOOL ? bled(marked(copy_w, H))
                                                       : marked(copy_w, H);
    EXPECT_EQ(expected.w, copy_w);
    TextureCache cache;
    TexturePtr later = cache.get_later(req);
    cache.wait_small();
    const Image shown = later->image();
    EXPECT_EQ(shown.w, expected.w);
    EXPECT_EQ(shown.h, expected.h);
    EXPECT_EQ(shown.rgba, expected.rgba);
    if (!row.crop) {  // asked for at once, the same road
        TextureCache now;
        EXPECT_EQ(now.get_scaled(PIC, W, H)->image().rgba, expected.rgba);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Thumbnails,
    ::testing::Values(Row{Case::GOOD, true}, Row{Case::MISSING, false}, Row{Case::DAMAGED, false},
                      Row{Case::WRONG_SIZE, false}, Row{Case::PICTURE_EDITED, false},
                      Row{Case::UNLISTED, false}, Row{Case::GOOD, true, true},
                      Row{Case::WRONG_SIZE, false, true}, Row{Case::PICTURE_EDITED, false, true},
                      Row{Case::OLDER_TOOL, true}, Row{Case::OLDER_TOOL, true, true},
                      Row{Case::PICTURE_SIZE_WRONG, false}));

TEST(ThumbnailPaths, KeepTheFolderAndTheSizeAskedFor) {
    EXPECT_EQ(thumbnails::path_for({"assets/machines/bg_dino.jpg", 168, 248, true}),
              "assets/thumbs/machines/bg_dino.168x248c.png");
    EXPECT_EQ(thumbnails::path_for({"assets/icon_1024.png", 64, 64}),
              "assets/thumbs/icon_1024.64x64.png");
}

}  // namespace
