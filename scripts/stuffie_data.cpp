/*
 * Fills the classic machine's two parallel tables, the type records and their spawn weights.
 */
#include "scripts/stuffie_data.h"

namespace stuffie_data {

const std::vector<StuffieType> TYPES = {
    {"dino", "Dino Plush", 3, 0.55, 1.0, "assets/sprites/dino.png"},
    {"jack", "Jack the Reaper", 3, 0.5, 1.0, "assets/sprites/jack.png"},
    {"bear", "Teddy Bear", 2, 0.4, 1.05, "assets/sprites/bear.png"},
    {"dolphin", "Dolphin", 2, 0.3, 0.85, "assets/sprites/dolphin.png"},
    {"octopus", "Octopus", 2, 0.35, 0.9, "assets/sprites/octopus.png"},
    {"squishy", "Squishy", 1, 0.1, 0.75, "assets/sprites/squishy.png"},
    {"bunny", "Bunny", 1, 0.2, 1.0, "assets/sprites/bunny.png"},
    {"star", "Star Buddy", 1, 0.15, 0.85, "assets/sprites/star.png"},
};

// Entry i belongs to TYPES[i], so 0.8 is for "jack" and 2.0 for "squishy"; adding or moving a type
// means changing both lists.
const std::vector<double> SPAWN_WEIGHTS = {1.0, 0.8, 1.4, 1.4, 1.2, 2.0, 1.6, 1.6};

}  // namespace stuffie_data
