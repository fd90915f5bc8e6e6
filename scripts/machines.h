// The machine catalogue: eleven machines in catalogue order, their stuffie
// types and spawn weights, and every lookup over them. The table is built on
// the first call of all() and never changes; callers only read the records.
// Lookups of an id the catalogue lacks give an empty record (empty id), an
// empty string or false.
#pragma once

#include <string>
#include <vector>

#include "engine/rng.h"
#include "engine/types.h"
#include "scripts/stuffie_data.h"

struct Machine {
    std::string id;            // empty for "no such machine"
    std::string short_;        // shelf tab label
    int unlock_wins = 0;       // UNLOCK_WINS for the three further machines, else 0
    std::string unlock_from;   // advanced machines only: the base machine's id
    std::string unlock_label;  // advanced machines only: words for the base machine's stuffies
    std::string name;
    std::string tagline;
    std::string bg;                // background image path
    Color neon{0, 0, 0};           // theme colour
    Color accent{0, 0, 0};         // title colour
    std::string fx;                // themed particles: "", "snow", "leaves", "bubbles", "stars",
                                   // "heroes", "bats", "lasers"
    double claw_extra_weight = 0;  // advanced machines only
    std::vector<StuffieType> types;
    std::vector<double> weights;  // spawn weight of each entry of types
};

namespace machines {

constexpr int UNLOCK_WINS = 3;    // total wins that open the further machines
constexpr int ADVANCED_WINS = 3;  // wins in a base machine that open its advanced one
constexpr const char* SPR = "assets/sprites/%s.png";

// The sprite path of a sprite name.
std::string sprite_path(const std::string& sprite_name);

const std::vector<Machine>& all();
std::vector<std::string> ids();
const Machine& get_machine(const std::string& id);
bool is_advanced(const std::string& id);
bool is_unlockable(const std::string& id);
std::vector<std::string> advanced_ids();
std::string advanced_for(const std::string& machine_id);
std::vector<std::string> unlockable_ids();
std::string machine_of(const std::string& type_id);
const StuffieType& find_type(const std::string& type_id);
// Every machine's types, machine after machine (68, the classic ones first).
const std::vector<StuffieType>& all_types();
// One of the machine's types drawn by spawn weight; draws exactly one number.
const StuffieType& pick(const Machine& machine, Rng& rng);
// The same choice for a given draw r in [0, 1), without a generator.
const StuffieType& pick_at(const Machine& machine, double r01);

// The shared empty records.
const Machine& empty_machine();
const StuffieType& empty_type();

}  // namespace machines
