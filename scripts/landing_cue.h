// Which stuffie a drop right now would close on, and the marks that show it:
// a soft halo above the pile around that stuffie and a dotted drop line from
// the claw to the floor. The choice is the grab's own nearest-stuffie search,
// so the cue and the claw never disagree, and it draws no random number.
#pragma once

#include <cmath>
#include <cstddef>

#include "engine/canvas.h"
#include "engine/types.h"
#include "scripts/claw_logic.h"

namespace landing_cue {

// Index of the pile entry (anything with floor `x` and `z`) nearest to
// (x, z); the first in pile order wins ties; -1 for an empty pile. `dist`
// gets its distance.
template <class Pile>
int nearest(const Pile& pile, double x, double z, double& dist) {
    int best = -1;
    for (size_t i = 0; i < pile.size(); ++i) {
        const double d = std::hypot(pile[i].x - x, pile[i].z - z);
        if (best < 0 || d < dist) {
            best = int(i);
            dist = d;
        }
    }
    return best;
}

// Index of the stuffie a claw closing at (x, z) would try for, or -1 when
// none lies within reach (the nearest one's grab chance would be 0).
template <class Pile>
int target(const Pile& pile, double x, double z) {
    double dist = 0;
    const int i = nearest(pile, x, z, dist);
    return i >= 0 && claw_logic::centered_score(dist) > 0 ? i : -1;
}

// The halo around a stuffie's picture `pic` at depth scale `ds`; `time`
// (seconds of the play clock) makes it breathe.
void draw_halo(Canvas& c, const Rect& pic, float ds, double time);
// Dots from `from` (under the claw) straight down to `to` (the floor under
// it), drifting downward with `time`.
void draw_drop_line(Canvas& c, Vec2 from, Vec2 to, float ds, double time);

}  // namespace landing_cue
