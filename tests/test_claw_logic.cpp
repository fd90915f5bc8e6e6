// The claw's odds formulas and their bounds.
#include <gtest/gtest.h>

#include <string>

#include "scripts/claw_logic.h"

namespace {

// One row of the odds table. fn is a plain function pointer, so formulas with the same two-double
// signature share a single test body, and what only labels the failure message and the test name.
struct Odds {
    const char* what;
    double (*fn)(double, double);
    double a, b;  // the two arguments
    double want;
};

class OddsTable : public ::testing::TestWithParam<Odds> {};

// The tolerance of 5e-4 lets want be written with three or four decimals, yet it is far smaller
// than the gap between neighbouring rows, such as 0.746 and 0.7124 for the two heavy weights.
TEST_P(OddsTable, Value) {
    const Odds& o = GetParam();
    EXPECT_NEAR(o.fn(o.a, o.b), o.want, 5e-4) << o.what << "(" << o.a << ", " << o.b << ")";
}

// Adapts the one-argument score to the table's signature. The second argument is ignored, which is
// why the centered rows pass a plain 0 there.
double centered(double d, double) { return claw_logic::centered_score(d); }

// The rows with weight -1 or 2 lie outside real weights on purpose, to push a formula onto its
// cap: 0.92 for grab, 0.03 and 0.65 for slip. The pair rows show the fall with distance: at score
// 0.5, going from 0.045 to the radius 0.09 lowers the chance from 0.395 to 0.27, and 0.0901 gives
// 0.
INSTANTIATE_TEST_SUITE_P(Claw, OddsTable,
                         ::testing::Values(
                             // Exactly over a stuffie: light, heavy, heavy on an advanced machine.
                             Odds{"grab", claw_logic::grab_chance, 1.0, 0.1, 0.872},
                             Odds{"grab", claw_logic::grab_chance, 1.0, 0.55, 0.746},
                             Odds{"grab", claw_logic::grab_chance, 1.0, 0.55 + 0.12, 0.7124},
                             Odds{"grab", claw_logic::grab_chance, 0.5, 0.55, 0.414},
                             // Barely centred: the floor of 0.05 for heavy, the formula for light.
                             Odds{"grab", claw_logic::grab_chance, 0.01, 0.55, 0.05},
                             Odds{"grab", claw_logic::grab_chance, 0.01, 0.1, 0.1116},
                             Odds{"grab", claw_logic::grab_chance, 0.0, 0.1, 0.0},
                             Odds{"grab", claw_logic::grab_chance, -0.5, 0.1, 0.0},
                             Odds{"grab", claw_logic::grab_chance, 1.0, -1.0, 0.92},
                             Odds{"slip", claw_logic::slip_chance, 0.5, 0.55, 0.331},
                             Odds{"slip", claw_logic::slip_chance, 1.0, 0.1, 0.072},
                             Odds{"slip", claw_logic::slip_chance, 1.0, -1.0, 0.03},
                             Odds{"slip", claw_logic::slip_chance, 0.0, 2.0, 0.65},
                             Odds{"pair", claw_logic::pair_chance, 1.0, 0.0, 0.6},
                             Odds{"pair", claw_logic::pair_chance, 0.5, 0.045, 0.395},
                             Odds{"pair", claw_logic::pair_chance, 0.5, 0.09, 0.27},
                             Odds{"pair", claw_logic::pair_chance, 1.0, 0.0901, 0.0},
                             Odds{"centered", centered, 0.0, 0, 1.0},
                             Odds{"centered", centered, 0.06, 0, 0.5},
                             Odds{"centered", centered, 0.12, 0, 0.0},
                             Odds{"centered", centered, 0.3, 0, 0.0}),
                         [](const auto& info) {
                             // Test names must be unique within the suite and what repeats, so the
                             // index is added. It runs over the whole table: the first slip row is
                             // slip_9.
                             return std::string(info.param.what) + "_" + std::to_string(info.index);
                         });

// The table's edge rows are built on these two constants: a distance of 0.12 scores 0, and half of
// it, 0.06, scores 0.5. Changing a radius means working those rows out again.
TEST(ClawLogic, Radii) {
    EXPECT_DOUBLE_EQ(claw_logic::GRAB_RADIUS, 0.12);
    EXPECT_DOUBLE_EQ(claw_logic::PAIR_RADIUS, 0.09);
}

// Across every centred score the catalogue's weights (0.1..0.55, +0.12 on the
// advanced machines) keep grab and slip inside their ranges without touching
// the upper caps.
TEST(ClawLogic, CatalogueWeightsStayInsideTheCaps) {
    // Repeated adding of 0.01 gathers rounding error, so the small slack keeps the end value 0.67
    // in the sweep.
    for (double w = 0.1; w <= 0.67 + 1e-9; w += 0.01) {
        // Starts at 0.01 because a score of exactly 0 gives a grab chance of 0, below the 0.05
        // floor checked here.
        for (double c = 0.01; c <= 1.0 + 1e-9; c += 0.01) {
            double g = claw_logic::grab_chance(c, w);
            EXPECT_GE(g, 0.05);
            EXPECT_LT(g, 0.92);
            double s = claw_logic::slip_chance(c, w);
            EXPECT_GT(s, 0.03);
            EXPECT_LT(s, 0.65);
        }
    }
}

TEST(ClawLogic, BetterCentredIsNeverWorse) {
    for (double w : {0.1, 0.3, 0.55, 0.67}) {
        // Start values at the ends of the probability range, so that the first comparison passes
        // for whatever chance the formulas give at score 0.
        double prev_grab = 0, prev_slip = 1;
        for (double c = 0.0; c <= 1.0 + 1e-9; c += 0.05) {
            EXPECT_GE(claw_logic::grab_chance(c, w), prev_grab);
            EXPECT_LE(claw_logic::slip_chance(c, w), prev_slip);
            prev_grab = claw_logic::grab_chance(c, w);
            prev_slip = claw_logic::slip_chance(c, w);
        }
    }
}

}  // namespace
