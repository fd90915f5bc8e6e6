// The machine catalogue: its order, its records and its lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "scripts/machines.h"

namespace {

TEST(Catalogue, IdsInOrder) {
    const std::vector<std::string> want = {"classic",      "holiday",      "dino",        "ocean",
                                           "space",        "heroes",       "spooky",      "galaxy",
                                           "heroes_super", "spooky_super", "galaxy_super"};
    EXPECT_EQ(machines::ids(), want);
    // Compares addresses. References into the catalogue can be kept, as all() hands out the same
    // list again.
    EXPECT_EQ(&machines::all(), &machines::all()) << "the list is built once";
}

TEST(Catalogue, AllTypesIn68UniqueEntries) {
    const auto& types = machines::all_types();
    // Stops the test on a wrong count, as the first three entries and the last are read right
    // after.
    ASSERT_EQ(types.size(), 68u);
    EXPECT_EQ(types[0].id, "dino");
    EXPECT_EQ(types[1].id, "jack");
    EXPECT_EQ(types[2].id, "bear");
    EXPECT_EQ(types.back().id, "glow_beep_bot");
    std::set<std::string> seen;
    for (const auto& t : types) {
        // insert() reports false when the id is already in the set, which names the duplicate in
        // the message.
        EXPECT_TRUE(seen.insert(t.id).second) << "duplicate type id " << t.id;
        EXPECT_GE(t.points, 1);
        EXPECT_LE(t.points, 3);
        EXPECT_GE(t.weight, 0.1);
        EXPECT_LE(t.weight, 0.55);
        // A search backwards from position 0 can match at the start alone, so this tests the
        // prefix.
        EXPECT_EQ(t.tex.rfind("assets/sprites/", 0), 0u) << t.tex;
        EXPECT_EQ(t.tex.substr(t.tex.size() - 4), ".png");
    }
}

TEST(Catalogue, ClassicUsesStuffieData) {
    const Machine& c = machines::get_machine("classic");
    // Both lists are indexed together below, so a difference in length has to end the test first.
    ASSERT_EQ(c.types.size(), stuffie_data::TYPES.size());
    for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(c.types[i].id, stuffie_data::TYPES[i].id);
    EXPECT_EQ(c.weights, stuffie_data::SPAWN_WEIGHTS);
}

struct MachineFacts {
    const char* id;
    size_t type_count;
    // Spawn weights need not add up to 1. A pick goes by share, so 2.0 in classic's sum of 11.0 is
    // about 18 percent.
    double weight_sum;
    const char* short_;
    const char* fx;
    double extra;
};

class MachineTable : public ::testing::TestWithParam<MachineFacts> {};

TEST_P(MachineTable, CountsAndThemes) {
    const MachineFacts& f = GetParam();
    const Machine& m = machines::get_machine(f.id);
    // An unknown id gives an empty machine, so a misspelt row stops here and not in a string of
    // odd mismatches.
    ASSERT_EQ(m.id, f.id);
    EXPECT_EQ(m.types.size(), f.type_count);
    // Weights and types are parallel lists: the weight at an index belongs to the type at that
    // index.
    ASSERT_EQ(m.weights.size(), m.types.size());
    double sum = 0;
    for (double w : m.weights) sum += w;
    // Decimal weights don't add up exactly in binary, hence the tolerance.
    EXPECT_NEAR(sum, f.weight_sum, 1e-9);
    EXPECT_EQ(m.short_, f.short_);
    EXPECT_EQ(m.fx, f.fx);
    EXPECT_DOUBLE_EQ(m.claw_extra_weight, f.extra);
    EXPECT_FALSE(m.name.empty());
    EXPECT_FALSE(m.tagline.empty());
    EXPECT_FALSE(m.bg.empty());
}

// The type counts add up to 68, the total the test of all_types() expects, so adding a stuffie
// changes its machine's count and weight sum here as well as that total. The ids hold letters and
// underscores, so they serve as case names unchanged.
INSTANTIATE_TEST_SUITE_P(
    All, MachineTable,
    ::testing::Values(MachineFacts{"classic", 8, 11.0, "Classic", "", 0},
                      MachineFacts{"holiday", 6, 8.2, "Holiday", "snow", 0},
                      MachineFacts{"dino", 6, 8.1, "Dino Dig", "leaves", 0},
                      MachineFacts{"ocean", 6, 8.2, "Ocean", "bubbles", 0},
                      MachineFacts{"space", 6, 8.3, "Space", "stars", 0},
                      MachineFacts{"heroes", 6, 8.3, "Heroes", "heroes", 0},
                      MachineFacts{"spooky", 9, 13.3, "Spooky", "bats", 0},
                      MachineFacts{"galaxy", 6, 8.3, "Galaxy Wars", "lasers", 0},
                      MachineFacts{"heroes_super", 3, 3.4, "Heroes+", "heroes", 0.12},
                      MachineFacts{"spooky_super", 7, 9.4, "Spooky+", "bats", 0.12},
                      MachineFacts{"galaxy_super", 5, 6.1, "Galaxy+", "stars", 0.12}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(Catalogue, RecordFields) {
    const Machine& c = machines::get_machine("classic");
    EXPECT_EQ(c.name, "Tavvin's Classic");
    EXPECT_EQ(c.tagline, "Jack the Reaper & friends");
    EXPECT_EQ(c.bg, "assets/bg_machine.jpg");
    EXPECT_EQ(c.neon, Color(1.0f, 0.4f, 0.8f));
    EXPECT_EQ(c.accent, Color(1.0f, 0.92f, 0.55f));
    const Machine& s = machines::get_machine("spooky_super");
    EXPECT_EQ(s.unlock_from, "spooky");
    EXPECT_EQ(s.unlock_label, "spooky stuffies");
    EXPECT_EQ(s.bg, "assets/machines/bg_spooky_super.jpg");
    // Compared with the shared constant and not a number, so changing the constant leaves this
    // test alone.
    EXPECT_EQ(machines::get_machine("galaxy").unlock_wins, machines::UNLOCK_WINS);
    EXPECT_EQ(machines::get_machine("galaxy").unlock_label, "");
    const StuffieType& bear = machines::find_type("bear");
    EXPECT_EQ(bear.name, "Teddy Bear");
    EXPECT_EQ(bear.points, 2);
    EXPECT_DOUBLE_EQ(bear.weight, 0.4);
    EXPECT_DOUBLE_EQ(bear.size, 1.05);
    EXPECT_EQ(bear.tex, "assets/sprites/bear.png");
}

TEST(Catalogue, UnlockKinds) {
    std::vector<std::string> unlockable;
    for (const auto& id : machines::ids())
        if (machines::is_unlockable(id)) unlockable.push_back(id);
    // is_unlockable() covers both kinds of locked machine, while unlockable_ids() below leaves out
    // the advanced ones. The two can't stand in for each other.
    EXPECT_EQ(unlockable, (std::vector<std::string>{"heroes", "spooky", "galaxy", "heroes_super",
                                                    "spooky_super", "galaxy_super"}));
    EXPECT_EQ(machines::unlockable_ids(), (std::vector<std::string>{"heroes", "spooky", "galaxy"}));
    EXPECT_EQ(machines::advanced_ids(),
              (std::vector<std::string>{"heroes_super", "spooky_super", "galaxy_super"}));
    EXPECT_TRUE(machines::is_advanced("galaxy_super"));
    EXPECT_FALSE(machines::is_advanced("galaxy"));
    EXPECT_EQ(machines::advanced_for("heroes"), "heroes_super");
    EXPECT_EQ(machines::advanced_for("galaxy"), "galaxy_super");
    // The lookup goes one step, from a machine to its advanced form. A machine without one, or one
    // that is already advanced, gives an empty id.
    EXPECT_EQ(machines::advanced_for("classic"), "");
    EXPECT_EQ(machines::advanced_for("heroes_super"), "");
}

TEST(Catalogue, UnknownIdsGiveEmptyResults) {
    // "dinosaur" starts with the real id "dino", so a lookup that matched by prefix would fail
    // here.
    for (const std::string id : {"", "nope", "dinosaur"}) {
        // A failed lookup returns a record with an empty id, so callers test id.empty() and need
        // no null check.
        EXPECT_TRUE(machines::get_machine(id).id.empty()) << id;
        EXPECT_TRUE(machines::get_machine(id).types.empty()) << id;
        EXPECT_FALSE(machines::is_advanced(id)) << id;
        EXPECT_FALSE(machines::is_unlockable(id)) << id;
        EXPECT_EQ(machines::machine_of(id), "") << id;
        EXPECT_TRUE(machines::find_type(id).id.empty()) << id;
    }
    // A plain comparison with unlock_from would let an empty id match a machine that has none set,
    // so the lookup has to refuse it.
    EXPECT_EQ(machines::advanced_for(""), "") << "no machine matches an absent unlock_from";
}

TEST(Catalogue, EveryTypeIsFoundAsItselfWithItsMachine) {
    for (const Machine& m : machines::all())
        for (const StuffieType& t : m.types) {
            // Compares addresses: the result must be the entry in the machine's own list, not a
            // copy. An id used twice would also fail, since one of the two entries would not be
            // found as itself.
            EXPECT_EQ(&machines::find_type(t.id), &t) << t.id;
            EXPECT_EQ(machines::machine_of(t.id), m.id) << t.id;
            EXPECT_TRUE(machines::find_type(t.id + "x").id.empty()) << t.id;
        }
}

TEST(Catalogue, MachineAndTypeIdsAreSeparate) {
    // "dino" is a machine and also a type that sits in classic, so machine_of() must read its
    // argument as a type id. "holiday" is a machine alone and is no type.
    EXPECT_EQ(machines::machine_of("dino"), "classic");
    EXPECT_EQ(machines::find_type("dino").name, "Dino Plush");
    EXPECT_TRUE(machines::find_type("holiday").id.empty());
    EXPECT_EQ(machines::machine_of("glow_beep_bot"), "galaxy_super");
    EXPECT_EQ(machines::machine_of("frankie"), "spooky");
}

TEST(Catalogue, SpritesNamedOtherThanTheirIds) {
    const std::map<std::string, std::string> want = {
        {"gold_cape_flyer", "gold_caped_hero"},     {"moon_jack", "moon_skeleton"},
        {"glow_laser_knight", "glow_space_knight"}, {"glow_star_hopper", "glow_star_ship"},
        {"glow_space_trooper", "glow_trooper_low"}, {"glow_trooper_buddy", "glow_trooper_top"},
        {"glow_beep_bot", "glow_round_droid"},
    };
    std::map<std::string, std::string> got;
    for (const auto& t : machines::all_types()) {
        // Cuts off the 15 characters of "assets/sprites/" and the 4 of ".png". From
        // "assets/sprites/bear.png", 23 long, 4 characters remain: "bear".
        std::string sprite = t.tex.substr(15, t.tex.size() - 15 - 4);
        if (sprite != t.id) got[t.id] = sprite;
    }
    // The maps must be equal, so a new odd name that isn't listed fails, and so does a listed one
    // that has gone.
    EXPECT_EQ(got, want);
}

TEST(Catalogue, PickByShare) {
    const Machine& c = machines::get_machine("classic");
    EXPECT_EQ(machines::pick_at(c, 0.0).id, "dino");
    // 0.999999 of 11 is 10.999989, which falls in the last share.
    EXPECT_EQ(machines::pick_at(c, 0.999999).id, "star");
    // Weights 1 and 3: a draw of exactly 0.25 ends the first share and stays in it.
    Machine m;
    // Both types have the same weight of their own, 0.1. The shares come from the machine's
    // weights list, not from this field.
    m.types = {{"a", "A", 1, 0.1, 1.0, ""}, {"b", "B", 1, 0.1, 1.0, ""}};
    m.weights = {1.0, 3.0};
    EXPECT_EQ(machines::pick_at(m, 0.25).id, "a");
    // Times the sum of 4 this draw is 1.0000004, just past the first share of 1.
    EXPECT_EQ(machines::pick_at(m, 0.2500001).id, "b");
    // The unknown machine has no types, so the pick must return an empty type and not index into
    // an empty list.
    EXPECT_TRUE(machines::pick_at(machines::get_machine("nope"), 0.5).id.empty());
}

TEST(Catalogue, PickFollowsSpawnWeights) {
    const Machine& c = machines::get_machine("classic");
    // A fixed seed makes the draws the same on each run.
    Rng rng(1234);
    std::map<std::string, int> n;
    // 110000 draws are 10000 for each unit of weight, so about 20000 squishy and 8000 jack. The
    // tolerance of 0.01 is 1100 draws, more than eight standard deviations for either, so chance
    // alone hardly fails it.
    const int draws = 110000;
    for (int i = 0; i < draws; ++i) n[machines::pick(c, rng).id] += 1;
    // Squishy 2.0/11, Jack 0.8/11.
    EXPECT_NEAR(n["squishy"] / double(draws), 2.0 / 11, 0.01);
    EXPECT_NEAR(n["jack"] / double(draws), 0.8 / 11, 0.01);
}

}  // namespace
