// The landing cue marks the stuffie a drop would grab first: the same one the
// closed claw takes, and nothing when no stuffie lies within reach.
#include <gtest/gtest.h>

#include <vector>

#include "scripts/landing_cue.h"
#include "scripts/machines.h"
#include "support/game_harness.h"
#include "support/recording_canvas.h"

namespace {

using Kind = DrawCall::Kind;

struct Spot {
    double x, z;
};
struct CueCase {
    const char* name;
    std::vector<Spot> pile;
    Spot claw;
    int want;  // pile index the cue and the grab take, -1 for none
};

// The halo is the one closed ring of the play field; its middle says which
// picture it surrounds.
std::vector<Vec2> halo_middles(const RecordingCanvas& rc) {
    std::vector<Vec2> out;
    for (const DrawCall& c : rc.of_kind(Kind::POLYLINE)) {
        if (!c.closed || c.points.size() < 8) continue;
        Vec2 sum{0, 0};
        for (Vec2 p : c.points) sum = sum + p;
        out.push_back(sum / float(c.points.size()));
    }
    return out;
}

class LandingCue : public ::testing::TestWithParam<CueCase> {
protected:
    void SetUp() override {
        h.new_game(7);
        view_of(g()).msg().clear();
        h.play().stuffies.clear();
        const Machine& m = machines::get_machine("classic");
        int uid = 500;
        for (size_t i = 0; i < GetParam().pile.size(); ++i) {
            Round::PileStuffie s;
            s.type = &m.types.at(i % m.types.size());
            s.x = GetParam().pile[i].x;
            s.z = GetParam().pile[i].z;
            s.uid = ++uid;
            h.play().stuffies.push_back(s);
        }
        h.play().claw = {GetParam().claw.x, GetParam().claw.z};
    }
    Game& g() { return h.game(); }
    GameHarness h;
};

TEST_P(LandingCue, MarksWhatAForcedWinGrabs) {
    const CueCase& k = GetParam();
    ASSERT_EQ(h.play().state, Game::State::READY);
    EXPECT_EQ(landing_cue::target(h.play().stuffies, h.play().claw.x, h.play().claw.z), k.want);
    const int want_uid = k.want < 0 ? -1 : h.play().stuffies[size_t(k.want)].uid;

    Rng before = g().round().rng();
    RecordingCanvas rc;
    g().draw(rc);
    // Working out the cue draws no random number.
    Rng after = g().round().rng();
    EXPECT_EQ(before.randi(), after.randi());
    const std::vector<Vec2> halos = halo_middles(rc);
    const size_t dots = rc.count(Kind::CIRCLE);
    if (k.want < 0) {
        EXPECT_TRUE(halos.empty());
        EXPECT_EQ(dots, 0u);  // no drop line either
    } else {
        ASSERT_EQ(halos.size(), 3u);  // glow, rim and edge of one halo
        const Round::PileStuffie& s = h.play().stuffies[size_t(k.want)];
        const Rect pic = g().view().plush_rect(s, Round::floor_to_screen(s.x, s.z),
                                         float(Round::depth_scale(s.z)));
        for (Vec2 m : halos) {
            EXPECT_NEAR(m.x, pic.x + pic.w / 2, 1.0);
            EXPECT_TRUE(m.y > pic.y && m.y < pic.y + pic.h);
        }
        // The drop line runs down from under the claw to the aim point.
        EXPECT_GT(dots, 5u);
        const Vec2 aim = Round::floor_to_screen(h.play().claw.x, h.play().claw.z);
        for (const DrawCall& d : rc.of_kind(Kind::CIRCLE)) {
            EXPECT_GT(d.rect.y, g().round().claw_screen().y);
            EXPECT_LT(d.rect.y, aim.y);
            EXPECT_NEAR(d.rect.x, aim.x, 0.5);
        }
    }

    h.play().force_win = true;
    ASSERT_TRUE(g().start_drop());
    ASSERT_TRUE(h.tick_until([&] { return h.play().state == Game::State::LIFTING; }));
    if (k.want < 0) {
        EXPECT_TRUE(h.play().carried.empty());
    } else {
        ASSERT_FALSE(h.play().carried.empty());
        EXPECT_EQ(h.play().carried.front().uid, want_uid);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Piles, LandingCue,
    ::testing::Values(
        CueCase{"right_over", {{0.5, 0.5}}, {0.5, 0.5}, 0},
        CueCase{"just_inside_reach", {{0.5, 0.5}}, {0.619, 0.5}, 0},
        CueCase{"just_beyond_reach", {{0.5, 0.5}}, {0.621, 0.5}, -1},
        CueCase{"far", {{0.5, 0.5}, {0.8, 0.8}}, {0.2, 0.8}, -1},
        CueCase{"nearest_of_three", {{0.4, 0.5}, {0.5, 0.5}, {0.6, 0.5}}, {0.53, 0.52}, 1},
        // The nearer one is picked even when it stands behind the other.
        CueCase{"behind_is_nearer", {{0.5, 0.3}, {0.5, 0.42}}, {0.5, 0.39}, 1},
        CueCase{"tie_goes_to_pile_order", {{0.4375, 0.5}, {0.5625, 0.5}}, {0.5, 0.5}, 0},
        CueCase{"empty_pile", {}, {0.5, 0.5}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LandingCueRest, NothingWithTheClawOnTheChute) {
    // Every turn after the first starts there, where nothing can be reached.
    GameHarness h;
    h.new_game(3);
    view_of(h.game()).msg().clear();
    h.play().claw = Round::CHUTE;
    EXPECT_EQ(landing_cue::target(h.play().stuffies, h.play().claw.x, h.play().claw.z), -1);
    RecordingCanvas rc;
    h.game().draw(rc);
    EXPECT_TRUE(halo_middles(rc).empty());
    EXPECT_EQ(rc.count(Kind::CIRCLE), 0u);
}

TEST(LandingCueRest, OnlyWhileAiming) {
    GameHarness h;
    h.new_game(3);
    view_of(h.game()).msg().clear();
    const Round::PileStuffie s = h.play().stuffies.front();
    h.play().claw = {s.x, s.z};
    RecordingCanvas rc;
    h.game().draw(rc);
    EXPECT_FALSE(halo_middles(rc).empty());
    ASSERT_TRUE(h->start_drop());
    h.tick(1.0 / 60);
    rc.clear();
    h.game().draw(rc);
    EXPECT_TRUE(halo_middles(rc).empty());
    EXPECT_EQ(rc.count(Kind::CIRCLE), 0u);
}

}  // namespace
