// Music streamed from its file: the feeder decodes ahead into a ring and
// render only copies. The streamed sound equals the whole file decoded in
// memory, frame for frame and across the loop; a file damaged, cut short or
// removed while it plays neither crashes nor hangs; a feeder that falls
// behind costs counted blocks of silence, never a wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string TRACK = std::string(GRABBLETON_SOURCE_DIR) + "/assets/music/menu_cute_tune.ogg";
constexpr size_t AHEAD = 32768;  // the file read-ahead, in frames

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One player on its own mixer, rendered block by block with the feeder
// pumped in between (as its thread would), unless held back.
struct Rig {
    Mixer mixer;
    AudioPlayer player;
    Rig(int rate, AudioSourcePtr source) : mixer(rate), player("Music", &mixer) {
        mixer.set_self_draining(false);
        player.set_source(std::move(source));
        player.play();
    }
    std::vector<float> render(int64_t frames, int block, bool feed = true) {
        std::vector<float> out(size_t(frames) * 2);
        for (int64_t at = 0; at < frames; at += block) {
            mixer.render(out.data() + 2 * at, int(std::min<int64_t>(block, frames - at)));
            if (feed) mixer.feed_streams();
        }
        return out;
    }
};

class Warnings : public ::testing::Test {
protected:
    void SetUp() override {
        set_log_sink([this](bool warning, const std::string& line) {
            if (warning) warnings.push_back(line);
        });
    }
    void TearDown() override { set_log_sink(nullptr); }
    std::vector<std::string> warnings;
    TempDir dir{"grabbleton-music"};
};

size_t first_difference(const std::vector<float>& a, const std::vector<float>& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? SIZE_MAX : n;
}

}  // namespace

// ---- the same sound as the whole file -----------------------------------------

struct Pace {
    const char* name;
    int rate;   // the mixer's: 44100 takes stream frames as they are, 48000 resamples
    int block;  // frames per callback
};
void PrintTo(const Pace& p, std::ostream* os) { *os << p.name; }
class StreamedEqualsWhole : public ::testing::TestWithParam<Pace> {};

TEST_P(StreamedEqualsWhole, FrameForFrameAcrossTheLoop) {
    const Pace& pace = GetParam();
    AudioSourcePtr streamed = AudioSource::load_vorbis(TRACK);
    AudioSourcePtr whole = AudioSource::vorbis_from_memory(bytes_of(TRACK));
    ASSERT_TRUE(streamed && whole);
    ASSERT_FALSE(streamed->file().empty());
    EXPECT_TRUE(streamed->encoded().empty()) << "the file is not held in memory";
    ASSERT_EQ(streamed->frames(), whole->frames());
    ASSERT_GT(streamed->frames(), int64_t(4 * AHEAD)) << "the track is longer than the ring";
    streamed->loop = whole->loop = true;

    // Past the end of the first pass by more than a ring's worth.
    const int64_t frames = streamed->frames() * pace.rate / streamed->rate() + 2 * AHEAD;
    Rig a(pace.rate, streamed), b(pace.rate, whole);
    std::vector<float> got = a.render(frames, pace.block);
    std::vector<float> want = b.render(frames, pace.block);
    EXPECT_EQ(first_difference(got, want), SIZE_MAX);
    EXPECT_EQ(a.mixer.underruns(), 0u);
    EXPECT_TRUE(a.player.is_playing());
    float top = 0;
    for (size_t i = got.size() - 4 * AHEAD; i < got.size(); ++i) top = std::max(top, std::fabs(got[i]));
    EXPECT_GT(top, 0.01f) << "still sounding after the loop";
}

INSTANTIATE_TEST_SUITE_P(Paces, StreamedEqualsWhole,
                         ::testing::Values(Pace{"native_1024", 44100, 1024},
                                           Pace{"resampled_4410", 48000, 4410}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a file that breaks while it plays ----------------------------------------

struct Breakage {
    const char* name;
    // Done to the file once the track has played its first seconds.
    std::function<void(const std::string& path)> harm;
    bool goes_silent;  // else it plays on from the open file
};
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }
class BrokenWhilePlaying : public Warnings, public ::testing::WithParamInterface<Breakage> {};

TEST_P(BrokenWhilePlaying, NeitherCrashesNorHangs) {
    const Breakage& c = GetParam();
    const std::string path = dir.file("track.ogg");
    fs::copy_file(TRACK, path);
    AudioSourcePtr s = AudioSource::load_vorbis(path);
    ASSERT_TRUE(s);
    s->loop = true;
    Rig rig(s->rate(), s);
    rig.render(s->rate() * 2, 1024);
    c.harm(path);
    std::vector<float> out = rig.render(s->frames() + 4 * int64_t(AHEAD), 1024);
    ASSERT_TRUE(warnings.empty() || c.goes_silent) << warnings[0];

    // The last ring's worth: silence once the stream broke off, else music.
    float tail = 0;
    for (size_t i = out.size() - 2 * AHEAD; i < out.size(); ++i)
        tail = std::max(tail, std::fabs(out[i]));
    if (c.goes_silent) {
        EXPECT_EQ(tail, 0.0f);
        EXPECT_FALSE(rig.player.is_playing());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("breaks off"), std::string::npos) << warnings[0];
    } else {
        EXPECT_GT(tail, 0.01f);
        EXPECT_TRUE(rig.player.is_playing());
    }
    EXPECT_EQ(rig.mixer.underruns(), 0u);

    // Started again: a damaged file breaks off again, a removed one cannot
    // open. Either way silence, and still only one warning for the track.
    warnings.clear();
    rig.player.play();
    rig.render(s->frames() + 4 * int64_t(AHEAD), 4096);
    EXPECT_FALSE(rig.player.is_playing());
    EXPECT_EQ(warnings.size(), c.goes_silent ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWhilePlaying,
    ::testing::Values(
        // Zeros over a stretch in the middle: the pages there are gone.
        Breakage{"damaged_mid_stream",
                 [](const std::string& p) {
                     std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                     f.seekp(std::streamoff(fs::file_size(p) / 2));
                     const std::string zeros(65536, '\0');
                     f.write(zeros.data(), std::streamsize(zeros.size()));
                 },
                 true},
        Breakage{"truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); },
                 true},
        // The open file lives on until it is closed; the next start finds
        // nothing.
        Breakage{"removed", [](const std::string& p) { fs::remove(p); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a feeder that falls behind -------------------------------------------------

TEST_F(Warnings, AFeederHeldBackCostsCountedSilenceNotAWait) {
    AudioSourcePtr s = AudioSource::load_vorbis(TRACK);
    AudioSourcePtr whole = AudioSource::vorbis_from_memory(bytes_of(TRACK));
    ASSERT_TRUE(s && whole);
    Rig rig(s->rate(), s), ref(s->rate(), whole);

    // Only what play() decoded is there: after it, every block is silent,
    // counted, and render goes on returning.
    std::vector<float> held = rig.render(20 * 1024, 1024, false);
    EXPECT_GE(rig.mixer.underruns(), 10u);
    EXPECT_TRUE(rig.player.is_playing());
    const std::vector<float> want = ref.render(40 * 1024, 1024);
    size_t primed = first_difference(held, std::vector<float>(want.begin(), want.begin() + held.size()));
    ASSERT_NE(primed, SIZE_MAX);
    ASSERT_GT(primed, 0u);
    for (size_t i = primed; i < held.size(); ++i) ASSERT_EQ(held[i], 0.0f) << "silence, never garbage";

    // Fed again, it goes on from where it stopped, and the shortfall was told once.
    rig.mixer.feed_streams();
    std::vector<float> resumed = rig.render(20 * 1024, 1024);
    std::vector<float> expect(want.begin() + long(primed), want.begin() + long(primed + resumed.size()));
    EXPECT_EQ(first_difference(resumed, expect), SIZE_MAX);
    rig.render(8 * 1024, 1024, false);
    rig.mixer.feed_streams();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("fast enough"), std::string::npos) << warnings[0];
}

// With its thread started, the feeder keeps a callback supplied far past
// what play() decoded, without anyone pumping.
TEST(MusicFeederThread, FeedsWithoutBeingAsked) {
    AudioSourcePtr s = AudioSource::load_vorbis(TRACK);
    ASSERT_TRUE(s);
    Rig rig(s->rate(), s);
    rig.mixer.start_feeder_thread();
    std::vector<float> out(2 * 1024);
    int sounding = 0;
    const int blocks = 30;  // 30 k frames: seven times what play() decoded
    for (int i = 0; i < blocks; ++i) {
        usleep(10000);
        rig.mixer.render(out.data(), 1024);
        sounding += std::any_of(out.begin(), out.end(), [](float v) { return v != 0.0f; });
    }
    EXPECT_GE(sounding, blocks * 2 / 3);
    EXPECT_TRUE(rig.player.is_playing());
}

// The program's exit stops the feeder's thread and waits for it, so no
// thread reads a file or logs while statics are destroyed; pumping by hand
// still plays, and the thread does not come back.
TEST(MusicFeederThread, ShutdownStopsTheThreadForGood) {
    AudioSourcePtr s = AudioSource::load_vorbis(TRACK);
    ASSERT_TRUE(s);
    Rig rig(s->rate(), s);
    rig.mixer.start_feeder_thread();
    ASSERT_TRUE(rig.mixer.feeder_threaded());
    rig.mixer.stop_feeder_thread();
    EXPECT_FALSE(rig.mixer.feeder_threaded());
    rig.mixer.start_feeder_thread();
    EXPECT_FALSE(rig.mixer.feeder_threaded());
    const std::vector<float> out = rig.render(int64_t(AHEAD) * 2, 1024);
    EXPECT_EQ(rig.mixer.underruns(), 0u);
    EXPECT_TRUE(std::any_of(out.end() - 2048, out.end(), [](float v) { return v != 0.0f; }));

    // The program's mixer: made with its thread, which audio_shutdown ends.
    ASSERT_TRUE(audio_mixer().feeder_threaded());
    audio_shutdown();
    EXPECT_FALSE(audio_mixer().feeder_threaded());
}
