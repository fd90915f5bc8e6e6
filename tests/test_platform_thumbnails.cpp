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
            img.set_pixel(x, y, Color(float(x) / w, float(y) / h, float((x * y * seed) % 16) / 16, 1));
    return img;
}

// A copy of the right size whose pixels tell it apart from a scaled picture.
Image marked(int w, int h) {
    Image img(w, h);
    img.fill_rect(0, 0, w, h, Color(1, 0, 0.5f));
    return img;
}

enum class Case { GOOD, MISSING, DAMAGED, WRONG_SIZE, PICTURE_EDITED, UNLISTED };

struct Row {
    Case c;
    bool copy_used;
};

class Thumbnails : public ::testing::TestWithParam<Row> {};

TEST_P(Thumbnails, UsedOnlyWhenTrustworthy) {
    const Row row = GetParam();
    const TempDir& dir = root();
    const std::string copy = thumbnails::path_for(PIC, W, H);
    std::filesystem::remove(dir.file(copy));
    ASSERT_TRUE(write_png(dir.file(PIC), picture(40, 20, 1)));
    ASSERT_TRUE(write_png(dir.file(copy), marked(20, 10)));
    {
        std::ofstream index(dir.file(thumbnails::INDEX));
        index << "# made by the tool\n";
        if (row.c != Case::UNLISTED) index << thumbnails::index_line(PIC, W, H) << "\n";
    }
    switch (row.c) {
        case Case::MISSING:
            std::filesystem::remove(dir.file(copy));
            break;
        case Case::DAMAGED:
            std::ofstream(dir.file(copy), std::ios::trunc) << "not a PNG";
            break;
        case Case::WRONG_SIZE:
            ASSERT_TRUE(write_png(dir.file(copy), marked(10, 10)));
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

    TextureCache cache;
    const Image shown = cache.get_scaled(PIC, W, H)->image();
    const Image expected =
        row.copy_used ? marked(20, 10) : scaled_to_cover(decode_image(PIC), W, H);
    EXPECT_EQ(shown.w, expected.w);
    EXPECT_EQ(shown.h, expected.h);
    EXPECT_EQ(shown.rgba, expected.rgba);
    // A picture waited for from the loader threads takes the same road.
    TextureCache later_cache;
    TexturePtr later = later_cache.get_later(PIC, W, H);
    later_cache.pump(true);
    EXPECT_EQ(later->image().rgba, expected.rgba);
}

INSTANTIATE_TEST_SUITE_P(Cases, Thumbnails,
                         ::testing::Values(Row{Case::GOOD, true}, Row{Case::MISSING, false},
                                           Row{Case::DAMAGED, false},
                                           Row{Case::WRONG_SIZE, false},
                                           Row{Case::PICTURE_EDITED, false},
                                           Row{Case::UNLISTED, false}));

TEST(ThumbnailPaths, KeepTheFolderAndTheSizeAskedFor) {
    EXPECT_EQ(thumbnails::path_for("assets/machines/bg_dino.jpg", 168, 248),
              "assets/thumbs/machines/bg_dino.168x248.png");
    EXPECT_EQ(thumbnails::path_for("assets/icon_1024.png", 64, 64),
              "assets/thumbs/icon_1024.64x64.png");
}

}  // namespace
