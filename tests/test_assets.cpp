// Every file the game loads is there and decodes as its kind: the stuffie and
// claw sprites, the machine backgrounds, the intro frames, the icon, the font,
// the music and the cutscene videos; plus the size budget of the assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/image.h"
#include "engine/thumbnails.h"
#include "scripts/game.h"
#include "scripts/machines.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A GRABBLETON_ROOT that is set but empty counts as unset. Otherwise full() would build paths that
// start at the filesystem root.
std::string root() {
    const char* r = std::getenv("GRABBLETON_ROOT");
    return r && *r ? r : GRABBLETON_SOURCE_DIR;
}

std::string full(const std::string& rel) { return root() + "/" + rel; }

// A file that can't be opened gives an empty vector, not an error, and so does an empty file.
// Tests that index the bytes themselves must therefore assert on the size first.
Bytes read_file(const std::string& rel) {
    std::ifstream f(full(rel), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// For big-endian fields, as PNG and Theora headers have them. The top bytes are widened before the
// shift, since a byte of 0x80 or more shifted by 24 as a plain int would run into the sign bit.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
// Theora stores its picture sizes in three bytes: 00 05 00 reads as 1280.
uint32_t be24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p + 4)) << 32 | le32(p); }

// gtest names from paths: "assets/sprites/bear.png" -> "assets_sprites_bear_png".
std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    // gtest takes letters, digits and underscores in a case name and wants each name once per
    // suite, so two paths that differ in punctuation alone would clash. The cast keeps isalnum
    // defined for bytes above 127.
    std::string s = info.param;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// ---- PNG -------------------------------------------------------------------

struct PngHeader {
    // Set when the chunk walk reaches IEND. In a file cut short the sizes may be filled in while
    // this stays false, so check it before using them.
    bool ok = false;
    uint32_t w = 0, h = 0;
    int color_type = -1;
    bool trns = false;  // a tRNS chunk gives palette or grey images transparency
    // Colour types 4 and 6 are grey with alpha and RGBA. The -1 of an unread header matches
    // neither.
    bool alpha() const { return color_type == 4 || color_type == 6 || trns; }
};

// Follows the chunk lengths without testing checksums or unpacking pixels, so callers also decode
// the picture with load_image.
PngHeader png_header(const Bytes& b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngHeader h;
    // 33 bytes are the 8 of the signature plus the whole IHDR chunk: 4 length, 4 type, 13 data and
    // 4 checksum. That keeps the fixed offsets 16, 20 and 25 below in range.
    if (b.size() < 33 || std::memcmp(b.data(), sig, 8) != 0 ||
        std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return h;
    h.w = be32(&b[16]);
    h.h = be32(&b[20]);
    h.color_type = b[25];
    // Twelve bytes is the smallest chunk: length, type and checksum around no data. When fewer are
    // left before IEND turns up, the loop ends with ok still false.
    for (size_t pos = 8; pos + 12 <= b.size();) {
        uint32_t len = be32(&b[pos]);
        if (std::memcmp(&b[pos + 4], "tRNS", 4) == 0) h.trns = true;
        if (std::memcmp(&b[pos + 4], "IEND", 4) == 0) {
            h.ok = true;
            break;
        }
        // Steps over the data and the 12 bytes around it: IHDR at 8 with length 13 leads to 33. A
        // damaged length that points past the end stops the loop.
        pos += size_t(len) + 12;
    }
    return h;
}

// Needs a decoded picture with at least one pixel, so callers assert valid() first. The small
// tolerance lets through an almost clear corner.
void expect_transparent_corners(const Image& img, const std::string& path) {
    const std::array<std::pair<int, int>, 4> corners = {
        {{0, 0}, {img.w - 1, 0}, {0, img.h - 1}, {img.w - 1, img.h - 1}}};
    for (auto [x, y] : corners)
        EXPECT_LT(img.get_pixel(x, y).a, 0.02f)
            << path << " corner (" << x << ", " << y << ") is not clear";
}

// The decoded picture is a picture: not a flat fill.
void expect_not_flat(const Image& img, const std::string& path) {
    // Variance is the mean of the squares minus the square of the mean, which is 0 for a single
    // colour. The limit of 0.001 is a standard deviation of about 0.032 in brightness.
    double sum = 0, sum2 = 0;
    int n = 0;
    // Every seventh pixel both ways is enough: a 1280 by 720 picture gives 183 * 103 = 18849
    // samples. Pixel (0, 0) is sampled in a picture of any size, so n is not 0 in the division
    // below.
    for (int y = 0; y < img.h; y += 7)
        for (int x = 0; x < img.w; x += 7) {
            Color c = img.get_pixel(x, y);
            double v = (c.r + c.g + c.b) / 3.0;
            sum += v;
            sum2 += v * v;
            ++n;
        }
    double mean = sum / n;
    EXPECT_GT(sum2 / n - mean * mean, 0.001) << path << " is a flat picture";
}

// ---- the catalogue's and the game's paths -----------------------------------

std::vector<std::string> sprite_paths() {
    std::vector<std::string> out;
    for (const auto& t : machines::all_types()) out.push_back(t.tex);
    return out;
}

std::vector<std::string> background_paths() {
    std::vector<std::string> out = {"assets/bg_machine.jpg"};  // the fallback under "bg"
    // The classic machine names the fallback picture as its own, so repeats are skipped. A second
    // copy of a path would also repeat a gtest case name.
    for (const auto& m : machines::all())
        if (std::find(out.begin(), out.end(), m.bg) == out.end()) out.push_back(m.bg);
    return out;
}

std::vector<std::string> frame_paths() {
    std::vector<std::string> out;
    // Two digits with a leading zero, f01.jpg to f24.jpg. The longest path is 27 characters, which
    // fits the buffer with its end mark.
    for (int i = 1; i <= 24; ++i) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "assets/intro_frames/f%02d.jpg", i);
        out.push_back(buf);
    }
    return out;
}

const std::vector<std::string> MUSIC = {"assets/music/menu_cute_tune.ogg",
                                        "assets/music/gameplay_cozy_puzzle.ogg"};
// The intro stays first, because the OggReader test takes VIDEOS[0] as its sample. Cutscene picks
// the intro's length limits by the path itself, so a rename must be made there too.
const std::vector<std::string> VIDEOS = {"cutscenes/intro.ogv", "cutscenes/tokens.ogv",
                                         "cutscenes/to_machine.ogv"};
const char* FONT = "assets/fonts/LilitaOne-Regular.ttf";

TEST(AssetCatalogue, NamesEveryMachineBackgroundAndAllStuffieSprites) {
    // Eleven machines give eleven paths, not twelve, because classic shares the fallback. Two
    // other machines with the same picture would lower the count.
    EXPECT_EQ(background_paths().size(), 11u);
    // Kept in a variable because the set needs begin and end of one and the same vector. Two calls
    // to sprite_paths() would give iterators into different ones.
    const std::vector<std::string> paths = sprite_paths();
    std::set<std::string> sprites(paths.begin(), paths.end());
    EXPECT_EQ(sprites.size(), 68u) << "every type has its own sprite file";
}

// ---- stuffie sprites --------------------------------------------------------

class Sprite : public ::testing::TestWithParam<std::string> {};

TEST_P(Sprite, IsAnRgbaPngWithClearCornersAndFitsTheBudget) {
    const std::string& path = GetParam();
    Bytes b = read_file(path);
    ASSERT_FALSE(b.empty()) << path << " is missing";
    EXPECT_LE(b.size(), 100u * 1024) << path << " is over the sprite budget";
    // The header is read from the raw bytes as well as decoded, since the alpha test concerns the
    // stored format and the sizes below are compared between the two readings.
    PngHeader h = png_header(b);
    ASSERT_TRUE(h.ok) << path << " is not a whole PNG";
    EXPECT_TRUE(h.alpha()) << path << " has no alpha channel";
    Image img = load_image(full(path));
    ASSERT_TRUE(img.valid()) << path << " does not decode";
    EXPECT_EQ(uint32_t(img.w), h.w);
    EXPECT_EQ(uint32_t(img.h), h.h);
    EXPECT_GE(img.h, 200) << "sprites are drawn up to 175 units tall and need the pixels";
    expect_transparent_corners(img, path);
    // Standing on its bottom edge: an opaque pixel lies within the last few rows
    // (a thin clear margin keeps the soft edge).
    bool stands = false;
    // Searches the last 3 percent of the rows plus one: at a height of 200 that is rows 193 to
    // 199. Both loop conditions test stands, so the search ends at the first opaque pixel.
    for (int y = img.h - 1 - img.h * 3 / 100; y < img.h && !stands; ++y)
        for (int x = 0; x < img.w && !stands; ++x) stands = img.get_pixel(x, y).a > 0.5f;
    EXPECT_TRUE(stands) << path << " floats above its bottom edge";
}

// The cases come from the catalogue, so a new type is tested without a change here. The expected
// count of 68 above does need one.
INSTANTIATE_TEST_SUITE_P(Catalogue, Sprite, ::testing::ValuesIn(sprite_paths()), case_name);

// ---- the claw ---------------------------------------------------------------

TEST(ClawPictures, AreCutFromOneDrawing) {
    Image whole = load_image(full("assets/sprites/claw.png"));
    Image hub = load_image(full("assets/sprites/claw_hub.png"));
    Image left = load_image(full("assets/sprites/claw_left.png"));
    Image right = load_image(full("assets/sprites/claw_right.png"));
    ASSERT_TRUE(whole.valid() && hub.valid() && left.valid() && right.valid())
        << "a claw picture is missing";
    // CUT is the row where the prong pictures begin. The pivots lie 125 from each side, so W must
    // be over 250 for the left one to stay left of the right one.
    const int W = whole.w, H = whole.h, CUT = 126;
    // Stops here when the picture is too short, as H - CUT would then be no height to compare the
    // prongs with.
    ASSERT_GT(H, CUT);
    EXPECT_EQ(hub.w, W) << "the hub shares the whole claw's frame";
    EXPECT_EQ(hub.h, H);
    for (const Image* prong : {&left, &right}) {
        EXPECT_EQ(prong->w, W / 2) << "a prong is half the claw wide";
        EXPECT_EQ(prong->h, H - CUT) << "a prong runs from row 126 down";
    }
    // The pivots (125, 100) and (W - 125, 100) lie inside the picture.
    EXPECT_GT(W, 250);
    for (const char* p : {"assets/sprites/claw.png", "assets/sprites/claw_hub.png",
                          "assets/sprites/claw_left.png", "assets/sprites/claw_right.png"}) {
        PngHeader h = png_header(read_file(p));
        EXPECT_TRUE(h.ok && h.alpha()) << p << " is not a PNG with alpha";
    }
    expect_transparent_corners(whole, "claw.png");
    // Both prongs carry something to draw.
    for (const Image* prong : {&left, &right}) {
        // Counts pixels that are more than half opaque and asks for over 2 percent of the area. A
        // prong of 100 by 100 would need more than 200.
        int opaque = 0;
        for (int y = 0; y < prong->h; ++y)
            for (int x = 0; x < prong->w; ++x) opaque += prong->get_pixel(x, y).a > 0.5f;
        EXPECT_GT(opaque, prong->w * prong->h / 50);
    }
}

// ---- backgrounds and intro frames -------------------------------------------

void expect_view_jpeg(const std::string& path, size_t max_bytes) {
    // An ASSERT in a helper leaves the helper, not the test that called it. Both callers consist
    // of this one call, so nothing runs on after a failure.
    Bytes b = read_file(path);
    ASSERT_FALSE(b.empty()) << path << " is missing";
    EXPECT_LE(b.size(), max_bytes) << path << " is over budget";
    // Guards the indexing of the first three and last two bytes below.
    ASSERT_GE(b.size(), 4u);
    EXPECT_TRUE(b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) << path << " is not a JPEG";
    // A JPEG ends with the marker FF D9. Testing it finds a cut file even where a decoder would
    // still return a partial picture. Extra bytes after the marker fail too.
    EXPECT_TRUE(b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9) << path << " is cut short";
    int w = 0, h = 0;
    // The size query and the full decode are checked apart, so a disagreement between image_size
    // and load_image shows up.
    ASSERT_TRUE(image_size(full(path), w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    Image img = load_image(full(path));
    ASSERT_TRUE(img.valid()) << path << " does not decode";
    EXPECT_EQ(img.w, 1280);
    EXPECT_EQ(img.h, 720);
    expect_not_flat(img, path);
}

class Background : public ::testing::TestWithParam<std::string> {};
TEST_P(Background, IsAViewSizedJpegWithinBudget) { expect_view_jpeg(GetParam(), 300u * 1024); }
INSTANTIATE_TEST_SUITE_P(Catalogue, Background, ::testing::ValuesIn(background_paths()), case_name);

class IntroFrame : public ::testing::TestWithParam<std::string> {};
TEST_P(IntroFrame, IsAViewSizedJpeg) { expect_view_jpeg(GetParam(), 300u * 1024); }
INSTANTIATE_TEST_SUITE_P(Slideshow, IntroFrame, ::testing::ValuesIn(frame_paths()), case_name);

TEST(AppIcon, IsASquareRgbaPngWithRoundedCorners) {
    const std::string path = "assets/icon_1024.png";
    // A missing file reads as no bytes, which png_header answers with ok false, so one assertion
    // covers both cases.
    PngHeader h = png_header(read_file(path));
    ASSERT_TRUE(h.ok) << path << " is missing or not a PNG";
    EXPECT_TRUE(h.alpha());
    Image img = load_image(full(path));
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.w, 1024);
    EXPECT_EQ(img.h, 1024);
    expect_transparent_corners(img, path);
    EXPECT_GT(img.get_pixel(512, 512).a, 0.99f) << "the middle is opaque";
    expect_not_flat(img, path);
}

// The small copies the menu and the icons load instead of their pictures:
// each read straight from its plain PNG, its edges bled already, with the
// very pixels the picture scaled and bled at load gives.
class Thumbnail : public ::testing::TestWithParam<ThumbRequest> {};
TEST_P(Thumbnail, IsThePictureScaledAndBled) {
    const ThumbRequest& r = GetParam();
    const Image copy = thumbnails::load(r);
    ASSERT_TRUE(copy.valid()) << thumbnails::path_for(r) << " is not used";
    EXPECT_TRUE(copy.edges_bled);
    // The expected picture is built here from the same request, scaled first and bled second. The
    // pixels must match exactly, so a change to scaled_for or bleed_edges that alters any of them
    // fails until the stored copies are made again.
    Image scaled = scaled_for(load_image(r.path), r);
    bleed_edges(scaled);
    EXPECT_EQ(copy.w, scaled.w);
    EXPECT_EQ(copy.h, scaled.h);
    EXPECT_TRUE(copy.rgba == scaled.rgba) << thumbnails::path_for(r);
    const Bytes file = read_file(thumbnails::path_for(r));
    // With the pixel data right after IHDR, byte 43 is the first deflate byte: 33 for signature
    // and IHDR, 8 for the chunk's length and type, 2 for the zlib header. Its bits 1 and 2 give
    // the block type, where 0 means stored.
    ASSERT_GT(file.size(), 43u);
    if (r.w * r.h <= 256 * 256) {  // the tap screen's large icon stays compressed
        EXPECT_EQ(file[43] & 0x06, 0) << "its pixels are stored, not compressed";
    }
}
INSTANTIATE_TEST_SUITE_P(Game, Thumbnail, ::testing::ValuesIn(Game::thumbnail_requests()),
                         [](const ::testing::TestParamInfo<ThumbRequest>& info) {
                             // The parameter is a request and not a string, so case_name doesn't
                             // fit. Cases are named by the copy's path, which must differ between
                             // requests.
                             std::string n = thumbnails::path_for(info.param);
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// ---- the font ---------------------------------------------------------------

TEST(GameFont, ParsesAndHasEveryPrintableAsciiCharacter) {
    FontPtr f = Font::load(full(FONT));
    ASSERT_TRUE(f->loaded()) << FONT << " does not parse";
    std::string ascii;
    // From space to tilde, 95 characters. 0x7f is left out as it is the delete control character.
    for (char c = 0x20; c < 0x7f; ++c) ascii += c;
    EXPECT_TRUE(f->has_glyphs(ascii));
    // The call on the whole string can't say which character is missing, so each is asked for
    // again alone.
    for (char c : ascii)
        EXPECT_TRUE(f->has_glyphs(std::string(1, c))) << "no glyph for '" << c << "'";
    EXPECT_GT(f->measure("Tavvin", 40).x, 0);
}

TEST(GameFont, ShipsWithItsLicence) {
    Bytes b = read_file("assets/fonts/OFL.txt");
    // With the licence file missing the text is empty and both searches fail, so no separate check
    // is needed.
    std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE"), std::string::npos);
    EXPECT_NE(text.find("Lilita One"), std::string::npos);
}

// ---- music ------------------------------------------------------------------

class MusicTrack : public ::testing::TestWithParam<std::string> {};

TEST_P(MusicTrack, DecodesAsOggVorbisOfAMinuteOrTwo) {
    const std::string& path = GetParam();
    Bytes b = read_file(path);
    ASSERT_FALSE(b.empty()) << path << " is missing";
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(std::memcmp(b.data(), "OggS", 4), 0);
    int err = 0;
    // The decoder reads from b as it goes and makes no copy, so b must stay alive and unchanged
    // until the close.
    stb_vorbis* v = stb_vorbis_open_memory(b.data(), int(b.size()), &err, nullptr);
    ASSERT_NE(v, nullptr) << path << " is not Vorbis (error " << err << ")";
    stb_vorbis_info info = stb_vorbis_get_info(v);
    EXPECT_GE(info.sample_rate, 22050u);
    EXPECT_GE(info.channels, 1);
    float secs = stb_vorbis_stream_length_in_seconds(v);
    EXPECT_GE(secs, 60.0f) << path;
    EXPECT_LE(secs, 120.0f) << path;
    // It decodes to its end, and is not silence.
    std::vector<short> buf(4096 * size_t(info.channels));
    long frames = 0;
    double energy = 0;
    // The call takes the buffer length in shorts but returns samples per channel, so a stereo
    // buffer of 8192 shorts yields up to 4096 and n * channels of them are filled. 0 means the
    // end.
    for (int n; (n = stb_vorbis_get_samples_short_interleaved(v, info.channels, buf.data(),
                                                              int(buf.size()))) > 0;) {
        frames += n;
        // A step of 97 is odd, so in stereo the samples come from both channels in turn. The sum
        // is a double because two full-scale samples squared already reach 2^31.
        for (int i = 0; i < n * info.channels; i += 97)
            energy += double(buf[size_t(i)]) * buf[size_t(i)];
    }
    // The count of decoded frames may differ from the stated length by a twentieth of a second,
    // 2205 frames at 44100 Hz. A stream that breaks off earlier fails.
    EXPECT_NEAR(double(frames), double(stb_vorbis_stream_length_in_samples(v)),
                info.sample_rate * 0.05);
    EXPECT_GT(energy, 0.0) << path << " is silent";
    stb_vorbis_close(v);
}

INSTANTIATE_TEST_SUITE_P(Tracks, MusicTrack, ::testing::ValuesIn(MUSIC), case_name);

// ---- videos: a small Ogg page reader ----------------------------------------

uint32_t ogg_crc(const uint8_t* p, size_t n) {
    // Ogg's checksum takes the highest bit first, starts at 0 and has no final inversion, so the
    // usual zlib CRC-32 gives other values. The table is built on the first call and holds what
    // eight shifts make of each top byte; t[1] is 0x04c11db7.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    // The top byte of the sum, mixed with the next input byte, picks the table entry. The single
    // byte 01 gives 0x04c11db7.
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

struct OggStream {
    std::string kind;  // "theora", "vorbis" or "other", from its first packet
    Bytes first_packet;
    // Stays -1 until a page gives a position; theora_seconds turns that into a length of 0.
    int64_t last_granule = -1;
};

struct OggFile {
    bool ok = false;
    std::string error;
    std::map<uint32_t, OggStream> streams;
};

// Walks the pages from byte 0 with no gaps allowed and stops at the first error, leaving the
// streams found so far. An empty input skips the loop and counts as ok with no streams, so callers
// check for that themselves.
OggFile read_ogg(const Bytes& b) {
    OggFile f;
    size_t pos = 0;
    while (pos < b.size()) {
        // 27 bytes is the fixed part of a page header, and the byte after the mark is the version.
        // Comparing what is left, b.size() - pos, can't wrap, since pos is below the size here.
        if (b.size() - pos < 27 || std::memcmp(&b[pos], "OggS", 4) != 0 || b[pos + 4] != 0) {
            f.error = "no page at byte " + std::to_string(pos);
            return f;
        }
        const uint8_t* h = &b[pos];
        uint8_t type = h[5];
        int64_t granule = int64_t(le64(h + 6));
        uint32_t serial = le32(h + 14);
        int nseg = h[26];
        // The segment table must lie inside the data before its lengths are added up.
        if (b.size() - pos < size_t(27 + nseg)) {
            f.error = "cut short";
            return f;
        }
        size_t body = 0;
        for (int i = 0; i < nseg; ++i) body += h[27 + i];
        size_t len = 27 + size_t(nseg) + body;
        if (b.size() - pos < len) {
            f.error = "cut short";
            return f;
        }
        // The checksum is computed with its own four bytes set to zero, so the page is copied and
        // the copy is changed. h still points into the untouched input.
        Bytes page(b.begin() + long(pos), b.begin() + long(pos + len));
        uint32_t want = le32(&page[22]);
        std::memset(&page[22], 0, 4);
        if (ogg_crc(page.data(), page.size()) != want) {
            f.error = "bad checksum at byte " + std::to_string(pos);
            return f;
        }
        if (type & 0x02) {  // beginning of a stream: its first packet names the codec
            OggStream s;
            size_t first = 0;
            // A segment of 255 says the packet goes on; a lower one ends it. A packet of 42 bytes
            // is one segment of 42, and one of 300 is 255 and then 45.
            for (int i = 0; i < nseg; ++i) {
                first += h[27 + i];
                if (h[27 + i] < 255) break;
            }
            s.first_packet.assign(page.begin() + 27 + nseg, page.begin() + long(27 + nseg + first));
            const Bytes& p = s.first_packet;
            // The hex escape stops at the t, which is no hex digit, so the literal is 7 bytes
            // long. The same holds for the v below.
            if (p.size() >= 7 && std::memcmp(p.data(), "\x80theora", 7) == 0)
                s.kind = "theora";
            else if (p.size() >= 7 && std::memcmp(p.data(), "\x01vorbis", 7) == 0)
                s.kind = "vorbis";
            else
                s.kind = "other";
            f.streams[serial] = s;
        }
        // Looked up after the insertion above, so a stream's first page finds its own entry.
        auto it = f.streams.find(serial);
        if (it == f.streams.end()) {
            f.error = "page of a stream that never began";
            return f;
        }
        // A position of -1 marks a page on which no packet ends, so the last real position is
        // kept.
        if (granule != -1) it->second.last_granule = granule;
        pos += len;
    }
    f.ok = true;
    return f;
}

struct TheoraInfo {
    uint32_t pic_w = 0, pic_h = 0, fps_num = 0, fps_den = 0;
    int vrev = 0, kfgshift = 0;
};

TheoraInfo theora_info(const Bytes& p) {
    TheoraInfo t;
    // The reads below go up to byte 41. A shorter packet leaves the zeros, which then fail the
    // size and frame rate checks.
    if (p.size() < 42) return t;
    t.vrev = p[9];
    t.pic_w = be24(&p[14]);
    t.pic_h = be24(&p[17]);
    t.fps_num = be32(&p[22]);
    t.fps_den = be32(&p[26]);
    // The shift is a 5-bit field above the 5 lowest bits of these two bytes: 00 C0 gives 6.
    unsigned v = unsigned(p[40]) << 8 | p[41];
    t.kfgshift = int((v >> 5) & 31);
    return t;
}

double theora_seconds(const TheoraInfo& t, int64_t granule) {
    if (granule < 0 || t.fps_num == 0) return 0;
    // The high part is the frame number of the last keyframe, the low part the frames since. With
    // a shift of 6, 8204 splits into 128 and 12, so 140 frames, or 4.67 seconds at 30 a second.
    int64_t frames = (granule >> t.kfgshift) + (granule & ((int64_t(1) << t.kfgshift) - 1));
    if (t.vrev == 0) frames += 1;  // before 3.2.1 granules counted from frame 0
    return double(frames) * t.fps_den / t.fps_num;
}

class Cutscene : public ::testing::TestWithParam<std::string> {};

TEST_P(Cutscene, IsOneSilentTheoraStreamAtViewSize) {
    const std::string& path = GetParam();
    Bytes b = read_file(path);
    ASSERT_FALSE(b.empty()) << path << " is missing";
    OggFile f = read_ogg(b);
    ASSERT_TRUE(f.ok) << path << ": " << f.error;
    ASSERT_EQ(f.streams.size(), 1u) << path << " should hold the picture alone, no sound";
    const OggStream& s = f.streams.begin()->second;
    ASSERT_EQ(s.kind, "theora") << path;
    TheoraInfo t = theora_info(s.first_packet);
    EXPECT_EQ(t.pic_w, 1280u);
    EXPECT_EQ(t.pic_h, 720u);
    ASSERT_GT(t.fps_num, 0u);
    double fps = double(t.fps_num) / t.fps_den;
    EXPECT_GE(fps, 20.0) << "moves, not a slideshow";
    double secs = theora_seconds(t, s.last_granule);
    // The intro may last 8 to 15 seconds with both ends allowed, while the others must stay
    // between 1 and 8 without them. A length of exactly 8 therefore suits the intro alone.
    if (path == "cutscenes/intro.ogv") {
        EXPECT_GE(secs, 8.0);
        EXPECT_LE(secs, 15.0);
    } else {
        EXPECT_GT(secs, 1.0);
        EXPECT_LT(secs, 8.0) << "the short cutscenes are shorter than the intro";
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, Cutscene, ::testing::ValuesIn(VIDEOS), case_name);

TEST(OggReader, RejectsACorruptedPage) {
    Bytes b = read_file(VIDEOS[0]);
    ASSERT_GT(b.size(), 200u) << "needs the intro video";
    // Shows that the unchanged file passes, so the failures below come from the changes made to
    // it.
    ASSERT_TRUE(read_ogg(b).ok);
    Bytes bad = b;
    bad[100] ^= 0x40;
    EXPECT_FALSE(read_ogg(bad).ok) << "a flipped bit fails the page checksum";
    // Without its last 5 bytes the final page claims more data than is left, which is found before
    // any checksum is computed.
    Bytes cut(b.begin(), b.end() - 5);
    EXPECT_FALSE(read_ogg(cut).ok) << "a truncated file is noticed";
}

// ---- the budget -------------------------------------------------------------

// 21 MB since the first screen's small copies are stored uncompressed (about
// 1.3 MB more, for a start that reads them without inflating).
TEST(AssetBudget, AllAssetsTogetherStayUnder21MB) {
    uintmax_t total = 0;
    for (const char* dir : {"assets", "cutscenes"}) {
        std::error_code ec;
        // The error code forms of the constructor and of increment end the loop on a failure where
        // the plain ones would throw. A missing folder adds nothing to the total.
        for (fs::recursive_directory_iterator it(full(dir), ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file()) total += it->file_size();
    }
    EXPECT_GT(total, 0u);
    EXPECT_LE(total, uintmax_t(21) * 1024 * 1024) << total << " bytes";
}

}  // namespace
