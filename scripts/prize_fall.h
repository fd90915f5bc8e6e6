// Where a stuffie that leaves the claw is drawn while it falls: a prize drops
// from the open claw into the chute, squashes on its rim and sinks into the
// dark mouth; a slipped one drops from the claw onto its spot on the pile
// and squashes as it lands. Pure functions of the two end points and the
// time since the stuffie let go; the turn's state and timings do not change.
#pragma once

#include "engine/types.h"

namespace prize_fall {

constexpr double CHUTE_FALL_SEC = 0.4;  // from the claw to the chute's rim
constexpr double SQUASH_SEC = 0.1;      // flattening on the rim or the pile
constexpr double SINK_SEC = 0.15;       // down into the chute, out of sight
// Falls accelerate like this many view units per second squared.
constexpr float GRAVITY = 2600.0f;

struct Pose {
    bool visible = false;
    Vec2 foot;               // the bottom centre it stands on (as on the pile)
    Vec2 squash{1, 1};       // width and height factors about the foot
    float clip_bottom = 1e9f;  // nothing of it shows below this view y
};

// A prize let go at `start` (where it hung under the claw) `t` seconds ago,
// falling into the chute whose mouth's rim is at `mouth`. Invisible from
// CHUTE_FALL_SEC + SQUASH_SEC + SINK_SEC on, and for t < 0.
Pose into_chute(Vec2 start, Vec2 mouth, double t);

// How long a slipped stuffie takes from `start` down to `land`.
double slip_fall_sec(Vec2 start, Vec2 land);
// A slipped stuffie `t` seconds after it let go at `start`, on its way to
// `land` on the pile. From slip_fall_sec + SQUASH_SEC on it simply stands at
// `land`.
Pose onto_pile(Vec2 start, Vec2 land, double t);

}  // namespace prize_fall
