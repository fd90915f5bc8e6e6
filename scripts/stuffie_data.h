// The stuffie type record, and the eight types of the first machine,
// "classic", with their spawn weights.
#pragma once

#include <string>
#include <vector>

struct StuffieType {
    std::string id;     // unique among every type of the catalogue; empty for "none"
    std::string name;   // display name
    int points = 0;     // 1..3, scored when won
    double weight = 0;  // 0.1..0.55: lowers the grab chance, raises the slip chance
    double size = 1.0;  // drawing scale of the sprite
    std::string tex;    // sprite path, relative to the resource root
};

namespace stuffie_data {

// The classic machine's types, in catalogue order, and one spawn weight each.
extern const std::vector<StuffieType> TYPES;
extern const std::vector<double> SPAWN_WEIGHTS;

}  // namespace stuffie_data
