// The synthesised sound effects: their exact samples, lengths and envelopes,
// and the six players taking turns.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio.h"
#include "scripts/sfx.h"

namespace {

// Checks Sfx at two levels: _push and _sample are called directly with hand-worked numbers, then a
// whole Sfx built on a Mixer is judged by the samples in _streams and by _players and _next after
// play calls. note_samples gives the expected length of a note and drops the fraction, so lengths
// are added up note by note and not taken from a total duration. The fixtures build a fresh mixer
// and Sfx for each test, so the turns start at the first player.
int note_samples(double dur) { return int(dur * Sfx::RATE); }

class SfxTest : public ::testing::Test {
protected:
    Mixer mixer{48000};  // nobody renders: it applies commands itself
    // Takes the mixer's address, so it has to stay declared after it: members are built in order
    // and destroyed in reverse.
    Sfx sfx{&mixer};
};

}  // namespace

TEST(SfxPush, StoresLittleEndianAtFullScale32000) {
    struct Case {
        double v;
        uint8_t lo, hi;
    };
    // Expected bytes are the two's complement of the scaled value, low byte first: -16000 is
    // 0xC180, stored as 0x80, 0xC1.
    const Case cases[] = {
        {-1.0, 0x00, 0x83},  // -32000
        {1.0, 0x00, 0x7D},   // 32000
        {0.0, 0x00, 0x00},
        {-0.5, 0x80, 0xC1},            // -16000
        {3.0, 0x00, 0x7D},             // clamped
        {-7.0, 0x00, 0x83},            // clamped
        {-1.5 / 32000.0, 0xFF, 0xFF},  // -1.5 drops toward zero: -1
        {1.9 / 32000.0, 0x01, 0x00},   // 1.9 -> 1
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        Sfx::_push(data, c.v);
        ASSERT_EQ(data.size(), 2u);
        EXPECT_EQ(data[0], c.lo) << c.v;
        EXPECT_EQ(data[1], c.hi) << c.v;
    }
}

TEST(SfxSample, Waveforms) {
    EXPECT_EQ(Sfx::_sample("square", 0.0), 1.0);
    EXPECT_EQ(Sfx::_sample("square", 0.49), 1.0);
    EXPECT_EQ(Sfx::_sample("square", 0.5), -1.0);
    EXPECT_EQ(Sfx::_sample("square", -0.25), -1.0);  // f = 0.75
    EXPECT_DOUBLE_EQ(Sfx::_sample("triangle", 0.0), 1.0);
    EXPECT_DOUBLE_EQ(Sfx::_sample("triangle", 0.5), -1.0);
    EXPECT_DOUBLE_EQ(Sfx::_sample("triangle", 0.25), 0.0);
    EXPECT_DOUBLE_EQ(Sfx::_sample("triangle", 3.75), 0.0);
    EXPECT_DOUBLE_EQ(Sfx::_sample("triangle", -0.5), -1.0);
    EXPECT_NEAR(Sfx::_sample("sine", 0.25), 1.0, 1e-12);
    // An unlisted waveform name falls back to the sine, which is at its trough three quarters
    // through the cycle.
    EXPECT_NEAR(Sfx::_sample("anything", 0.75), -1.0, 1e-12);
}

class SfxTable : public ::testing::TestWithParam<Sfx::Entry> {
protected:
    Mixer mixer{48000};
    Sfx sfx{&mixer};
};

TEST_P(SfxTable, EveryNoteAndSweepStartsAtZeroAndLastsItsCount) {
    const Sfx::Entry& e = GetParam();
    // Asked before the lookup below, because operator[] would insert a null entry for a missing
    // name.
    ASSERT_TRUE(sfx._streams.count(e.name));
    const AudioSourcePtr& s = sfx._streams[e.name];
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->is_stream());
    EXPECT_FALSE(s->loop);
    EXPECT_EQ(s->rate(), Sfx::RATE);
    const std::vector<int16_t>& pcm = s->samples();
    if (e.sweep) {
        ASSERT_EQ(int(pcm.size()), note_samples(e.dur));
        EXPECT_EQ(pcm[0], 0);
    } else {
        // Walks the start offset of each note; the offset after the last one must equal the total
        // length.
        size_t at = 0;
        for (const auto& [freq, dur] : e.notes) {
            ASSERT_LT(at, pcm.size());
            EXPECT_EQ(pcm[at], 0) << e.name << " note at " << at;
            at += size_t(note_samples(dur));
        }
        EXPECT_EQ(pcm.size(), at);
    }
    // Within the volume, never near full scale.
    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LE(peak, int(e.vol * 32000) + 1) << e.name;
    // Half the volume is a low enough floor for the tick: at volume 0.15 it peaks near 3000, above
    // the 2400 asked for here.
    EXPECT_GT(peak, int(e.vol * 32000 * 0.5)) << e.name;
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SfxTable, ::testing::ValuesIn(Sfx::TABLE()),
                         [](const auto& info) { return info.param.name; });

TEST_F(SfxTest, LengthsOfBonusGoalAndTick) {
    EXPECT_EQ(sfx._streams.size(), 10u);
    EXPECT_NEAR(sfx._streams["bonus"]->length(), 0.75, 1e-3);
    EXPECT_NEAR(sfx._streams["goal"]->length(), 0.87, 1e-3);
    EXPECT_EQ(sfx._streams["tick"]->frames(), 661);
}

TEST_F(SfxTest, TickPeaksAtFiveEighthsOfItsVolumeFiveMillisecondsIn) {
    const std::vector<int16_t>& pcm = sfx._streams["tick"]->samples();
    size_t at = 0;
    for (size_t i = 0; i < pcm.size(); ++i)
        if (std::abs(pcm[i]) > std::abs(pcm[at])) at = i;
    // Undoes the 32000 scale and the tick's volume of 0.15: a peak of 3000 gives 0.625.
    const double level = std::abs(pcm[at]) / 32000.0 / 0.15;
    EXPECT_NEAR(level, 0.625, 0.003);
    EXPECT_NEAR(double(at) / Sfx::RATE, 0.005, 0.0002);
}

TEST_F(SfxTest, SixPlayersAtMinusSixDbOnMaster) {
    ASSERT_EQ(sfx._players.size(), 6u);
    for (const auto& p : sfx._players) {
        EXPECT_DOUBLE_EQ(p->volume_db(), -6.0);
        EXPECT_EQ(p->bus(), "Master");
    }
}

TEST_F(SfxTest, SeventhPlayReusesTheFirstPlayer) {
    const char* names[] = {"coin", "drop", "grab", "lift", "slip", "win", "goal"};
    for (const char* n : names) sfx.play(n);
    // Seven plays over six players wrap once: the seventh lands on player 0 and leaves player 1
    // next.
    EXPECT_EQ(sfx._next, 1);
    EXPECT_EQ(sfx._players[0]->plays(), 2u);
    EXPECT_EQ(sfx._players[0]->source(), sfx._streams["goal"]);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(sfx._players[size_t(i)]->plays(), 1u);
        EXPECT_EQ(sfx._players[size_t(i)]->source(), sfx._streams[names[i]]);
        EXPECT_TRUE(sfx._players[size_t(i)]->is_playing());
    }
}

TEST_F(SfxTest, CoinAndDropGoToConsecutivePlayers) {
    sfx.play("tick");
    sfx.play("coin");
    sfx.play("drop");
    EXPECT_EQ(sfx._players[1]->source(), sfx._streams["coin"]);
    EXPECT_EQ(sfx._players[2]->source(), sfx._streams["drop"]);
    EXPECT_TRUE(sfx._players[1]->is_playing());
    EXPECT_TRUE(sfx._players[2]->is_playing());
}

TEST_F(SfxTest, UnknownNameChangesNothing) {
    sfx.play("coin");
    sfx.play("Coin");
    sfx.play("");
    sfx.play("boing");
    // Only the first call took a turn: a wrong case, an empty name and an unknown one must not use
    // one up.
    EXPECT_EQ(sfx._next, 1);
    EXPECT_EQ(sfx._players[0]->plays(), 1u);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(sfx._players[size_t(i)]->plays(), 0u);
}

TEST(SfxNoPlayers, PlayDoesNothing) {
    Mixer mixer{48000};
    Sfx sfx{&mixer};
    // With no players left, play has to return before it picks one or moves _next.
    sfx._players.clear();
    sfx.play("coin");
    EXPECT_EQ(sfx._next, 0);
}
