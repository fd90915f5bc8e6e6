// Limits on what the game reads: every kind of file is refused, with one
// warning, when it is a FIFO or larger than its cap; pictures whose header
// claims more pixels than the limit are refused before decoding; videos
// larger than 1920 x 1080 are refused, so the slideshow or the menu follows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/audio.h"
#include "engine/config_file.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/video.h"

#ifdef GRABBLETON_HAVE_THEORA
#include <ogg/ogg.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string source(const std::string& rel) { return std::string(GRABBLETON_SOURCE_DIR) + "/" + rel; }

// A scratch folder, and the warnings logged while the fixture lives.
class Limits : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/grabbleton_limits_XXXXXX";
        dir = mkdtemp(tmpl);
        set_log_sink([this](bool warning, const std::string& line) {
            if (warning) warnings.push_back(line);
        });
    }
    void TearDown() override {
        set_log_sink(nullptr);
        fs::remove_all(dir);
    }
    std::string dir;
    std::vector<std::string> warnings;
};

struct FileKind {
    const char* name;
    const char* asset;  // a good file of the kind ("" : a small settings file)
    size_t cap;
    std::function<bool(const std::string&)> load;  // true when it loaded
};
void PrintTo(const FileKind& k, std::ostream* os) { *os << k.name; }

class EveryKind : public Limits, public ::testing::WithParamInterface<FileKind> {};

// The same good file loads as it is, and is refused once it is one byte
// over the cap (made by appending zeros, or comments for the settings
// file), and in the shape of a FIFO (which would block a plain open).
TEST_P(EveryKind, RefusesAFifoAndAFileOverTheCapWithOneWarning) {
    const FileKind& k = GetParam();
    const std::string good = dir + "/good", big = dir + "/big", fifo = dir + "/fifo";
    if (*k.asset) {
        fs::copy_file(source(k.asset), good);
        fs::copy_file(good, big);
        fs::resize_file(big, k.cap + 1);
    } else {
        const std::string text = "[game]\nturn_time = 20\n";
        std::ofstream(good) << text;
        std::ofstream out(big);
        out << text;
        const std::string comment(1023, '#');
        for (size_t n = text.size(); n <= k.cap; n += 1024) out << comment << '\n';
    }
    ASSERT_GT(fs::file_size(big), k.cap);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_TRUE(k.load(good));
    EXPECT_TRUE(warnings.empty());
    for (const std::string& path : {big, fifo}) {
        warnings.clear();
        EXPECT_FALSE(k.load(path)) << path;
        EXPECT_EQ(warnings.size(), 1u) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryKind,
    ::testing::Values(
        FileKind{"font", "assets/fonts/LilitaOne-Regular.ttf", FONT_MAX_BYTES,
                 [](const std::string& p) { return Font::load(p)->loaded(); }},
        FileKind{"music", "assets/music/menu_cute_tune.ogg", MUSIC_MAX_BYTES,
                 [](const std::string& p) { return AudioSource::load_vorbis(p) != nullptr; }},
#ifdef GRABBLETON_HAVE_THEORA
        FileKind{"video", "cutscenes/intro.ogv", VIDEO_MAX_BYTES,
                 [](const std::string& p) { return open_theora(p) != nullptr; }},
#endif
        FileKind{"image", "assets/intro_frames/f01.jpg", IMAGE_MAX_BYTES,
                 [](const std::string& p) { return load_texture(p)->loaded(); }},
        FileKind{"config", "", CONFIG_MAX_BYTES,
                 [](const std::string& p) { return ConfigFile().load(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pictures ------------------------------------------------------------------

struct PictureCase {
    const char* name;
    int w, h;
    ImageLimit limit;
    bool loads;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
class Pictures : public Limits, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(Pictures, LargerThanTheLimitAreRefusedForAPlaceholder) {
    const PictureCase& c = GetParam();
    const std::string path = dir + "/p.png";
    ASSERT_TRUE(write_png(path, Image(c.w, c.h)));
    TexturePtr t = load_texture(path, c.limit);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->loaded(), c.loads);
    if (c.loads) {
        EXPECT_EQ(t->width(), c.w);
        EXPECT_TRUE(warnings.empty());
    } else {
        EXPECT_LE(t->width(), 16) << "the placeholder";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("is larger than"), std::string::npos) << warnings[0];
        load_texture(path, c.limit);
        EXPECT_EQ(warnings.size(), 1u) << "one warning however often it is asked for";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Pictures,
    ::testing::Values(PictureCase{"at_the_limit", 4096, 1, ImageLimit{}, true},
                      PictureCase{"one_wider", 4097, 1, ImageLimit{}, false},
                      PictureCase{"one_taller", 1, 4097, ImageLimit{}, false},
                      PictureCase{"intro_frame_of_a_1440p_window", 2560, 1, FULL_VIEW_IMAGE, true},
                      PictureCase{"intro_frame_wider", 2561, 1, FULL_VIEW_IMAGE, false},
                      PictureCase{"intro_frame_taller", 1, 1441, FULL_VIEW_IMAGE, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1 KB file whose header claims 16000 x 16000 (a gigabyte of pixels) is
// refused from its header, without decoding.
TEST_F(Limits, APngHeaderClaimingHugeSizeIsRefusedBeforeDecoding) {
    const std::string path = dir + "/huge.png";
    ASSERT_TRUE(write_png(path, Image(1, 1)));
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // IHDR's width and height follow the signature (8), length (4) and type (4).
    const unsigned char size[8] = {0, 0, 0x3e, 0x80, 0, 0, 0x3e, 0x80};  // 16000, 16000
    f.seekp(16);
    f.write(reinterpret_cast<const char*>(size), 8);
    f.close();
    int w = 0, h = 0;
    ASSERT_TRUE(image_size(path, w, h));
    ASSERT_EQ(w, 16000);
    TexturePtr t = load_texture(path);
    EXPECT_FALSE(t->loaded());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("16000 x 16000 is larger than 4096 x 4096"), std::string::npos)
        << warnings[0];
}

// ---- videos --------------------------------------------------------------------

#ifdef GRABBLETON_HAVE_THEORA
// The intro's Theora stream with the picture size in its first header
// changed: the header packets and one picture packet, re-paged.
std::string video_claiming(const std::string& dir, unsigned w, unsigned h) {
    std::ifstream in(source("cutscenes/intro.ogv"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buf = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buf, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state in_stream, out_stream;
    bool started = false;
    std::vector<std::string> packets;
    ogg_page page;
    while (packets.size() < 4 && ogg_sync_pageout(&sync, &page) == 1) {
        if (!started) {
            ogg_stream_init(&in_stream, ogg_page_serialno(&page));
            started = true;
        }
        if (ogg_page_serialno(&page) != in_stream.serialno) continue;
        ogg_stream_pagein(&in_stream, &page);
        ogg_packet p;
        while (packets.size() < 4 && ogg_stream_packetout(&in_stream, &p) == 1)
            packets.emplace_back(reinterpret_cast<const char*>(p.packet), size_t(p.bytes));
    }
    EXPECT_EQ(packets.size(), 4u);
    EXPECT_EQ(packets[0].substr(1, 6), "theora");
    // Frame size in macroblocks (16 bits each), then the picture size (24
    // bits each) and its offsets, all big-endian.
    std::string& id = packets[0];
    const unsigned mbw = (w + 15) / 16, mbh = (h + 15) / 16;
    id[10] = char(mbw >> 8), id[11] = char(mbw);
    id[12] = char(mbh >> 8), id[13] = char(mbh);
    id[14] = char(w >> 16), id[15] = char(w >> 8), id[16] = char(w);
    id[17] = char(h >> 16), id[18] = char(h >> 8), id[19] = char(h);
    id[20] = 0, id[21] = 0;
    ogg_stream_init(&out_stream, 7);
    const std::string path = dir + "/v" + std::to_string(w) + "x" + std::to_string(h) + ".ogv";
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet p{};
        p.packet = reinterpret_cast<unsigned char*>(packets[i].data());
        p.bytes = long(packets[i].size());
        p.b_o_s = i == 0;
        p.e_o_s = i + 1 == packets.size();
        p.granulepos = i < 3 ? 0 : 1 << 6;
        p.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&out_stream, &p);
        while (ogg_stream_flush(&out_stream, &page)) {
            out.write(reinterpret_cast<const char*>(page.header), page.header_len);
            out.write(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    }
    ogg_stream_clear(&in_stream);
    ogg_stream_clear(&out_stream);
    ogg_sync_clear(&sync);
    return path;
}

struct VideoCase {
    const char* name;
    unsigned w, h;
    bool opens;
};
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }
class Videos : public Limits, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(Videos, LargerThanFullHdAreRefusedFromTheirHeader) {
    const VideoCase& c = GetParam();
    const std::string path = video_claiming(dir, c.w, c.h);
    auto v = open_theora(path);
    EXPECT_EQ(v != nullptr, c.opens);
    if (c.opens) {
        EXPECT_EQ(v->width(), int(c.w));
        EXPECT_TRUE(warnings.empty());
    } else {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("is larger than 1920 x 1080"), std::string::npos)
            << warnings[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Videos,
    ::testing::Values(VideoCase{"full_hd", 1920, 1080, true},
                      VideoCase{"wider", 2048, 1080, false},
                      VideoCase{"taller", 1920, 1200, false},
                      VideoCase{"claiming_4096_square", 4096, 4096, false}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
