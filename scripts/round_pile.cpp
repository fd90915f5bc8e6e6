// The pile of stuffies on the machine floor: dealing it, deciding what the
// closed claw holds, and putting slipped stuffies back. The chute's corner of
// the floor is always kept clear, so a claw resting on the chute grabs nothing.
#include <algorithm>
#include <cmath>

#include "scripts/claw_logic.h"
#include "scripts/landing_cue.h"
#include "scripts/round.h"

namespace {

double floor_dist(double ax, double az, double bx, double bz) {
    return std::hypot(ax - bx, az - bz);
}

}  // namespace

// Under force_win the roll is 0.0, below every positive chance, and nothing is drawn from rng_.
double Round::roll() { return d_.force_win ? 0.0 : rng_.randf(); }

bool Round::in_chute_zone(FloorPos p, double margin) {
    return std::abs(p.x - CHUTE.x) < CHUTE_HALF.x + margin &&
           std::abs(p.z - CHUTE.z) < CHUTE_HALF.z + margin;
}

Round::FloorPos Round::away_from_chute(FloorPos p) {
    if (in_chute_zone(p, 0.04)) p.x = CHUTE.x + CHUTE_HALF.x + 0.06;
    return p;
}

void Round::resolve_grab() {
    double dist = 0;
    int i = landing_cue::nearest(d_.stuffies, d_.claw.x, d_.claw.z, dist);
    if (i < 0) return;
    // A copy, since pick_up erases the element from the pile and the second search below still
    // needs its position.
    PileStuffie target = d_.stuffies[size_t(i)];
    double centered = claw_logic::centered_score(dist);
    d_.grab_centered = centered;
    d_.last_result.centered = centered;
    double weight = target.type->weight + claw_extra_weight();
    double chance = claw_logic::grab_chance(centered, weight);
    // Tested after the centering is stored, so a forced miss still reports how well the claw was
    // aimed; it also overrides force_win.
    if (d_.force_lose) return;
    if (roll() >= chance) return;
    pick_up(target, centered);

    // The partner is sought around the first catch, not around the claw. The first has already
    // left the pile, so it cannot be found again. The partner gets only 0.8 of the centering: 0.9
    // becomes 0.72 for its slip chance.
    double bdist = 0;
    int b = landing_cue::nearest(d_.stuffies, target.x, target.z, bdist);
    if (b >= 0 && roll() < claw_logic::pair_chance(centered, bdist))
        pick_up(d_.stuffies[size_t(b)], centered * 0.8);
    d_.last_result.grabbed = int(d_.carried.size());
}

// Taken by value because the caller may pass an element of the very vector erased from here. The
// pile's own record, matched by uid, is what moves.
void Round::pick_up(PileStuffie s, double centered) {
    for (size_t i = 0; i < d_.stuffies.size(); ++i) {
        if (d_.stuffies[i].uid == s.uid) {
            s = d_.stuffies[i];
            d_.stuffies.erase(d_.stuffies.begin() + long(i));
            break;
        }
    }
    d_.carried.push_back(s);
    double slip = claw_logic::slip_chance(centered, s.type->weight + claw_extra_weight());
    if (d_.force_win) return;
    if (rng_.randf() < slip) d_.slip_at[s.uid] = rng_.randf_range(0.25, 0.95);
}

void Round::drop_back(PileStuffie s) {
    for (size_t i = 0; i < d_.carried.size(); ++i) {
        if (d_.carried[i].uid == s.uid) {
            s = d_.carried[i];
            d_.carried.erase(d_.carried.begin() + long(i));
            break;
        }
    }
    double dx = rng_.randf_range(-0.06, 0.06);
    double dz = rng_.randf_range(-0.06, 0.06);
    // The clamp comes first; away_from_chute can then only set x to 0.29, still within the limits.
    // A stuffie landing at (0.21, 0.20) ends at (0.29, 0.20).
    FloorPos p{std::clamp(d_.claw.x + dx, 0.07, 0.93), std::clamp(d_.claw.z + dz, 0.1, 0.95)};
    p = away_from_chute(p);
    s.x = p.x;
    s.z = p.z;
    d_.stuffies.push_back(s);
    d_.last_result.slipped += 1;
    d_.swing += rng_.randf_range(-1.5, 1.5);
    host_.sound("slip");
    host_.say(SLIP_WORDS[rng_.randi() % SLIP_WORDS.size()], "", Color(1, 0.75f, 0.3f));
}

// Adds up to n stuffies to whatever already lies there. Tries 1 to 399 insist on a spacing of
// 0.085; from 400 on crowding is accepted, though the chute stays barred. After 500 tries it
// stops, possibly short of n.
void Round::fill_pile(int n) {
    int tries = 0;
    while (n > 0 && tries < 500) {
        tries += 1;
        FloorPos p{rng_.randf_range(0.08, 0.92), rng_.randf_range(0.12, 0.93)};
        if (in_chute_zone(p, 0.06)) continue;
        if (tries < 400) {
            bool crowded = false;
            for (const PileStuffie& o : d_.stuffies) {
                if (floor_dist(o.x, o.z, p.x, p.z) < 0.085) {
                    crowded = true;
                    break;
                }
            }
            if (crowded) continue;
        }
        d_.uid += 1;
        PileStuffie s;
        s.type = &machines::pick(*d_.machine, rng_);
        s.x = p.x;
        s.z = p.z;
        s.uid = d_.uid;
        s.wob = rng_.randf() * 6.0;
        d_.stuffies.push_back(s);
        n -= 1;
    }
}
