// The play view's feel for a young player: the landing cue while aiming and
// the stuffies falling out of the claw. What is drawn where lives in
// scripts/landing_cue.* and scripts/prize_fall.*; this only feeds them.
#include <algorithm>

#include "scripts/landing_cue.h"
#include "scripts/look.h"
#include "scripts/play_view.h"
#include "scripts/prize_fall.h"

void PlayView::draw_landing_cue(Canvas& c, const Round& round, Vec2 cs, float ds) {
    const Round::FloorPos claw = round.claw();
    const int i = landing_cue::target(round.stuffies(), claw.x, claw.z);
    if (i < 0) return;
    const RoundData::PileStuffie& s = round.stuffies()[size_t(i)];
    landing_cue::draw_halo(
        c, plush_rect(s, Round::floor_to_screen(s.x, s.z), float(Round::depth_scale(s.z))), ds,
        round.time());
    // From the prongs' tips, straight down to the aim point on the floor.
    landing_cue::draw_drop_line(c, cs + Vec2{0, 0.9f * Round::CLAW_PX * ds},
                                Round::floor_to_screen(claw.x, claw.z), ds, round.time());
}

void PlayView::note_falls(const Round& round) {
    const std::vector<RoundData::PileStuffie>& now = round.carried();
    auto has = [](const std::vector<RoundData::PileStuffie>& list, int uid) {
        return std::any_of(list.begin(), list.end(), [&](const auto& s) { return s.uid == uid; });
    };
    // The claw opened over the chute: what it held is this award's prizes.
    if (round.state() == Round::State::RESULT && held_state_ == Round::State::RELEASING) {
        fallen_.clear();
        for (const Held& h : held_) fallen_.push_back(h.s);
    }
    // Slipped: gone from the claw and back on the pile while it lifts.
    for (const Held& h : held_) {
        if (held_state_ != Round::State::LIFTING || has(now, h.s.uid) ||
            !has(round.stuffies(), h.s.uid))
            continue;
        std::erase_if(slip_falls_, [&](const SlipFall& f) {
            return f.uid == h.s.uid || round.time() - f.at > 2;
        });
        slip_falls_.push_back({h.s.uid, h.at, h.ds, round.time()});
    }
    held_.clear();
    const float ds = 0.9f * float(Round::depth_scale(round.claw().z));
    for (size_t i = 0; i < now.size(); ++i) held_.push_back({now[i], load_point(round, i, now.size()), ds});
    held_state_ = round.state();
}

void PlayView::draw_pile_stuffie(Canvas& c, const Round& round, const RoundData::PileStuffie& s) {
    const Vec2 land = Round::floor_to_screen(s.x, s.z);
    const float ds = float(Round::depth_scale(s.z));
    for (const SlipFall& f : slip_falls_) {
        if (f.uid != s.uid) continue;
        const double t = round.time() - f.at, fall = prize_fall::slip_fall_sec(f.from, land);
        if (t >= fall + prize_fall::SQUASH_SEC) break;
        const prize_fall::Pose pose = prize_fall::onto_pile(f.from, land, t);
        const float u = clampf(float(t / fall), 0, 1);
        // The shadow waits on the landing spot and darkens as it nears.
        const float w = plush_rect(s, land, ds).w;
        look::soft_ellipse(c, land + Vec2{0, -4 * ds}, 0.48f * w, 14 * ds,
                           Color(0.15f, 0.0f, 0.2f, 0.45f * u));
        draw_plush(c, s, pose.foot, f.from_ds + (ds - f.from_ds) * u, false, pose.squash);
        return;
    }
    draw_plush(c, s, land, ds, true);
}

void PlayView::draw_prize_fall(Canvas& c, const Round& round) {
    if (round.state() != Round::State::RESULT || fallen_.empty()) return;
    const Vec2 mouth = Round::floor_to_screen(Round::CHUTE.x, Round::CHUTE.z);
    const float ds = 0.9f * float(Round::depth_scale(round.claw().z));
    const size_t n = fallen_.size();
    for (size_t i = 0; i < n; ++i) {
        // Two prizes fall side by side and meet over the mouth.
        const Vec2 rim = mouth + Vec2{18 * (float(i) - (float(n) - 1) / 2), 0};
        const prize_fall::Pose pose =
            prize_fall::into_chute(load_point(round, i, n), rim, round.state_t());
        if (!pose.visible) continue;
        c.push_clip(Rect{0, 0, VIEW.x, pose.clip_bottom});
        draw_plush(c, fallen_[i], pose.foot, ds, false, pose.squash);
        c.pop_clip();
    }
}
