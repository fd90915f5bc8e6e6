/*
 * Holds the fixed list of claw machines as code and answers lookups over it by machine id, stuffie
 * type id or draw number. build() puts each machine together from make() and a table of rows, and
 * all() keeps the finished list until the program ends. The id lookups read that one list;
 * find_entry() and all_types() each derive a further static from it on first use. Records never
 * move, so the references handed out stay valid, and a miss refers to a shared empty record.
 */
#include "scripts/machines.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace machines {

namespace {

// One table line, which add_types() splits in two: `weight` becomes part of the StuffieType, while
// `spawn` goes to the machine's weights and decides how often the type is drawn.
struct Row {
    const char* id;
    const char* name;
    int points;
    double weight;
    double size;
    double spawn;
    const char* sprite;  // nullptr: the sprite is named after the id
};

// Appends to both lists in the same pass, so types[i] and weights[i] describe the same stuffie;
// pick_at() pairs them by index.
void add_types(Machine& m, std::initializer_list<Row> rows) {
    for (const Row& r : rows) {
        // StuffieType is filled by position, so this order must follow its fields. "reindeer" has
        // no sprite name and gets assets/sprites/reindeer.png; "gold_cape_flyer" names one and
        // gets assets/sprites/gold_caped_hero.png.
        m.types.push_back(
            {r.id, r.name, r.points, r.weight, r.size, sprite_path(r.sprite ? r.sprite : r.id)});
        m.weights.push_back(r.spawn);
    }
}

// Fills everything except types and weights, which the caller adds. Many neighbouring parameters
// are const char*, so a swapped pair still compiles; note that the unlock pair comes before the
// name. Pass "" and not nullptr for an absent text, since each is assigned to a std::string.
Machine make(const char* id, const char* short_, int unlock_wins, const char* unlock_from,
             const char* unlock_label, const char* name, const char* tagline, const char* bg,
             Color neon, Color accent, const char* fx, double extra) {
    Machine m;
    m.id = id;
    m.short_ = short_;
    m.unlock_wins = unlock_wins;
    m.unlock_from = unlock_from;
    m.unlock_label = unlock_label;
    m.name = name;
    m.tagline = tagline;
    m.bg = bg;
    m.neon = neon;
    m.accent = accent;
    m.fx = fx;
    m.claw_extra_weight = extra;
    return m;
}

// The order of the blocks is the order of the catalogue, which ids(), all_types() and the menu's
// card grid follow; moving a block moves its card.
std::vector<Machine> build() {
    std::vector<Machine> list;
    list.reserve(11);

    Machine classic =
        make("classic", "Classic", 0, "", "", "Tavvin's Classic", "Jack the Reaper & friends",
             "assets/bg_machine.jpg", {1.0f, 0.4f, 0.8f}, {1.0f, 0.92f, 0.55f}, "", 0);
    // Copied ready-made from stuffie_data instead of a row table; the two lists must match in
    // length and order.
    classic.types = stuffie_data::TYPES;
    classic.weights = stuffie_data::SPAWN_WEIGHTS;
    list.push_back(std::move(classic));

    Machine holiday = make("holiday", "Holiday", 0, "", "", "Holiday Wonderland",
                           "Reindeer, snowmen & a Santa dino!", "assets/machines/bg_holiday.jpg",
                           {0.95f, 0.2f, 0.25f}, {0.45f, 1.0f, 0.5f}, "snow", 0);
    // Spawn weights are relative. Here they sum to 8.2, so with an even draw the 0.9 of santa_dino
    // means 0.9 / 8.2, about 11%, and the 1.8 of penguin about 22%.
    add_types(holiday, {
                           {"santa_dino", "Santa Hat Dino", 3, 0.55, 1.0, 0.9, nullptr},
                           {"reindeer", "Reindeer", 3, 0.5, 1.0, 1.0, nullptr},
                           {"snowman", "Snowman", 2, 0.35, 1.05, 1.4, nullptr},
                           {"polar_bear", "Polar Bear", 2, 0.4, 1.0, 1.3, nullptr},
                           {"gingerbread", "Gingerbread Buddy", 1, 0.15, 0.9, 1.8, nullptr},
                           {"penguin", "Penguin", 1, 0.2, 0.9, 1.8, nullptr},
                       });
    list.push_back(std::move(holiday));

    Machine dino =
        make("dino", "Dino Dig", 0, "", "", "Dino Dig", "Roar! Dinos & a hatching egg",
             "assets/machines/bg_dino.jpg", {0.45f, 0.95f, 0.3f}, {1.0f, 0.7f, 0.25f}, "leaves", 0);
    add_types(dino, {
                        {"trex", "Little Tan T-Rex", 3, 0.55, 1.0, 0.9, nullptr},
                        {"dino_egg", "Hatching Egg", 3, 0.45, 0.9, 1.0, nullptr},
                        {"triceratops", "Triceratops", 2, 0.4, 0.9, 1.4, nullptr},
                        {"stego", "Stegosaurus", 2, 0.4, 0.9, 1.4, nullptr},
                        {"brachio", "Brachiosaurus", 1, 0.25, 1.05, 1.7, nullptr},
                        {"ptero", "Pterodactyl", 1, 0.15, 0.9, 1.7, nullptr},
                    });
    list.push_back(std::move(dino));

    Machine ocean = make("ocean", "Ocean", 0, "", "", "Ocean Friends",
                         "Whales, turtles & a narwhal", "assets/machines/bg_ocean.jpg",
                         {0.2f, 0.85f, 1.0f}, {1.0f, 0.6f, 0.55f}, "bubbles", 0);
    add_types(ocean, {
                         {"narwhal", "Narwhal", 3, 0.5, 0.85, 0.9, nullptr},
                         {"shark", "Friendly Shark", 3, 0.55, 0.85, 1.0, nullptr},
                         {"whale", "Blue Whale", 2, 0.4, 0.9, 1.4, nullptr},
                         {"turtle", "Sea Turtle", 2, 0.35, 0.85, 1.4, nullptr},
                         {"crab", "Crab", 1, 0.15, 0.85, 1.8, nullptr},
                         {"jellyfish", "Jellyfish", 1, 0.15, 0.95, 1.7, nullptr},
                     });
    list.push_back(std::move(ocean));

    Machine space =
        make("space", "Space", 0, "", "", "Space Station", "Rockets, aliens & a space bear",
             "assets/machines/bg_space.jpg", {0.65f, 0.45f, 1.0f}, {0.4f, 0.95f, 1.0f}, "stars", 0);
    add_types(space, {
                         {"astro_bear", "Astronaut Bear", 3, 0.55, 1.0, 0.9, nullptr},
                         {"ufo", "Flying Saucer", 3, 0.45, 0.85, 1.0, nullptr},
                         {"rocket", "Rocket", 2, 0.35, 1.0, 1.4, nullptr},
                         {"saturn", "Ringed Planet", 2, 0.4, 0.8, 1.4, nullptr},
                         {"alien", "Little Alien", 1, 0.2, 1.0, 1.8, nullptr},
                         {"moon", "Sleepy Moon", 1, 0.15, 0.9, 1.8, nullptr},
                     });
    list.push_back(std::move(space));

    // This machine and the next two wait for a number of total wins and have no base, so
    // unlockable_ids() lists them and advanced_ids() does not.
    Machine heroes = make("heroes", "Heroes", UNLOCK_WINS, "", "", "Superheroes",
                          "Kid heroes save the day!", "assets/machines/bg_heroes.jpg",
                          {0.2f, 0.55f, 1.0f}, {1.0f, 0.85f, 0.2f}, "heroes", 0);
    add_types(heroes, {
                          {"web_slinger", "Web-Slinger", 3, 0.55, 1.0, 0.9, nullptr},
                          {"armor_flyer", "Armor Flyer", 3, 0.55, 1.0, 1.0, nullptr},
                          {"dark_knight", "Dark Knight", 2, 0.4, 1.0, 1.4, nullptr},
                          {"cape_flyer", "Cape Flyer", 2, 0.4, 1.0, 1.4, nullptr},
                          {"lightning_girl", "Lightning Girl", 1, 0.2, 1.0, 1.8, nullptr},
                          {"shield_kid", "Shield Kid", 1, 0.15, 1.0, 1.8, nullptr},
                      });
    list.push_back(std::move(heroes));

    Machine spooky =
        make("spooky", "Spooky", UNLOCK_WINS, "", "", "Spooky", "Jack, ghosts & cute monsters",
             "assets/machines/bg_spooky.jpg", {0.7f, 0.3f, 1.0f}, {1.0f, 0.6f, 0.15f}, "bats", 0);
    add_types(spooky, {
                          {"spooky_jack", "Jack the Skeleton", 3, 0.55, 1.0, 0.9, nullptr},
                          {"pumpkin_ghost", "Pumpkin Ghost", 3, 0.5, 0.9, 1.0, nullptr},
                          {"little_witch", "Little Witch", 2, 0.45, 1.0, 1.4, nullptr},
                          {"howly_werewolf", "Howly Werewolf", 2, 0.4, 1.0, 1.4, nullptr},
                          {"vamp_bat", "Vampire Bat Buddy", 2, 0.4, 0.95, 1.4, nullptr},
                          {"boo_ghost", "Boo Ghost", 1, 0.2, 0.9, 1.8, nullptr},
                          {"mummy_teddy", "Mummy Teddy", 1, 0.2, 1.0, 1.8, nullptr},
                          {"zombie", "Friendly Zombie", 1, 0.15, 1.0, 1.8, nullptr},
                          {"frankie", "Frankie Monster", 1, 0.2, 1.0, 1.8, nullptr},
                      });
    list.push_back(std::move(spooky));

    Machine galaxy = make("galaxy", "Galaxy Wars", UNLOCK_WINS, "", "", "Galaxy Wars",
                          "Laser swords & space pilots", "assets/machines/bg_galaxy.jpg",
                          {0.3f, 0.7f, 1.0f}, {1.0f, 0.35f, 0.35f}, "lasers", 0);
    add_types(galaxy, {
                          {"laser_knight", "Laser Knight", 3, 0.55, 1.0, 0.9, nullptr},
                          {"shadow_lord", "Shadow Lord", 3, 0.5, 1.0, 1.0, nullptr},
                          {"star_hopper", "Star Hopper", 2, 0.4, 0.9, 1.4, nullptr},
                          {"space_trooper", "Space Trooper", 2, 0.4, 1.0, 1.4, nullptr},
                          {"beep_bot", "Beep-Bot", 1, 0.2, 0.9, 1.8, nullptr},
                          {"furry_pilot", "Furry Space Pilot", 1, 0.15, 1.0, 1.8, nullptr},
                      });
    list.push_back(std::move(galaxy));

    // An advanced machine keeps unlock_wins at 0 and names its base, which must equal the base's
    // id exactly because advanced_for() compares the two. "superheroes" is the wording for the
    // locked card, as in "1/3 superheroes won".
    Machine heroes_super =
        make("heroes_super", "Heroes+", 0, "heroes", "superheroes", "Super Advanced Superheroes",
             "Golden Episode 4 heroes! A bit harder!", "assets/machines/bg_heroes_super.jpg",
             {1.0f, 0.8f, 0.2f}, {1.0f, 0.95f, 0.55f}, "heroes", 0.12);
    add_types(heroes_super,
              {
                  {"gold_cape_flyer", "Golden Caped Hero", 3, 0.5, 1.0, 1.0, "gold_caped_hero"},
                  {"gold_super_kid", "Golden Super Kid", 3, 0.45, 1.0, 1.2, nullptr},
                  {"gold_blond_hero", "Golden Blond Hero", 3, 0.4, 0.8, 1.2, nullptr},
              });
    list.push_back(std::move(heroes_super));

    Machine spooky_super = make(
        "spooky_super", "Spooky+", 0, "spooky", "spooky stuffies", "Super Advanced Spooky",
        "Moonlit Episode 4 spooky plushies! A bit harder!", "assets/machines/bg_spooky_super.jpg",
        {0.55f, 1.0f, 0.45f}, {0.85f, 0.65f, 1.0f}, "bats", 0.12);
    add_types(spooky_super,
              {
                  {"moon_jack", "Moonlit Jack", 3, 0.55, 1.0, 0.9, "moon_skeleton"},
                  {"moon_witch", "Moonlit Witch", 3, 0.5, 1.0, 1.0, nullptr},
                  {"moon_zombie", "Moonlit Zombie", 2, 0.45, 1.0, 1.3, nullptr},
                  {"moon_round_ghost", "Moonlit Smiley Ghost", 2, 0.35, 0.95, 1.4, nullptr},
                  {"moon_sheet_ghost", "Moonlit Boo Ghost", 2, 0.3, 0.9, 1.4, nullptr},
                  {"moon_pumpkin_top", "Moonlit Pumpkin Pal", 1, 0.25, 0.8, 1.7, nullptr},
                  {"moon_pumpkin_low", "Moonlit Pumpkin Grin", 1, 0.25, 0.8, 1.7, nullptr},
              });
    list.push_back(std::move(spooky_super));

    Machine galaxy_super = make(
        "galaxy_super", "Galaxy+", 0, "galaxy", "space stuffies", "Super Advanced Space Galaxy",
        "Glowing Episode 4 space plushies! A bit harder!", "assets/machines/bg_galaxy_super.jpg",
        {0.75f, 0.4f, 1.0f}, {0.55f, 1.0f, 1.0f}, "stars", 0.12);
    add_types(
        galaxy_super,
        {
            {"glow_laser_knight", "Glowing Space Knight", 3, 0.55, 1.0, 0.9, "glow_space_knight"},
            {"glow_star_hopper", "Glowing Star Ship", 3, 0.45, 0.95, 1.0, "glow_star_ship"},
            {"glow_space_trooper", "Glowing Trooper", 2, 0.4, 1.0, 1.3, "glow_trooper_low"},
            {"glow_trooper_buddy", "Glowing Trooper Buddy", 2, 0.4, 1.0, 1.3, "glow_trooper_top"},
            {"glow_beep_bot", "Glowing Round Droid", 2, 0.25, 0.9, 1.6, "glow_round_droid"},
        });
    list.push_back(std::move(galaxy_super));

    return list;
}

}  // namespace

std::string sprite_path(const std::string& sprite_name) {
    return "assets/sprites/" + sprite_name + ".png";
}

// An empty id, an empty unlock_from and zero unlock_wins make this record answer for itself:
// is_advanced() and is_unlockable() give false for an unknown id without a test of their own.
const Machine& empty_machine() {
    static const Machine empty;
    return empty;
}

const StuffieType& empty_type() {
    static const StuffieType empty;
    return empty;
}

// A local static is initialised once even when several threads call at the same time. find_entry()
// keeps pointers into this list, so it must stay const and in place.
const std::vector<Machine>& all() {
    static const std::vector<Machine> list = build();
    return list;
}

std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const Machine& m : all()) out.push_back(m.id);
    return out;
}

const Machine& get_machine(const std::string& id) {
    if (id.empty()) return empty_machine();
    for (const Machine& m : all())
        if (m.id == id) return m;
    return empty_machine();
}

bool is_advanced(const std::string& id) { return !get_machine(id).unlock_from.empty(); }

// Covers both ways a machine can start out locked: by total wins or through a base machine.
// unlockable_ids() is narrower and leaves the advanced ones out.
bool is_unlockable(const std::string& id) {
    const Machine& m = get_machine(id);
    return m.unlock_wins > 0 || !m.unlock_from.empty();
}

std::vector<std::string> advanced_ids() {
    std::vector<std::string> out;
    for (const Machine& m : all())
        if (!m.unlock_from.empty()) out.push_back(m.id);
    return out;
}

// Follows unlock_from backwards, so "heroes" gives "heroes_super" and "classic" gives "". If two
// machines named the same base, only the first in catalogue order would be found.
std::string advanced_for(const std::string& machine_id) {
    // An empty id would match every machine without a base.
    if (machine_id.empty()) return "";
    for (const Machine& m : all())
        if (m.unlock_from == machine_id) return m.id;
    return "";
}

std::vector<std::string> unlockable_ids() {
    std::vector<std::string> out;
    for (const Machine& m : all())
        if (m.unlock_wins > 0) out.push_back(m.id);
    return out;
}

namespace {
struct TypeEntry {
    const StuffieType* type;
    const Machine* machine;
};
// Type id -> its record and machine, built once over the static catalogue: a
// load looks up every key of the progress file, 200,000 in a large one.
const TypeEntry* find_entry(const std::string& type_id) {
    // The keys are views of the ids inside the catalogue, not copies, which works only while those
    // strings neither change nor move. The call of all() completes the catalogue before the index,
    // so the catalogue is also destroyed after it.
    static const std::unordered_map<std::string_view, TypeEntry> index = [] {
        std::unordered_map<std::string_view, TypeEntry> m;
        for (const Machine& mc : all())
            for (const StuffieType& t : mc.types) m.emplace(t.id, TypeEntry{&t, &mc});  // first wins
        return m;
    }();
    if (type_id.empty()) return nullptr;
    const auto it = index.find(std::string_view(type_id));
    return it == index.end() ? nullptr : &it->second;
}
}  // namespace

std::string machine_of(const std::string& type_id) {
    const TypeEntry* e = find_entry(type_id);
    return e ? e->machine->id : "";
}

const StuffieType& find_type(const std::string& type_id) {
    const TypeEntry* e = find_entry(type_id);
    return e ? *e->type : empty_type();
}

// These are copies, so the same type has another address here than through find_type() or
// Machine::types; compare ids, not pointers.
const std::vector<StuffieType>& all_types() {
    static const std::vector<StuffieType> list = [] {
        std::vector<StuffieType> out;
        for (const Machine& m : all()) out.insert(out.end(), m.types.begin(), m.types.end());
        return out;
    }();
    return list;
}

const StuffieType& pick_at(const Machine& machine, double r01) {
    if (machine.types.empty()) return empty_type();
    double total = 0;
    for (double w : machine.weights) total += w;
    double r = r01 * total;
    // The shorter list limits the loop, so neither index runs past its end.
    size_t n = std::min(machine.types.size(), machine.weights.size());
    for (size_t i = 0; i < n; ++i) {
        r -= machine.weights[i];
        if (r <= 0) return machine.types[i];
    }
    // Rounding can leave a sliver above zero for a draw close to 1, and the last type then takes
    // it. A machine with types but no weights ends here too.
    return machine.types.back();
}

// The number is drawn before pick_at() looks at the machine, so one without types still uses up a
// draw and the generator's sequence stays the same.
const StuffieType& pick(const Machine& machine, Rng& rng) { return pick_at(machine, rng.randf()); }

}  // namespace machines
