// The odds of the claw: pure functions of how well it was centred, how heavy
// the stuffie is and how close a neighbour lies. Distances are in floor units.
#pragma once

namespace claw_logic {

constexpr double GRAB_RADIUS = 0.12;  // centred score falls to 0 at this distance
constexpr double PAIR_RADIUS = 0.09;  // farthest a second stuffie can come along from

// 1 exactly over the stuffie, 0 at GRAB_RADIUS and beyond.
double centered_score(double dist);
// 0 when not centred at all, else 0.05..0.92.
double grab_chance(double centered, double weight);
// 0.03..0.65.
double slip_chance(double centered, double weight);
// 0 beyond PAIR_RADIUS, else 0..0.6.
double pair_chance(double centered, double neighbour_dist);

}  // namespace claw_logic
