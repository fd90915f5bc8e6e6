/*
 * Turns distance and weight into probabilities, each clamped to a fixed range.
 */
#include "scripts/claw_logic.h"

#include <algorithm>
#include <cmath>

namespace claw_logic {

double centered_score(double dist) { return std::clamp(1.0 - dist / GRAB_RADIUS, 0.0, 1.0); }

double grab_chance(double centered, double weight) {
    if (centered <= 0) return 0.0;
    // Dead centre (1.0) with weight 1.0 gives 0.12 + 0.78 - 0.28 = 0.62; the floor of 0.05 applies
    // only above a centred score of 0.
    return std::clamp(0.12 + 0.78 * std::pow(centered, 0.8) - 0.28 * weight, 0.05, 0.92);
}

double slip_chance(double centered, double weight) {
    return std::clamp(0.05 + 0.32 * (1.0 - centered) + 0.22 * weight, 0.03, 0.65);
}

double pair_chance(double centered, double neighbour_dist) {
    if (neighbour_dist > PAIR_RADIUS) return 0.0;
    double closeness = 1.0 - neighbour_dist / PAIR_RADIUS;
    return std::clamp(0.12 + 0.3 * centered + 0.25 * closeness, 0.0, 0.6);
}

}  // namespace claw_logic
