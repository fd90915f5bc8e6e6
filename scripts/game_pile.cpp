// The pile of stuffies on the machine floor: dealing it, deciding what the
// closed claw holds, and putting slipped stuffies back. The chute's corner of
// the floor is always kept clear, so a claw resting on the chute grabs nothing.
#include <algorithm>
#include <cmath>

#include "scripts/claw_logic.h"
#include "scripts/game.h"
#include "scripts/landing_cue.h"

namespace {

double floor_dist(double ax, double az, double bx, double bz) {
    return std::hypot(ax - bx, az - bz);
}

}  // namespace

double Game::claw_extra_weight() const { return machine ? machine->claw_extra_weight : 0.0; }

// With force_win this is 0.0, which passes for any chance above zero, and rng is not advanced.
double Game::_roll() { return force_win ? 0.0 : rng.randf(); }

bool Game::_in_chute_zone(FloorPos p, double margin) {
    return std::abs(p.x - CHUTE.x) < CHUTE_HALF.x + margin &&
           std::abs(p.z - CHUTE.z) < CHUTE_HALF.z + margin;
}

Game::FloorPos Game::_away_from_chute(FloorPos p) {
    // Moves along x only, to the high side of the chute. The step of 0.06 is larger than the
    // tested margin of 0.04, so the result lies outside the zone.
    if (_in_chute_zone(p, 0.04)) p.x = CHUTE.x + CHUTE_HALF.x + 0.06;
    return p;
}

void Game::_resolve_grab() {
    double dist = 0;
    int i = landing_cue::nearest(stuffies, claw.x, claw.z, dist);
    if (i < 0) return;
    // A copy, since _pick_up() erases from stuffies and the place of this one is still needed for
    // the second search.
    PileStuffie target = stuffies[size_t(i)];
    double centered = claw_logic::centered_score(dist);
    grab_centered = centered;
    last_result.centered = centered;
    double weight = target.type->weight + claw_extra_weight();
    double chance = claw_logic::grab_chance(centered, weight);
    // Tested after the score is recorded, and before force_win has any say.
    if (force_lose) return;
    if (_roll() >= chance) return;
    _pick_up(target, centered);

    double bdist = 0;
    // The first is out of the pile by now, so this finds its nearest neighbour, measured from
    // where it lay and not from the claw.
    int b = landing_cue::nearest(stuffies, target.x, target.z, bdist);
    if (b >= 0 && _roll() < claw_logic::pair_chance(centered, bdist))
        _pick_up(stuffies[size_t(b)], centered * 0.8);
    last_result.grabbed = int(carried.size());
}

void Game::_pick_up(PileStuffie s, double centered) {
    for (size_t i = 0; i < stuffies.size(); ++i) {
        if (stuffies[i].uid == s.uid) {
            s = stuffies[i];
            stuffies.erase(stuffies.begin() + long(i));
            break;
        }
    }
    carried.push_back(s);
    double slip = claw_logic::slip_chance(centered, s.type->weight + claw_extra_weight());
    if (force_win) return;
    if (rng.randf() < slip) slip_at[s.uid] = rng.randf_range(0.25, 0.95);
}

void Game::_drop_back(PileStuffie s) {
    for (size_t i = 0; i < carried.size(); ++i) {
        if (carried[i].uid == s.uid) {
            // Noted before the erase, while the index and the count still include this one.
            _note_slip(carried[i], i, carried.size());
            s = carried[i];
            carried.erase(carried.begin() + long(i));
            break;
        }
    }
    double dx = rng.randf_range(-0.06, 0.06);
    double dz = rng.randf_range(-0.06, 0.06);
    FloorPos p{std::clamp(claw.x + dx, 0.07, 0.93), std::clamp(claw.z + dz, 0.1, 0.95)};
    // Done after the clamp, so the chute has the last word.
    p = _away_from_chute(p);
    s.x = p.x;
    s.z = p.z;
    stuffies.push_back(s);
    last_result.slipped += 1;
    swing += rng.randf_range(-1.5, 1.5);
    _sound("slip");
    _say(SLIP_WORDS[rng.randi() % SLIP_WORDS.size()], "", Color(1, 0.75f, 0.3f));
}

void Game::_fill_pile(int n) {
    int tries = 0;
    // Gives up after 500 tries, so a full floor may get fewer than n.
    while (n > 0 && tries < 500) {
        tries += 1;
        FloorPos p{rng.randf_range(0.08, 0.92), rng.randf_range(0.12, 0.93)};
        if (_in_chute_zone(p, 0.06)) continue;
        // Tries 1 to 399 keep at least 0.085 between stuffies; from 400 on crowding is allowed,
        // but the chute zone is still barred.
        if (tries < 400) {
            bool crowded = false;
            for (const PileStuffie& o : stuffies) {
                if (floor_dist(o.x, o.z, p.x, p.z) < 0.085) {
                    crowded = true;
                    break;
                }
            }
            if (crowded) continue;
        }
        _uid += 1;
        PileStuffie s;
        // machine must be set here. s.type points to the type itself, so that has to outlive the
        // pile.
        s.type = &machines::pick(*machine, rng);
        s.x = p.x;
        s.z = p.z;
        s.uid = _uid;
        s.wob = rng.randf() * 6.0;
        stuffies.push_back(s);
        n -= 1;
    }
}
