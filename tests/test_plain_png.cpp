// Plain PNGs (unfiltered rows in stored deflate blocks) are read without
// stb_image; whatever a file holds, the pixels must be the ones stb_image
// gives for it, or none when it gives none.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each channel repeats with its own period, and alpha takes 0, 1/3, 2/3 and 1, so shifted rows or
// columns and lost colour under clear pixels change the result.
Image picture(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set_pixel(x, y,
                          Color(float(x % 7) / 7, float(y % 5) / 5, float((x ^ y) & 15) / 15,
                                float((x + y) % 4) / 3));
    return img;
}

Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream closes at the end of the statement, so the bytes are written out before the
// path is read again.
void write_bytes(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Image stb_pixels(const Bytes& b) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives RGBA whatever the file holds; n, the file's own count, is not
    // used.
    stbi_uc* px = stbi_load_from_memory(b.data(), int(b.size()), &w, &h, &n, 4);
    Image img;
    // A refused file gives a default image, and the size and pixels of decode_image's failure then
    // have to match it as well.
    if (!px) return img;
    img.w = w;
    img.h = h;
    img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return img;
}

// Offsets in a plain PNG of w x h written in one IDAT.
constexpr size_t IDAT = 33, ZLIB = IDAT + 8, BLOCK = ZLIB + 2, FIRST_ROW = BLOCK + 5;

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
};

class PlainPng : public ::testing::TestWithParam<Damage> {};

TEST_P(PlainPng, DecodesAsStbImageDoes) {
    TempDir dir("grabbleton-plain-png");
    const std::string path = dir.file("p.png");
    // 150 x 120: rows of 601 bytes over two stored blocks, one row split between them.
    const Image img = picture(150, 120);
    ASSERT_TRUE(write_plain_png(path, img));
    Bytes b = read_bytes(path);
    GetParam().apply(b);
    write_bytes(path, b);

    const Image want = stb_pixels(b);
    const Image got = decode_image(path);
    EXPECT_EQ(got.valid(), want.valid());
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
    EXPECT_EQ(got.rgba, want.rgba);
    // For the untouched file the source picture is known, which catches both readers agreeing on
    // wrong pixels.
    if (std::string(GetParam().name) == "as_written") {
        EXPECT_EQ(got.rgba, img.rgba);
    }
}

// The IDAT chunk cut in two at `at` bytes into its data (CRCs are not read).
void split_idat(Bytes& b, size_t at) {
    // The split point must not exceed n, or n - at wraps round to a huge length.
    const size_t n =
        size_t(b[IDAT]) << 24 | size_t(b[IDAT + 1]) << 16 | size_t(b[IDAT + 2]) << 8 | b[IDAT + 3];
    auto be = [](size_t v) {
        return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    };
    // The 8-byte signature and the 25-byte IHDR chunk stay as they are.
    Bytes out(b.begin(), b.begin() + IDAT);
    const Bytes data(b.begin() + IDAT + 8, b.begin() + std::ptrdiff_t(IDAT + 8 + n));
    for (auto [from, len] : {std::pair{size_t(0), at}, std::pair{at, n - at}}) {
        const Bytes l = be(len);
        out.insert(out.end(), l.begin(), l.end());
        out.insert(out.end(), {'I', 'D', 'A', 'T'});
        out.insert(out.end(), data.begin() + std::ptrdiff_t(from),
                   data.begin() + std::ptrdiff_t(from + len));
        out.insert(out.end(), 4, 0);
    }
    // Skips the old chunk's 12 bytes of length, type and CRC besides its data, then keeps what
    // follows.
    out.insert(out.end(), b.begin() + std::ptrdiff_t(IDAT + 12 + n), b.end());
    b = out;
}

// A split at 1000 is 993 bytes past the two headers, inside the second row; the other split falls
// two bytes into the second block's five-byte header. Index 23 is the low byte of the height, so
// 120 becomes 100 or 200 while the data stays, and index 25 is the colour type. Flipping a bit of
// the block length breaks its match with the complement stored after it, and dropping 12 bytes
// removes IEND.
INSTANTIATE_TEST_SUITE_P(
    Files, PlainPng,
    ::testing::Values(
        Damage{"as_written", [](Bytes&) {}},
        Damage{"idat_split_in_a_row", [](Bytes& b) { split_idat(b, 1000); }},
        Damage{"idat_split_in_a_block_header", [](Bytes& b) { split_idat(b, 2 + 5 + 65535 + 2); }},
        Damage{"a_row_filtered", [](Bytes& b) { b[FIRST_ROW + 601 * 3] = 1; }},
        Damage{"block_length_damaged", [](Bytes& b) { b[BLOCK + 1] ^= 0x10; }},
        Damage{"truncated_in_the_pixels", [](Bytes& b) { b.resize(b.size() / 2); }},
        Damage{"end_chunk_missing", [](Bytes& b) { b.resize(b.size() - 12); }},
        Damage{"larger_than_its_rows", [](Bytes& b) { b[23] = 100; }},  // 100 rows said
        Damage{"smaller_than_its_rows", [](Bytes& b) { b[23] = 200; }},
        Damage{"not_rgba", [](Bytes& b) { b[25] = 2; }},
        Damage{"zlib_header_damaged", [](Bytes& b) { b[ZLIB + 1] ^= 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainPngWriting, KeepsEveryByteOfTheImageIncludingUnderClearPixels) {
    TempDir dir("grabbleton-plain-png");
    Image img(3, 2);
    img.fill_rect(0, 0, 3, 2, Color(0.2f, 0.4f, 0.6f, 0));  // colour under zero alpha
    img.set_pixel(1, 1, Color(1, 0, 0, 0.5f));
    ASSERT_TRUE(write_plain_png(dir.file("s.png"), img));
    EXPECT_EQ(stb_pixels(read_bytes(dir.file("s.png"))).rgba, img.rgba);
    EXPECT_EQ(decode_image(dir.file("s.png")).rgba, img.rgba);
}

TEST(PlainPngReading, KeepsToTheSizeLimit) {
    TempDir dir("grabbleton-plain-png");
    ASSERT_TRUE(write_plain_png(dir.file("big.png"), picture(40, 30)));
    // The limit is inclusive: 40 by 30 passes at exactly that size and fails with one column less.
    EXPECT_FALSE(decode_image(dir.file("big.png"), ImageLimit{39, 30}).valid());
    EXPECT_TRUE(decode_image(dir.file("big.png"), ImageLimit{40, 30}).valid());
}

}  // namespace
