// Stuffies leaving the claw are drawn falling: a prize from the open claw
// into the chute during RESULT, and gone after; a slipped one from the claw
// down onto its spot on the pile.
#include <gtest/gtest.h>

#include <optional>

#include "scripts/machines.h"
#include "scripts/prize_fall.h"
#include "support/game_harness.h"
#include "support/recording_canvas.h"

namespace {

using Kind = DrawCall::Kind;

class PrizeFall : public ::testing::Test {
protected:
    void SetUp() override {
        h.new_game(7);
        view_of(g()).msg().clear();
        // One prize of a kind no other pile stuffie shares, right under the claw.
        const Machine& m = machines::get_machine("classic");
        h.play().stuffies.clear();
        for (int i = 0; i < 3; ++i) {
            Round::PileStuffie s;
            s.type = &m.types.at(size_t(i == 0 ? 0 : 1));
            s.x = 0.3 + 0.25 * i;
            s.z = 0.6;
            s.uid = 900 + i;
            h.play().stuffies.push_back(s);
        }
        prize_tex = g().view().tex(m.types.at(0).id);
        h.play().claw = {0.3, 0.6};
    }
    Game& g() { return h.game(); }
    // The prize's picture in the machine as drawn now, if it is. The win
    // card would show another copy, so the message is kept out of the way.
    std::optional<DrawCall> prize_picture() {
        view_of(g()).msg().clear();
        rc.clear();
        g().draw(rc);
        for (const DrawCall& c : rc.of_kind(Kind::TEXTURE))
            if (c.texture == prize_tex) return c;
        return std::nullopt;
    }
    GameHarness h;
    RecordingCanvas rc;
    TexturePtr prize_tex;
};

TEST_F(PrizeFall, PrizeFallsFromTheClawIntoTheChuteDuringResultOnly) {
    h.play().force_win = true;
    ASSERT_TRUE(g().start_drop());
    ASSERT_TRUE(h.tick_until([&] { return h.play().state == Game::State::RESULT; }));
    ASSERT_EQ(g().round().last_won().size(), 1u);
    const Vec2 claw = g().round().claw_screen();
    const Vec2 mouth = Round::floor_to_screen(Round::CHUTE.x, Round::CHUTE.z);

    float last_bottom = 0;
    int seen = 0;
    while (h.play().state == Game::State::RESULT &&
           h.play().state_t < prize_fall::CHUTE_FALL_SEC + prize_fall::SQUASH_SEC) {
        std::optional<DrawCall> pic = prize_picture();
        ASSERT_TRUE(pic) << "at " << h.play().state_t;
        const float bottom = pic->rect.y + pic->rect.h;
        const float mid_x = pic->rect.x + pic->rect.w / 2;
        // Between the claw and the chute, and always on its way down; the
        // claw's sway moves where it lets go a little.
        EXPECT_GT(bottom, claw.y);
        EXPECT_LE(bottom, mouth.y + 12.5f);
        EXPECT_NEAR(mid_x, mouth.x, 40.0);
        EXPECT_GE(bottom, last_bottom);
        last_bottom = bottom;
        ++seen;
        h.tick(1.0 / 60);
    }
    EXPECT_GT(seen, 20);
    EXPECT_GT(last_bottom, mouth.y);  // it reached the rim

    // Into the mouth: the part below the rim is cut away.
    h.tick_until([&] { return h.play().state_t > prize_fall::CHUTE_FALL_SEC + prize_fall::SQUASH_SEC +
                                                  0.05; });
    std::optional<DrawCall> sinking = prize_picture();
    ASSERT_TRUE(sinking);
    EXPECT_GT(sinking->rect.y + sinking->rect.h, mouth.y + 12.5f);
    bool clipped = false;
    for (const DrawCall& c : rc.of_kind(Kind::PUSH_CLIP))
        clipped = clipped || (c.rect.y + c.rect.h <= mouth.y + 12.5f);
    EXPECT_TRUE(clipped);

    // Gone once it is through, still in RESULT, and after RESULT.
    h.tick_until([&] { return h.play().state_t > 0.7; });
    ASSERT_EQ(h.play().state, Game::State::RESULT);
    EXPECT_FALSE(prize_picture());
    ASSERT_TRUE(h.tick_until([&] { return h.play().state == Game::State::READY; }));
    // The pile was topped up, maybe with that kind: only those are drawn.
    size_t on_pile = 0;
    for (const Round::PileStuffie& s : h.play().stuffies) on_pile += s.type->id == g().round().last_won()[0];
    rc.clear();
    g().draw(rc);
    size_t drawn = 0;
    for (const DrawCall& c : rc.of_kind(Kind::TEXTURE)) drawn += c.texture == prize_tex;
    EXPECT_EQ(drawn, on_pile);
}

TEST_F(PrizeFall, NothingFallsAfterAMiss) {
    h.play().force_lose = true;
    ASSERT_TRUE(g().start_drop());
    ASSERT_TRUE(h.tick_until([&] { return h.play().state == Game::State::RESULT; }));
    h.tick(1.0 / 60, 6);
    // The prize kind still lies on the pile: drawn once, there.
    rc.clear();
    g().draw(rc);
    int n = 0;
    for (const DrawCall& c : rc.of_kind(Kind::TEXTURE)) n += c.texture == prize_tex;
    EXPECT_EQ(n, 1);
}

TEST_F(PrizeFall, SlippedStuffieFallsFromTheClawOntoThePile) {
    h.play().force_win = true;
    ASSERT_TRUE(g().start_drop());
    ASSERT_TRUE(h.tick_until([&] { return h.play().state == Game::State::LIFTING; }));
    ASSERT_FALSE(h.play().carried.empty());
    const int uid = h.play().carried.front().uid;
    h.play().slip_at[uid] = 0.5;

    // The frame it lets go, it is still drawn where it hung under the claw.
    std::optional<DrawCall> held;
    while (h.play().last_result.slipped == 0) {
        held = prize_picture();
        h.tick(1.0 / 60);
    }
    ASSERT_TRUE(held);
    std::optional<DrawCall> first = prize_picture();
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->rect.y + first->rect.h, held->rect.y + held->rect.h, 8.0f);

    const Round::PileStuffie& landed = h.play().stuffies.back();
    ASSERT_EQ(landed.uid, uid);
    const Vec2 land = Round::floor_to_screen(landed.x, landed.z);
    const float ds = float(Round::depth_scale(landed.z));
    const Rect rest = g().view().plush_rect(landed, land, ds);

    // On its way it lies between the two; then it stands on its spot.
    h.tick(1.0 / 60, 5);
    std::optional<DrawCall> mid = prize_picture();
    ASSERT_TRUE(mid);
    const float mid_bottom = mid->rect.y + mid->rect.h;
    EXPECT_GT(mid_bottom, first->rect.y + first->rect.h);
    EXPECT_LT(mid_bottom, rest.y + rest.h);
    h.tick(1.0 / 60, 40);
    std::optional<DrawCall> after = prize_picture();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->rect.x, rest.x, 0.01);
    EXPECT_NEAR(after->rect.y + after->rect.h, rest.y + rest.h, 2.0);  // it still bobs
}

struct PoseCase {
    double t;
    bool visible;
    bool clipped;
};
class ChutePose : public ::testing::TestWithParam<PoseCase> {};

TEST_P(ChutePose, FallsSquashesAndSinksOutOfSight) {
    const Vec2 start{290, 330}, mouth{290, 624};
    const prize_fall::Pose p = prize_fall::into_chute(start, mouth, GetParam().t);
    EXPECT_EQ(p.visible, GetParam().visible);
    if (!p.visible) return;
    EXPECT_EQ(p.clip_bottom < 1e8f, GetParam().clipped);
    EXPECT_GE(p.foot.y, start.y);
}

INSTANTIATE_TEST_SUITE_P(Times, ChutePose,
                         ::testing::Values(PoseCase{-0.01, false, false},
                                           PoseCase{0.0, true, false}, PoseCase{0.2, true, false},
                                           PoseCase{0.45, true, true}, PoseCase{0.6, true, true},
                                           PoseCase{0.66, false, false}));

TEST(PrizeFallPose, AcceleratesAndSquashesOnTheRim) {
    const Vec2 start{290, 330}, mouth{290, 624};
    // Equal time steps cover ever more ground.
    float prev = start.y, prev_step = 0;
    for (int i = 1; i <= 8; ++i) {
        const float y = prize_fall::into_chute(start, mouth, 0.05 * i).foot.y;
        EXPECT_GT(y - prev, prev_step);
        prev_step = y - prev;
        prev = y;
    }
    EXPECT_FLOAT_EQ(prize_fall::into_chute(start, mouth, 0.4).foot.y, mouth.y);
    const prize_fall::Pose flat = prize_fall::into_chute(start, mouth, 0.45);
    EXPECT_GT(flat.squash.x, 1.05f);
    EXPECT_LT(flat.squash.y, 0.85f);
    // A slip lands where it belongs and stays there.
    const Vec2 land{500, 520};
    const double fall = prize_fall::slip_fall_sec(start, land);
    EXPECT_GT(fall, 0.1);
    EXPECT_LT(fall, 0.5);
    const prize_fall::Pose down = prize_fall::onto_pile(start, land, fall + 1);
    EXPECT_FLOAT_EQ(down.foot.x, land.x);
    EXPECT_FLOAT_EQ(down.foot.y, land.y);
    EXPECT_FLOAT_EQ(down.squash.x, 1);
}

}  // namespace
