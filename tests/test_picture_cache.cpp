// Pictures kept across runs: only a sound file of the very key is ever read
// back, anything else is a miss that the next save mends; the folder stays
// under its bound, the least recently used going first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "engine/log.h"
#include "engine/picture_cache.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The two sides differ but give the same byte count when swapped, so only a check of the sides
// themselves can tell 37 by 11 from 11 by 37.
constexpr uint32_t W = 37, H = 11, FORMAT = 0x16362004;  // any format number will do
// 37 * 11 * 4 = 1628 bytes, four to a pixel.
constexpr size_t BYTES = size_t(W) * H * 4;

std::vector<uint8_t> pixels_of(int seed) {
    std::vector<uint8_t> px(BYTES);
    // Each step in seed shifts every byte by 17, so the small seeds used here give pictures that
    // differ everywhere. The i / 7 term keeps the pattern from simply repeating every 256 bytes.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 131 + size_t(seed) * 17 + i / 7);
    return px;
}

// The shared owner is passed along with the raw pointer, so the pixels can outlive this function.
// Callers use flush() before they rely on the file.
void save(PictureCache& c, const std::string& key, int seed, bool opaque = false) {
    const auto px = std::make_shared<const std::vector<uint8_t>>(pixels_of(seed));
    c.save(key, W, H, FORMAT, opaque, px, px->data(), px->size());
}

// Whether `key` reads back as the picture of `seed`.
bool reads_as(const PictureCache& c, const std::string& key, int seed, bool opaque = false) {
    // Filled with a value that isn't the pattern, so a load that reports success without writing
    // the pixels fails the comparison.
    std::vector<uint8_t> got(BYTES, 0xEE);
    // Starts as the opposite of what is expected, so load() has to set it for the result to match.
    bool all_opaque = !opaque;
    return c.load(key, W, H, FORMAT, got.data(), got.size(), all_opaque) &&
           got == pixels_of(seed) && all_opaque == opaque;
}

// dir() must end in a slash, as the key is appended directly. The damage cases reach the files
// through this name, so it has to follow the cache's own naming.
std::string path_of(const PictureCache& c, const std::string& key) {
    return c.dir() + key + ".pic";
}

// Reads the whole file and closes it before opening it again, since opening with trunc empties it.
// The unnamed output stream closes within its statement, so the change is on disk on return.
void rewrite(const std::string& path, const std::function<void(std::string&)>& change) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    in.close();
    change(data);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

}  // namespace

TEST(PictureCache, ReadsBackWhatItKeptUnderItsKeyOnly) {
    TempDir dir;
    PictureCache c(dir.file("pics"), "salt");
    const std::string a = c.key({"shape a"}), b = c.key({"shape b"});
    EXPECT_FALSE(reads_as(c, a, 1)) << "nothing kept yet";
    save(c, a, 1, true);
    c.flush();
    EXPECT_TRUE(reads_as(c, a, 1, true));
    EXPECT_FALSE(reads_as(c, b, 1));
    // The key follows every blob, where it ends, and what the cache is salted with.
    EXPECT_NE(c.key({"ab", "c"}), c.key({"a", "bc"}));
    EXPECT_NE(c.key({"shape a"}), PictureCache(dir.path(), "other salt").key({"shape a"}));
    // Another size or format is another picture, even under the same name.
    std::vector<uint8_t> got(BYTES);
    bool opaque = false;
    // Swapped sides need the same 1628 bytes, so the buffer's size can't give the mismatch away.
    EXPECT_FALSE(c.load(a, H, W, FORMAT, got.data(), got.size(), opaque));
    EXPECT_FALSE(c.load(a, W, H, FORMAT + 1, got.data(), got.size(), opaque));
}

// A damaged, truncated, foreign or other-version file is never read back,
// and the picture saved again in its place is.
struct Damage {
    const char* name;
    // Changes what lies at the path after a good save. The cache is handed in for cases that need
    // a second picture; the others ignore it.
    std::function<void(const std::string& path, PictureCache& c)> apply;
};
class DamagedFiles : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFiles, AreMissesThatTheNextSaveReplaces) {
    TempDir dir;
    PictureCache c(dir.file("pics"), "salt");
    const std::string key = c.key({"the shape"});
    save(c, key, 3);
    c.flush();
    // The file must be readable before it is damaged, or the miss that follows would prove
    // nothing.
    ASSERT_TRUE(reads_as(c, key, 3));
    GetParam().apply(path_of(c, key), c);
    EXPECT_FALSE(reads_as(c, key, 3));
    // Saved under the same key, so the save has to replace whatever now stands at that path, be it
    // a file, a folder, a link or a pipe.
    save(c, key, 3);
    c.flush();
    EXPECT_TRUE(reads_as(c, key, 3));
}

namespace {
// Turns a change of the file's bytes into a Damage step. The change is captured by value because
// the list of cases keeps it long after this call returns.
auto edit(std::function<void(std::string&)> change) {
    return [change](const std::string& path, PictureCache&) { rewrite(path, change); };
}
}  // namespace

// The offsets follow the file's layout: 112 header bytes and then the pixels, 1740 bytes in all
// here. If the header changes, these cases and the size used in the bound test must change with
// it.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFiles,
                         ::testing::Values(Damage{"truncated",
                                                  edit([](std::string& d) { d.pop_back(); })},
                                           Damage{"header_only",
                                                  edit([](std::string& d) { d.resize(112); })},
                                           Damage{"empty", edit([](std::string& d) { d.clear(); })},
                                           Damage{"longer", edit([](std::string& d) { d += 'x'; })},
                                           Damage{"pixel_bit_flipped",
                                                  edit([](std::string& d) { d[112 + 333] ^= 4; })},
                                           Damage{"last_pixel_changed",
                                                  edit([](std::string& d) { d.back() ^= 1; })},
                                           Damage{"magic",
                                                  edit([](std::string& d) { d[0] = 'X'; })},
                                           Damage{
                                               "other_version",
                                               edit([](std::string& d) { d[8] += 1; })},
                                           Damage{"width_and_height_swapped",
                                                  edit([](std::string& d) {
                                                      // Exchanges bytes 12 to 15 with bytes 16 to 19. The
                                                      // area and the file's length stay right, so only the
                                                      // sides themselves give it away.
                                                      std::swap_ranges(&d[12], &d[16], &d[16]);
                                                  })},
                                           Damage{"opaque_mark_flipped",
                                                  edit([](std::string& d) { d[24] ^= 1; })},
                                           Damage{"checksum",
                                                  edit([](std::string& d) { d[40] ^= 0x80; })},
                                           Damage{"another_pictures_file",
                                                  [](const std::string& path, PictureCache& c) {
                                                      const std::string other =
                                                          c.key({"another shape"});
                                                      // The same seed as the expected picture, so even the
                                                      // pixels are right. The file is sound in itself, and
                                                      // only its tie to the other key can make it a miss.
                                                      save(c, other, 3);
                                                      c.flush();
                                                      fs::rename(path_of(c, other), path);
                                                  }},
                                           Damage{"swapped_pixels_of_another",
                                                  [](const std::string& path, PictureCache&) {
                                                      rewrite(path, [](std::string& d) {
                                                          // As many bytes as before, so the length still fits
                                                          // and the header is untouched; the pixels just no
                                                          // longer belong to it.
                                                          const auto px = pixels_of(9);
                                                          std::copy(px.begin(), px.end(),
                                                                    d.begin() + 112);
                                                      });
                                                  }},
                                           Damage{"a_folder",
                                                  [](const std::string& path, PictureCache&) {
                                                      // The file has to go first, because a folder can't
                                                      // be made where a file already stands.
                                                      fs::remove(path);
                                                      fs::create_directory(path);
                                                  }},
                                           Damage{"a_link_to_a_sound_file",
                                                  [](const std::string& path, PictureCache&) {
                                                      // The link leads to the unchanged file of the right
                                                      // key, so the miss comes from its being a link and
                                                      // not from its content.
                                                      fs::rename(path, path + ".elsewhere");
                                                      fs::create_symlink(path + ".elsewhere", path);
                                                  }},
                                           Damage{"a_pipe",
                                                  [](const std::string& path, PictureCache&) {
                                                      fs::remove(path);
                                                      // Opening a pipe for reading normally waits for a
                                                      // writer, and none comes here, so load() must turn
                                                      // it down without hanging. A failed ASSERT leaves
                                                      // only this lambda, not the test.
                                                      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureCache, ANamePlantedAsALinkIsNotWrittenThrough) {
    TempDir dir;
    PictureCache c(dir.file("pics"), "salt");
    const std::string key = c.key({"linked"});
    // Made by hand because nothing has been saved yet and the link has to be there before the
    // first save.
    fs::create_directories(c.dir());
    std::ofstream(dir.file("precious")) << "keep me";
    fs::create_symlink(dir.file("precious"), path_of(c, key));
    save(c, key, 5);
    c.flush();
    // Links count as misses, so a successful read means that the save put a real file in the
    // link's place.
    EXPECT_TRUE(reads_as(c, key, 5));
    std::ifstream in(dir.file("precious"));
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
}

TEST(PictureCache, AFolderThatCannotBeMadeGivesOneWarningAndNoPictures) {
    TempDir dir;
    // A plain file stands where the parent folder would have to be, so the cache's folder can't be
    // created.
    std::ofstream(dir.file("a_file")) << "x";
    int warnings = 0;
    // The sink keeps a reference to a local variable, so it has to be removed before the test
    // ends. The flag adds 1 for a warning and 0 for other messages.
    set_log_sink([&](bool warning, const std::string&) { warnings += warning; });
    {
        // The cache lives in its own block, so its destructor runs while the sink still counts.
        PictureCache c(dir.file("a_file") + "/pics", "salt");
        for (int i = 0; i < 4; ++i) save(c, c.key({std::to_string(i)}), i);
        c.flush();
        EXPECT_FALSE(reads_as(c, c.key({"0"}), 0));
    }
    set_log_sink(nullptr);
    EXPECT_EQ(warnings, 1);
}

TEST(PictureCache, KeepsUnderItsBoundLettingTheLeastRecentlyUsedGo) {
    TempDir dir;
    const size_t file = 112 + BYTES;
    const std::string pics = dir.file("pics");
    std::vector<std::string> keys;
    {
        // The bound is 1740 * 9 / 2 = 7830 bytes: four files take 6960 and fit, a fifth makes 8700
        // and doesn't.
        PictureCache c(pics, "salt", file * 9 / 2);
        for (int i = 0; i < 4; ++i) {
            keys.push_back(c.key({std::to_string(i)}));
            save(c, keys.back(), i);
        }
        c.flush();
    }
    // Last used hours ago, the first longest ago; reading the first makes it
    // the most recent.
    for (int i = 0; i < 4; ++i) {
        // The first file was last used 4 hours ago and each later one ten minutes more recently,
        // up to 3.5 hours for the fourth. Access and change time are both set, so the order is the
        // same by either.
        const timespec t = {std::time(nullptr) - 4 * 3600 + i * 600, 0}, times[2] = {t, t};
        ASSERT_EQ(utimensat(AT_FDCWD, (pics + "/" + keys[size_t(i)] + ".pic").c_str(), times, 0),
                  0);
    }
    PictureCache c(pics, "salt", file * 9 / 2);
    // Reading must renew the file's place in the order. Without that the first picture would be
    // the oldest and the first to go.
    ASSERT_TRUE(reads_as(c, keys[0], 0));
    keys.push_back(c.key({"4"}));
    save(c, keys.back(), 4);
    c.flush();
    size_t held = 0;
    // Counts everything in the folder, not just the pictures known here, so leftovers of a save
    // would weigh in too.
    for (const auto& e : fs::directory_iterator(pics)) held += size_t(e.file_size());
    EXPECT_LE(held, file * 9 / 2);
    EXPECT_TRUE(reads_as(c, keys[0], 0));
    EXPECT_FALSE(reads_as(c, keys[1], 1));
    // Dropping one file would already bring 8700 down to 6960, under the bound. The second oldest
    // is expected gone as well, so the trimming goes further than the bound itself demands.
    EXPECT_FALSE(reads_as(c, keys[2], 2));
    EXPECT_TRUE(reads_as(c, keys[3], 3));
    EXPECT_TRUE(reads_as(c, keys[4], 4));
}

// Two games sharing the folder, writing the same pictures while a third
// reads: every read is a miss or the very picture.
TEST(PictureCache, TwoGamesAtOnceNeverReadAHalfFile) {
    TempDir dir;
    // Two objects on one folder stand for the two games, so neither can rely on what the other
    // holds in memory.
    PictureCache one(dir.file("pics"), "salt"), two(dir.file("pics"), "salt");
    std::vector<std::string> keys;
    for (int i = 0; i < 12; ++i) keys.push_back(one.key({std::to_string(i)}));
    std::atomic<bool> writing{true};
    // Needs no atomic: only the reader thread changes it, and it is read after join().
    int wrong = 0;
    std::thread reader([&] {
        while (writing)
            for (int i = 0; i < 12; ++i) {
                std::vector<uint8_t> got(BYTES);
                bool opaque = false;
                // A miss is allowed at any moment, as the file may not be there yet. Only a load
                // that reports success is held to the right pixels.
                if (!two.load(keys[size_t(i)], W, H, FORMAT, got.data(), got.size(), opaque))
                    continue;
                wrong += got != pixels_of(i);
            }
    });
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 12; ++i) {
            save(one, keys[size_t(i)], i);
            // The second cache goes through the keys backwards, so the two meet on the same
            // pictures in the middle of each round.
            save(two, keys[size_t(11 - i)], 11 - i);
        }
    // Both are flushed before the flag drops, so the reader keeps going for as long as files are
    // being written.
    one.flush();
    two.flush();
    writing = false;
    reader.join();
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(reads_as(one, keys[size_t(i)], i));
}

struct DirCase {
    const char* name;
    // A null pointer stands for a variable that isn't set at all.
    const char *cache, *user, *xdg, *home;
    const char* expected;
};
class CacheDir : public ::testing::TestWithParam<DirCase> {};

TEST_P(CacheDir, FollowsTheOverridesThenTheUsersCacheFolder) {
    const DirCase& d = GetParam();
    // Each variable is set or removed in every case, so nothing from the user's environment or an
    // earlier case leaks into the result.
    auto put = [](const char* name, const char* v) {
        if (v)
            setenv(name, v, 1);
        else
            unsetenv(name);
    };
    put("GRABBLETON_CACHE_DIR", d.cache);
    put("GRABBLETON_USER_DIR", d.user);
    put("XDG_CACHE_HOME", d.xdg);
    put("HOME", d.home);
    EXPECT_EQ(cache_dir(), d.expected);
}

// The cases take away the higher-ranking variables one by one. A relative XDG_CACHE_HOME is passed
// over in favour of HOME, as the XDG rules ask. The folder ends in one slash whether or not the
// variable did: "/c" gives "/c/" and "/h/" isn't doubled.
INSTANTIATE_TEST_SUITE_P(
    Env, CacheDir,
    ::testing::Values(DirCase{"own", "/c", "/u/", "/x", "/h", "/c/"},
                      DirCase{"user_folder", nullptr, "/u/", "/x", "/h", "/u/cache/"},
                      DirCase{"xdg", nullptr, nullptr, "/x", "/h", "/x/grabbleton/"},
                      DirCase{"relative_xdg", nullptr, nullptr, "x", "/h", "/h/.cache/grabbleton/"},
                      DirCase{"home", nullptr, nullptr, nullptr, "/h/", "/h/.cache/grabbleton/"},
                      DirCase{"nowhere", nullptr, nullptr, nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });
