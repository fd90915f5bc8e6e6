// The game root's hooks for the feel of play: the landing cue while aiming
// and the stuffies falling out of the claw. What is drawn where lives in
// scripts/landing_cue.* and scripts/prize_fall.*; this only feeds them.
#include <algorithm>

#include "scripts/game.h"
#include "scripts/landing_cue.h"
#include "scripts/prize_fall.h"

void Game::_draw_landing_cue(Canvas& c, Vec2 cs, float ds) {
    const int i = landing_cue::target(stuffies, claw.x, claw.z);
    if (i < 0) return;
    const PileStuffie& s = stuffies[size_t(i)];
    landing_cue::draw_halo(c, _plush_rect(s, _floor_to_screen(s.x, s.z), float(_depth_scale(s.z))),
                           ds, time);
    // From the prongs' tips, straight down to the aim point on the floor.
    landing_cue::draw_drop_line(c, cs + Vec2{0, 0.9f * CLAW_PX * ds},
                                _floor_to_screen(claw.x, claw.z), ds, time);
}

void Game::_note_slip(const PileStuffie& s, size_t i, size_t n) {
    std::erase_if(slip_falls, [&](const SlipFall& f) { return f.uid == s.uid || time - f.at > 2; });
    slip_falls.push_back({s.uid, _load_point(i, n), 0.9f * float(_depth_scale(claw.z)), time});
}

void Game::_draw_pile_stuffie(Canvas& c, const PileStuffie& s) {
    const Vec2 land = _floor_to_screen(s.x, s.z);
    const float ds = float(_depth_scale(s.z));
    for (const SlipFall& f : slip_falls) {
        if (f.uid != s.uid) continue;
        const double t = time - f.at, fall = prize_fall::slip_fall_sec(f.from, land);
        if (t >= fall + prize_fall::SQUASH_SEC) break;
        const prize_fall::Pose pose = prize_fall::onto_pile(f.from, land, t);
        const float u = clampf(float(t / fall), 0, 1);
        // The shadow waits on the landing spot and darkens as it nears.
        const float w = _plush_rect(s, land, ds).w;
        _soft_ellipse(c, land + Vec2{0, -4 * ds}, 0.48f * w, 14 * ds,
                      Color(0.15f, 0.0f, 0.2f, 0.45f * u));
        _draw_plush(c, s, pose.foot, f.from_ds + (ds - f.from_ds) * u, false, pose.squash);
        return;
    }
    _draw_plush(c, s, land, ds, true);
}

void Game::_draw_prize_fall(Canvas& c) {
    if (state != State::RESULT || fallen.empty()) return;
    const Vec2 mouth = _floor_to_screen(CHUTE.x, CHUTE.z);
    const float ds = 0.9f * float(_depth_scale(claw.z));
    const size_t n = fallen.size();
    for (size_t i = 0; i < n; ++i) {
        // Two prizes fall side by side and meet over the mouth.
        const Vec2 rim = mouth + Vec2{18 * (float(i) - (float(n) - 1) / 2), 0};
        const prize_fall::Pose pose = prize_fall::into_chute(_load_point(i, n), rim, state_t);
        if (!pose.visible) continue;
        c.push_clip(Rect{0, 0, VIEW.x, pose.clip_bottom});
        _draw_plush(c, fallen[i], pose.foot, ds, false, pose.squash);
        c.pop_clip();
    }
}
