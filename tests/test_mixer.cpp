// The mixer rendered offline, with no device: sounds appear where they play
// and at the levels their players and buses set, and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/audio.h"
#include "engine/image.h"
#include "scripts/sfx.h"

namespace {

// The fixture's mix rate. render and rms both use it to turn seconds into frames, so 0.1 s is 4800
// frames.
constexpr int RATE = 48000;

// amp is a fraction of full scale and must stay within 1 to fit 16 bits. The default rate differs
// from the mixer's, so these tones also go through rate conversion.
AudioSourcePtr tone(double hz, double seconds, double amp, int rate = 22050) {
    std::vector<int16_t> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lround(amp * 32767 * std::sin(2 * M_PI * hz * double(i) / rate)));
    return AudioSource::pcm16(std::move(s), rate);
}

class MixerTest : public ::testing::Test {
protected:
    MixerTest() { mixer.set_self_draining(false); }  // this test renders
    // Returns interleaved stereo, two floats a frame. A second call carries on from where the
    // mixer stopped, which the stop and restart tests rely on.
    std::vector<float> render(double seconds) {
        std::vector<float> out(size_t(seconds * RATE) * 2);
        // In blocks like a device's, so state carries across calls.
        for (size_t at = 0; at < out.size(); at += 2 * 512) {
            // What is left is counted in floats, hence the halving. 0.05 s is 2400 frames: four
            // blocks of 512, then one of 352, so the last write ends with the buffer.
            int frames = int(std::min<size_t>(512, (out.size() - at) / 2));
            mixer.render(out.data() + at, frames);
        }
        return out;
    }
    // Takes a window in seconds and one channel of the interleaved samples. The end is clamped to
    // what was rendered, and an empty window gives 0 instead of dividing by zero.
    static double rms(const std::vector<float>& v, double from, double to, int ch = 0) {
        size_t a = size_t(from * RATE), b = std::min(v.size() / 2, size_t(to * RATE));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(v[2 * i + ch]) * v[2 * i + ch];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    static float peak(const std::vector<float>& v) {
        float p = 0;
        for (float x : v) p = std::max(p, std::fabs(x));
        return p;
    }

    // Built afresh for each test, so bus levels do not leak between them. Players are locals of
    // the test body and are gone before the mixer they point to.
    Mixer mixer{RATE};
};

}  // namespace

TEST_F(MixerTest, SilenceWhenNothingPlays) {
    AudioPlayer idle("Master", &mixer);
    idle.set_source(tone(440, 0.2, 0.5));
    EXPECT_EQ(peak(render(0.1)), 0.0f);
}

TEST_F(MixerTest, EnergyWhileASoundPlaysAndSilenceAfter) {
    AudioPlayer p("Master", &mixer);
    p.set_source(tone(441, 0.1, 0.5));
    p.play();
    auto out = render(0.3);
    // A sine of amplitude a has an RMS of a / sqrt(2), in both channels.
    EXPECT_NEAR(rms(out, 0.0, 0.1, 0), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(rms(out, 0.0, 0.1, 1), 0.5 / std::sqrt(2.0), 0.01);
    // Starts 1 ms (48 frames) after the tone's nominal end, leaving room for the resampler's last
    // samples.
    EXPECT_LT(rms(out, 0.101, 0.3), 1e-4);
    EXPECT_FALSE(p.is_playing());
}

TEST_F(MixerTest, ResamplesToTheMixRate) {
    AudioPlayer p("Master", &mixer);
    p.set_source(tone(441, 0.5, 0.5));
    p.play();
    auto out = render(0.6);
    // 0.5 s of 441 Hz at 22050 Hz lasts 0.5 s at 48 kHz too: 441 upward zero
    // crossings a second.
    int crossings = 0;
    size_t last = 0;
    for (size_t i = 1; i < out.size() / 2; ++i)
        if (out[2 * (i - 1)] < 0 && out[2 * i] >= 0) {
            ++crossings;
            last = i;
        }
    EXPECT_NEAR(crossings, 220, 2);
    // The count alone would not show a missing conversion: the 11025 samples played one to one
    // would still cross about 220 times, but be over after 0.23 s. The place of the last crossing
    // settles it.
    EXPECT_NEAR(double(last) / RATE, 0.5, 0.005);
}

TEST_F(MixerTest, LevelsFollowPlayerAndBusDecibels) {
    struct Case {
        double player_db, music_bus_db, master_db;
        bool on_music;
    };
    // The fifth case turns the Music bus down under a player on Master, which must not get
    // quieter.
    const Case cases[] = {{0, 0, 0, false},   {-6, 0, 0, false},  {-13, 0, 0, true},
                          {-6, -10, 0, true}, {0, -10, 0, false}, {-3, -3, -6, true}};
    for (const Case& c : cases) {
        // Both buses are set in every round because their levels stay in the mixer from the case
        // before.
        mixer.set_bus_volume_db("Music", c.music_bus_db);
        mixer.set_bus_volume_db("Master", c.master_db);
        AudioPlayer p(c.on_music ? "Music" : "Master", &mixer);
        p.set_volume_db(c.player_db);
        p.set_source(tone(441, 0.2, 0.5));
        p.play();
        auto out = render(0.2);
        // Gains multiply, so decibels add: -6 on the player and -10 on Music make -16 dB, and an
        // RMS of 0.354 becomes about 0.056.
        double db = c.player_db + c.master_db + (c.on_music ? c.music_bus_db : 0);
        double want = 0.5 / std::sqrt(2.0) * std::pow(10.0, db / 20);
        // The tolerance is a share of the expected level, so quiet cases are held as tightly as
        // loud ones.
        EXPECT_NEAR(rms(out, 0.0, 0.19), want, want * 0.03)
            << c.player_db << " " << c.music_bus_db << " " << c.master_db;
    }
}

TEST_F(MixerTest, StopCutsTheSoundWithinAFewMilliseconds) {
    AudioPlayer p("Master", &mixer);
    p.set_source(tone(300, 1.0, 0.5));
    p.play();
    auto before = render(0.05);
    EXPECT_GT(rms(before, 0, 0.05), 0.3);
    p.stop();
    // Checked before the next render: the player reports stopped at once, even while its fade is
    // still to be mixed.
    EXPECT_FALSE(p.is_playing());
    auto after = render(0.05);
    // Skips the first 10 ms, where the fade-out may still sound.
    EXPECT_LT(rms(after, 0.01, 0.05), 1e-4);
    // No jump at the cut: the first sample after it is close to the last before.
    EXPECT_LT(std::fabs(after[0] - before[before.size() - 2]), 0.05);
}

TEST_F(MixerTest, RestartBeginsAgainFromTheStart) {
    AudioPlayer p("Master", &mixer);
    std::vector<int16_t> ramp(2205);
    // Each sample's value tells its position in the sound. The largest, 2204 * 10 = 22040, fits in
    // 16 bits.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i * 10);
    p.set_source(AudioSource::pcm16(ramp, 22050));
    p.play();
    render(0.05);
    p.play();
    EXPECT_EQ(p.plays(), 2u);
    std::vector<float> out(2 * 480);
    mixer.render(out.data(), 480);
    // 10 ms in, the ramp is back near its start (0.067) and what was left of
    // the cut (0.34) has faded; without the restart this would read 0.40.
    EXPECT_NEAR(out[2 * 479], 0.067f, 0.01f);
}

TEST_F(MixerTest, LoopingPcmKeepsPlaying) {
    AudioPlayer p("Master", &mixer);
    auto s = tone(441, 0.1, 0.4);
    // Looping is a property of the source, not of the player, and is set here before play().
    s->loop = true;
    p.set_source(s);
    p.play();
    auto out = render(0.5);
    // By 0.3 s the 0.1 s tone has wrapped several times, so any level here comes from repeats.
    EXPECT_NEAR(rms(out, 0.3, 0.5), 0.4 / std::sqrt(2.0), 0.01);
    EXPECT_TRUE(p.is_playing());
}

TEST_F(MixerTest, AllSoundEffectsAtOnceDoNotClip) {
    Sfx sfx(&mixer);
    for (const char* n : {"goal", "bonus", "win", "coin", "drop", "grab"}) sfx.play(n);
    auto out = render(1.0);
    // Without this lower bound, effects that failed to sound would pass the clipping check.
    EXPECT_GT(peak(out), 0.1f);
    EXPECT_LT(peak(out), 0.99f);
}

TEST_F(MixerTest, ManyPlayersComeAndGo) {
    auto s = tone(441, 0.01, 0.1);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<AudioPlayer>> ps;
        for (int i = 0; i < 300; ++i) {
            ps.push_back(std::make_unique<AudioPlayer>("Master", &mixer));
            ps.back()->set_source(s);
            ps.back()->play();
        }
        // An exact count: in the second and third rounds it would be above 300 if voices of
        // earlier players lingered.
        EXPECT_EQ(mixer.voice_count(), 300);
        // Twice the tone's 10 ms, so each voice runs out by itself before its player is destroyed.
        render(0.02);
        for (auto& p : ps) EXPECT_FALSE(p->is_playing());
    }
    render(0.01);
    EXPECT_EQ(mixer.voice_count(), 0);
}

// Self-draining keeps its default here, and the player's state must follow play() and stop() with
// no render call at all.
TEST(MixerSelfDraining, WithoutARendererEverythingStillWorks) {
    Mixer mixer(44100);  // nobody renders
    AudioPlayer p("Music", &mixer);
    p.set_source(tone(441, 0.1, 0.5));
    p.play();
    EXPECT_TRUE(p.is_playing());
    p.set_volume_db(-20);
    p.stop();
    EXPECT_FALSE(p.is_playing());
}

TEST(AudioSourceTest, RejectsWhatIsNotVorbis) {
    EXPECT_EQ(AudioSource::vorbis_from_memory({}), nullptr);
    // Starts with the Ogg page signature, so matching the first four bytes is not enough to be
    // accepted.
    EXPECT_EQ(AudioSource::vorbis_from_memory({'O', 'g', 'g', 'S', 0, 1, 2, 3}), nullptr);
    EXPECT_EQ(AudioSource::load_vorbis("assets/music/no_such_track.ogg"), nullptr);
}

TEST(AudioSourceTest, BytesBecomeLittleEndianSamples) {
    // The low byte comes first: 00 83 is 0x8300, or -32000 as a signed value, and 00 7D is 32000.
    // The odd fifth byte makes no sample.
    auto s = AudioSource::pcm16_bytes({0x00, 0x83, 0x00, 0x7D, 0xFF}, 22050);
    ASSERT_EQ(s->frames(), 2);
    EXPECT_EQ(s->samples()[0], -32000);
    EXPECT_EQ(s->samples()[1], 32000);
}

// The real tracks, streamed from their files: they decode bit by bit, and the
// loop point is sample-exact, so the frames after the wrap are the track's first frames.
class MusicStream : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicStream, LoopsWithoutASeam) {
    AudioSourcePtr s =
        AudioSource::load_vorbis(std::string(GRABBLETON_SOURCE_DIR) + "/" + GetParam());
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->is_stream());
    EXPECT_EQ(s->rate(), 44100);
    EXPECT_EQ(s->channels(), 2);
    EXPECT_GT(s->length(), 60.0);
    EXPECT_LT(s->length(), 120.0);
    s->loop = true;

    Mixer mixer(s->rate());  // no resampling: output frames are stream frames
    mixer.set_self_draining(false);
    AudioPlayer p("Music", &mixer);
    p.set_source(s);
    p.play();
    const int64_t len = s->frames();
    const int probe = 2048;
    // One whole pass plus 2048 frames, so that the start of the second pass can be compared with
    // the start of the first.
    std::vector<float> out(size_t(len + probe) * 2);
    for (int64_t at = 0; at < len + probe; at += 1024) {
        int frames = int(std::min<int64_t>(1024, len + probe - at));
        mixer.render(out.data() + 2 * at, frames);
        // Refills the stream by hand after each block, as no feeder thread is started here; the
        // underrun check below depends on it.
        mixer.feed_streams();
    }
    EXPECT_EQ(mixer.underruns(), 0u);
    EXPECT_TRUE(p.is_playing());
    double energy = 0, diff = 0;
    for (int64_t i = 0; i < 2 * probe; ++i) {
        energy += double(out[size_t(i)]) * out[size_t(i)];
        // Index 2 * len is the left sample of the first frame after the wrap, so each value is set
        // against its twin from the first pass.
        double d = out[size_t(2 * len + i)] - out[size_t(i)];
        diff += d * d;
    }
    EXPECT_GT(energy, 0.0);
    EXPECT_LT(diff, energy * 1e-6);
    // The step across the seam is no bigger than the music's own steps.
    float seam = std::fabs(out[size_t(2 * len)] - out[size_t(2 * len - 2)]);
    float biggest = 0;
    // Walks the left channel over the last 2048 frames and stops at the final one, so the step
    // across the seam is not part of its own yardstick.
    for (int64_t i = 2 * len - 2 * probe; i < 2 * len - 2; i += 2)
        biggest = std::max(biggest, std::fabs(out[size_t(i + 2)] - out[size_t(i)]));
    EXPECT_LE(seam, biggest);
    float top = 0;
    for (float v : out) top = std::max(top, std::fabs(v));
    EXPECT_LT(top, 0.99f);  // never clipped
}

// Paths are relative to the source directory. A track added here must also meet the checks above:
// 44100 Hz, stereo, between 60 and 120 seconds.
INSTANTIATE_TEST_SUITE_P(Tracks, MusicStream,
                         ::testing::Values("assets/music/menu_cute_tune.ogg",
                                           "assets/music/gameplay_cozy_puzzle.ogg"));
