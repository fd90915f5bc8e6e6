// The screenshot runs' aiming and a whole run driven frame by frame: the
// forced win lands on the chosen stuffie, and a run keeps to its demo file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "scripts/collection.h"
#include "scripts/demos.h"
#include "support/game_harness.h"

using State = Game::State;

namespace {

// Awaits one forced win the way a run does, noting where the claw was when
// it dropped.
Task force_win_on(Game& g, int idx, bool& dropped, Round::FloorPos& claw_at_drop) {
    co_await demos::force_win_on(g, idx);
    dropped = true;
    claw_at_drop = play_of(g).claw;
}

constexpr double FRAME = 1.0 / 60;

// ---- clamping ----------------------------------------------------------------

struct ClampCase {
    const char* what;
    int index;
    int expect;  // -1: the last
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.what; }

class ForceWinClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ForceWinClamp, AimsAtTheClampedStuffieThenDropsAfterTheAim) {
    const ClampCase& c = GetParam();
    GameHarness h;
    h.new_game(7);
    ASSERT_GE(h->round().stuffies().size(), 3u);
    const size_t want = c.expect < 0 ? h.play().stuffies.size() - 1 : size_t(c.expect);
    const Round::FloorPos target{h.play().stuffies[want].x, h.play().stuffies[want].z};

    bool dropped = false;
    Round::FloorPos at{};
    force_win_on(h.game(), c.index, dropped, at);
    EXPECT_TRUE(h->round().drag_active());
    EXPECT_EQ(h.play().drag_target, target);

    h.step(FRAME, 90);  // 1.5 s: still aiming
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(h->round().drag_active());
    EXPECT_EQ(h->round().state(), State::READY);
    EXPECT_FALSE(h->round().force_win());

    h.step(FRAME, 10);  // past 1.6 s
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(h->round().drag_active());
    EXPECT_TRUE(h->round().force_win());
    EXPECT_EQ(h->round().state(), State::DROPPING);
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS - 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ForceWinClamp,
                         ::testing::Values(ClampCase{"index 0: the first", 0, 0},
                                           ClampCase{"inside the pile: itself", 2, 2},
                                           ClampCase{"beyond the pile: the last", 99, -1},
                                           ClampCase{"negative: the first", -4, 0}));

TEST(ForceWin, EmptyPileAimsNowhereButStillDrops) {
    GameHarness h;
    h.new_game(7);
    h.play().stuffies.clear();
    EXPECT_EQ(demos::clamp_target(h->round(), 0), -1);
    const Round::FloorPos before = h.play().drag_target;
    bool dropped = false;
    Round::FloorPos at{};
    force_win_on(h.game(), 0, dropped, at);
    EXPECT_FALSE(h->round().drag_active());
    EXPECT_EQ(h.play().drag_target, before);
    h.step(FRAME, 100);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(h->round().state(), State::DROPPING);
}

// ---- what the forced aim achieves -------------------------------------------------

struct AimCase {
    const char* machine;
    int seed;
    int index;  // -1: the stuffie farthest from where the claw starts
};

void PrintTo(const AimCase& c, std::ostream* os) {
    *os << c.machine << " seed " << c.seed << " index " << c.index;
}

class ForcedAim : public ::testing::TestWithParam<AimCase> {};

// The aim leaves the claw right over its target, so the forced grab takes
// that very stuffie and nothing slips on the way to the chute.
TEST_P(ForcedAim, WinsTheChosenStuffie) {
    const AimCase& c = GetParam();
    GameHarness h;
    h->collection()->unlock_all(false);
    ASSERT_TRUE(h->start_machine(c.machine, c.seed));
    int idx = c.index;
    if (idx < 0) {
        auto far = [&](const Round::PileStuffie& s) {
            return std::hypot(s.x - h.play().claw.x, s.z - h.play().claw.z);
        };
        idx = int(std::max_element(h.play().stuffies.begin(), h.play().stuffies.end(),
                                   [&](const auto& a, const auto& b) { return far(a) < far(b); }) -
                  h.play().stuffies.begin());
    }
    const Round::PileStuffie target = h.play().stuffies[size_t(demos::clamp_target(h->round(), idx))];

    bool dropped = false;
    Round::FloorPos at{};
    force_win_on(h.game(), idx, dropped, at);
    ASSERT_TRUE(h.step_until([&] { return dropped; }, FRAME, 200));
    EXPECT_EQ(at, (Round::FloorPos{target.x, target.z})) << "the claw reached its target";
    ASSERT_TRUE(h.step_until([&] { return h->round().state() == State::RESULT; }, FRAME, 1200));

    EXPECT_GE(h->round().last_result().won, 1);
    EXPECT_EQ(h->round().last_result().slipped, 0);
    EXPECT_NE(std::find(h->round().last_won().begin(), h->round().last_won().end(), target.type->id),
              h.play().last_won.end());
    auto gone = [&](const std::vector<Round::PileStuffie>& v) {
        return std::none_of(v.begin(), v.end(), [&](const auto& s) { return s.uid == target.uid; });
    };
    EXPECT_TRUE(gone(h->round().stuffies()));
    EXPECT_TRUE(gone(h->round().carried()));
}

INSTANTIATE_TEST_SUITE_P(Piles, ForcedAim,
                         ::testing::Values(AimCase{"classic", 7, 0}, AimCase{"spooky", 31, 0},
                                           AimCase{"spooky_super", 12, 0},
                                           AimCase{"heroes_super", 12, 0}, AimCase{"galaxy", 7, 99},
                                           AimCase{"classic", 21, -1}, AimCase{"ocean", 5, -1}));

// ---- the best target ----------------------------------------------------------

TEST(BestTarget, MostPointsThenNearestTheFrontThenEarliest) {
    ASSERT_EQ(machines::find_type("dino").points, machines::find_type("jack").points);
    ASSERT_GT(machines::find_type("dino").points, machines::find_type("bear").points);
    GameHarness h;
    h.new_game(7);
    // Four stuffies of the dealt pile, retyped and moved.
    h.play().stuffies.resize(4);
    auto put = [&](size_t i, const char* type, double z) {
        h.play().stuffies[i].type = &machines::find_type(type);
        h.play().stuffies[i].z = z;
    };
    put(0, "bear", 0.1);
    put(1, "dino", 0.6);
    put(2, "jack", 0.4);
    put(3, "dino", 0.4);
    EXPECT_EQ(demos::best_target(h->round()), 2) << "equal points: the one nearer the front, first of a tie";
    put(3, "dino", 0.3);
    EXPECT_EQ(demos::best_target(h->round()), 3);
    h.play().stuffies.clear();
    EXPECT_EQ(demos::best_target(h->round()), -1);
}

// ---- a whole run, frame by frame ------------------------------------------------

TEST(DemoRun, V32KeepsToItsDemoFileAndQuits) {
    const TempDir out("grabbleton_v32_run");
    const std::string dir = out.file("a/b");
    GameHarness h({"--v32-shots=" + dir});
    ASSERT_TRUE(h.step_until([&] { return h.app().quitting(); }, FRAME, 60 * 60));

    const std::string demo = h.user_dir() + "demo_collection_v32.cfg";
    EXPECT_EQ(h->collection()->path(), demo);
    EXPECT_TRUE(std::filesystem::exists(demo));
    EXPECT_FALSE(std::filesystem::exists(h.user_dir() + "collection.cfg"))
        << "the player's progress file is never written";
    // It ends emptied with its wins reset, as it began.
    EXPECT_TRUE(h->collection()->items.empty());
    EXPECT_EQ(h->collection()->wins, 0);
    EXPECT_FALSE(h->collection()->unlocked);
    Collection reread(demo);
    reread.load_file();
    EXPECT_TRUE(reread.items.empty());
    EXPECT_EQ(reread.wins, 0);

    // The two refusals of the locked machine, then the three it opened.
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "MACHINE locked: galaxy"), 2);
    for (const char* id : {"classic", "heroes", "spooky", "galaxy"})
        EXPECT_NE(std::find(h.log.begin(), h.log.end(), std::string("MACHINE start: ") + id),
                  h.log.end())
            << id;
    const auto shots = std::count_if(h.log.begin(), h.log.end(), [](const std::string& l) {
        return l.rfind("SCREENSHOT ", 0) == 0;
    });
    EXPECT_EQ(shots, 12);
    EXPECT_TRUE(std::filesystem::exists(dir + "/v32_galaxy_win.png"));
    for (const std::string& l : h.log) EXPECT_EQ(l.find("gave up waiting"), std::string::npos) << l;
}

// A run cut short (the program closed mid-wait) frees its waiting pieces;
// the sanitizer build would report a leak otherwise.
TEST(DemoRun, CutShortMidRun) {
    const TempDir out("grabbleton_v38_cut");
    GameHarness h({"--v38-shots=" + out.path()});
    h.step(FRAME, 60 * 4);  // inside the first forced win
    EXPECT_FALSE(h.app().quitting());
    EXPECT_EQ(h->collection()->path(), h.user_dir() + "demo_collection_v38.cfg");
}

}  // namespace
